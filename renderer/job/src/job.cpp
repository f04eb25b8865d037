// Job and page control: the job header and session at the first page, one
// BeginPage/EndPage pair per sheet with N-up placement and page scale, and
// the close of the job.
#include <cstring>
#include <iterator>

#include "emit.h"
#include "draw.h"
#include "renderer.h"
#include "win/error.h"

namespace {

// Written once per job, right after the PJL header and before BeginSession.
constexpr char kStreamHeader[] = ") HP-PCL XL;2;0\r\n";
constexpr char kDriverComment[] = "QORM PCL XL printer driver 1.10.19 for the Z4100 and Z4200";

constexpr WORD kUnitsPerInch = 600;
// The page origin sits this many units, at 600 per inch, right of and below the N-up cell origin.
constexpr LONG kMarginOffset = 100;

struct MapEntry {
  LONG from;
  BYTE to;
};

// MediaSource by paper source; any other source is automatic.
constexpr MapEntry kMediaSources[] = {
    {DMBIN_UPPER, pxl::kMediaSourceUpperCassette},
    {257, pxl::kMediaSourceUpperCassette},
    {258, pxl::kMediaSourceUpperCassette},
    {DMBIN_MIDDLE, pxl::kMediaSourceLowerCassette},
    {DMBIN_LOWER, pxl::kMediaSourceThirdCassette},
    {DMBIN_SMALLFMT, pxl::kMediaSourceSmallFormat},
    {DMBIN_LARGECAPACITY, pxl::kMediaSourceLargeCapacity},
    {DMBIN_MANUAL, pxl::kMediaSourceManualFeed},
    {259, pxl::kMediaSourceManualFeed},
    {260, pxl::kMediaSourceManualFeed},
};

// MediaSize by paper id; any other paper is Letter.
constexpr MapEntry kMediaSizes[] = {
    {DMPAPER_LETTER, pxl::kMediaSizeLetter},
    {DMPAPER_LEGAL, pxl::kMediaSizeLegal},
    {DMPAPER_A4, pxl::kMediaSizeA4},
    {55, pxl::kMediaSizeA4},  // A4 transverse
    {DMPAPER_EXECUTIVE, pxl::kMediaSizeExecutive},
    {DMPAPER_TABLOID, pxl::kMediaSizeLedger},
    {4, pxl::kMediaSizeLedger},   // Ledger
    {17, pxl::kMediaSizeLedger},  // 11 x 17 in
    {DMPAPER_A3, pxl::kMediaSizeA3},
    {DMPAPER_ENV_10, pxl::kMediaSizeEnvelope10},
    {DMPAPER_ENV_MONARCH, pxl::kMediaSizeEnvelopeMonarch},
    {DMPAPER_ENV_C5, pxl::kMediaSizeEnvelopeC5},
    {DMPAPER_ENV_DL, pxl::kMediaSizeEnvelopeDL},
    {DMPAPER_B4, pxl::kMediaSizeJisB4},
    {DMPAPER_B5, pxl::kMediaSizeJisB5},
    {34, pxl::kMediaSizeEnvelopeB5},
    {DMPAPER_JAPANESE_POSTCARD, pxl::kMediaSizeJapanesePostcard},
    {DMPAPER_A5, pxl::kMediaSizeA5},
    {273, pxl::kMediaSize16K},  // 195 x 270 mm
    {272, pxl::kMediaSize8K},   // 270 x 390 mm
    {DMPAPER_FOLIO, pxl::kMediaSizeFolio},
    {DMPAPER_A4_PLUS, pxl::kMediaSizeA4Plus},
    {DMPAPER_STATEMENT, pxl::kMediaSizeStatement},
    {271, pxl::kMediaSize11x14},
    {DMPAPER_USER, pxl::kMediaSizeUserDefined},
};

// Linear search in which the first matching entry wins; several sources or papers may share one
// target.
BYTE Lookup(const MapEntry* table, std::size_t n, LONG from, BYTE otherwise) {
  for (std::size_t i = 0; i < n; ++i) {
    if (table[i].from == from) return table[i].to;
  }
  return otherwise;
}

DEVDATA* ValidDevice(SURFOBJ* pso) {
  DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  return IsValidDevData(pdev) ? pdev : nullptr;
}

// An enabled output paper replaces the settings' paper size for MediaSize.
LONG EffectivePaperOf(const DEVDATA* pdev) {
  return pdev->dm.priv.bOutputPaper ? pdev->dm.priv.lOutputPaper : pdev->dm.dm.dmPaperSize;
}

// PageCopies: uncollated copies repeat each page on the printer.
WORD PageCopies(const DEVDATA* pdev) { return pdev->dm.priv.wCollate == PXL_COLLATED ? 1 : JobCopies(pdev); }

// The order is fixed: PJL, stream header, BeginSession, OpenDataSource, then the comment, all
// before the job's first BeginPage.
void WriteJobStart(DEVDATA* pdev) {
  WritePJL(pdev);
  WriteString(pdev, kStreamHeader);
  EmitBeginSession(pdev, kUnitsPerInch, kUnitsPerInch, pxl::kMeasureInch, pxl::kErrorReportBackChannelAndPage);
  EmitOpenDataSource(pdev, pxl::kSourceTypeDefault, pxl::kDataOrgLowByteFirst);
  EmitComment(pdev, kDriverComment);
}

void BeginSheet(DEVDATA* pdev, LONG paper) {
  const PXLDEVMODE& dm = pdev->dm;
  BYTE orientation = dm.dm.dmOrientation == DMORIENT_LANDSCAPE ? pxl::kOrientationLandscape : pxl::kOrientationPortrait;
  // 2-up and 6-up turn the sheet.
  if (dm.priv.w2Up4Up == PXL_NUP_2 || dm.priv.w2Up4Up == PXL_NUP_6) orientation ^= 1;
  const BYTE source = Lookup(kMediaSources, std::size(kMediaSources), dm.dm.dmDefaultSource, pxl::kMediaSourceAuto);
  const BYTE size = Lookup(kMediaSizes, std::size(kMediaSizes), paper, pxl::kMediaSizeLetter);
  EmitBeginPage(pdev, orientation, source, size, nullptr, -1);
}

// Frames the current slot: a black two-pixel rectangle round the logical page.
void DrawNupBorder(DEVDATA* pdev) {
  // Every attribute is set here because the page just drawn may have left any pen, brush or ROP in
  // place.
  EmitSetClipToPage(pdev);
  EmitSetPenGray(pdev, 0);
  EmitSetLineSolid(pdev);
  EmitSetBrushNull(pdev);
  EmitSetROP(pdev, pxl::kRopPatternCopy);
  EmitSetPenWidth(pdev, 2);
  // Drawn from 0,0 to one less than the page size, relative to the slot's page origin set in
  // DrvStartPage.
  EmitRectangle(pdev, RECTL{0, 0, pdev->lPageWidth - 1, pdev->lPageHeight - 1});
}

// Whether a reset since the sheet was begun changed what a sheet is made of.
bool SheetSettingsDiffer(const DEVDATA* pdev) {
  const SHEETSNAPSHOT& sheet = pdev->sheet;
  return sheet.dmDefaultSource != pdev->dm.dm.dmDefaultSource || sheet.lPageWidth != pdev->lPageWidth ||
         sheet.lPageHeight != pdev->lPageHeight;
}

}  // namespace

