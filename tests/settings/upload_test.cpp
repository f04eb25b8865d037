// The upload merge end to end: the utility downloads from the simulated
// machine over a pseudo-terminal, the user edits settings, the machine's
// panel changes bytes meanwhile, and the upload sends the user's settings
// on top of the machine's current bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machinelink/port.h"
#include "setupdata/machine_info.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/transfer.h"
#include "setuplink/upload_merge.h"
#include "setupsettings/model.h"
#include "setupsettings/occupancy.h"
#include "sim.h"
#include "setuplink/texts.h"
#include "win/module.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr DWORD kAddressA = 0xC00200;
constexpr DWORD kAddressB = 0xC00300;
constexpr DWORD kAddressC = 0xC00500;

std::vector<std::string> g_messages;
int RecordMessage(HWND, LPCSTR text, LPCSTR, UINT) {
  g_messages.push_back(text);
  return 1;
}

Bytes Memory(SimImage image, DWORD address, DWORD length) {
  const BYTE* at = SimMemoryAt(image, address);
  return Bytes(at, at + length);
}

class SettingsUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    SetMessageBoxFunction(RecordMessage);
    SetLinkResources(LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res"));  // the link's texts
    SimConfig config;
    SimDefaultImage(&config.image);
    SimMemoryAt(config.image, kAddressC + 788)[0] = 0x41;  // ADF and FNIC kit: every record takes part
    std::string error;
    sim_ = SimCreate(config, &error);
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
    setenv("MFP_COM3", SimDevicePath(sim_).c_str(), 1);
    InstallSettingsModel();
    // The tables as a full download leaves them (the download itself is
    // the transfer layer's), then what the main window does after it.
    std::memcpy(g_oneTouchTable, SimMemoryAt(config.image, 0xC01100), sizeof g_oneTouchTable);
    std::memcpy(g_speedDialTable, SimMemoryAt(config.image, 0xC020D2), sizeof g_speedDialTable);
    std::memcpy(g_storedBlockA, SimMemoryAt(config.image, kAddressA), sizeof g_storedBlockA);
    std::memcpy(g_storedBlockB, SimMemoryAt(config.image, kAddressB), sizeof g_storedBlockB);
    std::memcpy(g_storedBlockC, SimMemoryAt(config.image, kAddressC), sizeof g_storedBlockC);
    std::memcpy(g_optionStatusBlock, config.image.options, sizeof config.image.options);
    ASSERT_NE(Connect(nullptr, 3, 38400), INVALID_HANDLE_VALUE);
    RefreshDerivedSettings();
    DecodeMachineName(&g_machineInfo, g_storedBlockC);
  }
  void TearDown() override {
    ClosePort();
    SetUploadMergeFunctions(nullptr, nullptr);
    SetMessageBoxFunction(nullptr);
    g_portTimeouts = kLinkTimeouts;
    SimDestroy(sim_);
  }
  SimImage MachineNow() {
    SimImage image;
    SimGetImage(sim_, &image);
    return image;
  }
  // The machine's panel changes bytes that no record covers, bit 7 of
  // A[70] beside the scanner settings, and one setting the user also has.
  SimImage ChangeAtThePanel() {
    SimImage panel = MachineNow();
    BYTE* a = SimMemoryAt(panel, kAddressA);
    BYTE* b = SimMemoryAt(panel, kAddressB);
    BYTE* c = SimMemoryAt(panel, kAddressC);
    a[70] |= 0x80;
    a[61] = 0x77;
    b[0] = 0xAB, b[1] = 0xCD, b[2] = 0xEF, b[47] = 0x12;
    c[1000] = 0x99;
    c[1292] = 0x42;  // just past the forward destination
    b[39] = 4;       // print density, which the PC's settings overwrite
    SimSetImage(sim_, panel);
    return panel;
  }

  Simulator* sim_ = nullptr;
};

