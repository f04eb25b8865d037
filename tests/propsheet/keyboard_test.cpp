// The keyboard in a sheet: Tab walks through the page's controls, the
// buttons and the tabs; Ctrl+Tab turns the pages; Enter is OK.
#include "pages.h"

namespace {

TEST_F(SheetTest, TabWalksThroughThePageTheButtonsAndTheTabs) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND page = ui::CurrentPage(sheet);
    HWND tab = PropSheet_GetTabControl(sheet);
    // Apply and Help are greyed, so Tab passes them by.
    const HWND order[] = {GetDlgItem(page, IDC_COPIES), GetDlgItem(page, IDC_COLLATE), GetDlgItem(sheet, IDOK),
                          GetDlgItem(sheet, IDCANCEL), tab, GetDlgItem(page, IDC_NAME)};
    ASSERT_TRUE(ui::HasFocus(GetDlgItem(page, IDC_NAME)));
    for (HWND expected : order) {
      EXPECT_TRUE(ui::PressKey(sheet, VK_TAB));
      EXPECT_TRUE(ui::HasFocus(expected)) << ui::Text(expected);
    }
    EXPECT_TRUE(ui::PressKey(sheet, VK_TAB, true));
    EXPECT_TRUE(ui::HasFocus(tab));

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, asking the page first.
    EXPECT_TRUE(ui::PressKeys(sheet, VK_TAB, ui::kControl));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    EXPECT_TRUE(ui::PressKeys(sheet, VK_TAB, ui::kControl | ui::kShift));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 0);
    EXPECT_TRUE(ui::PressKeys(sheet, VK_PRIOR, ui::kControl));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 2);
    EXPECT_TRUE(ui::PressKeys(sheet, VK_NEXT, ui::kControl));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 0);
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    SetDlgItemTextW(ui::CurrentPage(sheet), IDC_WIDTH, u"");
    EXPECT_TRUE(ui::PressKeys(sheet, VK_TAB, ui::kControl));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    SetDlgItemTextW(ui::CurrentPage(sheet), IDC_WIDTH, u"100");

    // Arrows move within a group of the page.
    ASSERT_TRUE(ui::SelectPage(sheet, 2));
    HWND quality = ui::CurrentPage(sheet);
    EXPECT_TRUE(ui::Click(GetDlgItem(quality, IDC_DRAFT)));
    EXPECT_TRUE(ui::PressKey(sheet, VK_DOWN));
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(quality, IDC_FINE)));
    EXPECT_EQ(ui::CheckState(GetDlgItem(quality, IDC_FINE)), BST_CHECKED);

    // Enter in a page presses the sheet's default button, OK.
    book.Clear();
    EXPECT_TRUE(ui::PressEnter(sheet));
  });
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(book.log, (std::vector<std::string>{"KILLACTIVE Quality", "APPLY General 1", "APPLY Paper 1",
                                                "APPLY Quality 1"}));
  EXPECT_EQ(book.width, 100);
}

}  // namespace
