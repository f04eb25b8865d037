// The sheet as a person sees it: tabs above the page, the selected one
// taller and open into the page, the buttons in a row at the bottom right.
#include <cairo.h>

#include <filesystem>

#include "pages.h"

namespace {

// The colour of a pixel of a PNG written by RenderToPng.
struct Picture {
  cairo_surface_t* surface = nullptr;
  explicit Picture(const std::string& path) { surface = cairo_image_surface_create_from_png(path.c_str()); }
  ~Picture() { cairo_surface_destroy(surface); }
  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface); }
  COLORREF At(int x, int y) const {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const auto pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
};

RECT InSheet(HWND sheet, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(SheetTest, TheSheetShowsItsTabsAndButtons) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  const std::string path = (std::filesystem::temp_directory_path() / "propsheet_sheet.png").string();
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str()));
    const RECT tabRect = InSheet(sheet, tab);
    RECT first{}, second{};
    TabCtrl_GetItemRect(tab, 0, &first);
    TabCtrl_GetItemRect(tab, 1, &second);

    // The buttons: one row below the tab control, OK, Cancel, Apply, Help
    // from left to right, the last one flush with the tab control's right
    // edge.
    const RECT ok = InSheet(sheet, GetDlgItem(sheet, IDOK));
    const RECT cancel = InSheet(sheet, GetDlgItem(sheet, IDCANCEL));
    const RECT apply = InSheet(sheet, GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));
    const RECT help = InSheet(sheet, GetDlgItem(sheet, IDHELP));
    for (const RECT& b : {cancel, apply, help}) {
      EXPECT_EQ(b.top, ok.top);
      EXPECT_EQ(b.right - b.left, ok.right - ok.left);
    }
    EXPECT_GT(ok.top, tabRect.bottom);
    EXPECT_GE(ok.left, tabRect.left);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LT(cancel.right, apply.left);
    EXPECT_LT(apply.right, help.left);
    EXPECT_EQ(help.right, tabRect.right);
    // The page fills the tab control's display area.
    const RECT page = InSheet(sheet, ui::CurrentPage(sheet));
    EXPECT_GT(page.top, tabRect.top + second.bottom);
    EXPECT_GT(page.left, tabRect.left);
    EXPECT_LT(page.right, tabRect.right);

    Picture picture(path);
    ASSERT_TRUE(picture.Ok());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int x0 = tabRect.left, y0 = tabRect.top;
    const int firstMid = x0 + (first.left + first.right) / 2;
    const int secondMid = x0 + (second.left + second.right) / 2;
    // The selected (second) tab starts higher than the others: at the top
    // row of the control it has an edge, the first tab has none.
    EXPECT_NE(picture.At(secondMid, y0), face);
    EXPECT_EQ(picture.At(firstMid, y0), face);
    EXPECT_NE(picture.At(firstMid, y0 + first.top), face);
    // Where the page's frame meets the tabs, it is drawn under the first
    // tab and left open under the selected one.
    EXPECT_NE(picture.At(firstMid, y0 + first.bottom), face);
    EXPECT_EQ(picture.At(secondMid, y0 + second.bottom), face);
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL)));
  });
  EXPECT_EQ(PropertySheetW(&header), 0);
}

}  // namespace
