// Tab controls with more tabs than one row holds: TCS_MULTILINE wraps them
// into rows that rotate to keep the selected tab next to the display area;
// a single-line control scrolls its row with an up-down control instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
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

INT_PTR HostProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

constexpr int kTabWidth = 60;
constexpr int kControlWidth = 200;

class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_tabs.res");
    ASSERT_NE(module, nullptr);
    host = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_HOST), nullptr, HostProc, 0);
    ASSERT_NE(host, nullptr);
    ShowWindow(host, SW_SHOWNORMAL);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (module) FreeLibrary(module);
  }
  // A tab control `kControlWidth` wide holding `count` tabs of
  // `kTabWidth` each (TCS_FIXEDWIDTH): three fit in a row.
  HWND MakeTabs(DWORD style, int count) {
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_FIXEDWIDTH | style, 2, 2,
                               kControlWidth, 120, host, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(77)), module,
                               nullptr);
    if (!tab) return nullptr;
    SendMessageW(tab, WM_SETFONT, SendMessageW(host, WM_GETFONT, 0, 0), FALSE);
    SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(kTabWidth, 0));
    for (int i = 0; i < count; ++i) {
      std::u16string text = u"Tab " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      TabCtrl_InsertItem(tab, i, &item);
    }
    TabCtrl_SetCurSel(tab, 0);
    return tab;
  }

  HMODULE module = nullptr;
  HWND host = nullptr;
};

RECT ItemRect(HWND tab, int i) {
  RECT r{};
  EXPECT_TRUE(TabCtrl_GetItemRect(tab, i, &r));
  return r;
}

int Bottom(HWND tab) {
  int bottom = 0;
  for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) bottom = std::max<int>(bottom, ItemRect(tab, i).bottom);
  return bottom;
}

int HitAt(HWND tab, POINT pt) {
  TCHITTESTINFO hit{pt, 0};
  return TabCtrl_HitTest(tab, &hit);
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The top of the row each group of tabs shows in: tabs A-C, D-F, G-H.
std::vector<int> RowTops(HWND tab) { return {ItemRect(tab, 0).top, ItemRect(tab, 3).top, ItemRect(tab, 6).top}; }

TEST_F(RowsTest, MultiLineTabsWrapIntoFullRows) {
  HWND tab = MakeTabs(TCS_MULTILINE, 8);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 3);
  // Rows of three, three and two: tabs of one row share their top, the
  // rows lie one above the other without overlapping, and every tab stays
  // inside the control.
  std::map<int, std::vector<int>> rows;
  for (int i = 0; i < 8; ++i) {
    const RECT r = ItemRect(tab, i);
    EXPECT_GE(r.left, 0) << i;
    EXPECT_LE(r.right, kControlWidth) << i;
    rows[r.top].push_back(i);
  }
  ASSERT_EQ(rows.size(), 3u);
  int height = 0;
  for (const auto& [top, members] : rows) {
    const RECT first = ItemRect(tab, members.front()), last = ItemRect(tab, members.back());
    height = first.bottom - first.top;
    // Each row is stretched to the same full width, its tabs edge to edge.
    EXPECT_EQ(first.left, ItemRect(tab, 0).left);
    EXPECT_EQ(last.right, ItemRect(tab, 0 + 2).right);
    for (std::size_t k = 1; k < members.size(); ++k)
      EXPECT_EQ(ItemRect(tab, members[k - 1]).right, ItemRect(tab, members[k]).left);
  }
  EXPECT_EQ(rows.rbegin()->first - rows.begin()->first, 2 * height);
  EXPECT_EQ(rows.begin()->second, (std::vector<int>{6, 7}));  // the last tabs in the back row
  EXPECT_EQ(ItemRect(tab, 0).bottom, Bottom(tab));             // the first ones next to the area

  // The display area starts below all rows; with one row left it moves up
  // by the two rows' height.
  RECT area{0, 0, kControlWidth, 120};
  TabCtrl_AdjustRect(tab, FALSE, &area);
  EXPECT_GT(area.top, Bottom(tab));
  const LONG threeRows = area.top;
  TabCtrl_AdjustRect(tab, TRUE, &area);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.bottom, 120);
  for (int i = 7; i >= 3; --i) TabCtrl_DeleteItem(tab, i);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
  TabCtrl_AdjustRect(tab, FALSE, &area);
  EXPECT_EQ(threeRows - area.top, 2 * height);
  // A single row is not stretched.
  EXPECT_EQ(ItemRect(tab, 0).right - ItemRect(tab, 0).left, kTabWidth);
}

TEST_F(RowsTest, RaggedRowsKeepTheirWidth) {
  HWND tab = MakeTabs(TCS_MULTILINE | TCS_RAGGEDRIGHT, 8);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 3);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ItemRect(tab, i).right - ItemRect(tab, i).left, kTabWidth) << i;
}