TEST_F(SettingsUpload, KeepsThePanelsUncoveredBytesAndSendsTheUsersSettings) {
  // The user changes the energy saving time and the machine's name.
  MachineSetting machine;
  DecodeMachineSetting(&machine, {g_storedBlockA, g_storedBlockB, g_storedBlockC});
  machine.energySaving = 60;
  EncodeMachineSetting({g_storedBlockA, g_storedBlockB, g_storedBlockC}, machine);
  std::strcpy(g_machineInfo.name, "FRONT DESK");
  const BYTE storedDensity = g_storedBlockB[39];

  const SimImage panel = ChangeAtThePanel();
  ASSERT_EQ(UploadAll(nullptr), 1);
  EXPECT_TRUE(g_messages.empty());
  const SimImage after = MachineNow();

  struct Block {
    SettingsBlockId id;
    DWORD address;
    DWORD size;
    const BYTE* stored;
  };
  for (const Block& block : {Block{kBlockA, kAddressA, 256, g_storedBlockA}, Block{kBlockB, kAddressB, 512, g_storedBlockB},
                             Block{kBlockC, kAddressC, 2048, g_storedBlockC}}) {
    const Bytes sent = Memory(after, block.address, block.size);
    const Bytes fetched = Memory(panel, block.address, block.size);
    for (DWORD i = 0; i < block.size; ++i) {
      const BYTE foreign = static_cast<BYTE>(~WritableBits(block.id, static_cast<int>(i)));
      EXPECT_EQ(sent[i] & foreign, fetched[i] & foreign) << "block " << block.id << " byte " << i;
    }
    // What was sent became the stored copy.
    EXPECT_EQ(sent, Bytes(block.stored, block.stored + block.size)) << "block " << block.id;
  }
  EXPECT_EQ(Memory(after, kAddressA + 70, 1)[0] & 0x80, 0x80);
  EXPECT_EQ(Memory(after, kAddressC + 1000, 1)[0], 0x99);
  EXPECT_EQ(Memory(after, kAddressB, 3), (Bytes{0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(Memory(after, kAddressB + 36, 1)[0], 60);
  EXPECT_EQ(Memory(after, kAddressB + 39, 1)[0], storedDensity);
  EXPECT_EQ(Memory(after, kAddressC + 94, 11), (Bytes{10, 'F', 'R', 'O', 'N', 'T', ' ', 'D', 'E', 'S', 'K'}));
}

TEST_F(SettingsUpload, FailedFetchStopsBeforeAnythingChanges) {
  g_portTimeouts = PortTimeouts{20, 1, 40, 10, 100};
  const Bytes storedB(g_storedBlockB, g_storedBlockB + 512);
  g_storedBlockB[36] = 77;
  const SimImage before = ChangeAtThePanel();
  SimSetFaults(sim_, {SimFault{kFaultSilence, 0xC4, 0, 0}});
  EXPECT_EQ(UploadAll(nullptr), 0);
  EXPECT_EQ(g_messages, (std::vector<std::string>{"Error reading/writing machine data!"}));
  EXPECT_EQ(g_storedBlockB[36], 77);
  const SimImage after = MachineNow();
  EXPECT_EQ(Memory(after, kAddressA, 0x1100 - 0x200), Memory(before, kAddressA, 0x1100 - 0x200));
}

// The configuration follows the fetched block C: a machine whose FNIC kit
// is gone keeps its e-mail bytes even though the PC's copy differs.
TEST_F(SettingsUpload, RecordsTheMachineNoLongerOffersAreNotMerged) {
  std::memcpy(g_storedBlockC + 218, "\x05" "a@b.c", 6);
  SimImage panel = MachineNow();
  SimMemoryAt(panel, kAddressC + 788)[0] = 0x01;
  SimSetImage(sim_, panel);
  ASSERT_EQ(UploadAll(nullptr), 1);
  EXPECT_EQ(g_machineConfig.fnicKit, 0);
  EXPECT_EQ(Memory(MachineNow(), kAddressC + 218, 6), Memory(panel, kAddressC + 218, 6));
}

}  // namespace
