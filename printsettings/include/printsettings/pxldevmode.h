// The print settings record PXLDEVMODE: the public DEVMODEW followed by the
// driver's private part PXLPRIVATE. 420 bytes, packed at byte alignment,
// little-endian; copied whole between the spooler, the property pages, the
// presets and the renderer.
#pragma once

#include <bit>
#include <cstddef>

#include "win/devmode.h"
#include "win/types.h"

static_assert(std::endian::native == std::endian::little, "the record is read in place as little-endian");

// The version stamp: a record is valid when all four fields hold these values.
constexpr WORD PXL_SPEC_VERSION = 0x0401;
constexpr WORD PXL_DRIVER_VERSION = 0x0A16;
constexpr WORD PXL_PUBLIC_SIZE = 220;
constexpr WORD PXL_PRIVATE_SIZE = 200;

// dmFields of a default record: orientation, paper size, copies, default
// source, print quality and color.
constexpr DWORD PXL_DEFAULT_FIELDS = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE |
                                     DM_PRINTQUALITY | DM_COLOR;
static_assert(PXL_DEFAULT_FIELDS == 0x0F03);

// Pages per sheet: w2Up4Up indexes 1, 2, 4, 6, 9, 16.
constexpr int PXL_NUP_CHOICES = 6;
constexpr WORD PXL_NUP_1 = 0, PXL_NUP_2 = 1, PXL_NUP_4 = 2, PXL_NUP_6 = 3, PXL_NUP_9 = 4, PXL_NUP_16 = 5;
static_assert(PXL_NUP_16 + 1 == PXL_NUP_CHOICES);

// The coded values of the private fields, by field.
// dwNupOrder: rows first (left to right or right to left, then down) or
// columns first (top to bottom, then right or left).
constexpr DWORD PXL_NUPORDER_RIGHT_DOWN = 0, PXL_NUPORDER_LEFT_DOWN = 1, PXL_NUPORDER_DOWN_RIGHT = 2,
                PXL_NUPORDER_DOWN_LEFT = 3;
// wPreviewMode: what the preview pane of the pages shows.
constexpr WORD PXL_PREVIEW_LAYOUT = 0, PXL_PREVIEW_PRINTER = 1;
// lEasySet: the driver defaults, changed since a preset, or else a preset id.
constexpr LONG PXL_EASYSET_DEFAULTS = 0, PXL_EASYSET_CHANGED = -1;
// wWatermark: no watermark; any other value is a watermark id.
constexpr WORD PXL_WATERMARK_NONE = 0;
// wScale, in percent.
constexpr WORD PXL_SCALE_MIN = 20, PXL_SCALE_FULL = 100, PXL_SCALE_MAX = 400;
// wCollate: uncollated copies repeat each page; collated ones the whole job.
constexpr WORD PXL_UNCOLLATED = 0, PXL_COLLATED = 1;
// wBitsPerPixel: the only depth the quality page offers.
constexpr WORD PXL_BITS_PER_PIXEL = 1;
// wRenderMode: PCL XL drawing operators, or one 1-bit bitmap per page.
constexpr WORD PXL_RENDER_VECTOR = 0, PXL_RENDER_RASTER = 1;
// bTextMode: TrueType text as bitmap characters, or downloaded as outlines.
constexpr BYTE PXL_TEXT_BITMAP = 0, PXL_TEXT_OUTLINE = 1;
// wOptionCassette: installed trays, the standard tray included.
constexpr WORD PXL_TRAYS_MIN = 1, PXL_TRAYS_MAX = 5;
// wUserPaperMetric: the unit of wUserPaperWidth and wUserPaperLength.
constexpr WORD PXL_USERPAPER_INCH = 0;    // hundredths of an inch
constexpr WORD PXL_USERPAPER_METRIC = 1;  // tenths of a millimetre
// wBrightness and wContrast; the midpoint leaves the page unchanged.
constexpr WORD PXL_LEVEL_MIN = 1, PXL_LEVEL_MIDPOINT = 50, PXL_LEVEL_MAX = 100;

