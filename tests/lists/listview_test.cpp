// The report list: rows and columns, selection notifications in order,
// clicks and the context menu, hit testing, ten thousand rows scrolled and
// selected, and refusal of indexes out of range.
#include <cstdlib>
#include <string>

#include "fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts with the fixture's report list holding three columns (NO. 50, Name 120, Address
// 100, so 270 pixels in all) and no rows, with grid lines and full-row selection on; the hit-test
// cases depend on that layout and style.
class ListTest : public ListsTest {
 protected:
  // The base SetUp runs first because it supplies module, list and dialog, which every later step
  // here uses.
  void SetUp() override {
    ListsTest::SetUp();
    // The same resource gives four 16-pixel pictures; as the small image list it makes each row
    // carry a 16-pixel picture area, which HitTestsRowsCellsAndTheHeader checks.
    images = ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES), 16, 0, CLR_DEFAULT);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // A mask of 0 replaces the whole extended style with these two bits; later a mask of
    // LVS_EX_FULLROWSELECT with value 0 clears just that one bit.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // With these widths the third column spans 170 to 270 from the row's left, so a point at left
    // + 200 lands in it and one at left + 280 lies past every column.
    AddColumn(list, 0, u"NO.", 50);
    AddColumn(list, 1, u"Name", 120);
    AddColumn(list, 2, u"Address", 100);
  }
  // A test may already have destroyed the dialog, hence the IsWindow check; the windows go before
  // the image list they display, and the base TearDown runs last.
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    ImageList_Destroy(images);  // the list shares it, so it is still ours
    ListsTest::TearDown();
  }

  // Static and taking the target window so it also serves lists a test creates itself; every
  // column is asked for centred text, though column 0 reads back left-aligned.
  static void AddColumn(HWND to, int at, const char16_t* title, int width) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = LVCFMT_CENTER;
    col.cx = width;
    col.pszText = const_cast<char16_t*>(title);
    col.iSubItem = at;
    SendMessageW(to, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&col));
  }
  // Adds rows "NN", "Name NN", "Address NN" with lParam 100 + NN.
  void Fill(int rows, HWND to = nullptr) {
    // With no window given, rows go into the fixture's list.
    to = to ? to : list;
    for (int i = 0; i < rows; ++i) {
      // Labels are at least two digits: row 3 is "03", row 42 stays "42", row 9000 stays "9000".
      const std::u16string no = Number(i);
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
      item.iItem = i;
      item.pszText = const_cast<char16_t*>(no.c_str());
      // lParam 100 + row lets LVFI_PARAM find a row by value, e.g. 103 finds row 3 while the rows
      // are still in their filled order.
      item.lParam = 100 + i;
      // Rows cycle through the four pictures: rows 0, 4, 8 use picture 0.
      item.iImage = i % 4;
      // Inserting at index i into a list of i rows appends, so the returned index must be i; this
      // holds only when the target list starts empty.
      ASSERT_EQ(SendMessageW(to, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
      // Sub-item texts are set after the row exists, since LVM_INSERTITEM refuses a non-zero
      // iSubItem.
      for (int sub = 1; sub <= 2; ++sub) {
        const std::u16string text = (sub == 1 ? u"Name " : u"Address ") + no;
        LVITEMW cell{};
        cell.iSubItem = sub;
        cell.pszText = const_cast<char16_t*>(text.c_str());
        SendMessageW(to, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
      }
    }
    // Discards the notifications produced while filling, so a test's first Take sees only what its
    // own steps caused.
    Take();
  }
  static std::u16string Number(int i) {
    std::u16string out;
    for (const char c : std::to_string(i)) out.push_back(static_cast<char16_t>(c));
    // Pads single digits with a leading zero so labels sort and search as two-character strings.
    return out.size() < 2 ? u"0" + out : out;
  }
  // Returns only the bits named in mask; with both bits, 3 means focused and selected, 1 focused
  // only, 2 selected only.
  UINT StateOf(int row, UINT mask = LVIS_SELECTED | LVIS_FOCUSED) {
    return static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
  }
  // LVM_GETITEMRECT reads the wanted part from left on input, which is why the rectangle starts as
  // {part, 0, 0, 0}.
  RECT RowRect(int row, int part = LVIR_BOUNDS) {
    RECT r{part, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  int Top() { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }
  int PerPage() { return static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)); }

  // Held by the fixture and destroyed in TearDown; OwnsItsImageListsUnlessShared checks that it
  // outlives the dialog.
  HIMAGELIST images = nullptr;
};

TEST_F(ListTest, KeepsRowsCellsAndColumns) {
  Fill(5);
  EXPECT_EQ(ui::ListRowCount(list), 5);
  EXPECT_EQ(ui::ListItemText(list, 3, 0), "03");
  EXPECT_EQ(ui::ListItemText(list, 3, 2), "Address 03");
  EXPECT_EQ(ui::ListItemText(list, 3, 7), "");  // a sub-item never set

  // Inserting in the middle moves the later rows down.
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = 1;
  item.pszText = const_cast<char*>("new");
  item.lParam = 7;
  // The ANSI message works through SendMessageW because the message code, not the sending
  // function, says how the structure is read.
  ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(ui::ListItemText(list, 2, 1), "Name 01");
  // An index past the end appends.
  item.iItem = 1000;
  // Five filled rows plus "new" at 1 make six, so the append lands at index 6.
  EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 6);

  // Reading back in both forms; a short buffer gets a cut, terminated text.
  char narrow[5] = "xxxx";
  LVITEMA get{};
  get.iSubItem = 1;
  get.pszText = narrow;
  get.cchTextMax = 5;
  // cchTextMax of 5 leaves room for four characters and the terminator: "Name 00" comes back as
  // "Name" with a return of 4.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&get)), 4);
  EXPECT_EQ(std::string(narrow), "Name");
  LVITEMW full{};
  full.mask = LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
  full.iItem = 1;
  // A full state mask asks for every state bit; row 1 ("new") has never been selected or focused,
  // so all are clear.
  full.stateMask = 0xFFFF;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&full)));
  EXPECT_EQ(full.lParam, 7);
  EXPECT_EQ(full.state, 0u);

  // Changing a cell tells the parent; deleting rows too.
  LVITEMW cell{};
  cell.iSubItem = 2;
  cell.pszText = const_cast<char16_t*>(u"Elsewhere");
  ASSERT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(ui::ListItemText(list, 0, 2), "Elsewhere");
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 0 text", "LVN_ITEMCHANGED 0 text"}));
  ASSERT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0));
  EXPECT_EQ(Take(), (Lines{"LVN_DELETEITEM 1"}));
  // Deleting row 1 removed "new", so the rows are again 00 to 04, and "new" is the appended row 5
  // with lParam 7.
  EXPECT_EQ(ui::ListItemText(list, 1, 0), "01");

  // Finding rows by value and by text, from a start row, with wrapping.
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = 103;
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 3);
  find.flags = LVFI_STRING;
  find.psz = u"02";
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
  // A start row is itself skipped, so searching after row 2 for "02" finds nothing unless
  // LVFI_WRAP brings the search back round to it.
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), -1);
  find.flags = LVFI_STRING | LVFI_WRAP;
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), 2);
  find.flags = LVFI_PARTIAL | LVFI_STRING;
  find.psz = u"NE";
  // The partial match ignores case: "NE" finds "new" at row 5.
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 5);

  // Sorting by the program's comparison of item values, highest first.
  ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0,
                           reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; })));
  // The comparison receives item lParams, so 104 ("04") comes first and 7 ("new") last at row 5.
  EXPECT_EQ(ui::ListItemText(list, 0, 0), "04");
  EXPECT_EQ(ui::ListItemText(list, 5, 0), "new");

  // Columns: the header mirrors them; the first stays left-aligned.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  LVCOLUMNW col{};
  char16_t title[16] = {};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  col.pszText = title;
  col.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_EQ(std::u16string(title), u"Name");
  EXPECT_EQ(col.cx, 120);
  EXPECT_EQ(col.fmt, LVCFMT_CENTER);
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)));
  // Column 0 reads back LVCFMT_LEFT even though AddColumn asked for centred text.
  EXPECT_EQ(col.fmt, LVCFMT_LEFT);
  ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(80, 0)));
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 80);
  HDITEMW hd{};
  hd.mask = HDI_WIDTH;
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&hd)));
  EXPECT_EQ(hd.cxy, 80);
  // Inserting a column moves the later columns' cells right with them;
  // deleting one takes its cells away. Column 0 (the labels) stays.
  AddColumn(list, 1, u"Speed", 60);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(ui::ListItemText(list, 2, 1), "");
  EXPECT_EQ(ui::ListItemText(list, 2, 2), "Name 02");
  // Removing column 2 (Name) lets Address slide into index 2; the next delete removes Address, and
  // column 0 is refused, leaving NO. and Speed.
  ASSERT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 2, 0));
  EXPECT_EQ(ui::ListItemText(list, 2, 2), "Address 02");
  ASSERT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 2, 0));
  EXPECT_FALSE(SendMessageW(list, LVM_DELETECOLUMN, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);

  // Deleting everything: a notification for each row, unless the parent
  // answers the first one with TRUE.
  ASSERT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  // One LVN_DELETEITEM for each of the six rows, after the single LVN_DELETEALLITEMS.
  EXPECT_EQ(Take(), (Lines{"LVN_DELETEALLITEMS", "LVN_DELETEITEM 0", "LVN_DELETEITEM 1", "LVN_DELETEITEM 2",
                           "LVN_DELETEITEM 3", "LVN_DELETEITEM 4", "LVN_DELETEITEM 5"}));
  EXPECT_EQ(ui::ListRowCount(list), 0);
  Fill(3);
  // answers holds the value the parent returns for a notification code; TRUE here also empties the
  // list, only without the per-row notifications.
  heard.answers[LVN_DELETEALLITEMS] = TRUE;
  ASSERT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(Take(), (Lines{"LVN_DELETEALLITEMS"}));
  EXPECT_EQ(ui::ListRowCount(list), 0);
}

