/*
 * Keeps a module-wide list of the papers offered for the current country and units, copied from
 * the shared paper table, and answers size questions against it. BuildRendererPapers fills
 * g_papers and g_paperCount; DevicePaper and FindListPaper search them, and DevicePaper may append
 * a custom size after the offered ones. FillGdiInfo turns the resolved paper into the engine's
 * capability record and the page size in pixels, and ComputePageScale uses list lookups for
 * fit-to-paper. Before the list is built, lookups fall back to row 1 of the shared table.
 */
#include "papers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "devinfo.h"

namespace {

// Up to 15 offered papers plus one custom size.
PAPERRECORD g_papers[MAX_OFFERED_PAPERS + 1];
// Counts filled entries. AppendCustomPaper treats a last entry whose id is at or above
// FIRST_USERPAPER_ID as its own earlier append.
int g_paperCount = 0;

constexpr LONG kDpi = 600;

const PAPERRECORD* FindById(LONG paperId) {
  for (int i = 0; i < g_paperCount; ++i) {
    if (g_papers[i].sPaperId == paperId) return &g_papers[i];
  }
  return nullptr;
}

// Appends the device's custom size, replacing one appended before.
const PAPERRECORD* AppendCustomPaper(const PXLDEVMODE& dm) {
  // Dropping an earlier custom entry first means repeated calls rewrite one slot instead of
  // growing the list.
  if (g_paperCount > 0 && g_papers[g_paperCount - 1].sPaperId >= FIRST_USERPAPER_ID) --g_paperCount;
  // An empty list is refused because the margins come from entry 0; the array has one slot beyond
  // MAX_OFFERED_PAPERS, so a larger count has nowhere to write.
  if (g_paperCount == 0 || g_paperCount > MAX_OFFERED_PAPERS) return nullptr;
  PAPERRECORD& r = g_papers[g_paperCount];
  r = PAPERRECORD{};
  r.sPaperId = dm.dm.dmPaperSize;
  r.lNameId = -1;
  r.lLeftMargin = g_papers[0].lLeftMargin;
  r.lTopMargin = g_papers[0].lTopMargin;
  // Example: 2100 tenths of a millimetre gives 2100 * 600 / 254 = 4960 pixels, truncated.
  r.lWidth = dm.dm.dmPaperWidth * kDpi / 254;   // tenths of a millimetre to pixels
  r.lLength = dm.dm.dmPaperLength * kDpi / 254;
  // The margin is assumed equal on both sides.
  r.lPrintableWidth = r.lWidth - 2 * r.lLeftMargin;
  r.lPrintableLength = r.lLength - 2 * r.lTopMargin;
  return &g_papers[g_paperCount++];
}

// Micrometres of a pixel count at 600 dpi, negative as the engine expects for
// a device whose pixels are not square-mapped to the display.
ULONG NegativeMicrometres(LONG pixels) { return static_cast<ULONG>(-((pixels * 254 / kDpi) * 100)); }

}  // namespace

// The row list ends at the first table record with a negative id, and at most MAX_OFFERED_PAPERS
// rows are copied. A null row list leaves the list empty. Resetting the count also drops any
// appended custom size.
void BuildRendererPapers(DWORD country, BOOL metric) {
  const BYTE* rows = ChoosePaperList(country, metric);
  g_paperCount = 0;
  for (int i = 0; rows && g_paperCount < MAX_OFFERED_PAPERS; ++i) {
    const PAPERRECORD& r = g_PaperTable[rows[i]];
    if (r.sPaperId < 0) break;
    g_papers[g_paperCount++] = r;
  }
}

// Tries, in order: a custom size, the exact id, A4 or Letter by bMetric, entry 0, then table row
// 1. It never returns null, and FillGdiInfo dereferences the result unchecked.
const PAPERRECORD* DevicePaper(const DEVDATA* pdev) {
  const LONG id = pdev->dm.dm.dmPaperSize;
  if (id >= FIRST_USERPAPER_ID) {
    if (const PAPERRECORD* custom = AppendCustomPaper(pdev->dm)) return custom;
  }
  if (const PAPERRECORD* r = FindById(id)) return r;
  if (const PAPERRECORD* r = FindById(pdev->dm.priv.bMetric ? DMPAPER_A4 : DMPAPER_LETTER)) return r;
  return g_paperCount > 0 ? &g_papers[0] : &g_PaperTable[1];
}

// The search runs backwards and stops before entry 0, so a match at entry 0 and a miss both return
// entry 0. A custom size at the end is found before an offered paper with the same id.
const PAPERRECORD* FindListPaper(LONG paperId) {
  for (int i = g_paperCount - 1; i >= 1; --i) {
    if (g_papers[i].sPaperId == paperId) return &g_papers[i];
  }
  return g_paperCount > 0 ? &g_papers[0] : &g_PaperTable[1];
}

