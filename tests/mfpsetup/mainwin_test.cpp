// The main window: start-up, the enable rules, transfers with the simulated
// machine, the views and their lists, the splitter, the edit commands and
// the files.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "machinelink/port.h"
#include "setupdata/document.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "user/user.h"

namespace {

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty vector, so the
// size assertions that follow also catch a file that was never written.
Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Copies the first size bytes of one of the utility's tables into a vector, so it can be compared
// with Machine() results or saved snapshots using ==.
Bytes Table(const BYTE* table, size_t size) { return Bytes(table, table + size); }

// No simulated machine is started here, so everything checked is the window's state before any
// connection or data exists.
TEST_F(SetupWindow, StartsWithNothingShowingTheOfflinePaneOnCom2) {
  OpenWindow();
  EXPECT_EQ(ui::Text(main_), "Local Setup - RIMO - NewFile.Dat");
  EXPECT_FALSE(ui::IsVisible(Control(IDC_TREE)));
  EXPECT_FALSE(ui::IsVisible(Control(IDC_LIST)));
  // The pane is reached through the program's global window record rather than as a child of
  // main_, and it is the only content shown while there is no data.
  const HWND pane = g_windows.pane;
  ASSERT_TRUE(ui::IsVisible(pane));
  EXPECT_EQ(ui::Text(ui::FindControl(pane, IDC_PANE_STATUS)), "Connect Status : OFFLINE");
  EXPECT_EQ(ui::Text(ui::FindControl(pane, IDC_PANE_PORT)), "I/O Port : COM2");
  EXPECT_EQ(ui::Text(ui::FindControl(pane, IDC_PANE_SPEED)), "Connection Speed : 38400");
  EXPECT_FALSE(ui::IsEnabled(ui::FindControl(pane, IDC_PANE_PORT)));
  // Without data the pane takes the whole width below the toolbar.
  RECT paneRect{}, client{};
  GetWindowRect(pane, &paneRect);
  GetClientRect(main_, &client);
  // The pane's outer width is compared with the main window's client width, so the pane must span
  // the full client area when no tree is shown.
  EXPECT_EQ(paneRect.right - paneRect.left, client.right);

  // No data, not connected.
  EXPECT_FALSE(MenuGrayed(IDM_CONNECT));
  // With no data and no connection, only Connect and the file, properties, exit and help items
  // stay available; every command that needs data or a link is grayed.
  for (UINT id : {IDM_DISCONNECT, IDM_DOWNLOAD, IDM_UPLOAD, IDM_SAVE, IDM_SAVE_AS, IDM_UTILITY_SETTING, IDM_PRINT,
                  IDM_TOTAL_COUNTER, IDM_CONFIGURATION, IDM_VIEW_ONE_TOUCH, IDM_CUT, IDM_PASTE})
    EXPECT_TRUE(MenuGrayed(id)) << id;
  for (UINT id : {IDM_OPEN, IDM_PROPERTIES, IDM_EXIT, IDM_HELP_TOPICS}) EXPECT_FALSE(MenuGrayed(id)) << id;
  // Toolbar buttons follow the same rules as the menu, checked here by command id.
  EXPECT_TRUE(ButtonEnabled(IDM_CONNECT));
  for (int id : {IDM_DISCONNECT, IDM_UPLOAD, IDM_DOWNLOAD, IDM_SAVE, IDM_UTILITY_SETTING})
    EXPECT_FALSE(ButtonEnabled(id)) << id;
  EXPECT_TRUE(ButtonEnabled(IDM_OPEN));

  EXPECT_EQ(StatusPart(0), "For Help, Press F1");
  EXPECT_EQ(StatusPart(1), "Local Setup");
  int edges[6] = {};
  // SB_GETPARTS with 6 fills the array with each part's right edge and returns the number of
  // parts, so a return of 6 shows the bar has exactly six parts.
  ASSERT_EQ(SendMessageA(Control(IDC_STATUS), SB_GETPARTS, 6, reinterpret_cast<LPARAM>(edges)), 6);
  const int w = client.right;
  // The edges are fixed offsets from the right: with a client width of 800 they are 350, 460, 620,
  // 680, 740 and 800, so only the first part grows with the window.
  EXPECT_EQ(std::vector<int>(edges, edges + 6), (std::vector<int>{w - 450, w - 340, w - 180, w - 120, w - 60, w}));

  // The lock indicators follow the keyboard.
  ui::SetLockKey(VK_CAPITAL, true);
  // The Caps Lock state is set quietly by SetLockKey. The Num Lock key press both toggles the key
  // and runs its command, but Caps needs its command run separately before its indicator updates.
  ASSERT_TRUE(ui::PressKeys(main_, VK_NUMLOCK));  // toggles Num Lock on and runs its command
  EXPECT_EQ(StatusPart(4), "NUM");
  RunCommand(main_, IDM_CAPS_LOCK);
  EXPECT_EQ(StatusPart(3), "CAPS");
  // The sixth part is not driven by either key and holds a single space.
  EXPECT_EQ(StatusPart(5), " ");
  // Both lock keys are turned off again so later tests begin with the keyboard in its default
  // state.
  ui::SetLockKey(VK_CAPITAL, false);
  ui::SetLockKey(VK_NUMLOCK, false);

  // Tooltips name the buttons.
  const HWND toolbar = Control(IDC_TOOLBAR);
  // The indexes are toolbar button positions passed to TB_GETITEMRECT, not command ids.
  const struct {
    int index;
    const char* tip;
  } kTips[] = {{0, "Connect To Machine"}, {3, "Upload"}, {4, "Download"}, {9, "Utility Setting"}};
  for (const auto& expected : kTips) {
    RECT button{};
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(expected.index),
                             reinterpret_cast<LPARAM>(&button)));
    // The tooltip is triggered by hovering over the centre of the button, converted to screen
    // coordinates because MoveMouseTo takes screen points.
    POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(toolbar, &middle);
    ui::MoveMouseTo(middle);
    // Advancing the test clock by 2000 ms lets the tooltip delay elapse without real waiting.
    // Moving away and advancing again afterwards clears the tip, so the next button's tip starts
    // fresh.
    ui::AdvanceClock(2000);
    EXPECT_EQ(ui::TooltipText(), expected.tip);
    ui::MoveMouseTo(POINT{300, 300});
    ui::AdvanceClock(2000);
  }
  // Renders the window to a PNG in the test's folder as a visual record; only the render's success
  // is asserted.
  ASSERT_TRUE(ui::RenderToPng(main_, Picture("start").c_str()));
}