// The list has three rows and three columns, so 3 is one past the end for both; -2 is used because
// -1 has its own meaning for several of these messages.
TEST_F(ListTest, RefusesIndexesOutOfRange) {
  Fill(3);
  char16_t buffer[8] = u"keep";
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_STATE;
  item.pszText = buffer;
  item.cchTextMax = 8;
  item.state = LVIS_SELECTED;
  item.stateMask = LVIS_SELECTED;
  RECT r{};
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  for (int bad : {3, 1000000, -2}) {
    SCOPED_TRACE(bad);
    const auto wp = static_cast<WPARAM>(bad);
    const auto lp = reinterpret_cast<LPARAM>(&item);
    item.iItem = bad;
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, lp));
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, lp));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, wp, lp), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMTEXTW, wp, lp));
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMSTATE, wp, lp));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, wp, LVIS_SELECTED), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, wp, 0));
    EXPECT_FALSE(SendMessageW(list, LVM_ENSUREVISIBLE, wp, FALSE));
    EXPECT_FALSE(SendMessageW(list, LVM_UPDATE, wp, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, wp, LVNI_ALL), -1);
    // The rectangle is reset each pass because a call may write into it; for a sub-item rectangle,
    // top names the sub-item (1).
    r = RECT{LVIR_BOUNDS, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMRECT, wp, reinterpret_cast<LPARAM>(&r)));
    r = RECT{LVIR_BOUNDS, 1, 0, 0};
    EXPECT_FALSE(SendMessageW(list, LVM_GETSUBITEMRECT, wp, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, wp, reinterpret_cast<LPARAM>(&col)));
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, wp, 50));
    EXPECT_FALSE(SendMessageW(list, LVM_DELETECOLUMN, wp, 0));
    EXPECT_FALSE(ui::SelectListItem(list, bad));
  }
  // A sub-item can only be set on an existing row, never inserted as one.
  item.iItem = 0;
  item.iSubItem = 1;
  EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);
  // The buffer still says "keep", so no refused get wrote text into it.
  EXPECT_EQ(std::u16string(buffer), u"keep");
  EXPECT_EQ(ui::ListRowCount(list), 3);
  // None of the refused set calls with LVIS_SELECTED selected a row, and none of them sent a
  // notification.
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(ListTest, SelectionNotifiesInOrder) {
  Fill(8);
  ASSERT_TRUE(ui::SelectListItem(list, 2));
  // "0->3" is old and new state: row 2 gains focus (1) and selection (2) together, before
  // NM_CLICK.
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 2 0->3", "LVN_ITEMCHANGED 2 0->3", "NM_CLICK 2"}));
  ASSERT_TRUE(ui::SelectListItem(list, 5));
  // The old row gives up both bits before the new row takes them.
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 2 3->0", "LVN_ITEMCHANGED 2 3->0", "LVN_ITEMCHANGING 5 0->3",
                           "LVN_ITEMCHANGED 5 0->3", "NM_CLICK 5"}));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{5});
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 5);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);

  // Keys move the selection and the focus together.
  ASSERT_TRUE(ui::PressKey(list, VK_DOWN));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{6});
  ASSERT_TRUE(ui::PressKey(list, VK_HOME));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{0});
  // Typing a character finds the next row starting with it.
  ASSERT_TRUE(ui::Type(list, "0"));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{1});
  ASSERT_TRUE(ui::PressKey(list, VK_HOME));
  Take();

  // A single-selection list gives up its row when the program selects another.
  LVITEMW st{};
  st.state = st.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&st)));
  // Row 0 keeps focus (3->1) while row 3 gains only selection (0->2); the program's selection does
  // not move the focus.
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 0 3->1", "LVN_ITEMCHANGED 0 3->1", "LVN_ITEMCHANGING 3 0->2",
                           "LVN_ITEMCHANGED 3 0->2"}));
  EXPECT_EQ(StateOf(0), static_cast<UINT>(LVIS_FOCUSED));

  // The parent refuses a change: the row keeps its state and no
  // LVN_ITEMCHANGED follows.
  heard.answers[LVN_ITEMCHANGING] = TRUE;
  ASSERT_TRUE(ui::SelectListItem(list, 6));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{3});
  // rfind with position 0 is a starts-with test; no line may begin with LVN_ITEMCHANGED.
  for (const std::string& line : Take()) EXPECT_EQ(line.rfind("LVN_ITEMCHANGED", 0), std::string::npos) << line;
}