TEST_F(RowsTest, SelectingATabInABackRowRotatesTheRows) {
  HWND tab = MakeTabs(TCS_MULTILINE, 8);
  ASSERT_NE(tab, nullptr);
  const std::vector<int> before = RowTops(tab);  // rows D-F and G-H behind A-C
  ASSERT_GT(before[0], before[1]);
  ASSERT_GT(before[1], before[2]);

  // A click on tab G, in the back row: its row comes to the front, the
  // others keep their order behind it (A-C, then D-F at the back).
  ASSERT_EQ(HitAt(tab, Middle(ItemRect(tab, 6))), 6);
  const POINT g = Middle(ItemRect(tab, 6));
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.x, g.y));
  SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(g.x, g.y));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 6);
  EXPECT_EQ(RowTops(tab), (std::vector<int>{before[1], before[2], before[0]}));
  EXPECT_EQ(ItemRect(tab, 6).bottom, Bottom(tab));

  // The hit test follows the rows to their new places; the display area
  // and the empty end of the short row hit nothing.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(HitAt(tab, Middle(ItemRect(tab, i))), i) << i;
  EXPECT_EQ(HitAt(tab, POINT{50, Bottom(tab) + 20}), -1);

  // ChooseTab reaches a tab wherever its row is.
  ASSERT_TRUE(ui::ChooseTab(tab, 4));
  EXPECT_EQ(RowTops(tab), (std::vector<int>{before[2], before[0], before[1]}));  // D-F, G-H, A-C
  EXPECT_EQ(ItemRect(tab, 4).bottom, Bottom(tab));
}

TEST_F(RowsTest, ArrowKeysStepAcrossRows) {
  HWND tab = MakeTabs(TCS_MULTILINE, 8);
  ASSERT_NE(tab, nullptr);
  const std::vector<int> before = RowTops(tab);
  TabCtrl_SetCurSel(tab, 2);  // the end of the front row
  ASSERT_TRUE(ui::PressKey(tab, VK_RIGHT));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 3);
  EXPECT_EQ(ItemRect(tab, 3).bottom, Bottom(tab));
  EXPECT_NE(RowTops(tab), before);
  ASSERT_TRUE(ui::PressKey(tab, VK_LEFT));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
  EXPECT_EQ(RowTops(tab), before);
  ASSERT_TRUE(ui::PressKey(tab, VK_END));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 7);
  EXPECT_EQ(ItemRect(tab, 7).bottom, Bottom(tab));
}

// The tab control's up-down child, if it shows one.
HWND Scroller(HWND tab) {
  for (HWND child = GetWindow(tab, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char16_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (std::u16string(name) == UPDOWN_CLASSW) return child;
  }
  return nullptr;
}

TEST_F(RowsTest, ASingleRowThatOverflowsScrollsWithArrows) {
  HWND tab = MakeTabs(0, 6);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
  HWND arrows = Scroller(tab);
  ASSERT_NE(arrows, nullptr);
  // At the right end of the control, beside the tabs.
  RECT box{};
  GetWindowRect(arrows, &box);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&box), 2);
  EXPECT_EQ(box.right, kControlWidth);
  EXPECT_LE(box.bottom, Bottom(tab));
  const std::string path = (std::filesystem::temp_directory_path() / "tabs_scrolled_row.png").string();
  ASSERT_TRUE(ui::RenderToPng(tab, path.c_str()));
  {
    // The arrows show over the third tab, which runs on beneath them: its
    // label's end is hidden, the arrows' glyphs drawn.
    Picture picture(path);
    ASSERT_TRUE(picture.Ok());
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(picture.Count(box, text), 0);
    const RECT c = ItemRect(tab, 2);
    EXPECT_GT(picture.Count(RECT{c.left, c.top, box.left, c.bottom}, text), 0);
    EXPECT_GT(c.right, box.left);
  }
  if (!std::getenv("MFP_KEEP_PICTURES")) std::filesystem::remove(path);
  // What lies under the arrows is not a tab to click.
  EXPECT_EQ(HitAt(tab, POINT{box.left + 2, ItemRect(tab, 0).top + 2}), -1);

  // The right arrow scrolls by one tab: B takes A's place, A is gone.
  const RECT a = ItemRect(tab, 0);
  ASSERT_TRUE(ui::ClickArrow(arrows, true));
  EXPECT_EQ(ItemRect(tab, 1).left, a.left);
  EXPECT_EQ(HitAt(tab, Middle(a)), 1);
  ASSERT_TRUE(ui::ClickArrow(arrows, false));
  EXPECT_EQ(HitAt(tab, Middle(a)), 0);

  // Choosing the last tab brings it whole into view, left of the arrows;
  // Home scrolls back to the first.
  ASSERT_TRUE(ui::ChooseTab(tab, 5));
  EXPECT_LE(ItemRect(tab, 5).right, box.left);
  EXPECT_GE(ItemRect(tab, 5).left, 0);
  EXPECT_EQ(HitAt(tab, Middle(ItemRect(tab, 5))), 5);
  ASSERT_TRUE(ui::PressKey(tab, VK_HOME));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
  EXPECT_EQ(ItemRect(tab, 0).left, a.left);

  // Once the tabs fit again the arrows go away.
  for (int i = 5; i >= 3; --i) TabCtrl_DeleteItem(tab, i);
  EXPECT_EQ(Scroller(tab), nullptr);
  EXPECT_EQ(ItemRect(tab, 0).left, a.left);
}

TEST_F(RowsTest, TabsThatFitShowNoArrows) {
  for (DWORD style : {DWORD{0}, DWORD{TCS_MULTILINE}}) {
    HWND tab = MakeTabs(style, 3);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(Scroller(tab), nullptr) << style;
    EXPECT_EQ(TabCtrl_GetRowCount(tab), 1) << style;
    DestroyWindow(tab);
  }
}

}  // namespace
