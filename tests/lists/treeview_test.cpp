// The tree view: building and relabelling the tree, deleting, selection
// and expansion with their notifications in order, hit testing, context
// clicks, scrolling, and refusal of stale and foreign item handles.
#include <cstring>

#include "fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture for every tree test: a tree whose root Machine has the three children One Touch, Speed
// Dial and Group, with Machine left collapsed. Each item gets a distinct value in its lParam, and
// the notification log is emptied so that each test starts with an empty log.
class TreeTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    images = ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES), 16, 0, CLR_DEFAULT);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    // Passing a null parent puts Machine at the root. The values 0 to 3 are read back later; Speed
    // Dial's value of 2 is checked in the first test.
    machine = Insert(nullptr, TVI_LAST, u"Machine", 0);
    oneTouch = Insert(machine, TVI_LAST, u"One Touch", 1);
    speedDial = Insert(machine, TVI_LAST, u"Speed Dial", 2);
    group = Insert(machine, TVI_LAST, u"Group", 3);
    // Discards the notifications that the four inserts caused, so each test's first Take() holds
    // only what that test did.
    Take();
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    ImageList_Destroy(images);
    ListsTest::TearDown();
  }

  // Every item gets picture 0 and selected picture 1 whatever its value is; the value goes only
  // into lParam. The optional window lets a test build items in a second tree and so get a handle
  // that belongs to another control.
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM value, HWND in = nullptr) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char16_t*>(text);
    ins.item.lParam = value;
    ins.item.iImage = 0;
    ins.item.iSelectedImage = 1;
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(in ? in : tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // Returns null both when no item is related in the asked way and, as the stale-handle test
  // checks, when the starting handle is bad.
  HTREEITEM Next(HTREEITEM item, WPARAM code) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // Flattens ui::TreeItems into labels. The expected lists show parents before their children,
  // including the children of collapsed items.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (HTREEITEM h : ui::TreeItems(tree)) out.push_back(ui::TreeItemText(tree, h));
    return out;
  }
  // If the message fails, tv.state keeps its zero start, so a bad handle reads as having no state
  // bits.
  UINT State(HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = 0xFFFF;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.state;
  }
  // TVM_GETITEMRECT takes the item handle in the first bytes of the RECT it fills, which is why
  // the handle is copied in. TRUE asks for the label alone and FALSE for the whole line, including
  // indent, button and picture.
  RECT ItemRect(HTREEITEM item, BOOL textOnly = TRUE) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)));
    return r;
  }

  HIMAGELIST images = nullptr;
  HTREEITEM machine = nullptr, oneTouch = nullptr, speedDial = nullptr, group = nullptr;
};

TEST_F(TreeTest, InsertsInOrderSortsAndRelabels) {
  EXPECT_EQ(Labels(), (Lines{"Machine", "One Touch", "Speed Dial", "Group"}));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
  // TVI_FIRST puts First ahead of One Touch, and inserting after oneTouch lands between it and
  // Speed Dial. The TVI_ROOT item follows Machine's whole subtree in Labels().
  Insert(machine, TVI_FIRST, u"First", 9);
  Insert(machine, oneTouch, u"After One Touch", 9);
  Insert(TVI_ROOT, TVI_LAST, u"Second root", 9);
  EXPECT_EQ(Labels(), (Lines{"Machine", "First", "One Touch", "After One Touch", "Speed Dial", "Group", "Second root"}));

  // Sorted insertion among the siblings, without regard to case.
  HTREEITEM parent = Insert(nullptr, TVI_LAST, u"Sorted", 0);
  // The items are inserted in the order pear, Apple, orange, banana. Walking the direct children
  // must still give alphabetical order, so TVI_SORT places each item among its siblings and not at
  // the end.
  for (const char16_t* t : {u"pear", u"Apple", u"orange", u"banana"}) Insert(parent, TVI_SORT, t, 0);
  std::vector<std::string> kids;
  for (HTREEITEM h = Next(parent, TVGN_CHILD); h; h = Next(h, TVGN_NEXT)) kids.push_back(ui::TreeItemText(tree, h));
  EXPECT_EQ(kids, (Lines{"Apple", "banana", "orange", "pear"}));

  // Relabelling and reading back value and pictures.
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = machine;
  tv.pszText = const_cast<char16_t*>(u"MFP-4100");
  ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
  EXPECT_EQ(ui::TreeItemText(tree, machine), "MFP-4100");
  tv = TVITEMW{};
  // Speed Dial has no children, so cChildren is 0. Its pictures read back as 0 and 1 from Insert,
  // not as its value of 2.
  tv.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  tv.hItem = speedDial;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
  EXPECT_EQ(tv.lParam, 2);
  EXPECT_EQ(tv.iImage, 0);
  EXPECT_EQ(tv.iSelectedImage, 1);
  EXPECT_EQ(tv.cChildren, 0);

  // The ANSI forms convert through the ANSI code page, and a short buffer
  // gets a cut, terminated label.
  TVINSERTSTRUCTA insA{};
  insA.hParent = TVI_ROOT;
  insA.hInsertAfter = TVI_LAST;
  insA.item.mask = TVIF_TEXT;
  insA.item.pszText = const_cast<char*>("Caf\xE9");
  HTREEITEM cafe = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insA)));
  ASSERT_NE(cafe, nullptr);
  EXPECT_EQ(ui::TreeItemText(tree, cafe), "Caf\xC3\xA9");
  // The buffer is prefilled with 'x'. A limit of 3 leaves room for two characters plus the
  // terminator, giving C, a, \0, x, and std::string stops at the terminator to give "Ca".
  char narrow[4] = {'x', 'x', 'x', 'x'};
  TVITEMA getA{};
  getA.mask = TVIF_TEXT;
  getA.hItem = cafe;
  getA.pszText = narrow;
  getA.cchTextMax = 3;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&getA)));
  EXPECT_EQ(std::string(narrow), "Ca");

  // Callback labels come from the parent.
  tv = TVITEMW{};
  tv.mask = TVIF_TEXT;
  tv.hItem = group;
  // A callback label is not stored. The text is set only after this call, which shows that each
  // read asks the parent through the fixture at that moment.
  tv.pszText = LPSTR_TEXTCALLBACKW;
  ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
  heard.callbackText = "Group (3)";
  EXPECT_EQ(ui::TreeItemText(tree, group), "Group (3)");
}

