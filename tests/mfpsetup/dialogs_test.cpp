// The registration dialogs (212, 242), Machine Information (241) and About,
// opened from the main window's lists and menus.
#include <cstring>

#include "fixture.h"
#include "setupdata/machine_info.h"
#include "setupdir/codec.h"
#include "setuplink/tables.h"
#include "user/user.h"

namespace {

// Decodes into a zero-initialised entry, so any field the decoder leaves alone reads as empty; the
// index is zero-based, so index 6 is the record titled #007.
DialEntry SpeedDialEntry(int index) {
  DialEntry e{};
  DecodeSpeedDial(&e, g_speedDialTable, index);
  return e;
}

// Index 9 is One Touch key #10, shown in row 9 of the list.
DialEntry OneTouchEntry(int index) {
  DialEntry e{};
  DecodeOneTouch(&e, g_oneTouchTable, index);
  return e;
}

// Each test starts with the main window connected to a simulated machine and with its data
// downloaded, so the dial tables hold the machine's records before any dialog opens.
class EntryDialogs : public SetupWindow {
 protected:
  // The order matters: the simulator's device path is exported before Connect needs a port, and
  // the window must exist before its menus can connect and download.
  void SetUp() override {
    SetupWindow::SetUp();
    StartMachine();
    OpenWindow();
    ConnectAndDownload();
  }
  // Opens the registration dialog of `row` by double-clicking it; `script`
  // runs in the open dialog.
  void Register(int view, int row, const std::string& title, std::function<void(HWND)> script) {
    ChooseView(view);
    // The script is registered before the double-click, because the dialog opens during that call
    // and has to find its script already waiting.
    ui::OnDialog(title, std::move(script));
    ASSERT_TRUE(ui::DoubleClickListItem(Control(IDC_LIST), row));
  }
};

TEST_F(EntryDialogs, SpeedDialTitleAndCombinationKeyFollowThePhoneNumber) {
  Register(kViewSpeedDial, 6, "Register Speed Dial #007", [this](HWND d) {
    const HWND phone = ui::FindControl(d, IDC_PHONE);
    EXPECT_TRUE(ui::HasFocus(ui::FindControl(d, IDC_NAME)));
    // An empty record opens with the 33600 speed already chosen.
    EXPECT_EQ(ui::CheckState(ui::FindControl(d, IDC_SPEED_33600)), BST_CHECKED);  // an empty record
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(d, IDC_HOUR)));                    // no batch time in Speed Dial
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(d, IDC_ADDRESS)));
    // Letters are refused; the title keeps the three-digit number.
    ASSERT_TRUE(ui::Type(phone, "03a12"));
    EXPECT_EQ(ui::Text(phone), "0312");
    EXPECT_EQ(ui::Text(d), "Register Speed Dial #007");
    // A trailing "+" turns the record into a combination key: the title gains a suffix and every
    // field except the phone number is disabled.
    ASSERT_TRUE(ui::Type(phone, "+"));
    EXPECT_EQ(ui::Text(d), "Register Speed Dial #007 (Combination Key)");
    for (int id : {IDC_NAME, IDC_SUB, IDC_SID, IDC_SPEED_9600, IDC_SPEED_33600})
      EXPECT_FALSE(ui::IsEnabled(ui::FindControl(d, id))) << id;
    EXPECT_TRUE(ui::IsEnabled(phone));
    ui::RenderToPng(d, Picture("combination").c_str());
    // Backspace removes the "+", which restores the plain title and re-enables the other fields.
    ASSERT_TRUE(ui::PressKey(phone, VK_BACK));
    EXPECT_EQ(ui::Text(d), "Register Speed Dial #007");
    for (int id : {IDC_NAME, IDC_SUB, IDC_SID, IDC_SPEED_9600}) EXPECT_TRUE(ui::IsEnabled(ui::FindControl(d, id))) << id;
    ASSERT_TRUE(ui::Type(ui::FindControl(d, IDC_NAME), "NIGHT DESK"));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_SPEED_14400)));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  // The record is read back from the program's table rather than from the dialog, so this checks
  // what OK actually stored.
  const DialEntry e = SpeedDialEntry(6);
  EXPECT_EQ(e.registered, 1);
  EXPECT_STREQ(e.name, "NIGHT DESK");
  EXPECT_STREQ(e.phone, "0312");
  EXPECT_EQ(e.speed, kSpeed14400);
  EXPECT_EQ(ui::ListItemText(Control(IDC_LIST), 6, 1), "NIGHT DESK");
  // After OK, the edited row stays selected and focus returns to the list.
  EXPECT_EQ(ui::ListSelection(Control(IDC_LIST)), std::vector<int>{6});
  EXPECT_TRUE(ui::HasFocus(Control(IDC_LIST)));
}

