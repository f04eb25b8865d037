// The dialog with its tree and report list rendered to PNG: the classic
// look's highlight, grid lines, header buttons, pictures, tree lines and
// expand buttons where they belong.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixture.h"

namespace {

std::string PngPath(const char* name) {
  const char* root = std::getenv("MFP_WINDIR");
  return std::string(root ? root : "/tmp") + "/" + name;
}

// Kept for a person to look at when MFP_UI_PNG_DIR names a folder.
void Keep(const std::string& path, const char* name) {
  if (const char* keep = std::getenv("MFP_UI_PNG_DIR")) {
    std::error_code ignored;
    std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

class RenderTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    images = ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES), 16, 0, CLR_DEFAULT);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    machine = AddTreeItem(TVI_ROOT, u"Machine", 0, 1);
    for (const char16_t* name : {u"One Touch", u"Speed Dial", u"Group"}) children.push_back(AddTreeItem(machine, name, 2, 3));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine));

    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const char16_t* titles[] = {u"NO.", u"Name", u"Address"};
    const int widths[] = {50, 120, 100};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.fmt = LVCFMT_CENTER;
      col.cx = widths[c];
      col.pszText = const_cast<char16_t*>(titles[c]);
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    const char16_t* names[] = {u"Head office", u"Branch", u"Warehouse", u"Lab", u"Home"};
    for (int i = 0; i < 5; ++i) {
      const char16_t no[] = {u'0', static_cast<char16_t>(u'1' + i), 0};
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = i;
      item.iImage = i % 4;
      item.pszText = const_cast<char16_t*>(no);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      LVITEMW cell{};
      cell.iSubItem = 1;
      cell.pszText = const_cast<char16_t*>(names[i]);
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    }
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    ImageList_Destroy(images);
    ListsTest::TearDown();
  }

  HTREEITEM AddTreeItem(HTREEITEM parent, const char16_t* text, int image, int selected) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char16_t*>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selected;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // A control's rectangle in the dialog picture's coordinates.
  RECT InPicture(HWND control, RECT r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(control, &a);
    ClientToScreen(control, &b);
    RECT dlg;
    GetWindowRect(dialog, &dlg);
    return RECT{a.x - dlg.left, a.y - dlg.top, b.x - dlg.left, b.y - dlg.top};
  }
  RECT ListRow(int row, int part = LVIR_BOUNDS) {
    RECT r{part, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return InPicture(list, r);
  }
  RECT TreeLabel(HTREEITEM item) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return InPicture(tree, r);
  }

  HIMAGELIST images = nullptr;
  HTREEITEM machine = nullptr;
  std::vector<HTREEITEM> children;
};