TEST_F(TreeTest, DeletesChildrenFirstAndRefusesStaleAndForeignHandles) {
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(speedDial));
  // Empties the log of the two selection notifications so the deletion's notifications are checked
  // alone.
  Take();
  // Deleting the selected item moves the selection to its next sibling.
  ASSERT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(speedDial)));
  // The old side of the change is empty because Speed Dial is already gone when the selection
  // moves. The 0 is the action code used for changes the program makes, as opposed to 1 for the
  // mouse and 2 for the keyboard.
  EXPECT_EQ(Take(), (Lines{"TVN_DELETEITEM Speed Dial", "TVN_SELCHANGING 0 ->Group", "TVN_SELCHANGED 0 ->Group"}));
  EXPECT_EQ(ui::TreeSelection(tree), group);

  const HTREEITEM stale = speedDial;
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_PARAM;
  tv.hItem = stale;
  // Filled with a known label so that the check after the loop proves no failing call wrote into
  // it.
  char16_t buffer[16] = u"untouched";
  tv.pszText = buffer;
  tv.cchTextMax = 16;
  RECT r{};
  std::memcpy(&r, &stale, sizeof stale);
  // A second tree's item is as foreign as a deleted one.
  HWND other = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, dialog, nullptr, nullptr, nullptr);
  HTREEITEM foreign = Insert(nullptr, TVI_LAST, u"Elsewhere", 0, other);
  ASSERT_NE(foreign, nullptr);
  // Three kinds of bad handle: one already deleted, one from the second tree, and one built from a
  // plain number. Every message must refuse each of them.
  for (HTREEITEM bad : {stale, foreign, reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x1234))}) {
    tv.hItem = bad;
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_FALSE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(bad)));
    EXPECT_EQ(Next(bad, TVGN_NEXT), nullptr);
    EXPECT_EQ(Next(bad, TVGN_PARENT), nullptr);
    std::memcpy(&r, &bad, sizeof bad);
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    // A bad handle used as the parent, or as the item to insert after, makes the insert fail. The
    // count check below confirms that nothing was added.
    EXPECT_EQ(Insert(bad, TVI_LAST, u"orphan", 0), nullptr);
    EXPECT_EQ(Insert(machine, bad, u"misplaced", 0), nullptr);
  }
  EXPECT_EQ(std::u16string(buffer), u"untouched");
  EXPECT_EQ(ui::TreeSelection(tree), group);
  // Machine, One Touch and Group remain: the refused calls neither added nor removed items.
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 3);
  // Discards anything the refused calls may have logged, so only the deletion below is compared.
  Take();

  // Deleting a parent tells about its children before it; everything goes.
  ASSERT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  // Children are reported in sibling order, and then their parent.
  EXPECT_EQ(Take(), (Lines{"TVN_DELETEITEM One Touch", "TVN_DELETEITEM Group", "TVN_DELETEITEM Machine"}));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(ui::TreeSelection(tree), nullptr);
  EXPECT_EQ(Next(nullptr, TVGN_ROOT), nullptr);
}

