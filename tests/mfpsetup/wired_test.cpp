// The program's commands reaching the utility's real windows: the "Utility
// Setting" sheet over the downloaded blocks, the machine menu's dialogs and
// the list printing through the print dialog to a printer that writes to a
// file, read back with the job dump.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fixture.h"
#include "listprint_ids.h"
#include "settingsui_ids.h"
#include "setupdir/codec.h"
#include "setupdoc/setupdoc.h"
#include "setupdir/entry.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "spool/printerstore.h"
#include "user/dlgs.h"
#include "user/prsht.h"
#include "user/user.h"
#include "win/profile.h"

namespace {

// Address of the machine's settings block B in the simulator's memory.
constexpr DWORD kBlockBAddress = 0xC00300;
constexpr int kMarginOffset = 31;  // the copy margin's byte in block B

// Converts each char to one char16_t unit unchanged, which is correct only for single-byte (ASCII)
// text such as the printer name, port and paths used here.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Runs the command and returns its whole standard output. If popen fails, it returns an empty
// string and leaves *status untouched, so the caller initialises it to -1.
std::string RunCommandLine(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// Adds a check of the state the main window must return to once a dialog closes or a transfer
// ends.
class WiredWindow : public SetupWindow {
 protected:
  // What the enable rules give with data present and the machine ONLINE.
  void ExpectDataOnline() {
    for (UINT id : {IDM_UTILITY_SETTING, IDM_TOTAL_COUNTER, IDM_CONFIGURATION, IDM_PRINT, IDM_SAVE, IDM_UPLOAD,
                    IDM_DISCONNECT, IDM_VIEW_GROUP})
      EXPECT_FALSE(MenuGrayed(id)) << id;
    EXPECT_TRUE(MenuGrayed(IDM_CONNECT));
    for (int id : {IDM_UTILITY_SETTING, IDM_SAVE, IDM_UPLOAD, IDM_DOWNLOAD, IDM_DISCONNECT})
      EXPECT_TRUE(ButtonEnabled(id)) << id;
    EXPECT_FALSE(ButtonEnabled(IDM_CONNECT));
    // The main window must be enabled again, so a modal dialog that left it disabled fails here.
    EXPECT_TRUE(ui::IsEnabled(main_));
    EXPECT_TRUE(ui::IsVisible(Control(IDC_TREE)));
  }
};

TEST_F(WiredWindow, TheSheetsChangeIsSavedReopenedAndUploaded) {
  // The machine's copy margin is 5 mm to start with.
  SimMemoryAt(config_.image, kBlockBAddress)[kMarginOffset] = 5;
  StartMachine();
  OpenWindow();
  ConnectAndDownload();
  ASSERT_EQ(g_storedBlockB[kMarginOffset], 5);
  ChooseView(kViewSpeedDial);

  bool shown = false;
  // The callback runs while the modal sheet is open. An ASSERT inside it returns only from the
  // lambda, which is why the outer test also checks shown.
  ui::OnDialog("Utility Setting", [&](HWND sheet) {
    shown = true;
    // Modal over the main window, which shows the machine's pane.
    EXPECT_FALSE(ui::IsEnabled(main_));
    EXPECT_EQ(GetWindow(sheet, GW_OWNER), main_);
    EXPECT_EQ(g_appState.view, kViewMachine);
    const auto titles = ui::Tabs(PropSheet_GetTabControl(sheet));
    int page = -1;
    // The page is found by its tab title instead of a fixed index, so the test still finds it if
    // pages are reordered.
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == "Copy Setting(1)") page = static_cast<int>(i);
    ASSERT_GE(page, 0);
    ASSERT_TRUE(ui::SelectPage(sheet, page));
    HWND margin = GetDlgItem(ui::CurrentPage(sheet), IDC_MARGIN);
    EXPECT_EQ(ui::Text(margin), "5");
    // The field is cleared before typing; otherwise "20" would be added to the existing "5".
    SetWindowTextA(margin, "");
    ui::Type(margin, "20");
    ASSERT_TRUE(ui::RenderToPng(main_, Picture("sheet-main").c_str()));
    ASSERT_TRUE(ui::RenderToPng(sheet, Picture("sheet").c_str()));
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_UTILITY_SETTING));
  ASSERT_TRUE(shown);
  // OK stores the sheet's values into the utility's block B copy without touching the machine.
  EXPECT_EQ(g_storedBlockB[kMarginOffset], 20);
  ExpectDataOnline();

  const std::string path = folder_ + "/margin.dat";
  ui::AnswerFileDialog("Save As...", path);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_SAVE_AS));
  // The stored byte is overwritten with 7, so reading back 20 after Open proves it came from the
  // file.
  g_storedBlockB[kMarginOffset] = 7;
  ui::AnswerFileDialog("Open", path);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_OPEN));
  EXPECT_EQ(g_storedBlockB[kMarginOffset], 20);
  ExpectDataOnline();

  // The machine still has 5 until Upload sends the stored block.
  EXPECT_EQ(Machine(kBlockBAddress + kMarginOffset, 1), Bytes{5});
  ui::ExpectMessageBox(IDYES, "This setting data by PC overwrite to the machine's setting.\nOverwrite?");
  ASSERT_TRUE(ui::ClickToolbarButton(Control(IDC_TOOLBAR), IDM_UPLOAD));
  EXPECT_EQ(Machine(kBlockBAddress + kMarginOffset, 1), Bytes{20});
  ExpectDataOnline();

  // Cancel stores nothing.
  ui::OnDialog("Utility Setting", [](HWND sheet) { ui::Click(GetDlgItem(sheet, IDCANCEL)); });
  const Bytes before(g_storedBlockB, g_storedBlockB + kSettingsBSize);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_UTILITY_SETTING));
  EXPECT_EQ(Bytes(g_storedBlockB, g_storedBlockB + kSettingsBSize), before);
  // After Cancel the focus goes back to the main window.
  EXPECT_EQ(GetForegroundWindow(), main_);
  ExpectDataOnline();

  // A change that was neither saved nor uploaded outlives Exit in the backup.
  ui::OnDialog("Utility Setting", [](HWND sheet) {
    const auto titles = ui::Tabs(PropSheet_GetTabControl(sheet));
    const auto page = std::find(titles.begin(), titles.end(), "Copy Setting(1)");
    ASSERT_NE(page, titles.end());
    ASSERT_TRUE(ui::SelectPage(sheet, static_cast<int>(page - titles.begin())));
    HWND margin = GetDlgItem(ui::CurrentPage(sheet), IDC_MARGIN);
    SetWindowTextA(margin, "");
    ui::Type(margin, "15");
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_UTILITY_SETTING));
  ASSERT_EQ(g_storedBlockB[kMarginOffset], 15);
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_EXIT));
  EXPECT_FALSE(IsWindow(main_));
  // The stored byte is cleared, so the 15 read back must come from the backup that Exit wrote.
  g_storedBlockB[kMarginOffset] = 0;
  ASSERT_EQ(OpenDocumentFile((folder_ + "/KORDARIMO.BAK").c_str()), kDocOk);
  EXPECT_EQ(g_storedBlockB[kMarginOffset], 15);
}