TEST_F(SetupWindow, ConnectAndDownloadEverythingFromTheRoot) {
  StartMachine();
  OpenWindow();
  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_CONNECT));
  EXPECT_EQ(ui::Text(ui::FindControl(g_windows.pane, IDC_PANE_STATUS)), "Connect Status : ONLINE");
  EXPECT_TRUE(ui::IsEnabled(ui::FindControl(g_windows.pane, IDC_PANE_PORT)));
  // Connect changes only the window's state; the serial port is opened only while a transfer runs
  // and is closed again afterwards.
  EXPECT_EQ(g_port, nullptr);  // Connect alone leaves the port closed
  EXPECT_TRUE(MenuGrayed(IDM_CONNECT));
  EXPECT_FALSE(MenuGrayed(IDM_DOWNLOAD));
  // Upload needs both a connection and data, and no data has been downloaded yet.
  EXPECT_TRUE(MenuGrayed(IDM_UPLOAD));  // nothing to send yet

  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_DOWNLOAD));
  ASSERT_EQ(g_appState.dataPresent, 1);
  // After a full download both tables must match the machine's memory byte for byte: 4050 bytes of
  // One Touch and 9900 of Speed Dial.
  EXPECT_EQ(Table(g_oneTouchTable, 4050), Machine(kOneTouchAddress, 4050));
  EXPECT_EQ(Table(g_speedDialTable, 9900), Machine(kSpeedDialAddress, 9900));
  EXPECT_EQ(g_port, nullptr);
  // The tree shows the machine's name; the pane stays on the right.
  ASSERT_TRUE(ui::IsVisible(Control(IDC_TREE)));
  const std::vector<HTREEITEM> items = ui::TreeItems(Control(IDC_TREE));
  // The tree holds the root, named after the machine, followed by the view items, the last of
  // which is Group.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(ui::TreeItemText(Control(IDC_TREE), items[0]), "RIMO OFFICE");
  EXPECT_EQ(ui::TreeItemText(Control(IDC_TREE), items[3]), "Group");
  EXPECT_TRUE(ui::IsVisible(g_windows.pane));
  // The backup holds what came.
  const Bytes backup = FileBytes(folder_ + "/KORDARIMO.BAK");
  // A download writes the backup file straight away; the test expects it to be 16469 bytes long,
  // with the One Touch table starting at byte 91.
  ASSERT_EQ(backup.size(), 16469u);
  EXPECT_EQ(Bytes(backup.begin() + 91, backup.begin() + 91 + 4050), Table(g_oneTouchTable, 4050));

  // Data and connected: Upload is offered, Connect is not.
  EXPECT_FALSE(MenuGrayed(IDM_UPLOAD));
  EXPECT_FALSE(MenuGrayed(IDM_SAVE));
  EXPECT_FALSE(MenuGrayed(IDM_VIEW_GROUP));
  EXPECT_TRUE(ButtonEnabled(IDM_UPLOAD));
  ASSERT_TRUE(ui::RenderToPng(main_, Picture("downloaded").c_str()));

  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DISCONNECT));
  EXPECT_EQ(ui::Text(ui::FindControl(g_windows.pane, IDC_PANE_STATUS)), "Connect Status : OFFLINE");
  EXPECT_TRUE(MenuGrayed(IDM_DOWNLOAD));
  EXPECT_TRUE(MenuGrayed(IDM_UPLOAD));
  EXPECT_FALSE(MenuGrayed(IDM_SAVE));
  EXPECT_FALSE(MenuGrayed(IDM_CONNECT));

  // Exit writes the backup again from the tables and ends the window.
  g_oneTouchTable[0 * 150 + 30] ^= 0x01;
  const Bytes edited = Table(g_oneTouchTable, 4050);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_EXIT));
  EXPECT_FALSE(IsWindow(main_));
  const Bytes atExit = FileBytes(folder_ + "/KORDARIMO.BAK");
  ASSERT_EQ(atExit.size(), 16469u);
  // The backup's One Touch area must hold the edited table, showing that Exit wrote the current
  // tables rather than keeping the downloaded bytes.
  EXPECT_EQ(Bytes(atExit.begin() + 91, atExit.begin() + 91 + 4050), edited);

  // The next start reads the backup but shows no data until a download or
  // an Open.
  std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);
  OpenWindow();
  EXPECT_EQ(Table(g_oneTouchTable, 4050), edited);
  // Even though the tables are reloaded, the data flag stays 0, so the tree and all data commands
  // stay hidden or grayed.
  EXPECT_EQ(g_appState.dataPresent, 0);
  EXPECT_FALSE(ui::IsVisible(Control(IDC_TREE)));
}

