/*
 * Gives each dialog test a headless UI with the program's resources loaded, a folder named after
 * the test for the backup file and pictures, zeroed dial tables and a fixed local date; TearDown
 * undoes these hooks and reports any failures the UI layer collected. StartMachine creates and
 * starts a simulated machine and exports its device path as MFP_COM2, OpenWindow then creates the
 * main window with the common file dialogs and the accelerators, and ConnectAndDownload drives the
 * menus. The other helpers read back menu, toolbar, status bar and list-column state, and read or
 * patch the simulator's memory image.
 */
#include "fixture.h"

#include <cstdlib>
#include <cstring>

#include "machinelink/port.h"
#include "setupdata/document.h"
#include "setupdir/edit.h"
#include "setupdir/entry.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"
#include "user/user.h"
#include "win/module.h"
#include "win/windir.h"

namespace {

LocalDate FixedDate() { return LocalDate{2024, 5, 17}; }

}  // namespace

void SetupWindow::SetUp() {
  ui::Reset();
  ui::SetMode(ui::Mode::kHeadless);
  // Static, so the resource module is loaded once per process and every test reuses the same
  // handle.
  static HMODULE module = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
  resources_ = module;
  ASSERT_NE(resources_, nullptr);
  SetProgramResources(resources_, resources_);
  // Each test gets its own folder, so tests never share a backup file or overwrite each other's
  // pictures.
  folder_ = mfp::WindowsRoot() + "/setup-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  ASSERT_TRUE(mfp::MakeDirs(folder_));
  SetBackupFilePath((folder_ + "/KORDARIMO.BAK").c_str());
  // The tables start empty, so any record a test sees came from the download or from the test
  // itself.
  std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);
  std::memset(g_speedDialTable, 0, sizeof g_speedDialTable);
  ClearClipboards();
  SetLocalDateFunction(FixedDate);
  SimDefaultImage(&config_.image);
}

void SetupWindow::TearDown() {
  // The window is destroyed before the pump, so its closing messages are handled before the
  // collected UI failures are checked.
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  ui::PumpMessages();
  EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
  ui::Reset();
  if (sim_) SimDestroy(sim_);
  unsetenv("MFP_COM2");
  SetLocalDateFunction(nullptr);
  SetBackupFilePath(nullptr);
  SetFileDialogFunction(nullptr);
  g_appHooks = kProgramHooks;
}

void SetupWindow::StartMachine() {
  std::string error;
  sim_ = SimCreate(config_, &error);
  ASSERT_NE(sim_, nullptr) << error;
  ASSERT_TRUE(SimStart(sim_));
  setenv("MFP_COM2", SimDevicePath(sim_).c_str(), 1);
}

namespace {

// The file dialog as the program installs it: the common dialogs.
int AskForFile(HWND owner, char* path, FileDialogMode mode, LPCSTR title, LPCSTR filter) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  // The caller's `path` buffer must hold at least kDocumentPathLimit characters, because the
  // dialog may write that many.
  ofn.nMaxFile = kDocumentPathLimit;
  ofn.lpstrTitle = title;
  return mode == kFileOpen ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
}

}  // namespace

void SetupWindow::OpenWindow() {
  ASSERT_NE(RegisterMainClass(), 0);
  main_ = CreateMainWindow(SW_SHOW);
  ASSERT_NE(main_, nullptr);
  SetFileDialogFunction(AskForFile);
  ui::UseAccelerators(main_, LoadMainAccelerators());
}

void SetupWindow::ConnectAndDownload() {
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_CONNECT));
  ASSERT_EQ(g_appState.connected, 1);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_DOWNLOAD));
  ASSERT_EQ(g_appState.dataPresent, 1);
}

// A grayed item and a disabled item both count as grayed.
bool SetupWindow::MenuGrayed(UINT id) {
  return (GetMenuState(GetMenu(main_), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

bool SetupWindow::ButtonEnabled(int command) {
  return SendMessageA(Control(IDC_TOOLBAR), TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) != 0;
}

std::string SetupWindow::StatusPart(int part) {
  char text[256] = {};
  SendMessageA(Control(IDC_STATUS), SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::string> SetupWindow::Columns(HWND list) {
  std::vector<std::string> titles;
  // The loop has no fixed bound: it stops at the first index where LVM_GETCOLUMNA fails, which is
  // one past the last column; titles longer than 63 characters come back cut short.
  for (int c = 0;; ++c) {
    char text[64] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column))) break;
    titles.push_back(text);
  }
  return titles;
}

void SetupWindow::ChooseView(int view) {
  const HWND tree = Control(IDC_TREE);
  // kViewMachine selects the tree root; every other view is found at views[view - 1], so views are
  // numbered from 1.
  ASSERT_TRUE(ui::SelectTreeItem(tree, view == kViewMachine ? g_windows.root : g_windows.views[view - 1]));
  ASSERT_EQ(g_appState.view, view);
}

// Reads from a snapshot of the image, so the bytes returned do not change when the machine later
// writes to that memory.
Bytes SetupWindow::Machine(DWORD address, DWORD length) {
  SimImage image;
  SimGetImage(sim_, &image);
  const BYTE* at = SimMemoryAt(image, address);
  return Bytes(at, at + length);
}

// Fetches the whole image, patches it and writes it all back, so the bytes around the patch stay
// as they were.
void SetupWindow::SetMachine(DWORD address, const Bytes& bytes) {
  SimImage image;
  SimGetImage(sim_, &image);
  std::memcpy(SimMemoryAt(image, address), bytes.data(), bytes.size());
  SimSetImage(sim_, image);
}

// Compares the two buffers in fixed-size records and returns 1-based record numbers; `after` must
// be at least as long as `before`, and a trailing partial record is ignored. Example: 300-byte
// buffers with size 150 compare records 1 and 2, and a change at byte 200 gives {2}.
std::vector<int> SetupWindow::ChangedRecords(const Bytes& before, const Bytes& after, int size) {
  std::vector<int> changed;
  for (size_t i = 0; (i + 1) * static_cast<size_t>(size) <= before.size(); ++i)
    if (std::memcmp(&before[i * size], &after[i * size], static_cast<size_t>(size)) != 0)
      changed.push_back(static_cast<int>(i) + 1);
  return changed;
}

// MFPSETUP_PICTURES keeps the pictures in a folder that outlives the test.
std::string SetupWindow::Picture(const std::string& name) {
  // An empty variable counts as unset.
  const char* keep = std::getenv("MFPSETUP_PICTURES");
  return (keep && *keep ? std::string(keep) : folder_) + "/" + name + ".png";
}
