// A property sheet with twelve pages: its tabs wrap into rows, the sheet
// grows to hold the page below all of them, and choosing a tab in a back
// row brings that row next to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ids.h"
#include "picture.h"
#include "user/automation.h"
#include "user/commctrl.h"
#include "user/user.h"
#include "win/module.h"

namespace ui = mfp::ui;

namespace {

constexpr const char16_t* kTitles[] = {u"Dialing",  u"Fax Receive", u"Fax Send", u"Speed Dial",
                                       u"Group Dial", u"Copy",      u"Printer",  u"Scanner",
                                       u"Network",  u"Reports",     u"Date and Time", u"Sound"};

INT_PTR PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class ManyPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_tabs.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (module) FreeLibrary(module);
  }
  PROPSHEETPAGEW Page(const char16_t* title) {
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.dwFlags = PSP_USETITLE;
    p.hInstance = module;
    p.pszTemplate = MAKEINTRESOURCEW(IDD_PAGE);
    p.pszTitle = title;
    p.pfnDlgProc = PageProc;
    return p;
  }
  // A modeless sheet of the first `count` pages.
  HWND OpenSheet(std::size_t count) {
    std::vector<PROPSHEETPAGEW> pages;
    for (std::size_t i = 0; i < count; ++i) pages.push_back(Page(kTitles[i]));
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW;
    h.hInstance = module;
    h.pszCaption = u"Utility Setting";
    h.nPages = static_cast<UINT>(pages.size());
    h.ppsp = pages.data();
    return reinterpret_cast<HWND>(PropertySheetW(&h));
  }

  HMODULE module = nullptr;
};

RECT InSheet(HWND sheet, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT ItemRect(HWND tab, int i) {
  RECT r{};
  EXPECT_TRUE(TabCtrl_GetItemRect(tab, i, &r));
  return r;
}

int TabsBottom(HWND tab) {
  int bottom = 0;
  for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) bottom = std::max<int>(bottom, ItemRect(tab, i).bottom);
  return bottom;
}