TEST_F(SetupWindow, AreaDownloadFromAViewsTreeMenuReadsOnlyThatArea) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  // A snapshot of the utility's Speed Dial table, used to prove that a One Touch area download
  // leaves it untouched.
  const Bytes speedDialBefore = Table(g_speedDialTable, 9900);
  // The machine changes behind the utility's back.
  Bytes oneTouch = Machine(kOneTouchAddress, 4050);
  Bytes speedDial = Machine(kSpeedDialAddress, 9900);
  // Byte 1 of One Touch record 10 (row 9) and byte 1 of Speed Dial record 6 (row 5) are changed on
  // the machine only, so the utility's tables no longer match it.
  oneTouch[9 * 150 + 1] = 0x40;
  speedDial[5 * 90 + 1] = 0x20;
  SetMachine(kOneTouchAddress, oneTouch);
  SetMachine(kSpeedDialAddress, speedDial);

  ChooseView(kViewOneTouch);
  const HWND tree = Control(IDC_TREE);
  // The callback returns the command to pick from the popup, or 0 to dismiss it. Here Download is
  // picked only if it is not grayed, so if the item were grayed nothing would run and the table
  // check below would fail.
  ui::OnPopupMenu([](HMENU menu) {
    // The view's menu: Download and Upload are offered while connected.
    const auto items = ui::MenuItems(menu);
    bool download = false;
    for (const auto& item : items)
      if (item.id == IDM_TREE_DOWNLOAD) download = !item.grayed;
    return download ? static_cast<UINT>(IDM_TREE_DOWNLOAD) : 0u;
  });
  // The message box's answer and its expected text and caption are registered before the click,
  // because the box opens inside the click's handling.
  ui::ExpectMessageBox(IDYES,
                       "The setting data of RIMO is overwriten by the machine's data.\nAre you sure?",
                       "Local Setup - RIMO");
  // views[0] is the One Touch view's tree item, so its Download reads only the One Touch area.
  ASSERT_TRUE(ui::RightClickTreeItem(tree, g_windows.views[0]));
  EXPECT_EQ(Table(g_oneTouchTable, 4050), oneTouch);
  // The Speed Dial change made on the machine is not picked up, because the area download read One
  // Touch alone.
  EXPECT_EQ(Table(g_speedDialTable, 9900), speedDialBefore);
  EXPECT_EQ(g_appState.view, kViewOneTouch);

  // Answering No leaves the tables as they are and closes the port.
  oneTouch[10 * 150 + 1] = 0x40;
  SetMachine(kOneTouchAddress, oneTouch);
  const Bytes kept = Table(g_oneTouchTable, 4050);
  // No caption is given this time. The full download from the Machine menu asks first, and
  // answering No must leave both tables and the connection state as they were.
  ui::ExpectMessageBox(IDNO);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DOWNLOAD));
  EXPECT_EQ(Table(g_oneTouchTable, 4050), kept);
  // The port opened for the transfer is closed again even though the transfer was declined.
  EXPECT_EQ(g_port, nullptr);
  EXPECT_EQ(g_appState.dataPresent, 1);
  EXPECT_EQ(g_appState.connected, 1);
}