TEST_F(ListTest, MultipleSelectionExtendsAndClearsAtOnce) {
  // Created without LVS_SINGLESEL, so Ctrl+click and Shift+key can hold several rows.
  HWND multi = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT,
                               10, 10, 200, 150, dialog, reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_NE(multi, nullptr);
  AddColumn(multi, 0, u"NO.", 50);
  Fill(6, multi);
  ASSERT_TRUE(ui::SelectListItem(multi, 1));
  ASSERT_TRUE(ui::SelectListItem(multi, 4, true));
  ASSERT_TRUE(ui::SelectListItem(multi, 2, true));
  EXPECT_EQ(ui::ListSelection(multi), (std::vector<int>{1, 2, 4}));
  ASSERT_TRUE(ui::SelectListItem(multi, 4, true));  // Ctrl+click again takes it out
  EXPECT_EQ(ui::ListSelection(multi), (std::vector<int>{1, 2}));
  ASSERT_TRUE(ui::PressKey(multi, VK_DOWN, true));  // Shift+Down: the range from the mark
  // The last Ctrl+click left focus and the mark at row 4, so Shift+Down selects the range 4 to 5
  // and drops 1 and 2.
  EXPECT_EQ(ui::ListSelection(multi), (std::vector<int>{4, 5}));
  Take();
  // Clearing every row at once is one notification for row -1.
  LVITEMW st{};
  st.stateMask = LVIS_SELECTED;
  // Row -1 applies the change to every row; state 0 under the selected mask clears selection
  // without touching focus.
  ASSERT_TRUE(SendMessageW(multi, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st)));
  EXPECT_EQ(ui::ListSelection(multi), std::vector<int>{});
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING -1 0->0", "LVN_ITEMCHANGED -1 0->0"}));
}

