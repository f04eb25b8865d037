// The preview pane of the document pages: the sheet as it will come out
// (layout mode) or the machine with the tray that feeds the paper (printer
// picture mode). Every paint recomputes everything from the working record.
#pragma once

#include "driverui/storage.h"
#include "printsettings/pxldevmode.h"
#include "user/controls.h"
#include "win/types.h"

namespace pxlui {

constexpr int MAX_NUP_CELLS = 16;
constexpr WORD PREVIEW_LAYOUT = PXL_PREVIEW_LAYOUT;
constexpr WORD PREVIEW_PRINTER = PXL_PREVIEW_PRINTER;

// Index 0..5 of w2Up4Up and the pages per sheet it stands for.
constexpr WORD NUP_1 = PXL_NUP_1, NUP_2 = PXL_NUP_2, NUP_4 = PXL_NUP_4, NUP_6 = PXL_NUP_6, NUP_9 = PXL_NUP_9,
               NUP_16 = PXL_NUP_16;
constexpr short ORIENT_PORTRAIT = 1, ORIENT_LANDSCAPE = 2;

// The printer picture: a 92 x 124 composition of data-file bitmaps.
constexpr int PRINTER_PICTURE_WIDTH = 92;
constexpr int PRINTER_PICTURE_HEIGHT = 124;

struct NUPCELLS {
  int count;
  POINT origin[MAX_NUP_CELLS];  // in page order: origin[0] holds page 1
  SIZE cell;
};

// Where the pages of one sheet go inside `area` for pages-per-sheet index
// `n`, page order `order` (0..3) and orientation.
void NupCells(const RECT& area, int n, DWORD order, short orientation, NUPCELLS* out);

// Everything the layout preview measures, without drawing.
struct LAYOUTGEOMETRY {
  int n;                 // pages-per-sheet index in effect (0 in raster mode)
  BOOL sheetLandscape;   // the sheet is drawn with width and length swapped
  LONG sheetWidthDots;   // the sheet as drawn, in 600-dpi dots
  LONG sheetLengthDots;
  RECT sheet;            // the paper outline in control coordinates
  RECT area;             // the page area before it is shrunk for the cells
  double fit;            // fit-to-paper factor, 1.0 when not fitting
  NUPCELLS cells;
};
void MeasureLayout(const PXLDEVMODE& record, const RECT& control, LAYOUTGEOMETRY* out);

// Paints the layout preview of `record` into `control` on `dc`; `watermark`
// is the chosen watermark's record or nullptr for none.
void PaintLayoutPreview(HDC dc, const RECT& control, const PXLDEVMODE& record, const WATERMARK* watermark);

// Control 3520 of `page`: paints it (reading the watermark from the printer's
// data) and puts the paper's name in label 1002 just below the drawn sheet.
void DrawLayoutPreview(HWND page, const PXLDEVMODE* record, const DRAWITEMSTRUCT* item);

// Which tray or bypass feeds the paper: the index of the tray (0 = Tray 1),
// FEED_BYPASS or FEED_AUTOMATIC.
constexpr int FEED_BYPASS = -1;
constexpr int FEED_AUTOMATIC = -2;
int FeedFromSource(const PXLDEVMODE& record);

// Composes the printer picture in a 92 x 124 area at (0, 0) of `dc`:
// machine, feed marks (highlighted when `highlight`), and the ground in the
// button-face colour. `mirrored` puts the marks on the other side.
void PaintPrinterPicture(HDC dc, HMODULE data, const PXLDEVMODE& record, BOOL mirrored);
// Only the feed marks, on or off, as UpdateFeedHighlight draws them.
void PaintFeedMarks(HDC dc, HMODULE data, const PXLDEVMODE& record, BOOL mirrored, BOOL highlight);

// Control 1520 of `page`, drawn completely off-screen and copied.
void DrawPrinterPicture(HWND page, const PXLDEVMODE* record);
// Redraws only the feed marks on control 1520 of `page`.
void UpdateFeedHighlight(HMODULE data, HWND page, const PXLDEVMODE* record, BOOL highlight);

}  // namespace pxlui
