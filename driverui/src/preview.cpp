/*
 * Draws the two pictures on the driver's pages: a scaled layout preview of the sheet with its
 * pages-per-sheet cells, page numbers and watermark, and a printer picture whose tray marks show
 * the paper feed. MeasureLayout turns the record into geometry: the sheet rectangle, the printed
 * area, the fit factor and the cells from NupCells. PaintLayoutPreview and DrawLayoutPreview both
 * call it, and the latter also uses it to place the paper-name label. FeedFromSource maps the
 * default source to a tray or the bypass. PaintFeedMarks draws the matching marks, either inside
 * DrawPrinterPicture's buffered full picture or straight onto the control through
 * UpdateFeedHighlight.
 */
#include "preview.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "gdi/gdi.h"
#include "pages_common.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/paint.h"
#include "user/window.h"
#include "watermark_place.h"
#include "win/module.h"

namespace pxlui {
namespace {

struct NupGrid {
  int columns;
  int rows;
};

// Columns x rows for n = 1..5; n = 3 in landscape turns to 2 x 3.
NupGrid GridFor(int n, short orientation) {
  switch (n) {
    case NUP_2: return {2, 1};
    case NUP_4: return {2, 2};
    case NUP_6: return orientation == ORIENT_LANDSCAPE ? NupGrid{2, 3} : NupGrid{3, 2};
    case NUP_9: return {3, 3};
    case NUP_16: return {4, 4};
    default: return {1, 1};
  }
}

// Character height of the page numbers for n = 0..5; n = 0 is scaled by the fit factor.
constexpr std::array<int, PXL_NUP_CHOICES> kPageNumberHeight = {40, 30, 20, 15, 12, 9};

// LOGFONTW defaults (0) the platform header does not name.
constexpr BYTE kOutDefaultPrecis = 0, kClipDefaultPrecis = 0, kDefaultQuality = 0;

// Cell borders are solid mid-gray when borders are on and dotted light gray otherwise; page
// numbers are blue.
constexpr COLORREF kBorderSolid = RGB(128, 128, 128);
constexpr COLORREF kBorderDotted = RGB(192, 192, 192);
constexpr COLORREF kPageNumber = RGB(0, 0, 255);
// The ground colour that UpdateFeedHighlight flood-fills.
constexpr COLORREF kLightGray = RGB(192, 192, 192);

// Paper size in 600-dpi dots.
SIZE PaperDots(LONG paperId) {
  PAPERRECORD paper{};
  BuildPaperRecord(paperId, PAPER_TABLE_DPI, &paper);
  return SIZE{paper.lWidth, paper.lLength};
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// Lays out n pages in the area, in pixels. An n at or below NUP_1, or above NUP_16, gives one cell
// filling the area, and two pages in landscape stack two full-width halves. Otherwise each step is
// sx by sy, with a 2-pixel gap between cells. For example, a 200 x 280 area at NUP_4 gives sx =
// (200 - 1 - 4) / 2 = 97 and sy = (280 - 4) / 2 = 138. The cells are then 95 x 136, starting at
// left + 5 and top + 4.
void NupCells(const RECT& area, int n, DWORD order, short orientation, NUPCELLS* out) {
  *out = NUPCELLS{};
  if (n <= NUP_1 || n > NUP_16) {
    out->count = 1;
    out->origin[0] = POINT{area.left, area.top};
    out->cell = SIZE{Width(area), Height(area)};
    return;
  }
  if (n == NUP_2 && orientation == ORIENT_LANDSCAPE) {
    const LONG middle = (area.top + area.bottom) / 2;
    out->count = 2;
    out->origin[0] = POINT{area.left, area.top};
    out->origin[1] = POINT{area.left, middle};
    out->cell = SIZE{Width(area), middle - area.top - 1};
    return;
  }
  const NupGrid grid = GridFor(n, orientation);
  const LONG sx = (Width(area) - grid.columns / 2 - 4) / grid.columns;
  const LONG sy = (Height(area) - 4) / grid.rows;
  out->count = grid.columns * grid.rows;
  out->cell = SIZE{sx - 2, sy - 2};
  for (int i = 0; i < out->count; ++i) {
    int column = 0;
    int row = 0;
    // Order 0 and unknown values fill rows left to right, and 1 fills rows right to left. Order 2
    // fills columns top to bottom starting from the left, and 3 does the same from the right.
    switch (order) {
      case 1: row = i / grid.columns; column = grid.columns - 1 - i % grid.columns; break;
      case 2: column = i / grid.rows; row = i % grid.rows; break;
      case 3: column = grid.columns - 1 - i / grid.rows; row = i % grid.rows; break;
      default: row = i / grid.columns; column = i % grid.columns; break;
    }
    out->origin[i] = POINT{area.left + 5 + column * sx, area.top + 4 + row * sy};
  }
}

void MeasureLayout(const PXLDEVMODE& record, const RECT& control, LAYOUTGEOMETRY* out) {
  *out = LAYOUTGEOMETRY{};
  const short orientation = record.dm.dmOrientation;
  // Raster output is always drawn as one page per sheet, and larger counts are capped at NUP_16.
  const int n = record.priv.wRenderMode == PXL_RENDER_RASTER ? NUP_1 : std::min<int>(record.priv.w2Up4Up, NUP_16);
  const bool turnsSheet = n == NUP_2 || n == NUP_6;
  // Two and six per sheet turn the sheet, portrait to landscape and landscape to portrait; other
  // counts keep the record's orientation.
  const BOOL landscape = (orientation == ORIENT_PORTRAIT && turnsSheet) ||
                         (orientation == ORIENT_LANDSCAPE && !turnsSheet);
  SIZE sheetDots = PaperDots(EffectivePaper(&record));
  if (landscape) std::swap(sheetDots.cx, sheetDots.cy);
  // Guards the divisions below when the paper record has no size.
  if (sheetDots.cx <= 0 || sheetDots.cy <= 0) sheetDots = SIZE{1, 1};
  out->n = n;
  out->sheetLandscape = landscape;
  out->sheetWidthDots = sheetDots.cx;
  out->sheetLengthDots = sheetDots.cy;

  // The sheet's longer side takes 85 % of the matching side of the control.
  LONG sheetWidth = 0;
  LONG sheetHeight = 0;
  if (landscape) {
    sheetWidth = Width(control) * 85 / 100;
    sheetHeight = static_cast<LONG>(static_cast<long long>(sheetWidth) * sheetDots.cy / sheetDots.cx);
  } else {
    // For example, a 200 x 200 control and a 5100 x 6600-dot portrait sheet give height 170 and
    // width 170 * 5100 / 6600 = 131, placed at left 34 and top 15.
    sheetHeight = Height(control) * 85 / 100;
    sheetWidth = static_cast<LONG>(static_cast<long long>(sheetHeight) * sheetDots.cx / sheetDots.cy);
  }
  const LONG left = control.left + (Width(control) - sheetWidth) / 2;
  const LONG top = control.top + (Height(control) - sheetHeight) / 2;
  out->sheet = RECT{left, top, left + sheetWidth, top + sheetHeight};

  out->fit = 1.0;
  double areaWidth = sheetWidth;
  double areaHeight = sheetHeight;
  // Only with n at 0 does the printed area differ from the sheet; multi-page cells span the whole
  // sheet.
  if (n == 0) {
    if (record.priv.bOutputPaper == 1) {
      // The document paper at the sheet's scale, turned for landscape.
      SIZE documentDots = PaperDots(record.dm.dmPaperSize);
      if (orientation == ORIENT_LANDSCAPE) std::swap(documentDots.cx, documentDots.cy);
      if (documentDots.cx > 0 && documentDots.cy > 0) {
        const double pixelsPerDot = static_cast<double>(sheetWidth) / sheetDots.cx;
        areaWidth = documentDots.cx * pixelsPerDot;
        areaHeight = documentDots.cy * pixelsPerDot;
        if (record.priv.bFitToPaper == 1 &&
            (documentDots.cx != sheetDots.cx || documentDots.cy != sheetDots.cy)) {
          // The document is scaled to the sheet by the smaller ratio. For example, 5100 / 6000 =
          // 0.85 and 6600 / 8000 = 0.825 give a fit of 0.825.
          out->fit = std::min(static_cast<double>(sheetDots.cx) / documentDots.cx,
                              static_cast<double>(sheetDots.cy) / documentDots.cy);
        }
      }
    }
    // A page fitted to the output paper is drawn at the fitted size, which is what
    // the renderer prints; otherwise the scaling in percent applies.
    const double factor = record.priv.bOutputPaper == 1 && record.priv.bFitToPaper == 1
                              ? out->fit
                              : record.priv.wScale / static_cast<double>(PXL_SCALE_FULL);
    // The area keeps the sheet's top-left corner. With wScale at half of PXL_SCALE_FULL, a 131 x
    // 170 area becomes 65.5 x 85, which is truncated to 65 x 85 below.
    areaWidth *= factor;
    areaHeight *= factor;
  }
  out->area = RECT{left, top, left + static_cast<LONG>(areaWidth), top + static_cast<LONG>(areaHeight)};
  // The cells are laid out 3 pixels inside the area on every side.
  RECT inner{out->area.left + 3, out->area.top + 3, out->area.right - 3, out->area.bottom - 3};
  NupCells(inner, n, record.priv.dwNupOrder, orientation, &out->cells);
}

namespace {

// Draws the watermark as if the cell were a page. unitsPerInch is pixels per inch at the cell's
// scale: a 95-pixel cell on a 5100-dot sheet at 600 dpi gives 95 * 600 / 5100, about 11.2.
void DrawWatermarkInCell(HDC dc, const LAYOUTGEOMETRY& geometry, const WATERMARK& watermark, const RECT& cell) {
  const double unitsPerInch =
      static_cast<double>(Width(cell)) * PAPER_TABLE_DPI / static_cast<double>(geometry.sheetWidthDots);
  const WMPLACEFIELDS fields{watermark.lf.lfHeight, watermark.lf.lfEscapement, watermark.bCentered,
                             watermark.sOffsetX, watermark.sOffsetY};
  int length = 0;
  while (length < WATERMARK_TEXT_CHARS && watermark.szText[length] != 0) ++length;
  const RECT box{0, 0, Width(cell), Height(cell)};
  WMPLACEMENT place{};
  // Nothing is drawn when PlaceWatermark fails.
  if (!PlaceWatermark(dc, watermark.lf, fields, watermark.szText, length, box, unitsPerInch, geometry.fit, &place))
    return;
  LOGFONTW font = watermark.lf;
  font.lfHeight = place.lFontHeight;
  font.lfEscapement = place.lEscapement;
  // Escapement and orientation both take the placed angle, so the glyphs turn with the line.
  font.lfOrientation = place.lEscapement;
  HFONT hfont = CreateFontIndirectW(&font);
  if (hfont == nullptr) return;
  // RestoreDC deselects the font before it is deleted, and the clip keeps the text off the cell's
  // border.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
  SelectObject(dc, hfont);
  const BYTE gray = WatermarkGray(watermark.lDarkness);
  SetTextColor(dc, RGB(gray, gray, gray));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, cell.left + place.ptOrigin.x, cell.top + place.ptOrigin.y, watermark.szText, length);
  RestoreDC(dc, saved);
  DeleteObject(hfont);
}

}  // namespace

// Paints the sheet, then each cell with its border, number and watermark, all clipped to the
// sheet's interior. The pen and font are deleted only after RestoreDC has deselected them.
void PaintLayoutPreview(HDC dc, const RECT& control, const PXLDEVMODE& record, const WATERMARK* watermark) {
  LAYOUTGEOMETRY geometry{};
  MeasureLayout(record, control, &geometry);

  FillRect(dc, &control, GetSysColorBrush(COLOR_BTNFACE));
  const int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, geometry.sheet.left, geometry.sheet.top, geometry.sheet.right, geometry.sheet.bottom);
  IntersectClipRect(dc, geometry.sheet.left + 1, geometry.sheet.top + 1, geometry.sheet.right - 1,
                    geometry.sheet.bottom - 1);

