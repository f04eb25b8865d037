// Every page rendered to PNG with its preview pane, in both preview modes.
#include <filesystem>
#include <string>

#include "fixture.h"
#include "preview.h"


// The private fields are set before OpenSheet so the pages open with six-up, page borders and
// option cassette 3.
TEST_F(PagesTest, EveryPageRendersWithItsPreview) {
  Priv().w2Up4Up = pxlui::NUP_6;
  Priv().bNupBorder = 1;
  Priv().wOptionCassette = 3;
  OpenSheet();
  // The array is indexed by page number, so the page count may not exceed these four names.
  const char* names[] = {"setup", "paper", "quality", "device"};
  for (int mode = 0; mode < 2; ++mode) {
    for (int i = 0; i < pxlui::DOCUMENT_PAGE_COUNT; ++i) {
      HWND page = Page(i);
      ASSERT_NE(page, nullptr);
      // The printer preview is picked once, on the first page of the second pass; the other pages
      // of that pass are rendered after that single click.
      if (i == 0 && mode == 1) ui::Click(Item(page, IDC_PREVIEW_PRINTER));
      const std::string path = PictureDir() + "/" + names[i] + (mode == 0 ? "_layout.png" : "_printer.png");
      ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str())) << path;
      // A PNG larger than 1000 bytes rules out an empty or failed render.
      EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
    }
  }
}

// The dialogs the pages open, rendered while open; the image adjustment
// sample is drawn gray through the tables.
TEST_F(PagesTest, DialogsRender) {
  // One stored entry gives the Custom Paper Sizes list a row for Edit to open.
  StoreUserPapers({mfptest::MakeUserPaper(276, "A4 custom", 1, 2100, 2970)});
  Priv().w2Up4Up = pxlui::NUP_4;  // the order button needs several pages per sheet
  OpenSheet();
  const std::string dir = PictureDir();
  // Builds a dialog handler for each name. The name is captured by value and dir by reference, and
  // dir lives until the end of the test body.
  auto render = [&dir](const char* name) {
    return [name, &dir](HWND dialog) {
      const std::string path = dir + "/" + name + ".png";
      EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str())) << path;
      // Dialogs that have no Cancel button are closed with OK.
      ui::Click(GetDlgItem(dialog, IDCANCEL) ? GetDlgItem(dialog, IDCANCEL) : GetDlgItem(dialog, IDOK));
    };
  };
  HWND setup = Page(pxlui::PAGE_SETUP);
  // Each handler is registered before the click that opens its dialog.
  ui::OnDialog("Page Order", render("order"));
  ui::Click(Item(setup, IDC_NUP_ORDER));
  ui::OnDialog("Cover Pages", render("cover"));
  ui::Click(Item(setup, IDC_COVER));
  HWND quality = Page(pxlui::PAGE_QUALITY);
  ui::OnDialog("Image Adjustment", [&dir](HWND dialog) {
    // The contrast is dragged to 90 before the render so the sample shows an adjusted image.
    ui::Scroll(GetDlgItem(dialog, IDC_CONTRAST_BAR), SB_THUMBTRACK, 90);
    const std::string path = dir + "/adjust.png";
    EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str()));
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  ui::Click(Item(quality, IDC_IMAGE_ADJUST));
  HWND paper = Page(pxlui::PAGE_PAPER);
  ui::OnDialog("Custom Paper Sizes", [&dir](HWND dialog) {
    // Edit opens the stored entry for the picture; Give Up leaves editing so that Cancel can close
    // the dialog.
    ui::Click(GetDlgItem(dialog, IDC_UP_EDIT));
    const std::string path = dir + "/userpaper.png";
    EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str()));
    ui::Click(GetDlgItem(dialog, IDC_UP_GIVE_UP));
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  ui::Click(Item(paper, IDC_USERPAPER));
  HWND device = Page(pxlui::PAGE_DEVICE_OPTION);
  ui::OnDialog("About", [&dir](HWND dialog) {
    // rfind with position 0 checks that the printer text starts with "Z4100".
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_ABOUT_PRINTER)).rfind("Z4100", 0), 0u);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_ABOUT_VERSION)), "Version 1.00");
    const std::string path = dir + "/about.png";
    EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str()));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::Click(Item(device, IDC_ABOUT));
}

// A slanted watermark on a four-up sheet, drawn in every cell of the page's preview.
TEST_F(PagesTest, WatermarkShowsInThePagePreview) {
  // At least one watermark must load before g_WatermarkIds[0] can be used.
  ASSERT_GT(LoadWatermarks(printer_, context->szPrinterName), 0);
  WATERMARK* first = FindWatermark(g_WatermarkIds[0]);
  ASSERT_NE(first, nullptr);
  // lfEscapement is in tenths of a degree, so 450 slants the text by 45 degrees. The record is
  // saved before OpenSheet so the preview draws the changed watermark.
  first->lf.lfEscapement = 450;
  first->lDarkness = 10;
  ASSERT_TRUE(SaveWatermarks(printer_, context->szPrinterName));
  Priv().wWatermark = static_cast<WORD>(g_WatermarkIds[0]);
  Priv().w2Up4Up = pxlui::NUP_4;
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  const std::string path = PictureDir() + "/setup_watermark.png";
  ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str()));
  // The preview's own pixels: gray 70 inside every cell.
  HWND preview = Item(setup, IDC_LAYOUT_PREVIEW);
  RECT control{};
  GetClientRect(preview, &control);
  pxlui::LAYOUTGEOMETRY geometry{};
  // MeasureLayout gives the cells for the record and the preview's client area, which is the grid
  // the loop below walks.
  pxlui::MeasureLayout(Record(), control, &geometry);
  HDC dc = GetDC(preview);
  for (int i = 0; i < geometry.cells.count; ++i) {
    const POINT o = geometry.cells.origin[i];
    int gray = 0;
    // Each cell's one-pixel edge is skipped. The mask drops the top byte of the COLORREF, so only
    // exact RGB 70,70,70 pixels are counted.
    for (LONG y = o.y + 1; y < o.y + geometry.cells.cell.cy - 1; ++y)
      for (LONG x = o.x + 1; x < o.x + geometry.cells.cell.cx - 1; ++x)
        gray += (GetPixel(dc, x, y) & 0xFFFFFF) == RGB(70, 70, 70);
    EXPECT_GT(gray, 0) << "cell " << i;
  }
  ReleaseDC(preview, dc);
}
