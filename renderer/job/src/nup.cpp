// N-up: where each logical page sits on the sheet.
#include <iterator>

#include "renderer.h"

namespace {

constexpr ULONG kPagesPerSheet[] = {1, 2, 4, 6, 9, 16};
// The grid by w2Up4Up: a portrait job of the turned 2-up and 6-up sheets has
// the second dimension as columns and the first as rows.
constexpr LONG kGridFirst[] = {1, 1, 2, 2, 3, 4};
constexpr LONG kGridSecond[] = {1, 2, 2, 3, 3, 4};
static_assert(std::size(kPagesPerSheet) == PXL_NUP_CHOICES && std::size(kGridFirst) == PXL_NUP_CHOICES);

// The N-up index, treating a value out of the table as 1-up.
WORD NupIndex(const DEVDATA* pdev) {
  const WORD n = pdev->dm.priv.w2Up4Up;
  return n < PXL_NUP_CHOICES ? n : PXL_NUP_1;
}

}  // namespace

ULONG PagesPerSheet(const DEVDATA* pdev) { return kPagesPerSheet[NupIndex(pdev)]; }

void TransFrmLoc(ULONG k, DWORD order, LONG columns, LONG rows, LONG* column, LONG* row) {
  const LONG slot = static_cast<LONG>(k);
  switch (order) {
    case PXL_NUPORDER_LEFT_DOWN:
      *column = columns - 1 - slot % columns;
      *row = slot / columns;
      break;
    case PXL_NUPORDER_DOWN_RIGHT:
      *column = slot / rows;
      *row = slot % rows;
      break;
    case PXL_NUPORDER_DOWN_LEFT:
      *column = columns - 1 - slot / rows;
      *row = slot % rows;
      break;
    default:  // PXL_NUPORDER_RIGHT_DOWN
      *column = slot % columns;
      *row = slot / columns;
      break;
  }
}

void PlaceNupSlot(DEVDATA* pdev) {
  const WORD n = NupIndex(pdev);
  if (n == 0) {
    pdev->lNupOriginX = 0;
    pdev->lNupOriginY = 0;
    return;
  }
  const LONG w = pdev->lPageWidth;
  const LONG h = pdev->lPageHeight;
  const LONG cw = static_cast<LONG>(w * pdev->fPageScale);
  const LONG ch = static_cast<LONG>(h * pdev->fPageScale);
  // The gap between slots is 1/49 of a scaled page.
  const LONG gx = 2 * cw / 98;
  const LONG gy = 2 * ch / 98;
  LONG columns = 0;
  LONG rows = 0;
  LONG x = 0;
  LONG y = 0;
  if (n == 1 || n == 3) {
    // 2-up and 6-up turn the sheet: the block is centred on the turned page.
    const bool landscape = pdev->dm.dm.dmOrientation == DMORIENT_LANDSCAPE;
    columns = landscape ? kGridFirst[n] : kGridSecond[n];
    rows = landscape ? kGridSecond[n] : kGridFirst[n];
    x = (h - cw * columns - (columns - 1) * gx) / 2;
    y = (w - ch * rows - (rows - 1) * gy) / 2;
  } else {
    columns = rows = kGridFirst[n];
    x = (w - cw * columns - (columns - 1) * gx) / 2;
    y = (h - ch * rows - (rows - 1) * gy) / 2;
  }
  LONG column = 0;
  LONG row = 0;
  TransFrmLoc(pdev->dwNupSlot, pdev->dm.priv.dwNupOrder, columns, rows, &column, &row);
  pdev->lNupOriginX = x + (cw + gx) * column;
  pdev->lNupOriginY = y + (ch + gy) * row;
}