TEST_F(ManyPagesTest, TwelvePagesWrapTheirTabsAboveThePage) {
  HWND sheet = OpenSheet(12);
  ASSERT_NE(sheet, nullptr);
  HWND tab = PropSheet_GetTabControl(sheet);
  ASSERT_NE(tab, nullptr);
  const int rows = TabCtrl_GetRowCount(tab);
  EXPECT_GT(rows, 1);
  const RECT tabRect = InSheet(sheet, tab);
  const int tabWidth = tabRect.right - tabRect.left;
  for (int i = 0; i < 12; ++i) EXPECT_LE(ItemRect(tab, i).right, tabWidth) << i;

  // Choose the first tab of the row behind the front one: its row comes
  // next to the page, the first row goes to the very back, and that tab's
  // page shows.
  const int height = ItemRect(tab, 0).bottom - ItemRect(tab, 0).top;
  int back = -1;
  for (int i = 11; i >= 0; --i)
    if (ItemRect(tab, i).top == ItemRect(tab, 0).top - height) back = i;
  ASSERT_GT(back, 0);
  ASSERT_TRUE(ui::ChooseTab(tab, back));
  EXPECT_EQ(ui::CurrentPageIndex(sheet), back);
  const RECT chosen = ItemRect(tab, back);
  EXPECT_EQ(chosen.bottom, TabsBottom(tab));
  for (int i = 1; i < 12; ++i) EXPECT_GE(ItemRect(tab, i).top, ItemRect(tab, 0).top) << i;

  // The page lies below every row, inside the tab control's frame, and the
  // buttons below the tab control.
  const RECT page = InSheet(sheet, ui::CurrentPage(sheet));
  EXPECT_GT(page.top, tabRect.top + TabsBottom(tab));
  EXPECT_GT(page.left, tabRect.left);
  EXPECT_LT(page.right, tabRect.right);
  EXPECT_LT(page.bottom, tabRect.bottom);
  EXPECT_GT(InSheet(sheet, GetDlgItem(sheet, IDOK)).top, tabRect.bottom);
  RECT client{};
  GetClientRect(sheet, &client);
  EXPECT_LE(InSheet(sheet, GetDlgItem(sheet, IDOK)).bottom, client.bottom);

  const std::string path = (std::filesystem::temp_directory_path() / "tabs_twelve_pages.png").string();
  ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str()));
  Picture picture(path);
  ASSERT_TRUE(picture.Ok());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const int x0 = tabRect.left, y0 = tabRect.top;
  // The chosen tab opens into the page: the frame's top edge is missing
  // under it and present under its neighbour in the same row; it stands
  // higher than its neighbour, whose top line lies at the row's top.
  const int frame = y0 + TabsBottom(tab);
  const int chosenMid = x0 + (chosen.left + chosen.right) / 2;
  const int other = back + 1 < 12 && ItemRect(tab, back + 1).top == chosen.top ? back + 1 : back - 1;
  const RECT neighbour = ItemRect(tab, other);
  const int otherMid = x0 + (neighbour.left + neighbour.right) / 2;
  EXPECT_EQ(picture.At(chosenMid, frame), face);
  EXPECT_NE(picture.At(otherMid, frame), face);
  EXPECT_NE(picture.At(chosenMid, y0 + chosen.top - 2), face);
  EXPECT_NE(picture.At(otherMid, y0 + neighbour.top), face);
  // Tabs of the row behind show their top edge too.
  const RECT first = ItemRect(tab, 0);
  EXPECT_NE(picture.At(x0 + (first.left + first.right) / 2, y0 + first.top), face);

  // The last tab, alone in its row, stretches across it; chosen, it too
  // comes next to the page.
  ASSERT_TRUE(ui::ChooseTab(tab, 11));
  EXPECT_EQ(ItemRect(tab, 11).bottom, TabsBottom(tab));
  EXPECT_EQ(ItemRect(tab, 11).left, ItemRect(tab, 0).left);
  EXPECT_EQ(ItemRect(tab, 11).right, ItemRect(tab, back - 1).right);
  if (!std::getenv("MFP_KEEP_PICTURES")) std::filesystem::remove(path);
  DestroyWindow(sheet);
}

TEST_F(ManyPagesTest, PagesAddedOrRemovedResizeTheSheetForTheRows) {
  HWND sheet = OpenSheet(3);
  ASSERT_NE(sheet, nullptr);
  HWND tab = PropSheet_GetTabControl(sheet);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
  RECT before{};
  GetWindowRect(sheet, &before);
  const RECT pageBefore = InSheet(sheet, ui::CurrentPage(sheet));

  std::vector<PROPSHEETPAGEW> records;
  for (std::size_t i = 3; i < 12; ++i) records.push_back(Page(kTitles[i]));
  for (const PROPSHEETPAGEW& record : records) ASSERT_TRUE(PropSheet_AddPage(sheet, CreatePropertySheetPageW(&record)));
  const int rows = TabCtrl_GetRowCount(tab);
  ASSERT_GT(rows, 1);
  RECT after{};
  GetWindowRect(sheet, &after);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // The page already shown keeps its size and moves below the rows.
  const RECT page = InSheet(sheet, ui::CurrentPage(sheet));
  EXPECT_EQ(page.right - page.left, pageBefore.right - pageBefore.left);
  EXPECT_EQ(page.bottom - page.top, pageBefore.bottom - pageBefore.top);
  EXPECT_GT(page.top, InSheet(sheet, tab).top + TabsBottom(tab));
  // A page added later is placed there too.
  ASSERT_TRUE(ui::SelectPage(sheet, 11));
  EXPECT_EQ(InSheet(sheet, ui::CurrentPage(sheet)).top, page.top);

  // Back to three pages: back to the first size.
  while (TabCtrl_GetItemCount(tab) > 3) PropSheet_RemovePage(sheet, TabCtrl_GetItemCount(tab) - 1, nullptr);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
  GetWindowRect(sheet, &after);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(InSheet(sheet, ui::CurrentPage(sheet)).top, pageBefore.top);
  DestroyWindow(sheet);
}

}  // namespace
