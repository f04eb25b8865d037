// A change made in the sheet travels: through the data file to the command
// line's view and back, and by upload to the simulated machine on a
// pseudo-terminal, on top of the machine's own bytes.
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "machinelink/port.h"
#include "settingsui_ids.h"
#include "setupdata/datafile.h"
#include "setuplink/connect.h"
#include "setuplink/transfer.h"
#include "setuplink/upload_merge.h"

#include "run_tool.h"

namespace {

using mfptest::ToolRun;

// Runs mfpset with its backup kept in the test's own root, never beside the
// program.
ToolRun RunMfpset(const std::string& arguments) {
  const char* root = std::getenv("MFP_WINDIR");
  const std::string backup = std::string(root ? root : "/tmp") + "/mfpset-test.bak";
  return mfptest::RunCommand(std::string(MFP_BIN_DIR) + "/mfpset --backup '" + backup + "' " + arguments);
}

// The line of `show` output that names `field`.
std::string LineOf(const std::string& output, const std::string& field) {
  const size_t at = output.find(field);
  if (at == std::string::npos) return {};
  const size_t end = output.find('\n', at);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

unsigned FileMode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(SettingsUi, ASheetChangeShowsInMfpsetAndAnMfpsetChangeShowsInTheSheet) {
  const std::string path = std::string(std::getenv("MFP_WINDIR")) + "/settingsui-exchange.dat";
  g_storedBlockB[36] = 100;
  WithSheet([&](HWND sheet) {
    HWND page = OpenPage(sheet, "Machine Setting");
    ui::Scroll(GetDlgItem(page, IDC_ENERGY_SAVING), SB_PAGERIGHT);
    HWND rx = OpenPage(sheet, "RX Operation");
    ui::Click(GetDlgItem(rx, IDC_MEMORY_RX_ON));
    SetDlgItemTextA(rx, IDC_RX_PASSWORD, "7351");
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  EXPECT_EQ(FileMode(path), 0600u);

  ToolRun run = RunMfpset("show " + path);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(LineOf(run.output, "machine.energySaving").find("110"), std::string::npos) << run.output;
  // The password the sheet stored is there, and mfpset keeps it hidden.
  EXPECT_EQ(run.output.find("7351"), std::string::npos);
  EXPECT_NE(RunMfpset("--secrets show " + path + " rx").output.find("7351"), std::string::npos);

  run = RunMfpset("set " + path + " machine.energySaving=45");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(FileMode(path), 0600u);
  ASSERT_EQ(ReadDataFile(path.c_str()), 1);
  RefreshDerivedSettings();
  WithSheet([&](HWND sheet) {
    HWND page = OpenPage(sheet, "Machine Setting");
    EXPECT_EQ(ui::Position(GetDlgItem(page, IDC_ENERGY_SAVING)), 45);
    EXPECT_EQ(ui::Text(GetDlgItem(page, IDC_ENERGY_SAVING_LABEL)), "45 min");
    ui::Click(GetDlgItem(sheet, IDCANCEL));
  });
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  EXPECT_EQ(FileMode(path), 0600u);
}

Bytes Memory(SimImage& image, DWORD address, DWORD length) {
  const BYTE* at = SimMemoryAt(image, address);
  return Bytes(at, at + length);
}

// The document is a download of the simulated machine; the user changes a
// field in the sheet while the machine's panel changes other bytes; the
// upload carries the user's field and keeps the machine's bytes.
TEST_F(SettingsUi, AnUploadCarriesTheSheetsChangeAndKeepsTheMachinesBytes) {
  g_storedBlockB[31] = 10;
  g_storedBlockA[64] = static_cast<BYTE>(g_storedBlockA[64] & ~0x38);
  SimConfig config;
  SimDefaultImage(&config.image);
  std::memcpy(SimMemoryAt(config.image, kAddressA), g_storedBlockA, kSettingsASize);
  std::memcpy(SimMemoryAt(config.image, kAddressB), g_storedBlockB, kSettingsBSize);
  std::memcpy(SimMemoryAt(config.image, kAddressC), g_storedBlockC, kSettingsCSize);
  std::memcpy(config.image.options, g_optionStatusBlock, sizeof config.image.options);
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  ASSERT_NE(sim, nullptr) << error;
  ASSERT_TRUE(SimStart(sim));
  setenv("MFP_COM3", SimDevicePath(sim).c_str(), 1);
  InstallSettingsModel();

  WithSheet([&](HWND sheet) {
    HWND copy = OpenPage(sheet, "Copy Setting(1)");
    SetDlgItemTextA(copy, IDC_MARGIN, "20");
    HWND tx = OpenPage(sheet, "TX Operation");
    ui::Scroll(GetDlgItem(tx, IDC_SCAN_CONTRAST), SB_RIGHT);
    ui::Click(GetDlgItem(sheet, IDOK));
  });

  SimImage panel;
  SimGetImage(sim, &panel);
  SimMemoryAt(panel, kAddressA)[70] |= 0x80;
  SimMemoryAt(panel, kAddressB)[0] = 0xAB;
  SimMemoryAt(panel, kAddressC)[1000] = 0x99;
  SimSetImage(sim, panel);

  ASSERT_NE(Connect(nullptr, 3, 38400), INVALID_HANDLE_VALUE);
  EXPECT_EQ(UploadAll(nullptr), 1);
  ClosePort();
  SimImage after;
  SimGetImage(sim, &after);
  SetUploadMergeFunctions(nullptr, nullptr);
  SimDestroy(sim);

  EXPECT_EQ(Memory(after, kAddressB + 31, 1)[0], 20);
  EXPECT_EQ((Memory(after, kAddressA + 64, 1)[0] >> 3) & 7, 4);
  struct Area {
    SettingsBlockId id;
    DWORD address;
    DWORD size;
  };
  for (const Area& area : {Area{kBlockA, kAddressA, kSettingsASize}, Area{kBlockB, kAddressB, kSettingsBSize},
                           Area{kBlockC, kAddressC, kSettingsCSize}}) {
    const Bytes sent = Memory(after, area.address, area.size);
    const Bytes machine = Memory(panel, area.address, area.size);
    for (DWORD i = 0; i < area.size; ++i) {
      const BYTE foreign = static_cast<BYTE>(~WritableBits(area.id, static_cast<int>(i)));
      EXPECT_EQ(sent[i] & foreign, machine[i] & foreign) << "block " << area.id << " byte " << i;
    }
  }
  EXPECT_EQ(Memory(after, kAddressB, 1)[0], 0xAB);
  EXPECT_EQ(Memory(after, kAddressC + 1000, 1)[0], 0x99);
}

}  // namespace
