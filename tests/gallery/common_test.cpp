// The gallery's common controls: tree and list views, tabs, a toolbar, a
// status bar, a progress bar and an IP address field in one dialog, each
// rendered to a picture of its own, with the pixels that show the control
// for what it is checked.
#include <array>

#include "fixture.h"
#include "user/commctrl.h"

namespace {

class CommonTest : public GalleryTest {
 protected:
  void SetUp() override {
    GalleryTest::SetUp();
    dialog = Open(IDD_COMMON);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (pictures) DeleteObject(pictures);
    GalleryTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(dialog, id); }

  // Renders one control to <name>.png.
  std::string RenderControl(HWND control, const char* name) {
    const std::string path = OutputDir() + "/" + name + ".png";
    EXPECT_TRUE(ui::RenderToPng(control, path.c_str())) << path;
    return path;
  }

  HTREEITEM AddTreeItem(HTREEITEM parent, const char16_t* text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<char16_t*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(Item(IDC_TREE), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }

  // Three 16 x 15 pictures: a black square on the button face.
  HBITMAP MakePictures() {
    std::array<DWORD, 48 * 15> bits{};
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 48; ++x) {
        const int i = x % 16;
        const bool ink = i >= 4 && i < 12 && y >= 4 && y < 11;
        bits[static_cast<std::size_t>(y * 48 + x)] = ink ? 0xFF000000u : 0xFFC0C0C0u;
      }
    pictures = CreateBitmap(48, 15, 1, 32, bits.data());
    return pictures;
  }