TEST_F(EntryDialogs, RefusedInputKeepsTheDialogOpenWithItsMessage) {
  Register(kViewOneTouch, 9, "Register One Touch #10", [this](HWND d) {
    const HWND hour = ui::FindControl(d, IDC_HOUR);
    const HWND minute = ui::FindControl(d, IDC_MINUTE);
    ASSERT_TRUE(ui::Type(ui::FindControl(d, IDC_NAME), "NIGHT"));
    // No number.
    ui::ExpectMessageBox(IDOK, "Phone number must be specified !");
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    // A refused OK leaves the dialog open and moves focus to the field that is at fault.
    EXPECT_TRUE(ui::HasFocus(ui::FindControl(d, IDC_PHONE)));
    ASSERT_TRUE(ui::Type(ui::FindControl(d, IDC_PHONE), "0123"));
    // An hour past 23; only two digits are taken.
    ASSERT_TRUE(ui::Type(hour, "2a57"));
    // In "2a57" the letter is refused, the 2 and 5 are taken and the 7 no longer fits, which
    // leaves "25".
    EXPECT_EQ(ui::Text(hour), "25");
    ui::ExpectMessageBox(IDOK, "Invalid value : must be within 0 to 23 !");
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    EXPECT_TRUE(ui::HasFocus(hour));
    // Two Backspaces empty the hour, so typing "7" leaves an hour of 7 with no minute.
    ASSERT_TRUE(ui::PressKey(hour, VK_BACK));
    ASSERT_TRUE(ui::PressKey(hour, VK_BACK));
    ASSERT_TRUE(ui::Type(hour, "7"));
    EXPECT_EQ(ui::Text(minute), "");
    ui::RenderToPng(d, Picture("entry").c_str());
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  // An hour without a minute is accepted, but keeps no batch time.
  const DialEntry e = OneTouchEntry(9);
  EXPECT_EQ(e.registered, 1);
  EXPECT_STREQ(e.phone, "0123");
  EXPECT_EQ(ui::ListItemText(Control(IDC_LIST), 9, 5), "");
  // Records are 150 bytes apart, so byte 1 of record 9 is at offset 9 * 150 + 1; its 0x02 bit must
  // stay clear.
  EXPECT_EQ(g_oneTouchTable[9 * 150 + 1] & 0x02, 0);
}

TEST_F(EntryDialogs, SwitchingAnEmailEntryToFaxEmptiesTheAddress) {
  // Copies record 2 (bytes 300 to 449), so the test can check after Escape that no byte changed.
  const Bytes before(g_oneTouchTable + 2 * 150, g_oneTouchTable + 3 * 150);
  Register(kViewOneTouch, 2, "Register One Touch #03", [this](HWND d) {
    const HWND address = ui::FindControl(d, IDC_ADDRESS);
    ui::RenderToPng(d, Picture("email").c_str());
    ASSERT_TRUE(ui::IsVisible(address));
    EXPECT_EQ(ui::Text(address), "support@example.com");
    EXPECT_EQ(ui::Text(ui::FindControl(d, IDC_PHONE_LABEL)), " A&ddress:");
    EXPECT_TRUE(ui::IsVisible(ui::FindControl(d, IDC_ENCODE_MH)));
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(d, IDC_SUB)));
    // Choosing Fax empties the address, hides it and puts the phone field back.
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_KIND_FAX)));
    EXPECT_EQ(ui::Text(address), "");
    EXPECT_FALSE(ui::IsVisible(address));
    EXPECT_TRUE(ui::IsVisible(ui::FindControl(d, IDC_PHONE)));
    EXPECT_EQ(ui::Text(ui::FindControl(d, IDC_KIND_GROUP)), "Fax");
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(d, IDC_ENCODE_MH)));
    // Back to e-mail: an address that is no address is refused.
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_KIND_EMAIL)));
    ASSERT_TRUE(ui::Type(address, "nobody"));
    ui::ExpectMessageBox(IDOK, "E-Mail address is invalid !\n\nExample : someone@example.com");
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    // Escape after a refused OK cancels the dialog without storing anything.
    ASSERT_TRUE(ui::PressEscape(d));
  });
  // Cancel changes nothing.
  EXPECT_EQ(Bytes(g_oneTouchTable + 2 * 150, g_oneTouchTable + 3 * 150), before);
}