  // One page per sheet always gets the dotted border, whatever bNupBorder says.
  const bool solid = record.priv.bNupBorder == 1 && geometry.n != 0;
  HPEN pen = CreatePen(solid ? PS_SOLID : PS_DOT, 1, solid ? kBorderSolid : kBorderDotted);
  // The single page's number scales with the fit, for example 40 * 0.825 = 33. The negative height
  // asks for character height.
  const int numberHeight = geometry.n == 0
                               ? static_cast<int>(kPageNumberHeight[0] * geometry.fit)
                               : kPageNumberHeight[static_cast<size_t>(geometry.n)];
  HFONT numberFont = CreateFontW(-numberHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 kOutDefaultPrecis, kClipDefaultPrecis, kDefaultQuality,
                                 VARIABLE_PITCH | FF_SWISS, u"Tahoma");
  SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kPageNumber);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const NUPCELLS& cells = geometry.cells;
  for (int i = 0; i < cells.count; ++i) {
    const RECT cell{cells.origin[i].x, cells.origin[i].y, cells.origin[i].x + cells.cell.cx,
                    cells.origin[i].y + cells.cell.cy};
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    char16_t number[4] = {};
    // Cells are numbered from 1, and with at most 16 cells a number has two digits at most.
    const int digits = i + 1 >= 10 ? 2 : 1;
    if (digits == 2) {
      number[0] = static_cast<char16_t>(u'0' + (i + 1) / 10);
      number[1] = static_cast<char16_t>(u'0' + (i + 1) % 10);
    } else {
      number[0] = static_cast<char16_t>(u'0' + i + 1);
    }
    if (numberFont != nullptr) SelectObject(dc, numberFont);
    ExtTextOutW(dc, cell.left + 1, cell.top + 1, ETO_CLIPPED, &cell, number, static_cast<UINT>(digits), nullptr);
    // With bWmFirstPageOnly set, only the first cell carries the watermark.
    if (watermark != nullptr && (record.priv.bWmFirstPageOnly != 1 || i == 0))
      DrawWatermarkInCell(dc, geometry, *watermark, cell);
  }
  RestoreDC(dc, saved);
  DeleteObject(pen);
  if (numberFont != nullptr) DeleteObject(numberFont);
}

