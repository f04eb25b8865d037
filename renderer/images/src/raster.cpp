// Raster mode page output: the 1-bit page bitmap goes out at page end as
// images of consecutive non-white rows, PackBits-compressed, white rows
// skipped.
#include "draw.h"
#include "emit.h"
#include "renderer.h"

namespace {

// A group is sent once its packed bytes pass this limit, so a group holds at most 2047 bytes plus
// one more packed row.
constexpr ULONG kGroupLimit = 2047;

// White means every byte is 0xFF, palette index 1; the whole stride is tested, padding bytes
// included.
bool WhiteRow(const BYTE* row, ULONG n) {
  for (ULONG i = 0; i < n; ++i)
    if (row[i] != 0xFF) return false;
  return true;
}

// Source and destination sizes are equal, so each group prints unscaled, placed at its first row
// inside the current N-up cell.
void SendGroup(DEVDATA* pdev, LONG firstRow, ULONG rows, LONG width, const BYTE* data, ULONG cb) {
  EmitSetCursor(pdev, pdev->lNupOriginX, pdev->lNupOriginY + firstRow);
  EmitBeginImage(pdev, pxl::kColorMappingIndexed, pxl::kColorDepth1Bit, static_cast<WORD>(width), static_cast<WORD>(rows), static_cast<WORD>(width),
                 static_cast<WORD>(rows));
  EmitReadImage(pdev, 0, static_cast<WORD>(rows), pxl::kCompressRLE, data, cb);
  EmitEndImage(pdev);
}

}  // namespace

void SendRasterPage(DEVDATA* pdev, SURFOBJ* pso) {
  if (!pso || pso->iType != STYPE_BITMAP || pso->iBitmapFormat != BMF_1BPP || !pso->pvScan0) return;
  const LONG width = pso->sizlBitmap.cx, height = pso->sizlBitmap.cy;
  if (width <= 0 || height <= 0 || width > 65535) return;
  const ULONG stride = static_cast<ULONG>(pso->lDelta < 0 ? -pso->lDelta : pso->lDelta);
  // The stride must hold every pixel (a width of 2550 needs 319 bytes); the upper bound keeps cap
  // well within a ULONG.
  if (stride < static_cast<ULONG>((width + 7) / 8) || stride > 0x100000) return;
  const ULONG cap = 2 * stride + 2048;
  auto* buf = static_cast<BYTE*>(PrivHeapAlloc(pdev->pHeap, cap));
  if (!buf) return;
  const BYTE palette[2] = {0, 255};
  EmitSetColorSpace(pdev, pxl::kColorSpaceGray, 2, palette);
  EmitSetClipToPage(pdev);
  EmitSetROP(pdev, pxl::kRopSourceAndDest);
  ULONG used = 0, rows = 0;
  LONG first = 0;
  // For example, rows 10 to 12 inked between white rows make one group with first 10 and rows 3,
  // sent when row 13 proves white.
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
    if (WhiteRow(row, stride)) {
      if (rows) SendGroup(pdev, first, rows, width, buf, used);
      rows = used = 0;
      continue;
    }
    if (rows == 0) first = y;
    used += PackBits(row, stride, buf + used, cap - used);
    ++rows;
    // 65535 is the largest row count a WORD carries.
    if (used > kGroupLimit || rows == 65535) {
      SendGroup(pdev, first, rows, width, buf, used);
      rows = used = 0;
    }
  }
  if (rows) SendGroup(pdev, first, rows, width, buf, used);
  PrivHeapFree(pdev->pHeap, buf);
}