TEST_F(SetupWindow, ViewsChangeTheListsColumnsAndRows) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  const HWND list = Control(IDC_LIST);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_VIEW_ONE_TOUCH));
  EXPECT_EQ(Columns(list), (std::vector<std::string>{"NO.", "Name", "Address", "SUB or Encode Mode", "SID",
                                                      "Batch Time", "Speed"}));
  // 27 rows follow from the table size: 4050 bytes / 150 bytes per record = 27 One Touch keys.
  EXPECT_EQ(ui::ListRowCount(list), 27);
  // One Touch rows are numbered with two digits; the Speed Dial list below uses three, as in
  // "003".
  EXPECT_EQ(ui::ListItemText(list, 1, 0), "02");
  EXPECT_EQ(ui::ListItemText(list, 1, 1), "SALES");
  EXPECT_EQ(ui::ListItemText(list, 1, 2), "0319876543");
  EXPECT_EQ(ui::ListItemText(list, 1, 5), "22:30");
  // Switching to a view selects its first row.
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{0});
  EXPECT_FALSE(ui::IsVisible(Control(IDC_MEMBERS)));
  // The list views hide the machine pane, which only the Machine view shows.
  EXPECT_FALSE(ui::IsVisible(g_windows.pane));

  ChooseView(kViewSpeedDial);
  EXPECT_EQ(Columns(list), (std::vector<std::string>{"NO.", "Name", "Address", "SUB or Encode Mode", "SID", "Speed"}));
  // The Speed Dial view lists 100 rows.
  EXPECT_EQ(ui::ListRowCount(list), 100);
  EXPECT_EQ(ui::ListItemText(list, 2, 0), "003");
  EXPECT_EQ(ui::ListItemText(list, 2, 1), "COURIER");

  ChooseView(kViewGroup);
  EXPECT_EQ(Columns(list), (std::vector<std::string>{"NO.", "Name"}));
  EXPECT_EQ(ui::ListRowCount(list), 27);
  const HWND members = Control(IDC_MEMBERS);
  ASSERT_TRUE(ui::IsVisible(members));
  EXPECT_EQ(Columns(members), std::vector<std::string>{"Group Item(s)"});
  // The list takes 4/7 of the right side, the member list the rest.
  RECT client{}, listRect{}, memberRect{};
  GetClientRect(main_, &client);
  GetWindowRect(list, &listRect);
  GetWindowRect(members, &memberRect);
  // The right side is the client width minus the splitter position, and the two lists share it.
  const int right = client.right - g_windows.splitter;
  // Worked through: with right = 700 the list is 700 * 4 / 7 = 400 wide and the member list gets
  // 700 - 400 = 300, so rounding always falls to the member list.
  EXPECT_EQ(listRect.right - listRect.left, right * 4 / 7);
  EXPECT_EQ(memberRect.right - memberRect.left, right - right * 4 / 7);
  // Selecting the Group's row lists its members.
  ASSERT_TRUE(ui::SelectListItem(list, 4));
  EXPECT_EQ(ui::ListItemText(list, 4, 1), "ALL OFFICES");
  ASSERT_EQ(ui::ListRowCount(members), 4);
  EXPECT_EQ(ui::ListItemText(members, 0), "001  HEAD OFFICE");
  EXPECT_EQ(ui::ListItemText(members, 3), "001  BRANCH LYON");
  ASSERT_TRUE(ui::RenderToPng(main_, Picture("groups").c_str()));

  ChooseView(kViewMachine);
  EXPECT_TRUE(ui::IsVisible(g_windows.pane));
  EXPECT_FALSE(ui::IsVisible(list));
  EXPECT_FALSE(ui::IsVisible(members));
}