// Paints the owner-drawn preview, then names the paper under it. A watermark is drawn only when
// one is chosen, the page has a context and ReadWatermark succeeds.
void DrawLayoutPreview(HWND page, const PXLDEVMODE* record, const DRAWITEMSTRUCT* item) {
  if (page == nullptr || record == nullptr || item == nullptr) return;
  WATERMARK watermark{};
  const WATERMARK* chosen = nullptr;
  PAGECONTEXT* context = PageContext(page);
  if (record->priv.wWatermark != PXL_WATERMARK_NONE && context != nullptr &&
      ReadWatermark(context->hPrinter, record->priv.wWatermark, &watermark))
    chosen = &watermark;
  PaintLayoutPreview(item->hDC, item->rcItem, *record, chosen);

  // The paper's name sits 9 pixels below the drawn sheet.
  LAYOUTGEOMETRY geometry{};
  // The geometry is measured again because PaintLayoutPreview keeps its own; only sheet.bottom is
  // used here.
  MeasureLayout(*record, item->rcItem, &geometry);
  PAPERRECORD paper{};
  BuildPaperRecord(EffectivePaper(record), PAPER_TABLE_DPI, &paper);
  // Forces the paper name to be terminated before it is shown.
  paper.szName[PAPER_NAME_CHARS - 1] = 0;
  SetDlgItemTextW(page, IDC_PAPER_NAME, paper.szName);
  HWND label = GetDlgItem(page, IDC_PAPER_NAME);
  HWND preview = item->hwndItem;
  if (label != nullptr && preview != nullptr) {
    RECT labelRect{};
    GetWindowRect(label, &labelRect);
    POINT labelAt{labelRect.left, labelRect.top};
    ScreenToClient(page, &labelAt);
    POINT below{0, geometry.sheet.bottom + 9};
    MapWindowPoints(preview, page, &below, 1);
    // The label keeps its x position and moves only when its top differs from the sheet's bottom +
    // 9, mapped from the preview's coordinates to the page's.
    if (labelAt.y != below.y)
      SetWindowPos(label, nullptr, labelAt.x, below.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Maps dmDefaultSource to a tray index from 0 to 4, FEED_BYPASS or FEED_AUTOMATIC; 257 and 258
// count as the upper tray and 259 and 260 as the bypass. A tray beyond the installed count becomes
// automatic: with wOptionCassette 2, DMBIN_LOWER gives tray 2, which is not below 2.
int FeedFromSource(const PXLDEVMODE& record) {
  int tray = FEED_AUTOMATIC;
  switch (record.dm.dmDefaultSource) {
    case DMBIN_UPPER: case 257: case 258: tray = 0; break;
    case DMBIN_MIDDLE: tray = 1; break;
    case DMBIN_LOWER: tray = 2; break;
    case DMBIN_SMALLFMT: tray = 3; break;
    case DMBIN_LARGECAPACITY: tray = 4; break;
    case DMBIN_MANUAL: case 259: case 260: return FEED_BYPASS;
    default: return FEED_AUTOMATIC;
  }
  return tray < record.priv.wOptionCassette ? tray : FEED_AUTOMATIC;
}

namespace {

// The tray count for the pictures, held between 1 and 5.
int InstalledTrays(const PXLDEVMODE& record) { return std::clamp<int>(record.priv.wOptionCassette, 1, 5); }

// Copies a bitmap resource at its own size to x, y, then restores the memory DC's old object
// before deleting the DC and the bitmap.
void BlitBitmap(HDC dc, HMODULE data, int id, int x, int y) {
  HBITMAP bitmap = LoadBitmapW(data, MAKEINTRESOURCEW(id));
  if (bitmap == nullptr) return;  // a missing picture is left out
  BITMAP info{};
  GetObjectW(bitmap, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

}  // namespace

// Draws the feed marks over the printer picture. base keeps the lowest tray at y 102 whatever the
// count: three trays give base 82 and trays at 82, 92 and 102. Marks are lit only when highlight
// is set in printer preview mode. With automatic feed every tray is lit, or only the first for
// restricted paper, and the bypass stays dark.
void PaintFeedMarks(HDC dc, HMODULE data, const PXLDEVMODE& record, BOOL mirrored, BOOL highlight) {
  const int trays = InstalledTrays(record);
  const int trayX = mirrored ? 20 : 0;
  const int bypassX = mirrored ? 31 : 71;
  const int base = 102 - 10 * (trays - 1);
  const bool lit = highlight && record.priv.wPreviewMode == PREVIEW_PRINTER;
  const int feed = FeedFromSource(record);
  if (feed == FEED_BYPASS) {
    BlitBitmap(dc, data, lit ? IDB_BYPASS_ON : IDB_BYPASS_OFF, bypassX, base);
  } else if (feed >= 0) {
    BlitBitmap(dc, data, lit ? IDB_TRAY_ON : IDB_TRAY_OFF, trayX, base + 10 * feed);
  } else {
    BlitBitmap(dc, data, IDB_BYPASS_OFF, bypassX, base);
    const bool restricted = IsRestrictedPaper(EffectivePaper(&record)) != FALSE;
    for (int k = 0; k < trays; ++k) {
      const bool feeds = k == 0 || !restricted;
      BlitBitmap(dc, data, lit && feeds ? IDB_TRAY_ON : IDB_TRAY_OFF, trayX, base + 10 * k);
    }
  }
}

// Paints the whole picture: a base bitmap picked by tray count, then the feed marks, then the
// ground recoloured.
void PaintPrinterPicture(HDC dc, HMODULE data, const PXLDEVMODE& record, BOOL mirrored) {
  const RECT all{0, 0, PRINTER_PICTURE_WIDTH, PRINTER_PICTURE_HEIGHT};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  BlitBitmap(dc, data, IDB_PRINTER_BASE + InstalledTrays(record), 0, 0);
  PaintFeedMarks(dc, data, record, mirrored, TRUE);
  // The pictures are drawn on a ground of their own colour: give it the dialog's.
  const COLORREF ground = GetPixel(dc, 1, 1);
  HGDIOBJ old = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
  ExtFloodFill(dc, 2, 2, ground, FLOODFILLSURFACE);
  SelectObject(dc, old);
}

namespace {

// The marks go to the other side when the picture sits in the right half of the page.
BOOL IsMirrored(HWND page, HWND picture) {
  RECT pageRect{};
  RECT pictureRect{};
  GetWindowRect(page, &pageRect);
  GetWindowRect(picture, &pictureRect);
  // For example, a page from 0 to 400 and a picture from 250 to 350 leave a right gap of 50, less
  // than the left gap of 250, so the picture is mirrored.
  return pageRect.right - pictureRect.right < pictureRect.left - pageRect.left;
}

}  // namespace

// Builds the picture in a memory bitmap and copies it to the control in one BitBlt, so it never
// shows half drawn. Without a page context, the data module passed on is null.
void DrawPrinterPicture(HWND page, const PXLDEVMODE* record) {
  HWND picture = page != nullptr ? GetDlgItem(page, IDC_PRINTER_PICTURE) : nullptr;
  PAGECONTEXT* context = PageContext(page);
  if (picture == nullptr || record == nullptr) return;
  HDC target = GetDC(picture);
  if (target == nullptr) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP canvas = CreateCompatibleBitmap(target, PRINTER_PICTURE_WIDTH, PRINTER_PICTURE_HEIGHT);
  HGDIOBJ old = SelectObject(memory, canvas);
  PaintPrinterPicture(memory, context != nullptr ? context->hDataFile : nullptr, *record, IsMirrored(page, picture));
  BitBlt(target, 0, 0, PRINTER_PICTURE_WIDTH, PRINTER_PICTURE_HEIGHT, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
  ReleaseDC(picture, target);
}

// Repaints only the feed marks straight onto the control, lit or unlit, as the Setup page does
// around a source change. The flood fill then gives the light-gray ground around (2, 2) the
// dialog's colour.
void UpdateFeedHighlight(HMODULE data, HWND page, const PXLDEVMODE* record, BOOL highlight) {
  HWND picture = page != nullptr ? GetDlgItem(page, IDC_PRINTER_PICTURE) : nullptr;
  if (picture == nullptr || record == nullptr) return;
  HDC dc = GetDC(picture);
  if (dc == nullptr) return;
  PaintFeedMarks(dc, data, *record, IsMirrored(page, picture), highlight);
  HGDIOBJ old = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
  ExtFloodFill(dc, 2, 2, kLightGray, FLOODFILLSURFACE);
  SelectObject(dc, old);
  ReleaseDC(picture, dc);
}

}  // namespace pxlui