void FillGdiInfo(const DEVDATA* pdev, ULONG cjCaps, GDIINFO* pgdi, LONG* horzRes, LONG* vertRes) {
  // Works on a copy so that the landscape swap leaves the shared list unchanged.
  PAPERRECORD r = *DevicePaper(pdev);
  if (pdev->dm.dm.dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(r.lWidth, r.lLength);
    std::swap(r.lPrintableWidth, r.lPrintableLength);
    std::swap(r.lLeftMargin, r.lTopMargin);
  }
  const bool raster = pdev->dm.priv.wRenderMode == PXL_RENDER_RASTER;
  GDIINFO gi{};
  gi.ulVersion = 0x400;
  gi.ulTechnology = DT_RASPRINTER;
  // Example: 4800 pixels gives 4800 * 254 / 600 = 2032 tenths of a millimetre, then 203200, stored
  // negated.
  gi.ulHorzSize = NegativeMicrometres(r.lPrintableWidth);
  gi.ulVertSize = NegativeMicrometres(r.lPrintableLength);
  gi.ulHorzRes = static_cast<ULONG>(r.lPrintableWidth);
  gi.ulVertRes = static_cast<ULONG>(r.lPrintableLength);
  gi.cBitsPixel = 1;
  gi.cPlanes = 1;
  gi.ulNumColors = raster ? 2 : 256;
  gi.flRaster = 0;
  gi.ulLogPixelsX = kDpi;
  gi.ulLogPixelsY = kDpi;
  gi.flTextCaps = 0x19D7;
  gi.ulAspectX = kDpi;
  gi.ulAspectY = kDpi;
  gi.ulAspectXY = kDpi * 1414 / 1000;
  gi.xStyleStep = 1;
  gi.yStyleStep = 1;
  gi.denStyleStep = kDpi / 25;
  gi.ptlPhysOffset = {r.lLeftMargin, r.lTopMargin};
  gi.szlPhysSize = {r.lWidth, r.lLength};
  gi.ulNumPalReg = 2;
  gi.ciDevice = ColorInfoFor(pdev->dm.priv.wRenderMode);
  gi.ulDevicePelsDPI = kDpi;
  gi.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  gi.ulHTPatternSize = HT_PATSIZE_8x8_M;
  gi.ulHTOutputFormat = raster ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  // A null pgdi skips the copy, and a cjCaps below sizeof(GDIINFO) copies only the leading fields.
  // horzRes and vertRes must not be null.
  if (pgdi) std::memcpy(pgdi, &gi, std::min<std::size_t>(cjCaps, sizeof(GDIINFO)));
  *horzRes = r.lPrintableWidth;
  *vertRes = r.lPrintableLength;
}

FLOAT ComputePageScale(const DEVDATA* pdev) {
  const PXLPRIVATE& p = pdev->dm.priv;
  FLOAT a = static_cast<FLOAT>(pdev->lPageWidth);
  FLOAT b = static_cast<FLOAT>(pdev->lPageHeight);
  if (pdev->dm.dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(a, b);
  FLOAT scale = 1.0f;
  switch (p.w2Up4Up) {
    case PXL_NUP_1:
      if (p.bOutputPaper && p.bFitToPaper) {
        const PAPERRECORD* source = FindListPaper(pdev->dm.dm.dmPaperSize);
        const PAPERRECORD* target = FindListPaper(p.lOutputPaper);
        if (source != target) {
          const double ws = source->lPrintableWidth, hs = source->lPrintableLength;
          const double wt = target->lPrintableWidth, ht = target->lPrintableLength;
          // Takes the smaller ratio so the page fits both ways. Example: source 4000x6000 and
          // target 3000x5000 give 18e6 against 20e6, so the scale is 3000/4000 = 0.75, and the
          // height becomes 4500, within 5000.
          scale = (wt * hs > ht * ws) ? static_cast<FLOAT>(ht / hs) : static_cast<FLOAT>(wt / ws);
        }
      } else {
        scale = static_cast<FLOAT>(p.wScale) / PXL_SCALE_FULL;
      }
      break;
    // a and b are the page width and height after the landscape swap. Example: 4800x6400 gives
    // 40.96e6 < 46.08e6, so the scale is 6400 / 9600, about 0.667.
    case PXL_NUP_2: scale = (b * b < 2 * a * a) ? b / (2 * a) : a / b; break;
    case PXL_NUP_6: scale = (2 * b * b < 3 * a * a) ? b / (3 * a) : a / (2 * b); break;
    case PXL_NUP_4: scale = 0.5f; break;
    case PXL_NUP_9: scale = 1.0f / 3.0f; break;
    case PXL_NUP_16: scale = 0.25f; break;
    default: break;
  }
  // Any scale other than exactly 1 shrinks by a further 2%, so 0.5 becomes 0.49. Full-size 1-up
  // stays 1.0.
  if (scale != 1.0f) scale *= 0.98f;
  return scale;
}