extern "C" BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD /*dwJobId*/) {
  DEVDATA* pdev = ValidDevice(pso);
  if (!pdev) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null name keeps the previous one; a longer one is cut to 63 characters and always
  // terminated.
  if (pwszDocName) {
    constexpr std::size_t kMax = sizeof pdev->szDocName / sizeof(WCHAR) - 1;
    std::size_t i = 0;
    for (; i < kMax && pwszDocName[i]; ++i) pdev->szDocName[i] = pwszDocName[i];
    pdev->szDocName[i] = 0;
  }
  ApplyTrayRestriction(pdev);
  BuildGrayTables(pdev);
  return TRUE;
}

extern "C" BOOL DrvStartPage(SURFOBJ* pso) {
  DEVDATA* pdev = ValidDevice(pso);
  if (!pdev) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PXLPRIVATE& p = pdev->dm.priv;
  const bool raster = p.wRenderMode == PXL_RENDER_RASTER;
  if (raster) {
    // A raster page is never scaled or combined with others.
    p.w2Up4Up = PXL_NUP_1;
    p.bNupBorder = 0;
    p.bOutputPaper = 0;
    p.bFitToPaper = 0;
    pdev->fPageScale = 1.0f;
  }
  // A watermark bracket left open by the previous page does not carry into this one.
  pdev->bWatermarkPass = 0;
  // Counted before the test, so the job's first page sees 1.
  ++pdev->dwPageCount;
  const LONG paper = EffectivePaperOf(pdev);
  const bool first = pdev->dwPageCount == 1;
  if (first) WriteJobStart(pdev);
  // A slot beyond the sheet (the pages per sheet shrank in a reset) starts a
  // new sheet as a changed paper does.
  const bool slotBeyondSheet = pdev->dwNupSlot >= PagesPerSheet(pdev);
  // For example, at slot 2 of a 4-up sheet a reset to 2-up gives 2 pages per sheet, so slot 2 is
  // beyond it and the half-filled sheet is ended.
  if (first || slotBeyondSheet || (pdev->bSettingsChanged && SheetSettingsDiffer(pdev))) {
    // No sheet is open on the first page, and at slot 0 the previous sheet was already ended by
    // DrvSendPage.
    if (!first && pdev->dwNupSlot > 0) EmitEndPage(pdev, PageCopies(pdev));
    // This snapshot is what SheetSettingsDiffer compares after the next reset.
    pdev->sheet = SHEETSNAPSHOT{pdev->dm.dm.dmDefaultSource, pdev->lPageWidth, pdev->lPageHeight};
    pdev->dwNupSlot = 0;
    pdev->bSettingsChanged = 0;
  }
  // Mid-sheet the previous cell's origin is kept before PlaceNupSlot moves it; a new sheet starts
  // from 0.
  pdev->lPrevOriginX = pdev->dwNupSlot == 0 ? 0 : pdev->lNupOriginX;
  pdev->lPrevOriginY = pdev->dwNupSlot == 0 ? 0 : pdev->lNupOriginY;
  PlaceNupSlot(pdev);
  // BeginPage goes out only for the sheet's first slot, after the slot origin is placed.
  if (pdev->dwNupSlot == 0) BeginSheet(pdev, paper);
  EmitSetPageDefaultCTM(pdev);
  EmitSetPageOrigin(pdev, pdev->lNupOriginX + kMarginOffset, pdev->lNupOriginY + kMarginOffset);
  EmitSetPageScale(pdev, pdev->fPageScale, pdev->fPageScale);
  EmitSetColorSpace(pdev, pxl::kColorSpaceGray, 0, nullptr);
  // The raster bitmap starts all white (0xFF), which lets SendRasterPage skip rows never drawn on.
  if (raster && pso->iType == STYPE_BITMAP && pso->pvBits) std::memset(pso->pvBits, 0xFF, pso->cjBits);
  return TRUE;
}