TEST_F(WiredWindow, TheMachineMenusDialogsShowTheDownloadedBlocks) {
  // Counters of the machine's own: every byte that the counters are read
  // from is changed, found by what changes the decoded counters.
  const BYTE* machineB = SimMemoryAt(config_.image, kBlockBAddress);
  TotalCounters plain{};
  DecodeTotalCounters(&plain, machineB);
  Bytes changed(machineB, machineB + kSettingsBSize);
  // Each byte of block B is flipped in turn and the block decoded again. A byte whose flip changes
  // the decoded counters is flipped in `changed` as well, so every byte the counters are read from
  // ends up altered.
  for (DWORD i = 0; i < kSettingsBSize; ++i) {
    Bytes probe(machineB, machineB + kSettingsBSize);
    probe[i] ^= 0x5A;
    TotalCounters c{};
    DecodeTotalCounters(&c, probe.data());
    if (std::memcmp(&c, &plain, sizeof c) != 0) changed[i] ^= 0x5A;
  }
  std::memcpy(SimMemoryAt(config_.image, kBlockBAddress), changed.data(), changed.size());
  TotalCounters expected{};
  DecodeTotalCounters(&expected, changed.data());
  // At least one byte must feed the counters; otherwise the dialog check could not tell the
  // download apart from the untouched image.
  ASSERT_NE(std::memcmp(&expected, &plain, sizeof expected), 0);
  StartMachine();
  OpenWindow();
  ConnectAndDownload();

  std::vector<std::string> shown;
  ui::OnDialog("Total Counter", [&](HWND d) {
    EXPECT_FALSE(ui::IsEnabled(main_));
    shown = {ui::Text(GetDlgItem(d, IDC_COUNT_COPY)), ui::Text(GetDlgItem(d, IDC_COUNT_FAX)),
             ui::Text(GetDlgItem(d, IDC_COUNT_REPORT)), ui::Text(GetDlgItem(d, IDC_COUNT_PC)),
             ui::Text(GetDlgItem(d, IDC_COUNT_TX))};
    ui::Click(GetDlgItem(d, IDOK));
  });
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_TOTAL_COUNTER));
  // The dialog must show the counters decoded from the altered block, so stale or misread bytes
  // would show different numbers.
  EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(expected.copyPrint), std::to_string(expected.faxPrint),
                                             std::to_string(expected.reportPrint), std::to_string(expected.pcPrint),
                                             std::to_string(expected.txPages)}));
  ExpectDataOnline();

  bool status = false;
  ui::OnDialog("Machine Status", [&](HWND d) {
    status = true;
    EXPECT_FALSE(ui::IsEnabled(main_));
    EXPECT_FALSE(ui::Text(GetDlgItem(d, IDC_STATUS_ADF)).empty());
    ui::Click(GetDlgItem(d, IDOK));
  });
  ASSERT_TRUE(ui::ChooseMenuItem(main_, IDM_CONFIGURATION));
  EXPECT_TRUE(status);
  ExpectDataOnline();
}

