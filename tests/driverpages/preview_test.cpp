// The preview pane drawn on a memory DC: the cells land where the layout
// arithmetic puts them, each with its own page number, and the printer
// picture lights the tray that feeds the paper.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fixture.h"
#include "gdi/gdi.h"
#include "preview.h"
#include "printsettings/papers.h"
#include "copy_value.h"

namespace {

constexpr COLORREF kGrayBorder = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr RECT kControl{0, 0, 240, 300};

// A memory DC with a bitmap of its own, released at the end of the scope.
struct Canvas {
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF At(LONG x, LONG y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Text is smoothed: a pixel of the page number is one clearly more blue than gray.
bool Bluish(COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  return b > r + 60 && b > g + 60;
}

// The blue pixels of a cell's top-left corner, as a picture of the page number.
std::string NumberPattern(const Canvas& canvas, const RECT& cell) {
  std::string pattern;
  for (LONG y = cell.top + 1; y < cell.bottom - 1 && y < cell.top + 40; ++y)
    for (LONG x = cell.left + 1; x < cell.right - 1 && x < cell.left + 40; ++x)
      pattern += Bluish(canvas.At(x, y)) ? '#' : '.';
  return pattern;
}

bool HasBlue(const std::string& pattern) { return pattern.find('#') != std::string::npos; }

}  // namespace

TEST(NupCells, FollowTheStepArithmetic) {
  // Area 100 x 80: 2 x 2 steps (100 - 1 - 4) / 2 = 47 and (80 - 4) / 2 = 38.
  pxlui::NUPCELLS cells{};
  pxlui::NupCells(RECT{0, 0, 100, 80}, pxlui::NUP_4, 0, 1, &cells);
  ASSERT_EQ(mfptest::Copy(cells.count), 4);
  EXPECT_EQ(mfptest::Copy(cells.cell.cx), 45);
  EXPECT_EQ(mfptest::Copy(cells.cell.cy), 36);
  const POINT order0[] = {{5, 4}, {52, 4}, {5, 42}, {52, 42}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mfptest::Copy(cells.origin[i].x),mfptest::Copy(order0[i].x)) << i;
    EXPECT_EQ(mfptest::Copy(cells.origin[i].y),mfptest::Copy(order0[i].y)) << i;
  }
  // Order 3: columns from the right, each top to bottom.
  pxlui::NupCells(RECT{0, 0, 100, 80}, pxlui::NUP_4, 3, 1, &cells);
  const POINT order3[] = {{52, 4}, {52, 42}, {5, 4}, {5, 42}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mfptest::Copy(cells.origin[i].x),mfptest::Copy(order3[i].x)) << i;
    EXPECT_EQ(mfptest::Copy(cells.origin[i].y),mfptest::Copy(order3[i].y)) << i;
  }
  // Two pages in landscape: stacked halves of the area, whatever the order.
  pxlui::NupCells(RECT{10, 20, 110, 120}, pxlui::NUP_2, 1, 2, &cells);
  ASSERT_EQ(mfptest::Copy(cells.count), 2);
  EXPECT_EQ(mfptest::Copy(cells.origin[0].x), 10);
  EXPECT_EQ(mfptest::Copy(cells.origin[0].y), 20);
  EXPECT_EQ(mfptest::Copy(cells.origin[1].y), 70);
  EXPECT_EQ(mfptest::Copy(cells.cell.cx), 100);
  EXPECT_EQ(mfptest::Copy(cells.cell.cy), 49);
  // Six in landscape: 2 columns x 3 rows; step (100 - 1 - 4) / 2 and (90 - 4) / 3.
  pxlui::NupCells(RECT{0, 0, 100, 90}, pxlui::NUP_6, 2, 2, &cells);
  ASSERT_EQ(mfptest::Copy(cells.count), 6);
  EXPECT_EQ(mfptest::Copy(cells.origin[2].y), 4 + 2 * 28);
  EXPECT_EQ(mfptest::Copy(cells.origin[3].x), 5 + 47);
}