TEST_F(RenderTest, DialogShowsHighlightGridHeaderPicturesAndTreeLines) {
  ASSERT_TRUE(ui::SelectTreeItem(tree, children[1]));
  ASSERT_TRUE(ui::SelectListItem(list, 1));  // the list now has the focus
  const std::string path = PngPath("lists.png");
  ASSERT_TRUE(ui::RenderToPng(dialog, path.c_str()));
  Keep(path, "lists.png");
  Picture png(path);
  ASSERT_TRUE(png.ok());

  // The focused list's selected row is highlighted across its columns,
  // beyond the text; the row above is not.
  const RECT row1 = ListRow(1), row0 = ListRow(0);
  const int y1 = (row1.top + row1.bottom) / 2, y0 = (row0.top + row0.bottom) / 2;
  EXPECT_EQ(png.At(row1.right - 4, y1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(png.At(row1.left + 60, row1.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(png.At(row0.right - 4, y0), GetSysColor(COLOR_WINDOW));
  // Grid lines: below each row and between the columns, past the last row too.
  EXPECT_EQ(png.At(row0.left + 30, row0.bottom - 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(png.At(row0.left + 49, y0), GetSysColor(COLOR_BTNFACE));
  const RECT row4 = ListRow(4);
  EXPECT_EQ(png.At(row4.left + 169, row4.bottom + 20), GetSysColor(COLOR_BTNFACE));
  // The picture of row 0 (red square) sits at the row's left.
  const RECT icon0 = ListRow(0, LVIR_ICON);
  EXPECT_EQ(png.At(icon0.left + 7, icon0.top + 8), RGB(255, 0, 0));
  // Header buttons are raised: light top-left edge, face inside.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT button{};
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&button));
  const RECT b = InPicture(header, button);
  EXPECT_EQ(png.At(b.left + 3, b.top), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(png.At(b.left + 3, b.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(png.At(b.left + 3, b.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(png.At(b.left + 3, b.top + 3), GetSysColor(COLOR_BTNFACE));
  // The list's sunken client edge.
  RECT client;
  GetClientRect(list, &client);
  const RECT whole = InPicture(list, client);
  EXPECT_EQ(png.At(whole.left + 5, whole.top), GetSysColor(COLOR_BTNSHADOW));

  // The tree lost the focus but shows its selection (TVS_SHOWSELALWAYS) in
  // the button face colour, with the selected picture beside it.
  const RECT speed = TreeLabel(children[1]);
  EXPECT_EQ(png.At(speed.left + 1, (speed.top + speed.bottom) / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(png.At(speed.left - 19 + 7, speed.top + 8), RGB(64, 64, 64));  // picture 3
  const RECT one = TreeLabel(children[0]);
  EXPECT_EQ(png.At(one.left - 19 + 7, one.top + 8), RGB(0, 0, 255));  // picture 2
  // The root's button: a box with a minus (it is open) in the middle of the
  // indent (19 pixels) left of its picture (16 pixels and a 3-pixel gap).
  const RECT root = TreeLabel(machine);
  const int cx = root.left - 19 - 9, cy = (root.top + root.bottom) / 2;
  EXPECT_EQ(png.At(cx - 4, cy), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(cx, cy), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(png.At(cx, cy - 2), GetSysColor(COLOR_WINDOW));
  // Dotted lines from the root down to its children: every other pixel.
  const int lineX = one.left - 19 - 9;
  int dots = 0;
  for (int y = one.top; y < one.bottom; ++y) dots += png.At(lineX, y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GE(dots, (one.bottom - one.top) / 2 - 1);
  EXPECT_LT(dots, one.bottom - one.top);
}

TEST_F(RenderTest, UnfocusedSelectionUsesTheFaceColour) {
  ASSERT_TRUE(ui::SelectListItem(list, 2));
  SetFocus(tree);
  const std::string path = PngPath("lists_unfocused.png");
  ASSERT_TRUE(ui::RenderToPng(list, path.c_str()));
  Picture png(path);
  ASSERT_TRUE(png.ok());
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(png.At(r.right - 4, (r.top + r.bottom) / 2), GetSysColor(COLOR_BTNFACE));
  // Without LVS_SHOWSELALWAYS an unfocused list hides its selection.
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
  ASSERT_TRUE(ui::RenderToPng(list, path.c_str()));
  Picture plain(path);
  EXPECT_EQ(plain.At(r.right - 4, (r.top + r.bottom) / 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(RenderTest, LongListShowsItsScrollBarInsideTheEdge) {
  for (int i = 5; i < 60; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char16_t*>(u"more");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, LVM_ENSUREVISIBLE, 30, FALSE);
  const std::string path = PngPath("lists_scrolled.png");
  ASSERT_TRUE(ui::RenderToPng(list, path.c_str()));
  Keep(path, "lists_scrolled.png");
  Picture png(path);
  ASSERT_TRUE(png.ok());
  RECT client;
  GetClientRect(list, &client);
  // The bar's up arrow at the top right inside the sunken edge: a raised
  // button with a dark arrow in its middle.
  const int x = client.right - 2 - 8;
  EXPECT_EQ(png.At(x, 2 + 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(png.At(x, 2 + 7), GetSysColor(COLOR_BTNTEXT));
  // The thumb is not at the top of the track: the list is scrolled.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_GT(si.nPos, 0);
  EXPECT_EQ(si.nMax, 59);
  // The header stops short of the bar.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT h;
  GetClientRect(header, &h);
  EXPECT_EQ(h.right, client.right - 4 - 16);
}

}  // namespace