TEST_F(EntryDialogs, AKeyHoldingAGroupIsOverwrittenOnlyAfterTheWarning) {
  ChooseView(kViewOneTouch);
  // Expected message boxes are queued before the action that shows them; answering No leaves key
  // 05 (row 4) holding its Group.
  ui::ExpectMessageBox(IDNO, "This key is already used by Group,\nDo you want to overwrite it ?", "Warning");
  ASSERT_TRUE(ui::DoubleClickListItem(Control(IDC_LIST), 4));
  EXPECT_EQ(ui::ListItemText(Control(IDC_LIST), 4, 1), "ALL OFFICES");
  // With Yes, the key is emptied before its dialog opens, so the row stays empty even though the
  // dialog is cancelled.
  ui::ExpectMessageBox(IDYES);
  ui::OnDialog("Register One Touch #05", [](HWND d) { ASSERT_TRUE(ui::PressEscape(d)); });
  // Enter on the list opens the same row again, just as the double-click did.
  ASSERT_TRUE(ui::PressKeys(Control(IDC_LIST), VK_RETURN));
  EXPECT_EQ(ui::ListItemText(Control(IDC_LIST), 4, 1), "");
}

TEST_F(EntryDialogs, AOneTouchEntryBecomesAGroupOnlyAfterTheWarning) {
  ChooseView(kViewGroup);
  const HWND list = Control(IDC_LIST);
  // The Group view's row 0 is One Touch key 01, which holds the plain entry HEAD OFFICE.
  ui::ExpectMessageBox(IDNO, "This key is already used by One Touch,\nDo you want to overwrite it ?", "Warning");
  ASSERT_TRUE(ui::DoubleClickListItem(list, 0));
  EXPECT_EQ(ui::ListItemText(list, 0, 1), "HEAD OFFICE");
  ui::ExpectMessageBox(IDYES);
  ui::OnDialog("Register Group #001", [](HWND d) {
    // The key was emptied before the dialog: it offers itself nowhere.
    EXPECT_EQ(ui::ListItemText(ui::FindControl(d, IDC_OT_CANDIDATES), 0, 1), "SALES");
    ASSERT_TRUE(ui::PressEscape(d));
  });
  // This second double-click meets the queued Yes, then the dialog script.
  ASSERT_TRUE(ui::DoubleClickListItem(list, 0));
  EXPECT_EQ(ui::ListItemText(list, 0, 1), "");
  // ... and HEAD OFFICE left the Group on key 05.
  ASSERT_TRUE(ui::SelectListItem(list, 4));
  // The Group on key 05 had four members; removing HEAD OFFICE leaves three.
  EXPECT_EQ(ui::ListRowCount(Control(IDC_MEMBERS)), 3);
  EXPECT_TRUE(ui::HasFocus(list));
}