TEST_F(ListTest, ClicksDoubleClicksContextMenuAndColumnClicks) {
  Fill(6);
  ASSERT_TRUE(ui::SelectListItem(list, 1));
  Take();
  ASSERT_TRUE(ui::DoubleClickListItem(list, 4));
  const Lines dbl = Take();
  // The first click of the double click may first change the selection, so only the last two lines
  // are checked.
  ASSERT_GE(dbl.size(), 2u);
  EXPECT_EQ(dbl[dbl.size() - 2], "NM_DBLCLK 4");
  EXPECT_EQ(dbl.back(), "LVN_ITEMACTIVATE 4");
  // A right click selects the row under it, then asks for the menu.
  ASSERT_TRUE(ui::RightClickListItem(list, 2));
  // Row 4, selected by the double click, gives up its state before row 2 takes it; the menu
  // request names the list's control id.
  EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 4 3->0", "LVN_ITEMCHANGED 4 3->0", "LVN_ITEMCHANGING 2 0->3",
                           "LVN_ITEMCHANGED 2 0->3", "NM_RCLICK 2", "WM_CONTEXTMENU " + std::to_string(IDC_REPORT)}));
  heard.answers[NM_RCLICK] = TRUE;
  // With NM_RCLICK answered TRUE and row 2 already selected, the only line is the click itself: no
  // selection change and no menu request.
  ASSERT_TRUE(ui::RightClickListItem(list, 2));
  EXPECT_EQ(Take(), (Lines{"NM_RCLICK 2"}));
  // Enter on the focused row (a dialog keeps Enter for its default button,
  // so it is sent as a window outside a dialog gets it).
  SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  // 13 is VK_RETURN; activation goes to row 2, which the right click left focused.
  EXPECT_EQ(Take(), (Lines{"LVN_KEYDOWN 13", "NM_RETURN", "LVN_ITEMACTIVATE 2"}));
  // A click on the header's column.
  ASSERT_TRUE(ui::ClickColumn(list, 1));
  EXPECT_EQ(Take(), (Lines{"HDN_ITEMCLICK 1", "LVN_COLUMNCLICK 1"}));
}