TEST_F(SetupWindow, SplitterStopsFiftyPixelsFromEitherEdge) {
  StartMachine();
  OpenWindow();
  RECT client{};
  GetClientRect(main_, &client);
  // Drags run along the vertical middle of the client area.
  const int top = client.bottom / 2;
  // Without data there is nothing to split.
  const int first = g_windows.splitter;
  // The splitter starts at a third of the client width: 900 gives 300.
  EXPECT_EQ(first, client.right / 3);
  // A drag made before any data is loaded leaves the splitter where it was.
  ASSERT_TRUE(ui::Drag(main_, POINT{first - 1, top}, POINT{0, top}));
  EXPECT_EQ(g_windows.splitter, first);
  ConnectAndDownload();
  // One pixel left of the splitter position lies in the gap, where hovering shows the horizontal
  // sizing cursor.
  POINT gap{g_windows.splitter - 1, top};
  ClientToScreen(main_, &gap);
  ui::MoveMouseTo(gap);
  EXPECT_EQ(ui::CurrentCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  ASSERT_TRUE(ui::Drag(main_, POINT{g_windows.splitter - 1, top}, POINT{0, top}));
  // Dragging to the far left stops at 50 pixels.
  EXPECT_EQ(g_windows.splitter, 50);
  RECT tree{};
  GetWindowRect(Control(IDC_TREE), &tree);
  // With the splitter at 50, the test expects the tree's outer width to be 48.
  EXPECT_EQ(tree.right - tree.left, 48);
  ASSERT_TRUE(ui::Drag(main_, POINT{g_windows.splitter - 1, top}, POINT{client.right - 1, top}));
  // Dragging to the far right stops 50 pixels short of the edge: a client width of 900 leaves the
  // splitter at 850.
  EXPECT_EQ(g_windows.splitter, client.right - 50);
  // The mouse capture taken during the drag is released when the drag ends.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SetupWindow, EditCommandsFollowTheRowAndMoveEntriesBetweenKeys) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  ChooseView(kViewOneTouch);
  const HWND list = Control(IDC_LIST);
  // A Group's row in the One Touch list has no address: no Cut, Copy, Delete.
  ASSERT_TRUE(ui::SelectListItem(list, 4));
  EXPECT_EQ(ui::ListItemText(list, 4, 1), "ALL OFFICES");
  EXPECT_EQ(ui::ListItemText(list, 4, 2), "");
  for (UINT id : {IDM_CUT, IDM_COPY, IDM_DELETE, IDM_PASTE}) EXPECT_TRUE(MenuGrayed(id)) << id;

  ASSERT_TRUE(ui::SelectListItem(list, 1));
  for (UINT id : {IDM_CUT, IDM_COPY, IDM_DELETE}) EXPECT_FALSE(MenuGrayed(id)) << id;
  EXPECT_TRUE(MenuGrayed(IDM_PASTE));
  // Ctrl+C in the list fills the utility's clipboard, which is what enables Paste.
  ASSERT_TRUE(ui::PressKeys(list, 'C', ui::kControl));
  EXPECT_FALSE(MenuGrayed(IDM_PASTE));
  ASSERT_TRUE(ui::SelectListItem(list, 9));
  // Pasting onto row 9 copies the whole entry, name and address, and leaves row 9 selected.
  ASSERT_TRUE(ui::PressKeys(list, 'V', ui::kControl));
  EXPECT_EQ(ui::ListItemText(list, 9, 1), "SALES");
  EXPECT_EQ(ui::ListItemText(list, 9, 2), "0319876543");
  EXPECT_EQ(ui::ListSelection(list), std::vector<int>{9});

  // Cut from the row's context menu empties the key and fills the
  // clipboard; Paste puts it on another key.
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_CUT); });
  // The right-click selects row 0 and cuts HEAD OFFICE from it, leaving the key empty.
  ASSERT_TRUE(ui::RightClickListItem(list, 0));
  EXPECT_EQ(ui::ListItemText(list, 0, 1), "");
  ASSERT_TRUE(ui::SelectListItem(list, 11));
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_PASTE));
  EXPECT_EQ(ui::ListItemText(list, 11, 1), "HEAD OFFICE");
  // HEAD OFFICE left the Group when it was cut.
  ChooseView(kViewGroup);
  ASSERT_TRUE(ui::SelectListItem(list, 4));
  // Cutting an entry also removes it from every Group it belonged to, so the Group drops from four
  // members to three.
  ASSERT_EQ(ui::ListRowCount(Control(IDC_MEMBERS)), 3);
  EXPECT_EQ(ui::ListItemText(Control(IDC_MEMBERS), 0), "002  SALES");

  // Delete on a key with an entry.
  ChooseView(kViewSpeedDial);
  ASSERT_TRUE(ui::SelectListItem(list, 2));
  // After Delete empties the row, Delete is grayed because there is nothing left to remove.
  ASSERT_TRUE(ui::PressKeys(list, VK_DELETE));
  EXPECT_EQ(ui::ListItemText(list, 2, 1), "");
  EXPECT_TRUE(MenuGrayed(IDM_DELETE));
}