  // The tree: a machine with two entries (expanded) and a settings item;
  // answers the second entry.
  HTREEITEM FillTree() {
    HTREEITEM root = AddTreeItem(TVI_ROOT, u"Machine");
    AddTreeItem(root, u"One Touch");
    HTREEITEM speed = AddTreeItem(root, u"Speed Dial");
    AddTreeItem(TVI_ROOT, u"Settings");
    SendMessageW(Item(IDC_TREE), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    return speed;
  }
  void FillList() {
    HWND list = Item(IDC_LISTVIEW);
    const char16_t* titles[] = {u"No.", u"Name"};
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.cx = c == 0 ? 40 : 150;
      col.pszText = const_cast<char16_t*>(titles[c]);
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    const char16_t* rows[] = {u"01", u"02", u"03"};
    for (int i = 0; i < 3; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<char16_t*>(rows[i]);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  void FillTabs() {
    const char16_t* names[] = {u"&Paper", u"Graphics", u"Options"};
    for (int i = 0; i < 3; ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char16_t*>(names[i]);
      TabCtrl_InsertItem(Item(IDC_TABS), i, &item);
    }
    TabCtrl_SetCurSel(Item(IDC_TABS), 1);
  }
  void FillStatus() {
    const std::array<INT, 2> parts{150, -1};
    SendMessageW(Item(IDC_STATUS), SB_SETPARTS, parts.size(), reinterpret_cast<LPARAM>(parts.data()));
    SendMessageW(Item(IDC_STATUS), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Connected"));
    SendMessageW(Item(IDC_STATUS), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"COM1"));
  }
  void FillProgressAndAddress() {
    SendMessageW(Item(IDC_PROGRESS), PBM_SETRANGE32, 0, 100);
    SendMessageW(Item(IDC_PROGRESS), PBM_SETPOS, 50, 0);
    SendMessageW(Item(IDC_IPADDRESS), IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
  }

  HWND dialog = nullptr;
  HBITMAP pictures = nullptr;
};

}  // namespace

TEST_F(CommonTest, TreeViewShowsItsSelectionAndExpandButton) {
  HTREEITEM speed = FillTree();
  ASSERT_TRUE(ui::SelectTreeItem(Item(IDC_TREE), speed));  // takes the focus
  Png png(RenderControl(Item(IDC_TREE), "treeview"));
  ASSERT_TRUE(png.ok());
  const RECT all{0, 0, png.width(), png.height()};
  EXPECT_GT(Count(png, all, Sys(COLOR_HIGHLIGHT)), 50);
  EXPECT_EQ(png.At(0, png.height() / 2), Sys(COLOR_BTNSHADOW));  // the sunken edge
  EXPECT_GT(Count(png, all, RGB(255, 255, 255)), png.width() * png.height() / 3);
}

TEST_F(CommonTest, ListViewShowsRaisedHeaderButtonsAndTheSelectedRow) {
  HWND list = Item(IDC_LISTVIEW);
  FillList();
  ASSERT_TRUE(ui::SelectListItem(list, 1));
  Png png(RenderControl(list, "listview"));
  ASSERT_TRUE(png.ok());
  const RECT all{0, 0, png.width(), png.height()};
  EXPECT_GT(Count(png, all, Sys(COLOR_HIGHLIGHT)), 50);
  // Header buttons: white above the face, a dark line under them.
  EXPECT_GT(Count(png, RECT{2, 2, png.width() - 2, 5}, Sys(COLOR_BTNHIGHLIGHT)), 20);
  EXPECT_GT(Count(png, RECT{2, 5, png.width() - 2, 14}, Sys(COLOR_BTNFACE)), 100);
}

TEST_F(CommonTest, TabsRaiseTheSelectedOne) {
  HWND tabs = Item(IDC_TABS);
  FillTabs();
  Png png(RenderControl(tabs, "tabs"));
  ASSERT_TRUE(png.ok());
  RECT first{}, second{};
  TabCtrl_GetItemRect(tabs, 0, &first);
  TabCtrl_GetItemRect(tabs, 1, &second);
  // The selected tab stands taller than its neighbours: its top edge is
  // above theirs.
  auto topEdge = [&](const RECT& r) {
    const int x = (r.left + r.right) / 2;
    for (int y = 0; y < png.height(); ++y)
      if (png.At(x, y) == Sys(COLOR_BTNHIGHLIGHT)) return y;
    return -1;
  };
  ASSERT_GE(topEdge(second), 0);
  EXPECT_LT(topEdge(second), topEdge(first));
  EXPECT_GT(Count(png, RECT{0, 0, png.width(), png.height()}, RGB(0, 0, 0)), 20);  // the labels
}

TEST_F(CommonTest, ToolbarButtonsAreFlatUntilHotAndSunkWhenChecked) {
  const std::array<TBBUTTON, 4> buttons{
      TBBUTTON{0, 501, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
      TBBUTTON{1, 502, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0},
      TBBUTTON{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
      TBBUTTON{2, 503, 0, TBSTYLE_BUTTON, {}, 0, 0},
  };
  HWND toolbar = CreateToolbarEx(dialog, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, IDC_TOOLBAR, 3, nullptr,
                                 reinterpret_cast<UINT_PTR>(MakePictures()), buttons.data(),
                                 static_cast<int>(buttons.size()), 0, 0, 16, 15, sizeof(TBBUTTON));
  ASSERT_NE(toolbar, nullptr);
  Png flat(RenderControl(toolbar, "toolbar"));
  ASSERT_TRUE(flat.ok());
  RECT first{}, checked{}, off{};
  SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&checked));
  SendMessageW(toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&off));
  // Pictures show; the disabled one has no black left.
  EXPECT_GT(Count(flat, first, RGB(0, 0, 0)), 20);
  EXPECT_EQ(Count(flat, off, RGB(0, 0, 0)), 0);
  // The checked button is sunk: shadow on its top edge.
  EXPECT_EQ(flat.At((checked.left + checked.right) / 2, checked.top), Sys(COLOR_BTNSHADOW));
  // Flat: no raised edge until the mouse is over the button.
  EXPECT_EQ(Count(flat, RECT{first.left, first.top, first.right, first.top + 1}, Sys(COLOR_BTNHIGHLIGHT)), 0);
  POINT middle{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  ClientToScreen(toolbar, &middle);
  ui::MoveMouseTo(middle);
  Png hot(RenderControl(toolbar, "toolbar-hot"));
  ASSERT_TRUE(hot.ok());
  EXPECT_GT(Count(hot, RECT{first.left, first.top, first.right, first.top + 1}, Sys(COLOR_BTNHIGHLIGHT)), 5);
}

TEST_F(CommonTest, StatusBarProgressAndAddressField) {
  HWND status = Item(IDC_STATUS);
  FillStatus();
  FillProgressAndAddress();
  Png bar(RenderControl(status, "statusbar"));
  ASSERT_TRUE(bar.ok());
  // The size grip's ridges in the lower right corner.
  const RECT grip{bar.width() - 14, bar.height() - 14, bar.width(), bar.height()};
  EXPECT_GT(Count(bar, grip, Sys(COLOR_BTNHIGHLIGHT)), 5);
  EXPECT_GT(Count(bar, grip, Sys(COLOR_BTNSHADOW)), 10);
  EXPECT_GT(Count(bar, RECT{0, 0, 150, bar.height()}, RGB(0, 0, 0)), 20);

  HWND progress = Item(IDC_PROGRESS);
  Png filled(RenderControl(progress, "progress"));
  ASSERT_TRUE(filled.ok());
  const int w = filled.width(), h = filled.height();
  EXPECT_GT(Count(filled, RECT{0, 0, w / 3, h}, Sys(COLOR_HIGHLIGHT)), 10);
  EXPECT_EQ(Count(filled, RECT{w * 2 / 3, 0, w, h}, Sys(COLOR_HIGHLIGHT)), 0);

  HWND address = Item(IDC_IPADDRESS);
  Png field(RenderControl(address, "ipaddress"));
  ASSERT_TRUE(field.ok());
  EXPECT_EQ(field.At(field.width() / 2, 0), Sys(COLOR_BTNSHADOW));  // sunken
  EXPECT_GT(Count(field, RECT{0, 0, field.width(), field.height()}, RGB(0, 0, 0)), 15);  // digits and dots
}

TEST_F(CommonTest, WholeDialogShowsEveryControlInPlace) {
  const HTREEITEM speed = FillTree();
  FillList();
  FillTabs();
  FillStatus();
  FillProgressAndAddress();
  ASSERT_TRUE(ui::SelectListItem(Item(IDC_LISTVIEW), 0));
  ASSERT_TRUE(ui::SelectTreeItem(Item(IDC_TREE), speed));
  Png png(Render(dialog, "common"));
  ASSERT_TRUE(png.ok());
  // The focused tree shows the highlight; the list keeps its selection in
  // the face colour; the status bar's grip sits in the dialog's corner.
  EXPECT_GT(Count(png, Where(dialog, IDC_TREE), Sys(COLOR_HIGHLIGHT)), 50);
  EXPECT_EQ(Count(png, Where(dialog, IDC_LISTVIEW), Sys(COLOR_HIGHLIGHT)), 0);
  const RECT corner{png.width() - 12, png.height() - 12, png.width(), png.height()};
  EXPECT_GT(Count(png, corner, Sys(COLOR_BTNSHADOW)), 10);
  EXPECT_GT(Count(png, Where(dialog, IDC_PROGRESS), Sys(COLOR_HIGHLIGHT)), 50);
}