TEST_F(ListTest, DraggingTheHeaderDividerResizesTheColumn) {
  Fill(2);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT first{};
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
  const int y = (first.top + first.bottom) / 2;
  // Pressing on the first column's right edge grabs the divider; moving 30 pixels right makes the
  // width 50 + 30 = 80.
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.right, y));
  SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.right + 30, y));
  SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(first.right + 30, y));
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 80);
  // The list's cells follow the new width.
  RECT cell{LVIR_BOUNDS, 1, 0, 0};
  ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
  // The Name column keeps its 120 pixels and now starts 80 pixels from the row's left.
  EXPECT_EQ(cell.right - cell.left, 120);
  EXPECT_EQ(cell.left - RowRect(0).left, 80);
}

TEST_F(ListTest, HitTestsRowsCellsAndTheHeader) {
  Fill(4);
  const RECT row1 = RowRect(1);
  const RECT icon = RowRect(1, LVIR_ICON);
  EXPECT_EQ(icon.right - icon.left, 16);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT headerRect;
  GetWindowRect(header, &headerRect);
  POINT headerBottom{0, headerRect.bottom};
  ScreenToClient(list, &headerBottom);
  // The first row begins just where the header ends, in list client coordinates.
  EXPECT_EQ(RowRect(0).top, headerBottom.y);
  const int y = (row1.top + row1.bottom) / 2;
  struct Case {
    const char* name;
    POINT pt;
    bool subItems;
    int item, subItem;
    UINT flags;
  };
  const Case cases[] = {
      {"picture", {icon.left + 2, y}, false, 1, -1, LVHT_ONITEMICON},
      {"first column label", {row1.left + 40, y}, false, 1, -1, LVHT_ONITEMLABEL},
      {"third column, full-row selection", {row1.left + 200, y}, false, 1, -1, LVHT_ONITEMLABEL},
      {"third column's cell", {row1.left + 200, y}, true, 1, 2, LVHT_ONITEMLABEL},
      {"right of the columns", {row1.left + 280, y}, true, -1, -1, LVHT_NOWHERE},
      {"below the rows", {row1.left + 10, row1.bottom + 3 * (row1.bottom - row1.top)}, false, -1, -1, LVHT_NOWHERE},
      {"on the header", {row1.left + 10, headerBottom.y - 3}, false, -1, -1, LVHT_ABOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Item and sub-item start at -7 so a field the hit test fails to write shows up as a mismatch.
    LVHITTESTINFO hit{c.pt, 0, -7, -7};
    const UINT msg = c.subItems ? LVM_SUBITEMHITTEST : LVM_HITTEST;
    EXPECT_EQ(SendMessageW(list, msg, 0, reinterpret_cast<LPARAM>(&hit)), c.item);
    EXPECT_EQ(hit.flags, c.flags);
    if (c.subItems) {
      EXPECT_EQ(hit.iSubItem, c.subItem);
    }
  }
  // Without full-row selection only the first column's picture and label
  // hold the row.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
  LVHITTESTINFO hit{{row1.left + 200, y}, 0, 0, 0};
  // The same point in the third column that full-row selection counted as row 1 now hits no row.
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  ASSERT_TRUE(ui::SelectListItem(list, 2));
  Take();
  // The list keeps no selection when clicked beside the first column's picture and label.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row1.left + 200, y));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{});  // a click beside the rows drops the selection
}

TEST_F(ListTest, TenThousandRowsScrollAndSelect) {
  constexpr int kRows = 10000;
  Fill(kRows);
  ASSERT_EQ(ui::ListRowCount(list), kRows);
  const int page = PerPage();
  ASSERT_GT(page, 3);
  EXPECT_EQ(Top(), 0);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);

  // Ensure-visible of the last row puts it at the bottom of the page.
  ASSERT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, kRows - 1, FALSE));
  // Scrolling only as far as needed leaves the last row at the bottom: top = 10000 - page.
  EXPECT_EQ(Top(), kRows - page);
  RECT client;
  GetClientRect(list, &client);
  const RECT last = RowRect(kRows - 1);
  EXPECT_GT(last.top, client.top);
  EXPECT_LE(last.bottom, client.bottom);
  // The vertical scroll position counts rows, so it equals the top index.
  EXPECT_EQ(GetScrollPos(list, SB_VERT), kRows - page);

  // The scroll bar and LVM_SCROLL.
  ASSERT_TRUE(ui::Scroll(list, SB_TOP));
  EXPECT_EQ(Top(), 0);
  ASSERT_TRUE(ui::Scroll(list, SB_PAGEDOWN));
  EXPECT_EQ(Top(), page);
  ASSERT_TRUE(ui::Scroll(list, SB_THUMBTRACK, 5000));
  EXPECT_EQ(Top(), 5000);
  // Dragging the thumb to the middle of the bar shows the middle rows.
  const int barX = client.right - 2 - 8;
  int thumbY = -1;
  // Each press above the thumb pages the list, so the loop moves down until a press captures the
  // mouse, which marks the thumb.
  for (int y = 2 + 17; y < client.bottom && thumbY < 0; ++y) {
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, y));  // pages until it reaches the thumb
    if (GetCapture() == list) thumbY = y;
  }
  ASSERT_GE(thumbY, 0);
  // Dragging halfway from the thumb to the bottom of the client area should put the top row within
  // a tenth of the list's middle, 4000 to 6000.
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX, thumbY + (client.bottom - thumbY) / 2));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(barX, client.bottom / 2 + 8));
  EXPECT_NE(GetCapture(), list);
  EXPECT_GT(Top(), kRows / 2 - kRows / 10);
  EXPECT_LT(Top(), kRows / 2 + kRows / 10);
  ASSERT_TRUE(ui::Scroll(list, SB_THUMBTRACK, 5000));
  const int rowHeight = last.bottom - last.top;
  // A negative dy of three row heights scrolls up three rows: 5000 to 4997.
  ASSERT_TRUE(SendMessageW(list, LVM_SCROLL, 0, -3 * rowHeight));
  EXPECT_EQ(Top(), 4997);
  // 240 is two wheel notches of 120; the list moves six rows, 4997 to 5003, three per notch.
  SendMessageW(list, 0x020A /* WM_MOUSEWHEEL */, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);  // two notches down
  EXPECT_EQ(Top(), 5003);

  // Selecting a row far away scrolls it into view as a person would.
  ASSERT_TRUE(ui::SelectListItem(list, 9000));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{9000});
  EXPECT_LE(Top(), 9000);
  EXPECT_GT(Top() + page, 9000);
  ASSERT_TRUE(ui::PressKey(list, VK_END));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{kRows - 1});
  ASSERT_TRUE(ui::PressKey(list, VK_PRIOR));
  // Page Up from the last row (9999) moves one page up, to 10000 - page.
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{kRows - page});
  ASSERT_TRUE(ui::PressKey(list, VK_HOME));
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{0});
  EXPECT_EQ(Top(), 0);
  // One after another, a thousand rows: always one selected, one focused.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ui::SelectListItem(list, i * 7));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 6993);
}