#pragma pack(push, 1)
struct PXLPRIVATE {
  DWORD dwReserved0;
  LONG lEasySet;           // 0 driver defaults, -1 changed since the preset, else a preset id
  WORD wPreviewMode;       // 0 page layout, 1 printer picture
  WORD w2Up4Up;            // pages per sheet index 0..5
  DWORD bNupBorder;
  DWORD dwNupOrder;        // 0..3
  WORD wWatermark;         // 0 none
  WCHAR szWatermark[32];
  DWORD bWmFirstPageOnly;
  WORD wReserved310;
  DWORD bOutputPaper;
  LONG lOutputPaper;
  DWORD bFitToPaper;
  WORD wReserved324;
  WORD wScale;             // percent, 20..400
  DWORD dwReserved328;
  WORD wCollate;
  WORD wReserved334;
  WORD wBitsPerPixel;
  WORD wReserved338;       // chooses one of two icons on the quality page
  WORD wTonerSave;
  WORD wRenderMode;        // 1 raster only
  BYTE bTextMode;          // 1 TrueType as outlines, 0 as bitmap characters
  WORD wOptionCassette;    // installed trays, standard tray included: 1..5
  BYTE bReserved347;
  DWORD bFrontCover;
  DWORD bFrontCoverPrinted;
  DWORD bBackCover;
  DWORD bBackCoverPrinted;
  LONG iCoverTray;         // bin id, 0 none
  DWORD dwReserved368[3];
  WORD wUserPaperMetric;   // 1 tenths of a millimetre, 0 hundredths of an inch
  WORD wUserPaperWidth;
  WORD wUserPaperLength;
  WORD wBrightness;        // 1..100, 50 unchanged
  WORD wContrast;          // 1..100, 50 unchanged
  DWORD dwReserved390[3];
  WORD wReserved402[3];
  DWORD dwReserved408;
  DWORD bMetric;           // refreshed from the user's locale
  DWORD dwCountry;         // refreshed from the user's locale
};

struct PXLDEVMODE {
  DEVMODEW dm;
  PXLPRIVATE priv;
};
#pragma pack(pop)

static_assert(sizeof(PXLPRIVATE) == PXL_PRIVATE_SIZE);
static_assert(sizeof(PXLDEVMODE) == 420);
static_assert(offsetof(PXLDEVMODE, priv) == PXL_PUBLIC_SIZE);
#define PXL_ASSERT_OFFSET(field, offset) static_assert(offsetof(PXLDEVMODE, priv.field) == (offset))
PXL_ASSERT_OFFSET(dwReserved0, 220);
PXL_ASSERT_OFFSET(lEasySet, 224);
PXL_ASSERT_OFFSET(wPreviewMode, 228);
PXL_ASSERT_OFFSET(w2Up4Up, 230);
PXL_ASSERT_OFFSET(bNupBorder, 232);
PXL_ASSERT_OFFSET(dwNupOrder, 236);
PXL_ASSERT_OFFSET(wWatermark, 240);
PXL_ASSERT_OFFSET(szWatermark, 242);
PXL_ASSERT_OFFSET(bWmFirstPageOnly, 306);
PXL_ASSERT_OFFSET(wReserved310, 310);
PXL_ASSERT_OFFSET(bOutputPaper, 312);
PXL_ASSERT_OFFSET(lOutputPaper, 316);
PXL_ASSERT_OFFSET(bFitToPaper, 320);
PXL_ASSERT_OFFSET(wReserved324, 324);
PXL_ASSERT_OFFSET(wScale, 326);
PXL_ASSERT_OFFSET(dwReserved328, 328);
PXL_ASSERT_OFFSET(wCollate, 332);
PXL_ASSERT_OFFSET(wReserved334, 334);
PXL_ASSERT_OFFSET(wBitsPerPixel, 336);
PXL_ASSERT_OFFSET(wReserved338, 338);
PXL_ASSERT_OFFSET(wTonerSave, 340);
PXL_ASSERT_OFFSET(wRenderMode, 342);
PXL_ASSERT_OFFSET(bTextMode, 344);
PXL_ASSERT_OFFSET(wOptionCassette, 345);
PXL_ASSERT_OFFSET(bReserved347, 347);
PXL_ASSERT_OFFSET(bFrontCover, 348);
PXL_ASSERT_OFFSET(bFrontCoverPrinted, 352);
PXL_ASSERT_OFFSET(bBackCover, 356);
PXL_ASSERT_OFFSET(bBackCoverPrinted, 360);
PXL_ASSERT_OFFSET(iCoverTray, 364);
PXL_ASSERT_OFFSET(dwReserved368, 368);
PXL_ASSERT_OFFSET(wUserPaperMetric, 380);
PXL_ASSERT_OFFSET(wUserPaperWidth, 382);
PXL_ASSERT_OFFSET(wUserPaperLength, 384);
PXL_ASSERT_OFFSET(wBrightness, 386);
PXL_ASSERT_OFFSET(wContrast, 388);
PXL_ASSERT_OFFSET(dwReserved390, 390);
PXL_ASSERT_OFFSET(wReserved402, 402);
PXL_ASSERT_OFFSET(dwReserved408, 408);
PXL_ASSERT_OFFSET(bMetric, 412);
PXL_ASSERT_OFFSET(dwCountry, 416);
#undef PXL_ASSERT_OFFSET

// The only validity test of the system: the four stamp fields. Reads only the
// first 72 bytes of `record`, so any device-mode record may be tested; a
// record that passes is a whole PXLDEVMODE.
inline BOOL IsValidSettings(const DEVMODEW* record) {
  return record != nullptr && record->dmSpecVersion == PXL_SPEC_VERSION &&
         record->dmDriverVersion == PXL_DRIVER_VERSION && record->dmSize == PXL_PUBLIC_SIZE &&
         record->dmDriverExtra == PXL_PRIVATE_SIZE;
}
