// The program as a user starts it, and the status bar's progress bar.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "machinelink/progress.h"
#include "user/user.h"

namespace {

// Runs the built program through the shell. The optional environment text is placed before the
// command as variable assignments, and all output is discarded.
int RunProgram(const std::string& arguments, const std::string& environment = {}) {
  const std::string command = environment + " " + std::string(MFP_BIN_DIR) + "/mfpsetup " + arguments + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  // Returns the program's exit code, or -1 when it did not exit normally, for example when killed
  // by a signal.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// True when stat succeeds on the path, whether it is a file or a folder.
bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

TEST_F(SetupWindow, ASecondStartBringsTheFirstForwardAndEnds) {
  const std::string backup = " --backup " + folder_ + "/KORDARIMO.BAK";
  OpenWindow();
  // The test takes the instance flag itself, as a first running copy would; the second call fails,
  // showing the flag is held.
  ASSERT_TRUE(AcquireInstanceFlag());
  EXPECT_FALSE(AcquireInstanceFlag());
  // Another window takes the foreground, so the later check can show that the new start brought
  // main_ forward.
  HWND other = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  ASSERT_EQ(GetForegroundWindow(), other);
  // Another program start while this one holds the flag: nothing is drawn,
  // nothing is written, and this window comes forward.
  EXPECT_EQ(RunProgram("--png " + folder_ + backup), 0);
  EXPECT_FALSE(Exists(folder_ + "/mfpsetup.png"));
  EXPECT_FALSE(Exists(folder_ + "/KORDARIMO.BAK"));
  // The clock is advanced 300 ms so the activation requested by the second start can take effect.
  ui::AdvanceClock(300);
  EXPECT_EQ(GetForegroundWindow(), main_);
  DestroyWindow(other);
  // The flag is released so that the next run finds no other copy.
  ReleaseInstanceFlag();
  // Alone, it starts, and its end writes the backup.
  EXPECT_EQ(RunProgram("--png " + folder_ + backup), 0);
  EXPECT_TRUE(Exists(folder_ + "/mfpsetup.png"));
  std::ifstream in(folder_ + "/KORDARIMO.BAK", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}).size(), 16469u);
  // The run with --device is expected to exit with status 2.
  EXPECT_EQ(RunProgram("--device"), 2);
}

