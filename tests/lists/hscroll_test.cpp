// Report lists whose columns are wider than the control: the horizontal
// bar, scrolling the header and the cells together, hit testing in the
// scrolled view, and the bar going away when everything fits again.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fixture.h"

namespace {

constexpr int kWidths[] = {60, 200, 200};

class HScrollTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const char16_t* titles[] = {u"NO.", u"Name", u"Fax number"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.cx = kWidths[c];
      col.pszText = const_cast<char16_t*>(titles[c]);
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < 3; ++i) {
      const char16_t no[] = {u'0', static_cast<char16_t>(u'1' + i), 0};
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<char16_t*>(no);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      for (int sub = 1; sub < 3; ++sub) {
        LVITEMW cell{};
        cell.iSubItem = sub;
        cell.pszText = const_cast<char16_t*>(sub == 1 ? u"Head office" : u"0123 456789");
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
      }
    }
    header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
  }

  bool HasHBar() const { return (GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) != 0; }
  int Origin() const {
    POINT p{-1, -1};
    SendMessageW(list, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&p));
    return p.x;
  }
  RECT SubItemRect(int row, int col) const {
    RECT r{LVIR_BOUNDS, col, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // A header button's rectangle in the list's client coordinates.
  RECT HeaderButton(int col) const {
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(header, list, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The most the columns can be scrolled: their total less the rows' width.
  int MaxOrigin() const {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(list, SB_HORZ, &si);
    return si.nMax + 1 - static_cast<int>(si.nPage);
  }
  void HScroll(int code, int thumb = 0) { SendMessageW(list, WM_HSCROLL, MAKEWPARAM(code, thumb), 0); }

  HWND header = nullptr;
};

TEST_F(HScrollTest, WideColumnsShowTheBarAndScrollHeaderAndCellsTogether) {
  RECT client;
  GetClientRect(list, &client);
  ASSERT_LT(client.right, kWidths[0] + kWidths[1] + kWidths[2]);
  EXPECT_TRUE(HasHBar());
  EXPECT_EQ(Origin(), 0);

  const RECT before = SubItemRect(0, 2);
  EXPECT_EQ(HeaderButton(2).left, before.left);
  constexpr int kShift = 57;
  EXPECT_TRUE(SendMessageW(list, LVM_SCROLL, kShift, 0));
  EXPECT_EQ(Origin(), kShift);
  const RECT after = SubItemRect(0, 2);
  EXPECT_EQ(after.left, before.left - kShift);
  EXPECT_EQ(HeaderButton(2).left, before.left - kShift);

  // On the picture: the grid line between columns 1 and 2 and the edge
  // between their header buttons both moved left by the same amount.
  const char* root = std::getenv("MFP_WINDIR");
  const std::string path = std::string(root ? root : "/tmp") + "/lists_hscroll.png";
  ASSERT_TRUE(ui::RenderToPng(list, path.c_str()));
  if (const char* keep = std::getenv("MFP_UI_PNG_DIR")) {
    std::error_code ignored;
    std::filesystem::copy_file(path, std::string(keep) + "/lists_hscroll.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  Picture png(path);
  ASSERT_TRUE(png.ok());
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  RECT window;
  GetWindowRect(list, &window);
  const int dx = origin.x - window.left, dy = origin.y - window.top;
  const RECT button = HeaderButton(2);
  const int headerY = dy + (button.top + button.bottom) / 2;
  const int rowY = dy + (after.top + after.bottom) / 2;
  const int edge = dx + before.left - kShift;
  EXPECT_EQ(png.At(edge - 1, rowY), GetSysColor(COLOR_BTNFACE));  // grid line
  EXPECT_EQ(png.At(edge - 1 + kShift, rowY), GetSysColor(COLOR_WINDOW));  // where it was
  EXPECT_EQ(png.At(edge - 1, headerY), GetSysColor(COLOR_3DDKSHADOW));  // button 1's right edge
  EXPECT_EQ(png.At(edge, headerY), GetSysColor(COLOR_3DLIGHT));         // button 2's left edge
  // The horizontal bar lies along the bottom, under the rows: its left
  // arrow button has the face colour inside.
  const int barY = dy + client.bottom - 2 - 8;
  EXPECT_EQ(png.At(dx + 2 + 8, barY - 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(png.At(dx + client.right / 2, barY), GetSysColor(COLOR_WINDOW));
}

TEST_F(HScrollTest, ScrollRequestsMoveTheOriginWithinRange) {
  const int most = MaxOrigin();
  ASSERT_GT(most, 0);
  struct Step {
    int code;
    int thumb;
    int start;
    int expected;  // -1: the far right
  };
  const Step steps[] = {
      {SB_LINERIGHT, 0, 0, 1},       {SB_LINELEFT, 0, 0, 0},    {SB_PAGERIGHT, 0, 0, -1},
      {SB_THUMBPOSITION, 40, 0, 40}, {SB_THUMBTRACK, 5000, 0, -1}, {SB_RIGHT, 0, 0, -1},
      {SB_LEFT, 0, 30, 0},           {SB_PAGELEFT, 0, 30, 0},   {SB_ENDSCROLL, 0, 30, 30},
  };
  for (const Step& s : steps) {
    HScroll(SB_THUMBPOSITION, s.start);
    ASSERT_EQ(Origin(), s.start);
    HScroll(s.code, s.thumb);
    if (s.code == SB_LINERIGHT) {
      EXPECT_GT(Origin(), 0) << "line right";
    } else if (s.code == SB_PAGERIGHT) {
      // A page is the rows' width, more than the room left here.
      EXPECT_EQ(Origin(), most) << "page right";
    } else {
      EXPECT_EQ(Origin(), s.expected < 0 ? most : s.expected) << "code " << s.code;
    }
  }
  // LVM_SCROLL clamps the same way.
  SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(-100000), 0);
  EXPECT_EQ(Origin(), 0);
  // The right-hand key scrolls the columns too.
  ASSERT_TRUE(ui::PressKey(list, VK_RIGHT));
  EXPECT_GT(Origin(), 0);
}

TEST_F(HScrollTest, DraggingTheThumbScrollsToTheFarRight) {
  RECT client;
  GetClientRect(list, &client);
  // The thumb starts just right of the left arrow (border 2, arrow 16).
  const int barY = client.bottom - 2 - 8;
  ASSERT_TRUE(ui::Drag(list, POINT{2 + 16 + 3, barY}, POINT{client.right + 200, barY}));
  EXPECT_EQ(Origin(), MaxOrigin());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HScrollTest, ClickOnAScrolledCellHitsItsItemAndSubItem) {
  SendMessageW(list, LVM_SCROLL, 100, 0);
  ASSERT_EQ(Origin(), 100);
  // 20 pixels into column 2 as it now lies: unscrolled, the same point
  // would be in column 1.
  const RECT cell = SubItemRect(1, 2);
  const POINT pt{cell.left + 20, (cell.top + cell.bottom) / 2};
  ASSERT_LT(pt.x - 2, kWidths[0] + kWidths[1]);

  LVHITTESTINFO info{};
  info.pt = pt;
  EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(info.iItem, 1);
  EXPECT_EQ(info.iSubItem, 2);
  EXPECT_EQ(info.flags, static_cast<UINT>(LVHT_ONITEMLABEL));

  int clickedSub = -1;
  heard.hook = [&](const NMHDR* hdr) {
    if (hdr->code == NM_CLICK) clickedSub = reinterpret_cast<const NMITEMACTIVATE*>(hdr)->iSubItem;
  };
  ASSERT_TRUE(ui::Drag(list, pt, pt));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(clickedSub, 2);

  // A header click at the scrolled button reports that column.
  const RECT button = HeaderButton(2);
  POINT inHeader{button.left + 20, (button.top + button.bottom) / 2};
  MapWindowPoints(list, header, &inHeader, 1);
  Take();
  ASSERT_TRUE(ui::Drag(header, inHeader, inHeader));
  const std::vector<std::string> got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "LVN_COLUMNCLICK 2"), got.end());
}

TEST_F(HScrollTest, BarFollowsColumnWidthsAndWindowSize) {
  SendMessageW(list, LVM_SCROLL, 80, 0);
  ASSERT_EQ(Origin(), 80);
  RECT window;
  GetWindowRect(list, &window);
  const int height = window.bottom - window.top;

  // Wide enough for every column: no bar, columns back at the left edge.
  SetWindowPos(list, nullptr, 0, 0, 600, height, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(HasHBar());
  EXPECT_EQ(Origin(), 0);
  EXPECT_EQ(SubItemRect(0, 0).left, HeaderButton(0).left);
  EXPECT_EQ(HeaderButton(0).left, 2);
  // Scrolling has nothing to do then.
  SendMessageW(list, LVM_SCROLL, 30, 0);
  EXPECT_EQ(Origin(), 0);

  // Narrow again: the bar comes back, and the rows' area gives it room.
  SetWindowPos(list, nullptr, 0, 0, 200, height, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(HasHBar());
  // Narrowing a column until everything fits takes the bar away; widening
  // it brings it back.
  SendMessageW(list, LVM_SCROLL, 100, 0);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(10, 0));
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(10, 0));
  EXPECT_FALSE(HasHBar());
  EXPECT_EQ(Origin(), 0);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(400, 0));
  EXPECT_TRUE(HasHBar());
}

TEST_F(HScrollTest, NoScrollStyleKeepsTheBarAway) {
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) | LVS_NOSCROLL);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(300, 0));
  EXPECT_FALSE(HasHBar());
  SendMessageW(list, LVM_SCROLL, 50, 0);
  EXPECT_EQ(Origin(), 0);
}

}  // namespace

namespace {

TEST_F(HScrollTest, WithBothBarsTheLastRowShowsWholeAboveTheHorizontalBar) {
  for (int i = 3; i < 40; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char16_t*>(u"more");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const LONG style = GetWindowLongW(list, GWL_STYLE);
  ASSERT_TRUE(style & WS_VSCROLL);
  ASSERT_TRUE(style & WS_HSCROLL);
  ASSERT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 39, FALSE));
  RECT last{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&last));
  RECT client;
  GetClientRect(list, &client);
  // Border 2, bar 16.
  EXPECT_LE(last.bottom, client.bottom - 2 - 16);
  // A click on the horizontal bar's right arrow scrolls sideways, not down.
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  const POINT arrow{client.right - 2 - 16 - 8, client.bottom - 2 - 8};
  ASSERT_TRUE(ui::Drag(list, arrow, arrow));
  EXPECT_GT(Origin(), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), top);
}

}  // namespace