TEST_F(EntryDialogs, GroupDialogTakesAGroupsMembersAndRefusesAnEmptyGroup) {
  // A new Group on One Touch 10 from the Group "ALL OFFICES" (four members)
  // and Speed Dial 003.
  Register(kViewGroup, 9, "Register Group #010", [this](HWND d) {
    const HWND candidates = ui::FindControl(d, IDC_OT_CANDIDATES);
    const HWND members = ui::FindControl(d, IDC_GROUP_MEMBERS);
    const HWND speedDials = ui::FindControl(d, IDC_SD_CANDIDATES);
    EXPECT_EQ(Columns(candidates), (std::vector<std::string>{"NO.", "Name"}));
    // Candidates: HEAD OFFICE, SALES, SUPPORT and the Group (WAREHOUSE is a
    // combination key).
    ASSERT_EQ(ui::ListRowCount(candidates), 4);
    EXPECT_EQ(ui::ListItemText(candidates, 3, 1), "ALL OFFICES");
    // Double-clicking a Group candidate adds its four members rather than the Group itself, and
    // takes all four candidate rows out of the list.
    ASSERT_TRUE(ui::DoubleClickListItem(candidates, 3));
    ASSERT_EQ(ui::ListRowCount(members), 4);
    EXPECT_EQ(ui::ListItemText(members, 0, 1), "HEAD OFFICE");
    EXPECT_EQ(ui::ListItemText(members, 3, 0), "001");
    EXPECT_EQ(ui::ListItemText(members, 3, 1), "BRANCH LYON");
    EXPECT_EQ(ui::ListRowCount(candidates), 0);
    const int speedDialRows = ui::ListRowCount(speedDials);
    // Row 1 of the Speed Dial candidates is Speed Dial 003.
    ASSERT_TRUE(ui::SelectListItem(speedDials, 1));
    EXPECT_EQ(ui::ListItemText(speedDials, 1, 1), "COURIER");
    // Adding the Speed Dial makes five members and removes it from its candidate list.
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_ADD_SPEED_DIAL)));
    EXPECT_EQ(ui::ListRowCount(members), 5);
    EXPECT_EQ(ui::ListRowCount(speedDials), speedDialRows - 1);
    ui::RenderToPng(d, Picture("group").c_str());

    // No name yet.
    ui::ExpectMessageBox(IDOK, "Group name ?", "Local Setup - RIMO");
    // With no name, OK only shows the message and the dialog stays open for the name to be typed.
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    ASSERT_TRUE(ui::Type(ui::FindControl(d, IDC_NAME), "EVERYONE"));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  DialEntry group{};
  // The Group is stored on One Touch key 10, at index 9 of the one-touch table.
  DecodeGroup(&group, g_oneTouchTable, 9);
  EXPECT_EQ(group.type, kTypeGroup);
  EXPECT_STREQ(group.name, "EVERYONE");
  EXPECT_EQ(group.memberCount, 5);
  EXPECT_EQ(ui::ListItemText(Control(IDC_LIST), 9, 1), "EVERYONE");
  EXPECT_EQ(ui::ListRowCount(Control(IDC_MEMBERS)), 5);

  // Emptied with "Delete Selected", the Group cannot be stored.
  Register(kViewGroup, 9, "Register Group #010", [](HWND d) {
    const HWND members = ui::FindControl(d, IDC_GROUP_MEMBERS);
    ASSERT_EQ(ui::ListRowCount(members), 5);
    // The final argument adds each row to the selection, so all five members end up selected
    // together.
    for (int row = 0; row < 5; ++row) ASSERT_TRUE(ui::SelectListItem(members, row, true));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_DELETE_SELECTED)));
    EXPECT_EQ(ui::ListRowCount(members), 0);
    ui::ExpectMessageBox(IDOK, "Data List is empty !");
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    // The refused OK stored nothing, and closing the dialog does not store either, so the Group
    // keeps its five members.
    ASSERT_TRUE(ui::Close(d));
  });
  DecodeGroup(&group, g_oneTouchTable, 9);
  EXPECT_EQ(group.memberCount, 5);
}