TEST_F(SetupWindow, SaveAndReopenBringTheTablesBack) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  const std::string path = folder_ + "/office.dat";
  // The path is registered for the next dialog with this title, so the modal Save As dialog is
  // answered without user input.
  ui::AnswerFileDialog("Save As...", path);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_SAVE_AS));
  // The window title takes the saved file's name.
  EXPECT_EQ(ui::Text(main_), "Local Setup - RIMO - office.dat");
  const Bytes saved = Table(g_oneTouchTable, 4050);
  ASSERT_EQ(FileBytes(path).size(), 16469u);

  ChooseView(kViewOneTouch);
  ASSERT_TRUE(ui::SelectListItem(Control(IDC_LIST), 1));
  ASSERT_TRUE(ui::PressKeys(Control(IDC_LIST), VK_DELETE));
  // This check confirms the delete really changed the table, so the reopen check that follows is
  // meaningful.
  ASSERT_NE(Table(g_oneTouchTable, 4050), saved);

  ui::AnswerFileDialog("Open", path);
  ASSERT_TRUE(ui::PressKeys(main_, 'O', ui::kControl));
  EXPECT_EQ(Table(g_oneTouchTable, 4050), saved);
  EXPECT_EQ(g_appState.dataPresent, 1);
  // Opening a file always returns to the Machine view.
  EXPECT_EQ(g_appState.view, kViewMachine);

  // Ctrl+S writes the named document again.
  ChooseView(kViewOneTouch);
  ASSERT_TRUE(ui::SelectListItem(Control(IDC_LIST), 1));
  ASSERT_TRUE(ui::PressKeys(Control(IDC_LIST), VK_DELETE));
  // Ctrl+S shows no dialog here, since none is registered, and writes straight to office.dat, the
  // document's current name.
  ASSERT_TRUE(ui::PressKeys(main_, 'S', ui::kControl));
  const Bytes file = FileBytes(path);
  EXPECT_EQ(Bytes(file.begin() + 91, file.begin() + 91 + 4050), Table(g_oneTouchTable, 4050));

  // A Save that cannot write says so.
  const std::string nowhere = folder_ + "/missing/office.dat";
  ui::AnswerFileDialog("Save As...", nowhere);
  // The error text contains the full path and the system's message for the missing folder.
  ui::ExpectMessageBox(IDOK, "The data file " + nowhere + " could not be saved:\nNo such file or directory");
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_SAVE_AS));

  // A file that is no data file leaves no data.
  const std::string junk = folder_ + "/junk.dat";
  std::ofstream(junk) << "not a data file";
  ui::AnswerFileDialog("Open", junk);
  ui::ExpectMessageBox(IDOK, "The data file could not be opened:\nit is not a RIMO data file");
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_OPEN));
  // A rejected file clears the data flag, so the tree is hidden again.
  EXPECT_EQ(g_appState.dataPresent, 0);
  EXPECT_FALSE(ui::IsVisible(Control(IDC_TREE)));
}