// Every pages-per-sheet choice in every order and orientation, painted: each
// cell has its gray border and white inside where NupCells puts it, and the
// page number drawn in it is the one of its place in the order (the same
// picture as that page's number in order 0, and different from its neighbour's).
TEST_F(PagesTest, LayoutCellsCarryTheirPageNumbers) {
  const int cellsFor[] = {1, 2, 4, 6, 9, 16};
  for (int n = 0; n < PXL_NUP_CHOICES; ++n) {
    for (short orientation : {short{1}, short{2}}) {
      std::array<std::string, pxlui::MAX_NUP_CELLS> numbers{};
      for (DWORD order = 0; order < 4; ++order) {
        SCOPED_TRACE("n " + std::to_string(n) + " order " + std::to_string(order) + " orientation " +
                     std::to_string(orientation));
        PXLDEVMODE record = context->devmode;
        record.priv.w2Up4Up = static_cast<WORD>(n);
        record.priv.dwNupOrder = order;
        record.priv.bNupBorder = 1;
        record.dm.dmOrientation = orientation;
        pxlui::LAYOUTGEOMETRY geometry{};
        pxlui::MeasureLayout(record, kControl, &geometry);
        ASSERT_EQ(mfptest::Copy(geometry.cells.count), cellsFor[n]);
        const bool turned = (n == pxlui::NUP_2 || n == pxlui::NUP_6) != (orientation == 2);
        EXPECT_EQ(mfptest::Copy(geometry.sheet.right - geometry.sheet.left > geometry.sheet.bottom - geometry.sheet.top), turned);

        Canvas canvas(kControl.right, kControl.bottom);
        pxlui::PaintLayoutPreview(canvas.dc, kControl, record, nullptr);
        const SIZE size = geometry.cells.cell;
        for (int i = 0; i < geometry.cells.count; ++i) {
          const POINT o = geometry.cells.origin[i];
          const RECT r{o.x, o.y, o.x + size.cx, o.y + size.cy};
          if (n != 0) {
            EXPECT_EQ(canvas.At(r.left, r.top + size.cy / 2), kGrayBorder) << i;
            EXPECT_EQ(canvas.At(r.right - 1, r.top + size.cy / 2), kGrayBorder) << i;
            EXPECT_EQ(canvas.At(r.left + size.cx / 2, r.top), kGrayBorder) << i;
            EXPECT_EQ(canvas.At(r.left + size.cx / 2, r.bottom - 1), kGrayBorder) << i;
            EXPECT_EQ(canvas.At(r.left - 1, r.top + size.cy / 2), kWhite) << i;
          }
          EXPECT_EQ(canvas.At(r.right - 3, r.bottom - 3), kWhite) << i;
          const std::string pattern = NumberPattern(canvas, r);
          EXPECT_TRUE(HasBlue(pattern)) << "page " << i + 1;
          if (order == 0) {
            numbers[static_cast<size_t>(i)] = pattern;
            if (i > 0) {
              EXPECT_NE(pattern, numbers[static_cast<size_t>(i - 1)]) << "page " << i + 1;
            }
          } else {
            EXPECT_EQ(pattern, numbers[static_cast<size_t>(i)]) << "page " << i + 1;
          }
        }
        // The order's direction from page 1 to page 2.
        if (geometry.cells.count >= 4 || (n == pxlui::NUP_2 && orientation == 1)) {
          const POINT a = geometry.cells.origin[0];
          const POINT b = geometry.cells.origin[1];
          const bool columns = order >= 2 && geometry.cells.count >= 4;
          if (columns) {
            EXPECT_EQ(mfptest::Copy(b.x),mfptest::Copy(a.x));
            EXPECT_GT(mfptest::Copy(b.y),mfptest::Copy(a.y));
          } else {
            EXPECT_EQ(mfptest::Copy(b.y),mfptest::Copy(a.y));
            EXPECT_EQ(mfptest::Copy(b.x > a.x), order == 0 || order == 2);
          }
        }
      }
    }
  }
}