TEST_F(ListTest, SurvivesAParentThatEmptiesTheListWhileBeingTold) {
  Fill(20);
  // The hook runs inside each notification, so this empties the list while it is still reporting a
  // change.
  heard.hook = [&](const NMHDR* hdr) {
    if (hdr->code == LVN_ITEMCHANGING) SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  };
  ASSERT_TRUE(ui::SelectListItem(list, 7));
  EXPECT_EQ(ui::ListRowCount(list), 0);
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{});
  heard.hook = nullptr;
  // And one that deletes rows while the list asks for their texts.
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = LPSTR_TEXTCALLBACKW;
  for (int i = 0; i < 5; ++i) SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  heard.hook = [&](const NMHDR* hdr) {
    if (hdr->code == LVN_GETDISPINFOW) SendMessageW(list, LVM_DELETEITEM, 0, 0);
  };
  // Rendering paints the rows, which asks the parent for each callback text; the file goes to
  // MFP_WINDIR, or /tmp when that is not set.
  EXPECT_TRUE(ui::RenderToPng(list, (std::string(std::getenv("MFP_WINDIR") ? std::getenv("MFP_WINDIR") : "/tmp") + "/emptied.png").c_str()));
  // At least one row was deleted during painting, and the render still succeeded.
  EXPECT_LT(ui::ListRowCount(list), 5);
  heard.hook = nullptr;
}