TEST_F(SetupWindow, UploadChangesExactlyTheEditedRecords) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  const Bytes oneTouchBefore = Machine(kOneTouchAddress, 4050);
  const Bytes speedDialBefore = Machine(kSpeedDialAddress, 9900);
  ChooseView(kViewOneTouch);
  const HWND list = Control(IDC_LIST);
  // Copying row 1 onto row 12 changes One Touch record 13, and deleting Speed Dial row 2 below
  // changes record 3.
  ASSERT_TRUE(ui::SelectListItem(list, 1));
  ASSERT_TRUE(ui::PressKeys(list, 'C', ui::kControl));
  ASSERT_TRUE(ui::SelectListItem(list, 12));
  ASSERT_TRUE(ui::PressKeys(list, 'V', ui::kControl));
  ChooseView(kViewSpeedDial);
  ASSERT_TRUE(ui::SelectListItem(list, 2));
  ASSERT_TRUE(ui::PressKeys(list, VK_DELETE));

  ui::ExpectMessageBox(IDYES, "This setting data by PC overwrite to the machine's setting.\nOverwrite?");
  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_UPLOAD));
  // ChangedRecords compares the areas in records of the given size: 150 bytes for One Touch and 90
  // for Speed Dial. An upload that rewrote unchanged records identically would still pass, but no
  // other record may differ.
  EXPECT_EQ(ChangedRecords(oneTouchBefore, Machine(kOneTouchAddress, 4050), 150), std::vector<int>{13});
  EXPECT_EQ(ChangedRecords(speedDialBefore, Machine(kSpeedDialAddress, 9900), 90), std::vector<int>{3});
  // The status text returns to "Local Setup" after the transfer.
  EXPECT_EQ(StatusPart(1), "Local Setup");

  // One record up and down from the row's menu.
  Bytes speedDial = Machine(kSpeedDialAddress, 9900);
  speedDial[0 * 90 + 25] = 'X';  // "BRANCH LYON" becomes "XRANCH LYON"
  SetMachine(kSpeedDialAddress, speedDial);
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_ITEM_DOWNLOAD); });
  ASSERT_TRUE(ui::RightClickListItem(list, 0));
  // Only the first 90 bytes, record 1, are compared, because the row download reads only that
  // record.
  EXPECT_EQ(Table(g_speedDialTable, 90), Bytes(speedDial.begin(), speedDial.begin() + 90));
  EXPECT_EQ(ui::ListItemText(list, 0, 1), "XRANCH LYON");
  // ... and the renamed record goes back by itself.
  const Bytes oneTouchNow = Machine(kOneTouchAddress, 4050);
  speedDial[0 * 90 + 26] = 'Y';
  // The local table is edited directly at the same byte, and that byte is mirrored in the expected
  // machine copy, so the second letter becomes Y ("XYANCH LYON").
  g_speedDialTable[26] = 'Y';
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_ITEM_UPLOAD); });
  ASSERT_TRUE(ui::RightClickListItem(list, 0));
  // The whole Speed Dial area must now equal the expected copy, so the row upload changed no other
  // record.
  EXPECT_EQ(Machine(kSpeedDialAddress, 9900), speedDial);
  EXPECT_EQ(Machine(kOneTouchAddress, 4050), oneTouchNow);
}