TEST_F(PagesTest, LayoutScalingAndFitting) {
  PXLDEVMODE record = context->devmode;
  pxlui::LAYOUTGEOMETRY full{};
  pxlui::MeasureLayout(record, kControl, &full);
  record.priv.wScale = 50;
  pxlui::LAYOUTGEOMETRY half{};
  pxlui::MeasureLayout(record, kControl, &half);
  // Half the page area, in the sheet's top-left corner.
  EXPECT_EQ(mfptest::Copy(half.area.left),mfptest::Copy(full.sheet.left));
  EXPECT_EQ(mfptest::Copy(half.area.top),mfptest::Copy(full.sheet.top));
  EXPECT_NEAR(half.area.right - half.area.left, (full.sheet.right - full.sheet.left) / 2, 1);
  EXPECT_NEAR(half.area.bottom - half.area.top, (full.sheet.bottom - full.sheet.top) / 2, 1);
  Canvas canvas(kControl.right, kControl.bottom);
  pxlui::PaintLayoutPreview(canvas.dc, kControl, record, nullptr);
  const POINT o = half.cells.origin[0];
  EXPECT_TRUE(HasBlue(NumberPattern(canvas, RECT{o.x, o.y, o.x + half.cells.cell.cx, o.y + half.cells.cell.cy})));

  // A3 document fitted to A4 output paper: the page shrinks to the sheet.
  record.priv.wScale = 100;
  record.dm.dmPaperSize = DMPAPER_A3;
  record.priv.bOutputPaper = 1;
  record.priv.lOutputPaper = DMPAPER_A4;
  record.priv.bFitToPaper = 1;
  pxlui::LAYOUTGEOMETRY fitted{};
  pxlui::MeasureLayout(record, kControl, &fitted);
  EXPECT_NEAR(fitted.fit, std::min(4960.0 / 7014.0, 7014.0 / 9920.0), 1e-12);
  EXPECT_LE(mfptest::Copy(fitted.area.right),mfptest::Copy(fitted.sheet.right));
  EXPECT_LE(mfptest::Copy(fitted.area.bottom),mfptest::Copy(fitted.sheet.bottom));
}

// With the watermark on the first page only, only cell 1 shows its gray.
TEST_F(PagesTest, WatermarkOnFirstPageOnly) {
  WATERMARK watermark{};
  DefaultWatermark(u"DRAFT", &watermark);
  watermark.lDarkness = 10;  // gray 70
  const BYTE gray = WatermarkGray(watermark.lDarkness);
  EXPECT_EQ(gray, 70);
  PXLDEVMODE record = context->devmode;
  record.priv.w2Up4Up = pxlui::NUP_4;
  record.priv.wWatermark = 1;
  for (DWORD firstOnly : {0u, 1u}) {
    record.priv.bWmFirstPageOnly = firstOnly;
    pxlui::LAYOUTGEOMETRY geometry{};
    pxlui::MeasureLayout(record, kControl, &geometry);
    Canvas canvas(kControl.right, kControl.bottom);
    pxlui::PaintLayoutPreview(canvas.dc, kControl, record, &watermark);
    for (int i = 0; i < geometry.cells.count; ++i) {
      const POINT o = geometry.cells.origin[i];
      int grayPixels = 0;
      for (LONG y = o.y + 1; y < o.y + geometry.cells.cell.cy - 1; ++y)
        for (LONG x = o.x + 1; x < o.x + geometry.cells.cell.cx - 1; ++x)
          if (canvas.At(x, y) == RGB(gray, gray, gray)) ++grayPixels;
      EXPECT_EQ(grayPixels > 0, firstOnly == 0 || i == 0) << "cell " << i << " first only " << firstOnly;
    }
  }
}