TEST_F(TreeTest, SelectionNotifiesInOrderAndCanBeRefused) {
  // ui::SelectTreeItem clicks the item, hence NM_CLICK and action code 1 for the mouse. The old
  // side is empty because nothing was selected.
  ASSERT_TRUE(ui::SelectTreeItem(tree, machine));
  EXPECT_EQ(Take(), (Lines{"NM_CLICK", "TVN_SELCHANGING 1 ->Machine", "TVN_SELCHANGED 1 ->Machine"}));
  // Selecting a child of a collapsed item opens its parent first.
  ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(oneTouch)));
  // The expansion of Machine (action 2, expand) is nested between SELCHANGING and SELCHANGED,
  // because the new selection must be visible before the change completes.
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING 0 Machine>One Touch", "TVN_ITEMEXPANDING 2 Machine",
                           "TVN_ITEMEXPANDED 2 Machine", "TVN_SELCHANGED 0 Machine>One Touch"}));
  EXPECT_TRUE(State(oneTouch) & TVIS_SELECTED);
  EXPECT_FALSE(State(machine) & TVIS_SELECTED);

  // The keyboard moves through the visible items.
  ASSERT_TRUE(ui::PressKey(tree, VK_DOWN));
  // 40 is the VK_DOWN key code being reported. Action 2 marks a change made by the keyboard.
  EXPECT_EQ(Take(), (Lines{"TVN_KEYDOWN 40", "TVN_SELCHANGING 2 One Touch>Speed Dial",
                           "TVN_SELCHANGED 2 One Touch>Speed Dial"}));
  ASSERT_TRUE(ui::PressKey(tree, VK_HOME));
  EXPECT_EQ(ui::TreeSelection(tree), machine);
  ASSERT_TRUE(ui::PressKey(tree, VK_END));
  EXPECT_EQ(ui::TreeSelection(tree), group);
  ASSERT_TRUE(ui::PressKey(tree, VK_LEFT));  // to the parent
  EXPECT_EQ(ui::TreeSelection(tree), machine);
  // Typing a letter finds the next item starting with it, round to the top.
  ASSERT_TRUE(ui::Type(tree, "s"));
  EXPECT_EQ(ui::TreeSelection(tree), speedDial);
  ASSERT_TRUE(ui::Type(tree, "M"));
  EXPECT_EQ(ui::TreeSelection(tree), machine);
  Take();

  // The parent refuses the change: nothing moves and nothing more is said.
  heard.answers[TVN_SELCHANGINGW] = TRUE;
  ASSERT_TRUE(ui::SelectTreeItem(tree, speedDial));
  EXPECT_EQ(Take(), (Lines{"NM_CLICK", "TVN_SELCHANGING 1 Machine>Speed Dial"}));
  EXPECT_EQ(ui::TreeSelection(tree), machine);
  // A programmatic selection reports the veto as a FALSE result.
  EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(group)));
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING 0 Machine>Group"}));
  // A handled click selects nothing.
  heard.answers.clear();
  // When the parent answers NM_CLICK with TRUE, the click counts as handled: no selection
  // notification is sent at all.
  heard.answers[NM_CLICK] = TRUE;
  ASSERT_TRUE(ui::SelectTreeItem(tree, speedDial));
  EXPECT_EQ(Take(), (Lines{"NM_CLICK"}));
  EXPECT_EQ(ui::TreeSelection(tree), machine);
}