extern "C" BOOL DrvSendPage(SURFOBJ* pso) {
  DEVDATA* pdev = ValidDevice(pso);
  // Unlike the other entries, an invalid device sets no last error.
  if (!pdev) return FALSE;
  // The bitmap goes out before any border and before EndPage closes the sheet.
  if (pdev->dm.priv.wRenderMode == PXL_RENDER_RASTER) SendRasterPage(pdev, pso);
  const bool nup = PagesPerSheet(pdev) > 1;
  if (nup) {
    if (pdev->dm.priv.bNupBorder) DrawNupBorder(pdev);
    // For example, in 4-up slot 3 wraps to 0, which ends the sheet below.
    pdev->dwNupSlot = (pdev->dwNupSlot + 1) % PagesPerSheet(pdev);
  }
  EmitSetPenNull(pdev);
  if (!nup || pdev->dwNupSlot == 0) {
    // Bold and angle are reset before every EndPage sent here.
    EmitSetCharBoldValue(pdev, FALSE);
    EmitSetCharAngle(pdev, 0);
    EmitEndPage(pdev, PageCopies(pdev));
  }
  // Every state operator is sent again on the next logical page, even within the same sheet.
  ResetGraphicsCache(pdev);
  pdev->cPatternUsed = 0;
  FlushOutput(pdev);
  return TRUE;
}

extern "C" BOOL DrvEndDoc(SURFOBJ* pso, FLONG /*fl*/) {
  DEVDATA* pdev = ValidDevice(pso);
  if (!pdev) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A sheet only partly filled with N-up pages still gets its EndPage.
  if (pdev->dwNupSlot > 0) {
    EmitEndPage(pdev, PageCopies(pdev));
    pdev->dwNupSlot = 0;
  }
  // A session exists only if DrvStartPage wrote the job start, so a job without pages closes none.
  if (pdev->dwPageCount > 0) {
    WriteRemoveFonts(pdev);
    EmitCloseDataSource(pdev);
    EmitEndSession(pdev);
  }
  ForgetFonts(pdev);
  WriteString(pdev, UNIVERSAL_EXIT);
  FlushOutput(pdev);
  // The next job's first page writes a fresh job header.
  pdev->dwPageCount = 0;
  return TRUE;
}
