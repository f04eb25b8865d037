// The basic controls, driven as a person would through the automation
// interface, with the notifications their dialog receives.
#include <map>

#include "fixture.h"

namespace {

// This points at the current fixture's log between SetUp and TearDown and is null otherwise, so
// Recorder drops anything that arrives outside a test.
Log* g_log = nullptr;
int g_refuseDelta = 0;  // UDN_DELTAPOS answers: non-zero refuses the step

// The key is the class and code together, because the same number means different notifications in
// different classes; BN_CLICKED is 0 while CBN_SELCHANGE and LBN_SELCHANGE are both 1. A pair that
// is not listed is logged as "class:code".
std::string CommandName(HWND control, int code) {
  char cls[32] = {};
  GetClassNameA(control, cls, sizeof cls);
  static const std::map<std::pair<std::string, int>, std::string> kNames = {
      {{"Button", BN_CLICKED}, "BN_CLICKED"},     {{"Button", BN_DOUBLECLICKED}, "BN_DOUBLECLICKED"},
      {{"Edit", EN_CHANGE}, "EN_CHANGE"},         {{"Edit", EN_UPDATE}, "EN_UPDATE"},
      {{"Edit", EN_SETFOCUS}, "EN_SETFOCUS"},     {{"Edit", EN_KILLFOCUS}, "EN_KILLFOCUS"},
      {{"Edit", EN_MAXTEXT}, "EN_MAXTEXT"},       {{"ComboBox", CBN_SELCHANGE}, "CBN_SELCHANGE"},
      {{"ComboBox", CBN_DROPDOWN}, "CBN_DROPDOWN"}, {{"ComboBox", CBN_CLOSEUP}, "CBN_CLOSEUP"},
      {{"ComboBox", CBN_SELENDOK}, "CBN_SELENDOK"}, {{"ComboBox", CBN_EDITCHANGE}, "CBN_EDITCHANGE"},
      {{"ComboBox", CBN_EDITUPDATE}, "CBN_EDITUPDATE"}, {{"ComboBox", CBN_SETFOCUS}, "CBN_SETFOCUS"},
      {{"ComboBox", CBN_KILLFOCUS}, "CBN_KILLFOCUS"}, {{"ListBox", LBN_SELCHANGE}, "LBN_SELCHANGE"},
      {{"ListBox", LBN_DBLCLK}, "LBN_DBLCLK"},    {{"ListBox", LBN_SETFOCUS}, "LBN_SETFOCUS"},
      {{"ListBox", LBN_KILLFOCUS}, "LBN_KILLFOCUS"}};
  auto it = kNames.find({cls, code});
  return it != kNames.end() ? it->second : std::string(cls) + ":" + std::to_string(code);
}

INT_PTR Recorder(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: return FALSE;
    case WM_COMMAND:
      // lParam is the control, the high word of wParam is the notification and the low word is the
      // control ID, so entries read like "BN_CLICKED 1010".
      if (g_log) g_log->Add(CommandName(reinterpret_cast<HWND>(lp), HIWORD(wp)) + " " + std::to_string(LOWORD(wp)));
      return TRUE;
    case WM_NOTIFY: {
      // hdr is the first member, so reading its code is valid for any WM_NOTIFY before the up-down
      // fields are used.
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(lp);
      if (nm->hdr.code != UDN_DELTAPOS) return FALSE;
      if (g_log) g_log->Add("UDN_DELTAPOS " + std::to_string(nm->iPos) + " " + std::to_string(nm->iDelta));
      // The result goes into the dialog's DWLP_MSGRESULT; returning TRUE makes the dialog manager
      // hand it back to the up-down control, where a non-zero value refuses the step.
      SetWindowLongPtrW(GetParent(nm->hdr.hwndFrom), DWLP_MSGRESULT, g_refuseDelta);
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // The names are indexed by the SB_ code, from SB_LINEUP (0) to SB_ENDSCROLL (8).
      static const char* kCodes[] = {"LINEUP", "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                     "THUMBTRACK", "TOP", "BOTTOM", "ENDSCROLL"};
      const int code = LOWORD(wp);
      std::string entry = std::string(msg == WM_HSCROLL ? "H " : "V ") + kCodes[code];
      // The thumb position travels in the high word and is cast to SHORT so negative positions
      // keep their sign.
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) entry += " " + std::to_string(static_cast<SHORT>(HIWORD(wp)));
      if (g_log) g_log->Add(entry);
      // The owner moves a scroll bar control, as a program does.
      HWND bar = reinterpret_cast<HWND>(lp);
      char cls[32] = {};
      GetClassNameA(bar, cls, sizeof cls);
      // Only a ScrollBar control is moved. WM_VSCROLL from the up-down control is just logged.
      if (std::string(cls) == "ScrollBar") {
        int pos = GetScrollPos(bar, SB_CTL);
        if (code == SB_LINEDOWN) ++pos;
        if (code == SB_LINEUP) --pos;
        // A page is 10 here: from 50, LINEDOWN gives 51 and PAGEUP gives 41, as
        // ScrollBarAsksItsOwnerToMove expects.
        if (code == SB_PAGEDOWN) pos += 10;
        if (code == SB_PAGEUP) pos -= 10;
        // THUMBTRACK is logged but does not move the bar; the final THUMBPOSITION does.
        if (code == SB_THUMBPOSITION) pos = static_cast<SHORT>(HIWORD(wp));
        SetScrollPos(bar, SB_CTL, pos, TRUE);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

class ControlsTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_log = &log;
    g_refuseDelta = 0;
    // The dialog is modeless with Recorder as its procedure. The log is cleared after showing it,
    // so creation and activation messages are not counted.
    dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, Recorder, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    log.Clear();
  }
  void TearDown() override {
    g_log = nullptr;
    UserTest::TearDown();
  }
  HWND Item(int id) { return GetDlgItem(dialog, id); }
  // Returns the entries logged since the last call and empties the log, so each check sees only
  // its own step.
  std::vector<std::string> Take() {
    auto out = log.entries;
    log.Clear();
    return out;
  }

  Log log;
  HWND dialog = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ControlsTest, CheckBoxesAndRadioButtonsFollowClicks) {
  // Click reports whether the click reached the control; the disabled and hidden cases below
  // return false.
  EXPECT_TRUE(ui::Click(Item(IDC_CHECK)));
  EXPECT_EQ(ui::CheckState(Item(IDC_CHECK)), BST_CHECKED);
  ui::Click(Item(IDC_CHECK));
  EXPECT_EQ(ui::CheckState(Item(IDC_CHECK)), BST_UNCHECKED);
  EXPECT_EQ(Take(), (Strings{"BN_CLICKED 1010", "BN_CLICKED 1010"}));

  // Automatic radio buttons: one checked in the group, the group's other
  // members cleared, and the checked one becomes the group's tab stop.
  ui::Click(Item(IDC_RADIO_A));
  ui::Click(Item(IDC_RADIO_C));
  EXPECT_EQ(ui::CheckState(Item(IDC_RADIO_A)), BST_UNCHECKED);
  EXPECT_EQ(ui::CheckState(Item(IDC_RADIO_C)), BST_CHECKED);
  // Once C is checked, A loses WS_TABSTOP, so Tab enters the group at the checked button.
  EXPECT_FALSE(GetWindowLongW(Item(IDC_RADIO_A), GWL_STYLE) & WS_TABSTOP);
  // Arrow keys move through the group and check as they go.
  ui::PressKey(Item(IDC_RADIO_C), VK_UP);
  EXPECT_EQ(ui::CheckState(Item(IDC_RADIO_B)), BST_CHECKED);
  EXPECT_EQ(ui::CheckState(Item(IDC_RADIO_C)), BST_UNCHECKED);
  EXPECT_TRUE(ui::HasFocus(Item(IDC_RADIO_B)));
  Take();

  // A disabled button takes no click and sends nothing.
  EnableWindow(Item(IDC_CHECK), FALSE);
  EXPECT_FALSE(ui::Click(Item(IDC_CHECK)));
  // BM_CLICK on a disabled button is ignored as well, so no BN_CLICKED appears.
  SendMessageW(Item(IDC_CHECK), BM_CLICK, 0, 0);
  EXPECT_EQ(ui::CheckState(Item(IDC_CHECK)), BST_UNCHECKED);
  EXPECT_TRUE(Take().empty());
  // A hidden one neither.
  EnableWindow(Item(IDC_CHECK), TRUE);
  ShowWindow(Item(IDC_CHECK), SW_HIDE);
  EXPECT_FALSE(ui::Click(Item(IDC_CHECK)));
  EXPECT_FALSE(ui::IsVisible(Item(IDC_CHECK)));

  // BM_SETCHECK is silent; a check box has no third state unless its style says so.
  SendMessageW(Item(IDC_CHECK), BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(ui::CheckState(Item(IDC_CHECK)), BST_CHECKED);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlsTest, EditSendsOneChangePerTypedCharacterAndKeepsItsLimit) {
  HWND name = Item(IDC_NAME);
  // With a limit of 4, typing "abcdef" keeps "abcd": four EN_CHANGE, and an EN_MAXTEXT each for
  // "e" and "f".
  SendMessageW(name, EM_LIMITTEXT, 4, 0);
  ui::Type(name, "abcdef");
  EXPECT_EQ(ui::Text(name), "abcd");
  const Strings typed = Take();
  EXPECT_EQ(std::count(typed.begin(), typed.end(), "EN_CHANGE 1001"), 4);
  EXPECT_EQ(std::count(typed.begin(), typed.end(), "EN_MAXTEXT 1001"), 2);
  // ui::Type focuses the field first, so EN_SETFOCUS leads the log.
  EXPECT_EQ(typed.front(), "EN_SETFOCUS 1001");
  EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 4);
  EXPECT_TRUE(SendMessageW(name, EM_GETMODIFY, 0, 0));

  // Selection, caret movement, replacement and backspace.
  SendMessageW(name, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  ui::Type(name, "X");
  EXPECT_EQ(ui::Text(name), "aXd");
  ui::PressKey(name, VK_HOME);
  ui::PressKey(name, VK_RIGHT, true);  // Shift+Right selects one character
  // Without pointers, EM_GETSEL returns the start in the low word and the end in the high word.
  EXPECT_EQ(SendMessageW(name, EM_GETSEL, 0, 0), MAKELONG(0, 1));
  ui::PressKey(name, VK_DELETE);
  EXPECT_EQ(ui::Text(name), "Xd");
  ui::PressKey(name, VK_END);
  ui::PressKey(name, VK_BACK);
  EXPECT_EQ(ui::Text(name), "X");
  // An end of -1 selects to the end of the text, so EM_REPLACESEL replaces all of it.
  SendMessageW(name, EM_SETSEL, 0, -1);
  SendMessageA(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("ok"));
  EXPECT_EQ(ui::Text(name), "ok");
  Take();

  // Leaving the field: EN_KILLFOCUS.
  SetFocus(Item(IDC_NUMBER));
  // The field losing focus reports before the one gaining it; 1004 is IDC_NUMBER.
  EXPECT_EQ(Take(), (Strings{"EN_KILLFOCUS 1001", "EN_SETFOCUS 1004"}));

  // Setting the text from the program is a change too, and resets the
  // modified flag.
  SetWindowTextA(name, "new");
  EXPECT_EQ(Take(), (Strings{"EN_UPDATE 1001", "EN_CHANGE 1001"}));
  EXPECT_FALSE(SendMessageW(name, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, EditStylesRefuseWhatTheyMust) {
  HWND password = Item(IDC_PASSWORD), readOnly = Item(IDC_READONLY), number = Item(IDC_NUMBER);
  ui::Type(password, "s3cret");
  EXPECT_EQ(ui::Text(password), "s3cret");  // the text is kept; only the display is masked
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), '*');
  // Copying out of a password field is refused.
  SendMessageW(password, EM_SETSEL, 0, -1);
  SendMessageW(password, WM_COPY, 0, 0);
  // The copy above was refused, so pasting into the number field leaves it empty.
  SendMessageW(number, WM_PASTE, 0, 0);
  EXPECT_EQ(ui::Text(number), "");

  SetWindowTextA(readOnly, "fixed");
  ui::Type(readOnly, "zz");
  ui::PressKey(readOnly, VK_BACK);
  EXPECT_EQ(ui::Text(readOnly), "fixed");
  SendMessageW(readOnly, EM_SETREADONLY, FALSE, 0);
  ui::Type(readOnly, "!");
  // SetWindowText leaves the caret at the start, so "!" goes in front once the field is writable.
  EXPECT_EQ(ui::Text(readOnly), "!fixed");

  // The number style drops every character that is not a digit, the minus sign included.
  ui::Type(number, "1a2-3");
  EXPECT_EQ(ui::Text(number), "123");
}

TEST_F(ControlsTest, DropDownListChoosesWithTheNotificationsInOrder) {
  HWND paper = Item(IDC_PAPER);
  for (const char* p : {"Letter", "Legal", "A4"}) SendMessageA(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
  // CB_INSERTSTRING returns the new index. Index 9 lies past the three items, so it fails with
  // CB_ERR.
  EXPECT_EQ(SendMessageA(paper, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("A5")), 1);
  EXPECT_EQ(SendMessageA(paper, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("bad")), CB_ERR);
  // After the insertion, index 3 is "A4", so its data is 0x1234.
  SendMessageW(paper, CB_SETITEMDATA, 3, 0x1234);
  EXPECT_EQ(ui::Items(paper), (Strings{"Letter", "A5", "Legal", "A4"}));
  EXPECT_EQ(ui::Selection(paper), -1);
  Take();

  ASSERT_TRUE(ui::Choose(paper, "A4"));
  // The combo is focused first, then opens, selects, confirms and closes.
  EXPECT_EQ(Take(), (Strings{"CBN_SETFOCUS 1020", "CBN_DROPDOWN 1020", "CBN_SELCHANGE 1020", "CBN_SELENDOK 1020",
                             "CBN_CLOSEUP 1020"}));
  EXPECT_EQ(ui::Selection(paper), 3);
  EXPECT_EQ(ui::Text(paper), "A4");
  EXPECT_EQ(SendMessageW(paper, CB_GETITEMDATA, static_cast<WPARAM>(ui::Selection(paper)), 0), 0x1234);

  // Choosing the chosen item again changes nothing but is still confirmed.
  ui::Choose(paper, 3);
  // Focus is already on the combo and the selection does not change, so SETFOCUS and SELCHANGE are
  // both absent.
  EXPECT_EQ(Take(), (Strings{"CBN_DROPDOWN 1020", "CBN_SELENDOK 1020", "CBN_CLOSEUP 1020"}));

  // Program changes are silent.
  EXPECT_EQ(SendMessageW(paper, CB_SETCURSEL, 0, 0), 0);
  // An out-of-range index returns CB_ERR and also clears the selection, hence -1.
  EXPECT_EQ(SendMessageW(paper, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(ui::Selection(paper), -1);
  EXPECT_TRUE(Take().empty());

  // Finding is case-insensitive, by prefix or whole text, and wraps around.
  EXPECT_EQ(SendMessageA(paper, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("le")), 0);
  EXPECT_EQ(SendMessageA(paper, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>("le")), 2);
  EXPECT_EQ(SendMessageA(paper, CB_FINDSTRING, 2, reinterpret_cast<LPARAM>("le")), 0);
  EXPECT_EQ(SendMessageA(paper, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("a")), CB_ERR);
  EXPECT_EQ(SendMessageA(paper, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("a5")), 1);
  EXPECT_EQ(ui::Text(paper), "A5");
  char text[16];
  // The return value is the length without the terminating zero.
  EXPECT_EQ(SendMessageA(paper, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "Legal");
  EXPECT_EQ(SendMessageA(paper, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text)), CB_ERR);

  // Deleting before the selection keeps the same item selected.
  EXPECT_EQ(SendMessageW(paper, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(ui::Selection(paper), 0);
  EXPECT_EQ(SendMessageW(paper, CB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(ui::Selection(paper), -1);
  EXPECT_EQ(SendMessageW(paper, CB_DELETESTRING, 5, 0), CB_ERR);
  SendMessageW(paper, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(paper, CB_GETCOUNT, 0, 0), 0);
  // A combo with no items has nothing to choose.
  EXPECT_FALSE(ui::Choose(paper, 0));
}

TEST_F(ControlsTest, EditableDropDownReportsEachEditAndSortsItsItems) {
  HWND city = Item(IDC_CITY);
  // ANSI texts: "Troms\xf8" is the code page's spelling of Tromsø.
  for (const char* c : {"Oslo", "Bergen", "Troms\xf8"}) SendMessageA(city, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
  EXPECT_EQ(ui::Items(city), (Strings{"Bergen", "Oslo", "Tromsø"}));
  // With a limit of 3, "Rome" keeps "Rom": three edit changes and updates, and none for the
  // dropped "e".
  SendMessageW(city, CB_LIMITTEXT, 3, 0);
  Take();
  ui::Type(city, "Rome");
  EXPECT_EQ(ui::Text(city), "Rom");
  const Strings typed = Take();
  EXPECT_EQ(std::count(typed.begin(), typed.end(), "CBN_EDITCHANGE 1021"), 3);
  EXPECT_EQ(std::count(typed.begin(), typed.end(), "CBN_EDITUPDATE 1021"), 3);
  EXPECT_TRUE(ui::HasFocus(city));

  // Choosing an item puts its text in the field without an edit change.
  ui::Choose(city, 1);
  EXPECT_EQ(ui::Text(city), "Oslo");
  const Strings chosen = Take();
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "CBN_EDITCHANGE 1021"), 0);
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "CBN_SELCHANGE 1021"), 1);
}

TEST_F(ControlsTest, ListBoxesSelectRowsAndReportClicks) {
  HWND list = Item(IDC_LIST), multi = Item(IDC_MULTI);
  for (HWND l : {list, multi})
    for (const char* r : {"one", "two", "three", "four"}) SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  SendMessageW(list, LB_SETITEMDATA, 2, 33);
  Take();

  ui::SelectRow(list, 2);
  EXPECT_EQ(ui::Selection(list), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 33);
  ui::SelectRow(list, 2);  // the same row again: nothing changes
  ui::DoubleClickRow(list, 1);
  // Repeating row 2 logs nothing. The double click first selects row 1, giving a second SELCHANGE,
  // then LBN_DBLCLK.
  EXPECT_EQ(Take(), (Strings{"LBN_SETFOCUS 1030", "LBN_SELCHANGE 1030", "LBN_SELCHANGE 1030", "LBN_DBLCLK 1030"}));
  // A single-selection list has no selection count, refuses a selection of several rows and
  // rejects row 4 of four.
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
  EXPECT_FALSE(ui::SelectRows(list, {0, 1}));
  EXPECT_FALSE(ui::SelectRow(list, 4));

  // Extended selection: click, Ctrl+click, and the program's range calls.
  ui::SelectRows(multi, {0, 2, 3});
  EXPECT_EQ(ui::SelectedRows(multi), (std::vector<int>{0, 2, 3}));
  ui::SelectRow(multi, 2, true);  // Ctrl+click toggles
  EXPECT_EQ(ui::SelectedRows(multi), (std::vector<int>{0, 3}));
  ui::SelectRow(multi, 1);  // a plain click replaces the selection
  EXPECT_EQ(ui::SelectedRows(multi), (std::vector<int>{1}));
  // MAKELPARAM takes the first and the last row, both included.
  SendMessageW(multi, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 3));
  EXPECT_EQ(ui::SelectedRows(multi), (std::vector<int>{1, 2, 3}));
  // Index -1 applies the change to every row.
  SendMessageW(multi, LB_SETSEL, FALSE, -1);
  EXPECT_TRUE(ui::SelectedRows(multi).empty());
  // LB_SETCURSEL is refused on a list with multiple selection.
  EXPECT_EQ(SendMessageW(multi, LB_SETCURSEL, 0, 0), LB_ERR);

  // Texts in and out through the ANSI calls; deleting adjusts the selection.
  char text[16];
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "four");
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
  // The return value is the remaining count. "two", selected at 1 by the double click, moves to 0.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(ui::Selection(list), 0);  // "two" is still the selected row
  // The exact match ignores case. After the deletion, "four" is at 2.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FOUR")), 2);
}

TEST_F(ControlsTest, ScrollBarAsksItsOwnerToMove) {
  HWND bar = Item(IDC_SCROLL);
  // The range is 0 to 100 with a page of 10 and the position at 50; SetScrollInfo returns the new
  // position.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 50);
  Take();
  ui::Scroll(bar, SB_LINEDOWN);
  ui::Scroll(bar, SB_PAGEUP);
  EXPECT_EQ(ui::Position(bar), 41);
  EXPECT_EQ(Take(), (Strings{"H LINEDOWN", "H ENDSCROLL", "H PAGEUP", "H ENDSCROLL"}));

  // The drag goes from 41 to 44: the first THUMBTRACK reports 42, the last one 44, then
  // THUMBPOSITION 44, which Recorder applies.
  ui::Scroll(bar, SB_THUMBTRACK, 44);
  const Strings drag = Take();
  ASSERT_GE(drag.size(), 3u);
  EXPECT_EQ(drag[0], "H THUMBTRACK 42");
  EXPECT_EQ(drag[drag.size() - 3], "H THUMBTRACK 44");
  EXPECT_EQ(drag[drag.size() - 2], "H THUMBPOSITION 44");
  EXPECT_EQ(drag.back(), "H ENDSCROLL");
  EXPECT_EQ(ui::Position(bar), 44);

  // The position stays in the range the page allows.
  SetScrollPos(bar, SB_CTL, 1000, FALSE);
  EXPECT_EQ(ui::Position(bar), 91);
  SetScrollPos(bar, SB_CTL, -5, FALSE);
  EXPECT_EQ(ui::Position(bar), 0);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
  // nTrackPos still holds the last drag position even after SetScrollPos moved the bar.
  EXPECT_EQ(si.nTrackPos, 44);
  EXPECT_EQ(si.nPage, 10u);
  EnableWindow(bar, FALSE);
  EXPECT_FALSE(ui::Scroll(bar, SB_LINEDOWN));
}

TEST_F(ControlsTest, UpDownStepsAskTheParentAndRepeatWhileHeld) {
  HWND spin = Item(IDC_SPIN), copies = Item(IDC_COPIES);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), copies);
  SendMessageW(spin, UDM_SETRANGE32, 1, 999);
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  EXPECT_EQ(ui::Text(copies), "5");
  Take();

  // The up arrow asks the parent with UDN_DELTAPOS (position 5, delta +1) and then sends
  // WM_VSCROLL. The buddy edit's EN_ entries are filtered out below.
  ui::ClickArrow(spin, true);
  EXPECT_EQ(ui::Position(spin), 6);
  EXPECT_EQ(ui::Text(copies), "6");
  Strings steps = Take();
  steps.erase(std::remove_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("EN_", 0) == 0; }),
              steps.end());
  EXPECT_EQ(steps, (Strings{"UDN_DELTAPOS 5 1", "V THUMBPOSITION 6", "V ENDSCROLL"}));

  // Held: one step at once, the next after 500 ms, then every 100 ms.
  ui::PressArrow(spin, true);
  EXPECT_EQ(ui::Position(spin), 7);
  ui::AdvanceClock(499);
  EXPECT_EQ(ui::Position(spin), 7);
  ui::AdvanceClock(1);
  EXPECT_EQ(ui::Position(spin), 8);
  ui::AdvanceClock(1000);
  EXPECT_EQ(ui::Position(spin), 18);
  ui::ReleaseArrow(spin);
  ui::AdvanceClock(1000);
  EXPECT_EQ(ui::Position(spin), 18);
  Take();

  // The parent may refuse a step; the range holds at its end.
  g_refuseDelta = 1;
  // A refused step leaves the position at 18.
  ui::ClickArrow(spin, true);
  EXPECT_EQ(ui::Position(spin), 18);
  g_refuseDelta = 0;
  SendMessageW(spin, UDM_SETPOS32, 0, 999);
  // At the top of the range, another up click stays at 999; setting 1000 is clamped to 999.
  ui::ClickArrow(spin, true);
  EXPECT_EQ(ui::Position(spin), 999);
  EXPECT_EQ(ui::Text(copies), "999");
  SendMessageW(spin, UDM_SETPOS32, 0, 1000);
  EXPECT_EQ(ui::Position(spin), 999);

  // The buddy's text is the position: a typed number is taken up.
  SetWindowTextA(copies, "");
  ui::Type(copies, "40");
  // The typed buddy text "40" is taken as the position, so one step down gives 39.
  ui::ClickArrow(spin, false);
  EXPECT_EQ(ui::Text(copies), "39");
  SetWindowTextA(copies, "x");
  BOOL error = FALSE;
  // The BOOL that lParam points to is set when the buddy's text is not a number.
  SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
}

TEST_F(ControlsTest, StaticsShowTextAndTheirIcon) {
  // The label's text keeps the & that marks its mnemonic.
  EXPECT_EQ(ui::Text(Item(IDC_LABEL)), "&Name:");
  auto icon = reinterpret_cast<HICON>(SendMessageW(Item(IDC_ICON), STM_GETICON, 0, 0));
  ASSERT_NE(icon, nullptr);
  RECT r;
  GetClientRect(Item(IDC_ICON), &r);
  EXPECT_EQ(r.right, 16);  // sized to the icon
  EXPECT_EQ(r.bottom, 16);
}

TEST_F(ControlsTest, TabVisitsEveryTabStopInOrderAndSkipsDisabledOnes) {
  // The walk starts in IDC_NAME with IDC_PASSWORD disabled. Fifteen presses pass IDCANCEL, wrap to
  // IDC_NAME and continue; Shift+Tab from IDC_NUMBER goes back to IDC_READONLY.
  SetFocus(Item(IDC_NAME));
  EnableWindow(Item(IDC_PASSWORD), FALSE);
  std::vector<int> visited;
  for (int i = 0; i < 15; ++i) {
    ui::PressKey(dialog, VK_TAB);
    HWND focus = GetFocus();
    if (GetParent(focus) != dialog) focus = GetParent(focus);  // an editable combo's field
    visited.push_back(GetDlgCtrlID(focus));
  }
  const std::vector<int> expected = {IDC_READONLY, IDC_NUMBER, IDC_CHECK, IDC_RADIO_A, IDC_PAPER, IDC_CITY,
                                     IDC_LIST, IDC_MULTI, IDC_COPIES, IDC_DETAILS, IDOK, IDCANCEL, IDC_NAME,
                                     IDC_READONLY, IDC_NUMBER};
  EXPECT_EQ(visited, expected);
  ui::PressKey(dialog, VK_TAB, true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_READONLY);
}