TEST_F(TreeTest, ExpandsAndCollapsesWithNotifications) {
  EXPECT_FALSE(State(machine) & TVIS_EXPANDED);
  EXPECT_EQ(Next(machine, TVGN_NEXTVISIBLE), nullptr);
  // The user's click on the button.
  ASSERT_TRUE(ui::ExpandTreeItem(tree, machine, true));
  EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 2 Machine", "TVN_ITEMEXPANDED 2 Machine"}));
  EXPECT_EQ(Next(machine, TVGN_NEXTVISIBLE), oneTouch);
  // A null start with TVGN_LASTVISIBLE searches the whole tree. Group is last because it has no
  // children to open.
  EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), group);

  // Collapsing hides the selected child: the selection moves to the parent.
  ASSERT_TRUE(ui::SelectTreeItem(tree, speedDial));
  Take();
  ASSERT_TRUE(ui::ExpandTreeItem(tree, machine, false));
  // Action code 1 means collapse. The selection moves to Machine with action 0 only after
  // ITEMEXPANDED, once Speed Dial is hidden.
  EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 1 Machine", "TVN_ITEMEXPANDED 1 Machine",
                           "TVN_SELCHANGING 0 Speed Dial>Machine", "TVN_SELCHANGED 0 Speed Dial>Machine"}));

  // Once expanded, the program's own TVM_EXPAND no longer notifies.
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(machine)));
  EXPECT_TRUE(State(machine) & TVIS_EXPANDED);
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine)));
  EXPECT_EQ(Take(), Lines{});
  // An item without children cannot expand; collapsing a closed one fails.
  EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group)));
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(machine)));
  EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(machine)));

  // The keys: + opens, - closes; the parent may refuse.
  ASSERT_TRUE(ui::PressKey(tree, VK_ADD));
  EXPECT_TRUE(State(machine) & TVIS_EXPANDED);
  // A TRUE answer to TVN_ITEMEXPANDING vetoes the collapse, so Machine stays open.
  heard.answers[TVN_ITEMEXPANDINGW] = TRUE;
  ASSERT_TRUE(ui::PressKey(tree, VK_SUBTRACT));
  EXPECT_TRUE(State(machine) & TVIS_EXPANDED);
  heard.answers.clear();
  ASSERT_TRUE(ui::PressKey(tree, VK_SUBTRACT));
  EXPECT_FALSE(State(machine) & TVIS_EXPANDED);

  // A double click on a label opens it when the parent does not handle it.
  Take();
  ASSERT_TRUE(ui::DoubleClickTreeItem(tree, machine));
  EXPECT_TRUE(State(machine) & TVIS_EXPANDED);
  const Lines heardNow = Take();
  // The first half of the double click logs its own click notifications, so the check counts back
  // from the end: NM_DBLCLK must come just before the two expand notifications.
  ASSERT_GE(heardNow.size(), 3u);
  EXPECT_EQ(heardNow[heardNow.size() - 3], "NM_DBLCLK");

  // The program may set the expanded state itself, silently.
  TVITEMW tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = machine;
  tv.state = 0;
  tv.stateMask = TVIS_EXPANDED;
  // Clearing TVIS_EXPANDED through TVM_SETITEMW closes Machine without any notification, and hides
  // its children from the visible walk.
  ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
  EXPECT_EQ(Next(machine, TVGN_NEXTVISIBLE), nullptr);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(TreeTest, HitTestsItemsButtonsAndOutside) {
  // Speed Dial needs a rectangle, so its parent is opened first.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine));
  const RECT label = ItemRect(speedDial);
  const RECT line = ItemRect(speedDial, FALSE);
  EXPECT_EQ(line.top, label.top);
  EXPECT_LT(line.left, label.left);
  struct Case {
    const char* name;
    POINT pt;
    HTREEITEM item;
    UINT flags;
  };
  const RECT root = ItemRect(machine);
  const int mid = (label.top + label.bottom) / 2;
  // The picture case uses the 16-pixel picture and 3-pixel gap left of the label: 8 pixels left
  // lands inside the picture. The button case steps past the picture and the gap, then 9 pixels
  // into the 19-pixel indent, which is the button's middle. Group fills the one line below Speed
  // Dial, so a point three line heights down is past every item.
  const Case cases[] = {
      {"label", {(label.left + label.right) / 2, mid}, speedDial, TVHT_ONITEMLABEL},
      {"picture", {label.left - 8, mid}, speedDial, TVHT_ONITEMICON},
      {"right of the label", {label.right + 2, mid}, speedDial, TVHT_ONITEMRIGHT},
      {"root's button", {root.left - 16 - 3 - 9, (root.top + root.bottom) / 2}, machine, TVHT_ONITEMBUTTON},
      {"below the last item", {label.left, line.bottom + 3 * (line.bottom - line.top)}, nullptr, TVHT_NOWHERE},
      {"above the tree", {10, -5}, nullptr, TVHT_ABOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVHITTESTINFO hit{c.pt, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), c.item);
    // The flags must match exactly, so a result that combines two areas fails the case.
    EXPECT_EQ(hit.flags, c.flags);
  }
  // Items under a collapsed parent have no rectangle.
  SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(machine));
  RECT r{};
  std::memcpy(&r, &group, sizeof group);
  // Group is hidden under the collapsed Machine and gets no rectangle.
  EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
}