namespace {

// Which of two mark pictures sits at (x, y): 1 the first, 0 the second, -1 neither.
int MarkAt(const Canvas& picture, HMODULE data, int on, int off, int x, int y) {
  HBITMAP bitmaps[2] = {LoadBitmapW(data, MAKEINTRESOURCEW(on)), LoadBitmapW(data, MAKEINTRESOURCEW(off))};
  BITMAP info{};
  GetObjectW(bitmaps[0], sizeof info, &info);
  Canvas marks(info.bmWidth * 2, info.bmHeight);
  HDC source = CreateCompatibleDC(marks.dc);
  for (int i = 0; i < 2; ++i) {
    HGDIOBJ old = SelectObject(source, bitmaps[i]);
    BitBlt(marks.dc, i * info.bmWidth, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteObject(bitmaps[i]);
  }
  DeleteDC(source);
  int onMatches = 0, offMatches = 0, differing = 0;
  for (LONG my = 0; my < info.bmHeight; ++my)
    for (LONG mx = 0; mx < info.bmWidth; ++mx) {
      const COLORREF a = marks.At(mx, my), b = marks.At(mx + info.bmWidth, my);
      if (a == b) continue;
      ++differing;
      const COLORREF seen = picture.At(x + mx, y + my);
      onMatches += seen == a;
      offMatches += seen == b;
    }
  if (differing == 0) return -1;
  if (onMatches * 10 >= differing * 9) return 1;
  if (offMatches * 10 >= differing * 9) return 0;
  return -1;
}

}  // namespace

TEST_F(PagesTest, PrinterPictureLightsTheFeedingTray) {
  struct Case {
    short source;
    WORD trays;
    short paper;
    std::vector<int> litTrays;  // trays drawn lit, bottom mark first index 0 = Tray 1
    int bypass;                 // 1 lit, 0 normal
  };
  const std::vector<Case> cases = {
      {DMBIN_UPPER, 1, DMPAPER_A4, {1}, 0},
      {257, 3, DMPAPER_A4, {1, 0, 0}, 0},
      {DMBIN_MIDDLE, 3, DMPAPER_A4, {0, 1, 0}, 0},
      {DMBIN_LOWER, 3, DMPAPER_A4, {0, 0, 1}, 0},
      {DMBIN_SMALLFMT, 4, DMPAPER_A4, {0, 0, 0, 1}, 0},
      {DMBIN_LARGECAPACITY, 5, DMPAPER_A4, {0, 0, 0, 0, 1}, 0},
      {DMBIN_MANUAL, 2, DMPAPER_A4, {}, 1},
      {260, 2, DMPAPER_A4, {}, 1},
      {DMBIN_AUTO, 3, DMPAPER_A4, {1, 1, 1}, 0},
      {DMBIN_LARGECAPACITY, 3, DMPAPER_A4, {1, 1, 1}, 0},       // not installed: automatic
      {DMBIN_AUTO, 3, DMPAPER_JAPANESE_POSTCARD, {1, 0, 0}, 0},  // restricted to Tray 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.source) + " trays " + std::to_string(c.trays));
    PXLDEVMODE record = context->devmode;
    record.priv.wPreviewMode = pxlui::PREVIEW_PRINTER;
    record.priv.wOptionCassette = c.trays;
    record.dm.dmDefaultSource = c.source;
    record.dm.dmPaperSize = c.paper;
    Canvas picture(pxlui::PRINTER_PICTURE_WIDTH, pxlui::PRINTER_PICTURE_HEIGHT);
    pxlui::PaintPrinterPicture(picture.dc, data, record, FALSE);
    const int base = 102 - 10 * (c.trays - 1);
    EXPECT_EQ(MarkAt(picture, data, IDB_BYPASS_ON, IDB_BYPASS_OFF, 71, base) == 1, c.bypass == 1);
    for (int k = 0; k < c.trays; ++k) {
      const bool lit = k < static_cast<int>(c.litTrays.size()) && c.litTrays[static_cast<size_t>(k)] == 1;
      EXPECT_EQ(MarkAt(picture, data, IDB_TRAY_ON, IDB_TRAY_OFF, 0, base + 10 * k) == 1, lit) << "tray " << k + 1;
    }
    // In layout mode nothing is lit.
    record.priv.wPreviewMode = pxlui::PREVIEW_LAYOUT;
    Canvas plain(pxlui::PRINTER_PICTURE_WIDTH, pxlui::PRINTER_PICTURE_HEIGHT);
    pxlui::PaintPrinterPicture(plain.dc, data, record, FALSE);
    for (int k = 0; k < c.trays; ++k)
      EXPECT_NE(MarkAt(plain, data, IDB_TRAY_ON, IDB_TRAY_OFF, 0, base + 10 * k), 1) << "tray " << k + 1;
    EXPECT_NE(MarkAt(plain, data, IDB_BYPASS_ON, IDB_BYPASS_OFF, 71, base), 1);
  }
}