TEST_F(EntryDialogs, MachineInformationAndAbout) {
  // Disconnecting first makes the dialog open offline, where the port and speed can be changed.
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DISCONNECT));
  ui::OnDialog("Machine Information", [this](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, IDC_NAME)), "RIMO OFFICE");
    // Offline: the name is the machine's, the port and speed are free.
    EXPECT_FALSE(ui::IsEnabled(ui::FindControl(d, IDC_NAME)));
    const HWND port = ui::FindControl(d, IDC_PORT_BOX);
    EXPECT_EQ(ui::Items(port), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    // Selection 1 is COM2; choosing COM3 below stores index 2.
    EXPECT_EQ(ui::Selection(port), 1);
    ASSERT_TRUE(ui::Choose(port, "COM3"));
    ASSERT_TRUE(ui::Choose(ui::FindControl(d, IDC_SPEED_BOX), "19200"));
    ui::RenderToPng(d, Picture("info").c_str());
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  // Properties opens Machine Information, which meets the script queued above.
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_PROPERTIES));
  EXPECT_EQ(g_machineInfo.portIndex, 2);
  EXPECT_EQ(ui::Text(ui::FindControl(g_windows.pane, IDC_PANE_PORT)), "I/O Port : COM3");
  EXPECT_EQ(ui::Text(ui::FindControl(g_windows.pane, IDC_PANE_SPEED)), "Connection Speed : 19200");

  // Online the name is edited (and filtered) and reaches the tree and block C.
  g_machineInfo.portIndex = 1;
  g_machineInfo.baudIndex = 1;
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_CONNECT));
  ui::OnDialog("Machine Information", [](HWND d) {
    const HWND name = ui::FindControl(d, IDC_NAME);
    EXPECT_FALSE(ui::IsEnabled(ui::FindControl(d, IDC_PORT_BOX)));
    // End moves the caret to the end of the name, so " 2" is appended and gives "RIMO OFFICE 2".
    ASSERT_TRUE(ui::PressKey(name, VK_END));
    ASSERT_TRUE(ui::Type(name, " 2"));
    // The letter typed into the phone field is refused, so the stored telephone number keeps its
    // old value.
    ASSERT_TRUE(ui::Type(ui::FindControl(d, IDC_PHONE), "x"));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_PROPERTIES));
  EXPECT_STREQ(g_machineInfo.name, "RIMO OFFICE 2");
  EXPECT_STREQ(g_machineInfo.telephone, "+44 20 7946 0000");
  EXPECT_EQ(ui::TreeItemText(Control(IDC_TREE), g_windows.root), "RIMO OFFICE 2");
  // Block C holds the name's length at byte 94 and its characters from byte 95; "RIMO OFFICE 2" is
  // 13 characters long.
  EXPECT_EQ(g_storedBlockC[94], 13);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_storedBlockC + 95), 13), "RIMO OFFICE 2");

  ui::OnDialog("About RIMO", [this](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, IDC_ABOUT_VERSION)), "V1.00.08");
    EXPECT_EQ(ui::Text(ui::FindControl(d, IDC_ABOUT_PRODUCT)), "Z4100/Z4200 RIMO");
    ui::RenderToPng(d, Picture("about").c_str());
    ASSERT_TRUE(ui::PressEnter(d));
  });
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_ABOUT));

  // Help opens the help file beside the program.
  ASSERT_TRUE(ui::PressKeys(main_, VK_F1));
  const auto help = ui::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_NE(help[0].file.find("KORDARIMO.HLP"), std::string::npos);
  EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTENTS));
}

}  // namespace