TEST_F(ListTest, SortedStyleKeepsRowsInLabelOrder) {
  for (DWORD order : {static_cast<DWORD>(LVS_SORTASCENDING), static_cast<DWORD>(LVS_SORTDESCENDING)}) {
    HWND sorted = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | order, 0, 0, 200, 100,
                                  dialog, nullptr, nullptr, nullptr);
    AddColumn(sorted, 0, u"Name", 80);
    for (const char16_t* name : {u"pear", u"Apple", u"orange", u"apple"}) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = 0;
      item.pszText = const_cast<char16_t*>(name);
      // Every name is inserted at index 0, so any order seen comes from the sort style, not from
      // the insertion index.
      SendMessageW(sorted, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    std::vector<std::string> names;
    for (int i = 0; i < ui::ListRowCount(sorted); ++i) names.push_back(ui::ListItemText(sorted, i));
    // Equal labels keep the order they came in.
    EXPECT_EQ(names, order == LVS_SORTASCENDING ? (Lines{"Apple", "apple", "orange", "pear"})
                                                : (Lines{"pear", "orange", "Apple", "apple"}));
    DestroyWindow(sorted);
  }
}

TEST_F(ListTest, CallbackTextsComeFromTheParent) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = LPSTR_TEXTCALLBACKW;
  ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  // An item with LPSTR_TEXTCALLBACKW has its text supplied by the parent on each request, here
  // from heard.callbackText.
  heard.callbackText = "from the dialog";
  EXPECT_EQ(ui::ListItemText(list, 0, 0), "from the dialog");
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = u"FROM THE DIALOG";
  // Searching uses the parent's text and ignores case, so the upper-case string finds row 0.
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 0);
}

TEST_F(ListTest, OwnsItsImageListsUnlessShared) {
  HIMAGELIST own = ImageList_Create(16, 16, ILC_COLOR, 1, 1);
  HWND owner = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | LVS_REPORT, 0, 0, 100, 100, dialog, nullptr,
                               nullptr, nullptr);
  // A list without LVS_SHAREIMAGELISTS takes ownership of the image list it is given.
  SendMessageW(owner, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(own));
  DestroyWindow(owner);
  // ImageList_Destroy returns FALSE for a handle no longer known, showing the list destroyed it.
  EXPECT_FALSE(ImageList_Destroy(own));  // already gone with its list
  // The dialog's list shares its image list: destroying the dialog leaves it.
  DestroyWindow(dialog);
  // All four pictures are still there after the dialog and its list are gone; TearDown's IsWindow
  // check then skips the dialog.
  EXPECT_EQ(ImageList_GetImageCount(images), 4);
}

}  // namespace