TEST_F(SetupWindow, APictureWithoutABackupPathKeepsTheUsersBackupNotOneBesideTheProgram) {
  const std::string beside = std::string(MFP_BIN_DIR) + "/KORDARIMO.BAK";
  struct stat before{};
  // The file beside the program may or may not exist beforehand; both its presence and its
  // timestamp are recorded.
  const bool existed = stat(beside.c_str(), &before) == 0;
  const std::string data = folder_ + "/data";
  // XDG_DATA_HOME points the user's data folder into the test's folder, so the backup is expected
  // under data/mfpsetup.
  ASSERT_EQ(RunProgram("--png " + folder_, "XDG_DATA_HOME=" + data), 0);
  EXPECT_TRUE(Exists(folder_ + "/mfpsetup.png"));
  EXPECT_TRUE(Exists(data + "/mfpsetup/KORDARIMO.BAK"));
  struct stat after{};
  const bool exists = stat(beside.c_str(), &after) == 0;
  EXPECT_EQ(exists, existed);
  // Same presence and the same modification time, down to the nanosecond, show that the run did
  // not write the file beside the program.
  if (existed && exists) {
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}

TEST_F(SetupWindow, TransfersDrawTheirProgressIntoTheStatusBarsThirdPart) {
  OpenWindow();
  const HWND bar = g_windows.progress;
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(ui::IsVisible(bar));
  // The range is set to 4050 and the bar advanced to 3000 without any transfer; the bar becomes
  // visible once progress begins.
  ProgressBegin(4050);
  ProgressAdvance(3000);
  ASSERT_TRUE(ui::IsVisible(bar));
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 3000);
  // PBM_GETRANGE with FALSE returns the range's upper limit.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 4050);
  RECT part{}, drawn{};
  SendMessageA(Control(IDC_STATUS), SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
  GetWindowRect(bar, &drawn);
  RECT status{};
  GetWindowRect(Control(IDC_STATUS), &status);
  // The bar's screen rectangle is moved into the status bar's coordinates so it can be compared
  // with the third part's rectangle from SB_GETRECT.
  OffsetRect(&drawn, -status.left, -status.top);
  EXPECT_GE(drawn.left, part.left);
  EXPECT_LE(drawn.right, part.right);
  EXPECT_GT(drawn.right - drawn.left, 100);
  ASSERT_TRUE(ui::RenderToPng(main_, Picture("progress").c_str()));
  ProgressEnd();
  EXPECT_FALSE(ui::IsVisible(bar));
}

TEST_F(SetupWindow, TreeMenusOfferWhatTheConnectionAllows) {
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  const HWND tree = Control(IDC_TREE);
  std::vector<ui::MenuItemRecord> items;
  // Saves the popup's items and returns 0, so the menu closes without running a command and
  // grayed() can inspect the saved items afterwards.
  auto grab = [&items](HMENU menu) {
    items = ui::MenuItems(menu);
    return 0u;
  };
  // An id that is not in the saved menu records a test failure and counts as not grayed.
  auto grayed = [&items](UINT id) {
    for (const auto& item : items)
      if (item.id == id) return item.grayed;
    ADD_FAILURE() << "no item " << id;
    return false;
  };
  ChooseView(kViewOneTouch);
  ui::OnPopupMenu(grab);
  // Right-clicking the root switches to the Machine view even from One Touch, and its menu
  // reflects the ONLINE state.
  ASSERT_TRUE(ui::RightClickTreeItem(tree, g_windows.root));
  EXPECT_EQ(g_appState.view, kViewMachine);  // the root's menu shows the pane
  EXPECT_TRUE(ui::IsVisible(g_windows.pane));
  EXPECT_TRUE(grayed(IDM_CONNECT));
  EXPECT_FALSE(grayed(IDM_DISCONNECT));
  EXPECT_FALSE(grayed(IDM_TREE_UPLOAD));
  EXPECT_FALSE(grayed(IDM_PROPERTIES));

  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DISCONNECT));
  ui::OnPopupMenu(grab);
  ASSERT_TRUE(ui::RightClickTreeItem(tree, g_windows.root));
  EXPECT_FALSE(grayed(IDM_CONNECT));
  EXPECT_TRUE(grayed(IDM_DISCONNECT));
  EXPECT_TRUE(grayed(IDM_TREE_DOWNLOAD));
  EXPECT_TRUE(grayed(IDM_TREE_UPLOAD));

  // A view's menu switches to the view; the row menu follows the row.
  ui::OnPopupMenu(grab);
  // A view item's menu switches to that view, here Speed Dial; its Download is grayed because the
  // machine is now offline.
  ASSERT_TRUE(ui::RightClickTreeItem(tree, g_windows.views[1]));
  EXPECT_EQ(g_appState.view, kViewSpeedDial);
  EXPECT_TRUE(grayed(IDM_TREE_DOWNLOAD));
  EXPECT_FALSE(grayed(IDM_OPEN));
  ui::OnPopupMenu(grab);
  // Row 50 holds an empty record, so Copy is grayed, and Paste is grayed because nothing has been
  // copied.
  ASSERT_TRUE(ui::RightClickListItem(Control(IDC_LIST), 50));
  EXPECT_EQ(g_appState.selectedRow, 50);
  EXPECT_TRUE(grayed(IDM_ITEM_DOWNLOAD));
  EXPECT_TRUE(grayed(IDM_COPY));  // an empty record
  EXPECT_TRUE(grayed(IDM_PASTE));
  EXPECT_FALSE(grayed(IDM_ITEM_PROPERTY));
}

}  // namespace

namespace {

// Records which hook ran, in call order, so the test can check both the set and the sequence of
// windows opened.
std::vector<std::string> g_calls;

int RecordPrint(HWND) {
  g_calls.push_back("print");
  return 1;
}
// Records the view that is current at the moment the sheet hook runs.
INT_PTR RecordSheet(HWND) {
  g_calls.push_back("sheet view " + std::to_string(g_appState.view));
  return 0;
}
INT_PTR RecordCounter(HWND) {
  g_calls.push_back("counter");
  return IDOK;
}
INT_PTR RecordStatus(HWND) {
  g_calls.push_back("status");
  return IDOK;
}

TEST_F(SetupWindow, MachineMenuCommandsOpenTheirWindowsOnlyWithData) {
  g_calls.clear();
  // The hooks are replaced positionally; the first slot is left null and the other four record
  // their calls instead of opening windows.
  g_appHooks = AppHooks{nullptr, RecordPrint, RecordSheet, RecordCounter, RecordStatus};
  StartMachine();
  OpenWindow();
  // Without data the commands are refused, even from the keyboard.
  EXPECT_FALSE(ui::ChooseMenuItem(main_, IDM_UTILITY_SETTING));
  ASSERT_TRUE(ui::PressKeys(main_, 'P', ui::kControl));
  EXPECT_TRUE(g_calls.empty());
  ConnectAndDownload();
  ChooseView(kViewSpeedDial);
  // The sheet opens over the machine's pane.
  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_UTILITY_SETTING));
  EXPECT_EQ(g_appState.view, kViewMachine);
  ASSERT_TRUE(ui::PressKeys(main_, 'P', ui::kControl));
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_TOTAL_COUNTER));
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_CONFIGURATION));
  // The sheet hook saw view 0 because the sheet switched to the machine pane first, and the hooks
  // ran in the order the commands were given.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sheet view 0", "print", "counter", "status"}));
  // Restores the program's own hooks for later tests.
  g_appHooks = kProgramHooks;
}

}  // namespace
