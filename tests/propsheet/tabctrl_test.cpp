// The tab control on its own, in a dialog that logs its notifications.
#include "fixture.h"

namespace {

// This is the test state that ParentProc reads: the notification log, and whether TCN_SELCHANGING
// should be refused.
struct Parent {
  std::vector<std::string> log;
  bool refuse = false;
};
// The dialog procedure has no other way to reach the fixture. It is set in SetUp and cleared in
// TearDown, and ParentProc ignores notifications while it is null.
Parent* g_parent = nullptr;

// Logs TCN_SELCHANGING with the selection as it was, and TCN_SELCHANGE with the new one. A dialog
// procedure's return value only says the message was handled, so the refusal (TRUE) or consent
// (FALSE) goes out through DWLP_MSGRESULT.
INT_PTR ParentProc(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_NOTIFY || !g_parent) return FALSE;
  const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
  HWND tab = hdr->hwndFrom;
  // The selection is read when the notification arrives, which is still the old index for CHANGING
  // and already the new one for CHANGE.
  const std::string sel = std::to_string(TabCtrl_GetCurSel(tab));
  if (hdr->code == TCN_SELCHANGING) {
    g_parent->log.push_back("CHANGING " + sel);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, g_parent->refuse ? TRUE : FALSE);
    return TRUE;
  }
  if (hdr->code == TCN_SELCHANGE) g_parent->log.push_back("CHANGE " + sel);
  return FALSE;
}

class TabTest : public SheetTest {
 protected:
  // Builds a plain dialog with a 200 by 60 tab control, child ID 77, at (2, 2), and shows it. The
  // geometry test relies on that size.
  void SetUp() override {
    SheetTest::SetUp();
    g_parent = &parent;
    dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_PLAIN), nullptr, ParentProc, 0);
    ASSERT_NE(dialog, nullptr);
    tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 200, 60, dialog,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(77)), module, nullptr);
    ASSERT_NE(tab, nullptr);
    // The tab control gets the dialog's font, so item sizes follow that font.
    SendMessageW(tab, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
  }
  // g_parent is cleared before the base teardown runs, so ParentProc ignores anything that arrives
  // while the windows go away.
  void TearDown() override {
    g_parent = nullptr;
    SheetTest::TearDown();
  }
  // Returns the index the item was inserted at, or -1 on failure.
  int Insert(int at, const char16_t* text, LPARAM param = 0) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = param;
    return TabCtrl_InsertItem(tab, at, &item);
  }
  std::u16string TextOf(int index) {
    char16_t buffer[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 32;
    if (!TabCtrl_GetItem(tab, index, &item)) return u"<none>";
    return buffer;
  }

  Parent parent;
  HWND dialog = nullptr;
  HWND tab = nullptr;
};

TEST_F(TabTest, ItemsAreInsertedChangedAndDeletedInPlace) {
  EXPECT_EQ(Insert(0, u"Setup", 10), 0);
  // Index 99 lies past the end, so the item is appended at index 1; the next insert at 1 pushes it
  // to 2.
  EXPECT_EQ(Insert(99, u"Quality", 30), 1);  // past the end: appended
  EXPECT_EQ(Insert(1, u"Paper", 20), 1);
  TCITEMA ansi{};
  ansi.mask = TCIF_TEXT;
  ansi.pszText = const_cast<LPSTR>("Option");
  // The ANSI message inserts the same way as the wide one and answers index 3.
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMA, 3, reinterpret_cast<LPARAM>(&ansi)), 3);
  EXPECT_EQ(ui::Tabs(tab), (std::vector<std::string>{"Setup", "Paper", "Quality", "Option"}));
  EXPECT_EQ(TabCtrl_GetItemCount(tab), 4);
  // Inserting items selects none of them.
  EXPECT_EQ(TabCtrl_GetCurSel(tab), -1);

  TCITEMW item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(TabCtrl_GetItem(tab, 2, &item));
  EXPECT_EQ(item.lParam, 30);
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"Print quality");
  EXPECT_TRUE(TabCtrl_SetItem(tab, 2, &item));
  EXPECT_EQ(TextOf(2), u"Print quality");
  EXPECT_FALSE(TabCtrl_GetItem(tab, 4, &item));
  EXPECT_FALSE(TabCtrl_GetItem(tab, -1, &item));

  // The program's own selection sends nothing and answers the old one.
  EXPECT_EQ(TabCtrl_SetCurSel(tab, 2), -1);
  EXPECT_EQ(TabCtrl_SetCurSel(tab, 3), 2);
  EXPECT_EQ(TabCtrl_SetCurSel(tab, 9), -1);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 3);
  EXPECT_TRUE(parent.log.empty());
  // Deleting before the selection moves it; deleting it clears it.
  EXPECT_TRUE(TabCtrl_DeleteItem(tab, 0));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
  EXPECT_EQ(TabCtrl_GetCurFocus(tab), 2);
  // Deleting the selected item clears the selection; deleting index 5, which does not exist,
  // fails.
  EXPECT_TRUE(TabCtrl_DeleteItem(tab, 2));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), -1);
  EXPECT_FALSE(TabCtrl_DeleteItem(tab, 5));
  EXPECT_TRUE(TabCtrl_DeleteAllItems(tab));
  EXPECT_EQ(TabCtrl_GetItemCount(tab), 0);
}