TEST_F(SetupWindow, AreaUploadFromAViewsTreeMenuWritesOnlyThatArea) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  const Bytes oneTouchBefore = Machine(kOneTouchAddress, 4050);
  const Bytes speedDialBefore = Machine(kSpeedDialAddress, 9900);
  const HWND list = Control(IDC_LIST);
  ChooseView(kViewOneTouch);
  ASSERT_TRUE(ui::SelectListItem(list, 1));
  ASSERT_TRUE(ui::PressKeys(list, VK_DELETE));
  ChooseView(kViewSpeedDial);
  ASSERT_TRUE(ui::SelectListItem(list, 0));
  ASSERT_TRUE(ui::PressKeys(list, VK_DELETE));
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_TREE_UPLOAD); });
  ui::ExpectMessageBox(IDYES, "This setting data by PC overwrite to the machine's setting.\nOverwrite?");
  // views[1] is the Speed Dial tree item. Its Upload writes only the Speed Dial area, so the One
  // Touch delete stays in the utility.
  ASSERT_TRUE(ui::RightClickTreeItem(Control(IDC_TREE), g_windows.views[1]));
  EXPECT_EQ(Machine(kOneTouchAddress, 4050), oneTouchBefore);
  // Only record 1, the deleted Speed Dial row 0, differs on the machine.
  EXPECT_EQ(ChangedRecords(speedDialBefore, Machine(kSpeedDialAddress, 9900), 90), std::vector<int>{1});
}

TEST_F(SetupWindow, TransferFailingMidwayShowsItsMessageAndClearsTheProgressBar) {
  StartMachine();
  OpenWindow();
  // Connects from the menu without downloading, so no data exists when the failing download
  // starts.
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_CONNECT));
  // The Speed Dial area breaks off in its second block.
  SimSetFaults(sim_, {SimFault{kFaultDropBytes, 0, 3, 0}});
  ui::ExpectMessageBox(IDOK, "Error reading/writing machine data!", "Local Setup - RIMO");
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DOWNLOAD));
  EXPECT_EQ(g_appState.dataPresent, 0);
  EXPECT_FALSE(ui::IsVisible(Control(IDC_TREE)));
  // The progress bar is hidden again and its position reset to 0 after the failure.
  EXPECT_FALSE(ui::IsVisible(g_windows.progress));
  EXPECT_EQ(SendMessageA(g_windows.progress, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(StatusPart(1), "Local Setup");
  // The port is closed even though the transfer broke off.
  EXPECT_EQ(g_port, nullptr);

  // A machine that does not answer turns the state OFFLINE.
  SimSetFaults(sim_, {SimFault{kFaultSilence, 0, 0, 0}});
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DOWNLOAD));
  EXPECT_EQ(g_appState.connected, 0);
  EXPECT_EQ(ui::Text(ui::FindControl(g_windows.pane, IDC_PANE_STATUS)), "Connect Status : OFFLINE");
}

}  // namespace