TEST_F(TreeTest, RightClickAsksForTheContextMenuUnlessHandled) {
  ASSERT_TRUE(ui::SelectTreeItem(tree, machine));
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine));
  Take();
  ASSERT_TRUE(ui::RightClickTreeItem(tree, group));
  // NM_RCLICK is left unhandled, so the parent next receives WM_CONTEXTMENU, logged with the
  // tree's control id.
  EXPECT_EQ(Take(), (Lines{"NM_RCLICK", "WM_CONTEXTMENU " + std::to_string(IDC_TREE)}));
  // The right click leaves the selection alone; the cursor is on the item.
  EXPECT_EQ(ui::TreeSelection(tree), machine);
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(tree, &cursor);
  TVHITTESTINFO hit{cursor, 0, nullptr};
  // Shows that the helper left the real cursor over Group, which is where a context menu would be
  // placed.
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), group);

  heard.answers[NM_RCLICK] = TRUE;
  ASSERT_TRUE(ui::RightClickTreeItem(tree, group));
  // A handled NM_RCLICK stops the WM_CONTEXTMENU.
  EXPECT_EQ(Take(), (Lines{"NM_RCLICK"}));
}

TEST_F(TreeTest, ScrollsToKeepItemsInView) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine));
  std::vector<HTREEITEM> many;
  for (int i = 0; i < 200; ++i) {
    // The labels cycle from Entry A to Entry Z; the values run from 0 to 199.
    const std::u16string text = u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    many.push_back(Insert(group, TVI_LAST, text.c_str(), i));
  }
  const int page = static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
  // The bounds make sure the list overflows the window by a wide margin, so the scroll checks
  // below test something.
  ASSERT_GT(page, 3);
  ASSERT_LT(page, 50);
  // Ensuring the last item is visible opens Group and scrolls to the end.
  ASSERT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(many.back())));
  EXPECT_TRUE(State(group) & TVIS_EXPANDED);
  RECT client;
  GetClientRect(tree, &client);
  const RECT last = ItemRect(many.back());
  EXPECT_GE(last.top, client.top);
  EXPECT_LE(last.bottom, client.bottom);
  EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), many.back());
  // Once Group is open, all 204 items are visible in the walk: the 4 from setup and the 200
  // entries. Scrolled to the end, the top line is 204 - page; with a page of 10, position 194.
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), 204 - page);
  EXPECT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);

  // The scroll bar moves the first visible item.
  ASSERT_TRUE(ui::Scroll(tree, SB_TOP));
  EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), machine);
  ASSERT_TRUE(ui::Scroll(tree, SB_LINEDOWN));
  EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), oneTouch);
  ASSERT_TRUE(ui::Scroll(tree, SB_THUMBTRACK, 100));
  // The visible order is Machine 0, One Touch 1, Speed Dial 2, Group 3 and many[0] at 4, so
  // position 100 puts many[96] at the top.
  EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), many[96]);
  // Selecting by the keyboard scrolls too.
  ASSERT_TRUE(ui::SelectTreeItem(tree, many[96]));
  // End selects the last item and scrolls so that it lies fully inside the client area.
  ASSERT_TRUE(ui::PressKey(tree, VK_END));
  EXPECT_EQ(ui::TreeSelection(tree), many.back());
  EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), many.back());
  EXPECT_LE(ItemRect(many.back()).bottom, client.bottom);
  ASSERT_TRUE(ui::PressKey(tree, VK_HOME));
  EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), machine);
}

TEST_F(TreeTest, SurvivesAParentThatDeletesItemsWhileBeingTold) {
  HTREEITEM deep = Insert(group, TVI_LAST, u"Deep", 0);
  // The parent deletes whatever is about to open.
  heard.hook = [&](const NMHDR* hdr) {
    if (hdr->code == TVN_ITEMEXPANDINGW)
      SendMessageW(tree, TVM_DELETEITEM, 0,
                   reinterpret_cast<LPARAM>(reinterpret_cast<const NMTREEVIEWW*>(hdr)->itemNew.hItem));
  };
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
  // Deep's handle is now stale, so selecting it fails.
  EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(deep)));
  // The parent deletes the item being selected.
  heard.hook = nullptr;
  HTREEITEM a = Insert(nullptr, TVI_LAST, u"A", 0);
  HTREEITEM b = Insert(nullptr, TVI_LAST, u"B", 0);
  // The hook deletes b while its own selection is being asked about.
  heard.hook = [&](const NMHDR* hdr) {
    if (hdr->code == TVN_SELCHANGINGW) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
  };
  // The selection must give up and leave nothing selected, and only a survives.
  EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
  EXPECT_EQ(ui::TreeSelection(tree), nullptr);
  EXPECT_EQ(ui::TreeItems(tree), std::vector<HTREEITEM>{a});
  // The hook captures locals by reference, so it is cleared before they go out of scope and before
  // any later notification could reach it.
  heard.hook = nullptr;
}

}  // namespace