// A click or an arrow key first sends TCN_SELCHANGING, carrying the old index. When the parent
// refuses, nothing changes and no TCN_SELCHANGE follows.
TEST_F(TabTest, ClicksAndArrowsAskTheParentFirst) {
  for (const char16_t* t : {u"One", u"Two", u"Three"}) Insert(99, t);
  TabCtrl_SetCurSel(tab, 0);
  EXPECT_TRUE(ui::ChooseTab(tab, 2));
  EXPECT_EQ(parent.log, (std::vector<std::string>{"CHANGING 0", "CHANGE 2"}));
  parent.log.clear();
  // From index 2, LEFT goes to 1 and HOME to 0. LEFT at 0 has nowhere to go and sends nothing, so
  // the log has four entries.
  EXPECT_TRUE(ui::PressKey(tab, VK_LEFT));
  EXPECT_TRUE(ui::PressKey(tab, VK_HOME));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
  EXPECT_TRUE(ui::PressKey(tab, VK_LEFT));  // at the first tab: nothing to ask
  EXPECT_EQ(parent.log, (std::vector<std::string>{"CHANGING 2", "CHANGE 1", "CHANGING 1", "CHANGE 0"}));

  // While the parent refuses, both the click on tab 1 and END are asked with selection 0 and
  // stopped there.
  parent.refuse = true;
  parent.log.clear();
  EXPECT_FALSE(ui::ChooseTab(tab, 1));
  EXPECT_TRUE(ui::PressKey(tab, VK_END));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
  EXPECT_EQ(parent.log, (std::vector<std::string>{"CHANGING 0", "CHANGING 0"}));
  // Tab 3 does not exist. A disabled control then ignores a click even when the parent would allow
  // it.
  EXPECT_FALSE(ui::ChooseTab(tab, 3));
  EnableWindow(tab, FALSE);
  parent.refuse = false;
  EXPECT_FALSE(ui::ChooseTab(tab, 1));
}

// Items sit side by side on one row, and each is as wide as its label, so the long label is over
// three times the width of "A".
TEST_F(TabTest, GeometryOfItemsAndDisplayArea) {
  Insert(0, u"A");
  Insert(1, u"A much longer label");
  Insert(2, u"B");
  RECT r0{}, r1{}, r2{};
  ASSERT_TRUE(TabCtrl_GetItemRect(tab, 0, &r0));
  ASSERT_TRUE(TabCtrl_GetItemRect(tab, 1, &r1));
  ASSERT_TRUE(TabCtrl_GetItemRect(tab, 2, &r2));
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_EQ(r1.right, r2.left);
  EXPECT_GT(r1.right - r1.left, 3 * (r0.right - r0.left));
  EXPECT_EQ(r0.top, r1.top);
  EXPECT_GT(r0.bottom - r0.top, 10);

  // A point at the middle of item 1 hits its label. A point right of the last item hits nothing
  // and returns -1.
  TCHITTESTINFO hit{{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2}, 0};
  EXPECT_EQ(TabCtrl_HitTest(tab, &hit), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
  hit.pt = POINT{r2.right + 5, r2.top + 2};
  EXPECT_EQ(TabCtrl_HitTest(tab, &hit), -1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));

  // The display area lies inside the control, below the tabs; TRUE turns
  // it back into the control's rectangle.
  RECT area{0, 0, 200, 60};
  // FALSE shrinks the window rectangle to the display area, below the tab row and inside the
  // border; TRUE grows it back exactly.
  TabCtrl_AdjustRect(tab, FALSE, &area);
  EXPECT_GT(area.top, r0.bottom);
  EXPECT_GT(area.left, 0);
  EXPECT_LT(area.right, 200);
  EXPECT_LT(area.bottom, 60);
  TabCtrl_AdjustRect(tab, TRUE, &area);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 200);
  EXPECT_EQ(area.bottom, 60);
}

}  // namespace