TEST_F(WiredWindow, PrintWritesTheChosenListThroughThePrintDialog) {
  // Every One Touch key registered.
  Bytes oneTouch(kOneTouchRecords * kOneTouchRecordBytes, 0);
  for (int i = 0; i < kOneTouchRecords; ++i) {
    DialEntry e{};
    e.registered = 1;
    e.type = kTypeOneTouch;
    e.index = static_cast<BYTE>(i);
    std::snprintf(e.name, sizeof e.name, "KEY %02d", i + 1);
    std::snprintf(e.phone, sizeof e.phone, "0301%03d", i + 1);
    e.speed = kSpeed14400;
    // Encodes entry i into record i of the buffer; the buffer is then copied into the simulator's
    // image before it starts.
    EncodeOneTouch(oneTouch.data(), &e, i);
  }
  std::memcpy(SimMemoryAt(config_.image, kOneTouchAddress), oneTouch.data(), oneTouch.size());
  StartMachine();
  OpenWindow();
  ConnectAndDownload();

  const std::string printer = "Setup Lists";
  const std::string output = folder_ + "/lists.prn";
  // Any old output file is removed so that a leftover file cannot pass the checks.
  std::remove(output.c_str());
  mfp::spool::PrinterSetup setup;
  setup.name = Wide(printer);
  // A FILE: port sends the print job into the output file, and the printer uses the PCL XL driver
  // built with the program.
  setup.port = Wide("FILE:" + output);
  setup.driverName = u"PCL XL";
  setup.driverPath = Wide(std::string(MFP_BIN_DIR) + "/libpxlrend.so");
  ASSERT_TRUE(mfp::spool::AddPrinter(setup));

  ui::OnDialog("Select Print Items", [&](HWND d) {
    EXPECT_FALSE(ui::IsEnabled(main_));
    ui::Click(ui::FindControl(d, IDC_PRINT_SPEED_DIAL));
    ui::Click(ui::FindControl(d, IDC_PRINT_GROUP));
    ui::Click(ui::FindControl(d, IDOK));
  });
  ui::OnDialog("Print", [&](HWND d) {
    EXPECT_FALSE(ui::IsEnabled(main_));
    // cmb4 is the print dialog's printer list; the test printer is chosen there.
    ui::Choose(ui::FindControl(d, cmb4), printer);
    ASSERT_TRUE(ui::RenderToPng(d, Picture("print-dialog").c_str()));
    ASSERT_TRUE(ui::RenderToPng(main_, Picture("print-main").c_str()));
    ui::Click(ui::FindControl(d, IDOK));
  });
  ChooseView(kViewOneTouch);
  ASSERT_TRUE(ui::PressKeys(main_, 'P', ui::kControl));
  // Printing leaves the One Touch view as it was.
  EXPECT_EQ(g_appState.view, kViewOneTouch);
  mfp::spool::DeletePrinter(Wide(printer));
  ExpectDataOnline();

  int exit = -1;
  // pxldump decodes the print job and writes one line per operator; a non-zero exit fails the test
  // and shows the dump.
  const std::string dump = RunCommandLine(std::string(MFP_BIN_DIR) + "/pxldump " + output, &exit);
  ASSERT_EQ(exit, 0) << dump;
  // One line per operator: pages begun, and the texts the rows start with.
  std::istringstream lines(dump);
  std::string line;
  int pages = 0;
  std::vector<bool> keys(kOneTouchRecords, false);
  while (std::getline(lines, line)) {
    // Each line containing BeginPage counts as one page started.
    if (line.find(" BeginPage") != std::string::npos) ++pages;
    for (int i = 0; i < kOneTouchRecords; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "KEY %02d", i + 1);
      if (line.find(name) != std::string::npos) keys[i] = true;
    }
  }
  EXPECT_GE(pages, 1);
  // Every key's name must appear somewhere in the job, so no One Touch row was left out.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), true), kOneTouchRecords);
}

}  // namespace
