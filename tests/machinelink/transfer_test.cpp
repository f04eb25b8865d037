// End to end: the setup utility's transfers over a real pseudo-terminal
// against the simulated machine, with and without faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "machinelink/port.h"
#include "machinelink/progress.h"
#include "peer.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setuplink/transfer.h"
#include "sim.h"
#include "win/module.h"

namespace {

using Bytes = std::vector<BYTE>;

// Connect opens this number, and StartMachine points MFP_COM3 at the simulator, so both must
// change together.
constexpr int kCom = 3;
// The One Touch area is 4050 bytes: 27 records of 150.
constexpr DWORD kOneTouchAddress = 0xC01100;
// The Speed Dial area is 9900 bytes: 110 records of 90.
constexpr DWORD kSpeedDialAddress = 0xC020D2;

// What the transfer layer showed the user.
std::vector<std::string> g_messages;
std::vector<std::string> g_statusTexts;

// Stores the caption and text joined by "|", so a test compares both at once. Returns 1 as the
// button pressed.
int RecordMessage(HWND, LPCSTR text, LPCSTR caption, UINT) {
  g_messages.push_back(std::string(caption) + "|" + text);
  return 1;
}
void RecordStatus(LPCSTR text) { g_statusTexts.push_back(text); }

// Works on a copy because SimMemoryAt takes a non-const image.
Bytes Memory(const SimImage& image, DWORD address, DWORD length) {
  SimImage copy = image;
  const BYTE* at = SimMemoryAt(copy, address);
  return Bytes(at, at + length);
}

Bytes Table(const BYTE* table, DWORD length) { return Bytes(table, table + length); }

// SetUp installs recording hooks and zeroes the global tables. StartMachine starts a simulator and
// points MFP_COM3 at it. TearDown closes the port, removes the hooks and restores g_portTimeouts,
// which some tests shorten.
class LinkTransfer : public ::testing::Test {
 protected:
  void StartMachine(std::vector<SimFault> faults = {}, bool pace = false) {
    SimConfig config;
    SimDefaultImage(&config.image);
    config.faults = std::move(faults);
    config.pace = pace;
    // Kept so tests can compare against memory as it was before any transfer.
    original_ = config.image;
    std::string error;
    sim_ = SimCreate(config, &error);
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
    // Set after the simulator starts, so Connect on port 3 opens the simulator's device.
    setenv("MFP_COM3", SimDevicePath(sim_).c_str(), 1);
  }
  void SetUp() override {
    g_messages.clear();
    g_statusTexts.clear();
    SetMessageBoxFunction(RecordMessage);
    SetStatusTextFunction(RecordStatus);
    SetLinkResources(LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res"));  // the link's texts
    // The tables are globals shared by all tests. Zeroing them makes a partly filled table show
    // up.
    std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);
    std::memset(g_speedDialTable, 0, sizeof g_speedDialTable);
    std::memset(g_storedBlockA, 0, sizeof g_storedBlockA);
    std::memset(g_storedBlockB, 0, sizeof g_storedBlockB);
    std::memset(g_storedBlockC, 0, sizeof g_storedBlockC);
    std::memset(g_optionStatusBlock, 0, sizeof g_optionStatusBlock);
    std::memset(g_machineRecordBlock, 0, sizeof g_machineRecordBlock);
  }
  void TearDown() override {
    ClosePort();
    SetProgressView(nullptr);
    SetMessageBoxFunction(nullptr);
    SetStatusTextFunction(nullptr);
    g_portTimeouts = kLinkTimeouts;
    SimDestroy(sim_);
  }
  // Connects at 38400 baud.
  bool ConnectMachine() { return Connect(nullptr, kCom, 38400) != INVALID_HANDLE_VALUE; }
  SimImage MachineNow() {
    SimImage image;
    SimGetImage(sim_, &image);
    return image;
  }

  Simulator* sim_ = nullptr;
  SimImage original_{};
};

TEST_F(LinkTransfer, FullDownloadFillsEveryTableAndChunksTheOneTouchAreaExactly) {
  StartMachine();
  ASSERT_TRUE(ConnectMachine());
  // Discards the handshake requests, so the log below starts with the first transfer.
  SimTakeLog(sim_);
  ASSERT_EQ(DownloadAll(nullptr), 1);
  EXPECT_TRUE(g_messages.empty());

  EXPECT_EQ(Table(g_oneTouchTable, 4050), Memory(original_, kOneTouchAddress, 4050));
  EXPECT_EQ(Table(g_speedDialTable, 9900), Memory(original_, kSpeedDialAddress, 9900));
  EXPECT_EQ(Table(g_storedBlockA, 256), Memory(original_, 0xC00200, 256));
  EXPECT_EQ(Table(g_storedBlockB, 512), Memory(original_, 0xC00300, 512));
  EXPECT_EQ(Table(g_storedBlockC, 2048), Memory(original_, 0xC00500, 2048));
  EXPECT_EQ(Table(g_optionStatusBlock, 23), Bytes(original_.options, original_.options + 23));
  // The option block holds 23 data bytes followed by 0x03.
  EXPECT_EQ(g_optionStatusBlock[23], 0x03);
  EXPECT_EQ(Table(g_machineRecordBlock, 47), Bytes(original_.machineRecord, original_.machineRecord + 47));
  EXPECT_EQ(g_statusTexts, (std::vector<std::string>{"Get one touch", "Get speed dial", "Get SW/Sram", "Local Setup"}));

  const std::vector<SimRequest> log = SimTakeLog(sim_);
  // 16 + 39 + 2 + 3 + 9 chunks of two requests each, then the two records.
  ASSERT_EQ(log.size(), 2u * (16 + 39 + 2 + 3 + 9) + 2);
  // Command C3 carries 4 data bytes, address low byte first: 00 11 C0 00 is 0xC01100.
  EXPECT_EQ(log[0].bytes, (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0x00, 0x11, 0xC0, 0x00, 0x03}));
  // Command C4's parameter is the chunk length: 0xFF, that is 255 bytes.
  EXPECT_EQ(log[1].bytes, (Bytes{0x01, 0x01, 0x02, 0xC4, 0xFF, 0x00, 0x03}));
  // The next address is 0xC01100 + 255 = 0xC011FF.
  EXPECT_EQ(log[2].bytes, (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0xFF, 0x11, 0xC0, 0x00, 0x03}));
  // Request 30 is the 16th address: 0xC01100 + 15 × 255 = 0xC01FF1.
  EXPECT_EQ(log[30].bytes, (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0xF1, 0x1F, 0xC0, 0x00, 0x03}));
  // The last One Touch chunk is 4050 − 3825 = 225 = 0xE1 bytes.
  EXPECT_EQ(log[31].bytes, (Bytes{0x01, 0x01, 0x02, 0xC4, 0xE1, 0x00, 0x03}));
  // The Speed Dial area follows at once, and its last chunk is 210 bytes.
  EXPECT_EQ(log[32].bytes, (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0xD2, 0x20, 0xC0, 0x00, 0x03}));
  // Request 32 + 77 is the 39th Speed Dial read, 0xD2 = 210 bytes.
  EXPECT_EQ(log[32 + 77].bytes, (Bytes{0x01, 0x01, 0x02, 0xC4, 0xD2, 0x00, 0x03}));
  EXPECT_EQ(log[log.size() - 2].bytes, (Bytes{0x01, 0x01, 0x02, 0xD4, 0x00, 0x00, 0x03}));
  EXPECT_EQ(log[log.size() - 1].bytes, (Bytes{0x01, 0x01, 0x02, 0x83, 0x00, 0x00, 0x03}));
}

TEST_F(LinkTransfer, FullUploadWritesTheTablesAndKeepsTheSpeedDialTailUnchanged) {
  StartMachine({{kFaultBadFinish}});  // a wrong answer at the end does not matter
  ASSERT_TRUE(ConnectMachine());
  ASSERT_EQ(DownloadAll(nullptr), 1);

  // The user edits a One Touch record and a Speed Dial record; meanwhile
  // the machine's own settings change (the panel).
  std::memset(g_oneTouchTable + 6 * 150, 0x61, 150);
  // The edits change One Touch record 7 (index 6) and Speed Dial record 100 (index 99).
  std::memset(g_speedDialTable + 99 * 90, 0x62, 90);
  SimImage panel = MachineNow();
  // Imitates a change made on the machine's panel to settings block C after the download.
  SimMemoryAt(panel, 0xC00500 + 1000)[0] = 0x99;
  SimSetImage(sim_, panel);
  g_statusTexts.clear();
  SimTakeLog(sim_);

  ASSERT_EQ(UploadAll(nullptr), 1);
  EXPECT_TRUE(g_messages.empty());
  // The bad-finish fault keeps the finish step's bit clear, yet UploadAll still returns 1.
  EXPECT_FALSE(g_transferReport.stepsDone & (1u << kStepFinishUpload));
  EXPECT_EQ(g_statusTexts, (std::vector<std::string>{"Get SW/Sram", "Local Setup", "Set one touch", "Set speed dial",
                                                     "Set SW/Sram", "Local Setup"}));

  const SimImage after = MachineNow();
  EXPECT_EQ(Memory(after, kOneTouchAddress, 4050), Table(g_oneTouchTable, 4050));
  EXPECT_EQ(Memory(after, kSpeedDialAddress + 99 * 90, 90), Bytes(90, 0x62));
  // The 900 bytes after record 100 went back exactly as they came.
  EXPECT_EQ(Memory(after, kSpeedDialAddress + 9000, 900), Memory(original_, kSpeedDialAddress + 9000, 900));
  // The settings went back as the machine had them just before the upload,
  // and became the stored copy.
  EXPECT_EQ(Memory(after, 0xC00500, 2048), Memory(panel, 0xC00500, 2048));
  EXPECT_EQ(g_storedBlockC[1000], 0x99);
  // The machine counted one finish request even though its reply was wrong.
  EXPECT_EQ(SimGetStats(sim_).finishes, 1u);

  const std::vector<SimRequest> log = SimTakeLog(sim_);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().bytes, (Bytes{0x01, 0x01, 0x02, 0xD2, 0x01, 0x00, 0x03}));
}

TEST_F(LinkTransfer, RecordTransfersMoveOneRecordInOneFrame) {
  StartMachine();
  ASSERT_TRUE(ConnectMachine());
  std::memset(g_oneTouchTable, 0x11, 150);
  SimTakeLog(sim_);
  ASSERT_EQ(UploadRecord(nullptr, kListOneTouch, 0), 1);
  std::vector<SimRequest> log = SimTakeLog(sim_);
  ASSERT_EQ(log.size(), 1u);
  // Command C8 with parameter 01 and length 0x96 = 150.
  Bytes expected = {0x01, 0x01, 0x02, 0xC8, 0x01, 0x96};
  expected.insert(expected.end(), 150, 0x11);
  expected.push_back(0x03);
  EXPECT_EQ(log[0].bytes, expected);  // 157 bytes
  EXPECT_TRUE(log[0].oneRead);        // sent in one write
  EXPECT_EQ(Memory(MachineNow(), kOneTouchAddress, 150), Bytes(150, 0x11));

  ASSERT_EQ(DownloadRecord(nullptr, kListSpeedDial, 1), 1);
  EXPECT_EQ(Table(g_speedDialTable + 90, 90), Memory(original_, kSpeedDialAddress + 90, 90));
  EXPECT_EQ(Table(g_speedDialTable, 90), Bytes(90, 0));  // only record 2 changed
  EXPECT_EQ(DownloadRecord(nullptr, kListGroup, 27), 0);  // there is no One Touch 28
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(LinkTransfer, DamagedMemoryRepliesFailTheBlockAndKeepWhatArrived) {
  struct Case {
    const char* name;
    SimFault fault;
  };
  // Each fault hits the second 0xC4 reply, the second One Touch chunk.
  const Case cases[] = {
      {"wrong count", {kFaultWrongLength, 0xC4, 2}},
      {"bad end mark", {kFaultBadEndMark, 0xC4, 2}},
      {"wrong command code", {kFaultWrongCommand, 0xC4, 2}},
  };
  StartMachine();
  // Short timeouts make every failing case end quickly.
  g_portTimeouts = PortTimeouts{20, 0, 60, 10, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xEE fill marks the bytes the download never wrote.
    std::memset(g_oneTouchTable, 0xEE, sizeof g_oneTouchTable);
    g_messages.clear();
    SimSetFaults(sim_, {c.fault});
    // Reconnects each round, because the port is closed after every case.
    ASSERT_TRUE(ConnectMachine());
    EXPECT_EQ(DownloadAll(nullptr), 0);
    ClosePort();
    EXPECT_EQ(g_messages, (std::vector<std::string>{"Local Setup - RIMO|Error reading/writing machine data!"}));
    EXPECT_EQ(g_statusTexts.back(), "Local Setup");
    // The first chunk arrived; the failed second one changed nothing.
    EXPECT_EQ(Table(g_oneTouchTable, 255), Memory(original_, kOneTouchAddress, 255));
    EXPECT_EQ(g_oneTouchTable[255], 0xEE);
    EXPECT_EQ(g_transferReport.failedStep, kStepOneTouch);
    EXPECT_EQ(g_transferReport.failedBytes, 255u);
  }
}

TEST_F(LinkTransfer, ADamagedByteFailsInAHeaderAndPassesUnseenInData) {
  StartMachine();
  // Offsets count everything the machine sends: the 20-byte handshake
  // reply, the 7-byte SetAddress answer, then the first ReadMemory reply
  // whose data starts 6 bytes in.
  SimSetFaults(sim_, {{kFaultDamageByte, 0, 0, 20 + 7 + 6 + 10}});
  ASSERT_TRUE(ConnectMachine());
  ASSERT_EQ(DownloadArea(nullptr, kListOneTouch), 1);  // the link has no checksum
  ClosePort();
  Bytes expected = Memory(original_, kOneTouchAddress, 4050);
  expected[10] ^= 0xFF;
  EXPECT_EQ(Table(g_oneTouchTable, 4050), expected);

  const ULONGLONG sent = SimGetStats(sim_).bytesOut;
  // Offset 20 + 7 + 3 hits byte 3 of the first ReadMemory reply, its command code in 01 01 02 cmd.
  SimSetFaults(sim_, {{kFaultDamageByte, 0, 0, static_cast<DWORD>(sent + 20 + 7 + 3)}});
  ASSERT_TRUE(ConnectMachine());
  EXPECT_EQ(DownloadArea(nullptr, kListOneTouch), 0);  // the command code of the reply is checked
  EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(LinkTransfer, BytesLostMidBlockFailTheDownloadAfterTheEarlierAreasArrived) {
  // The 20th C4 reply comes after 16 One Touch chunks and 3 Speed Dial chunks. It loses bytes.
  StartMachine({{kFaultDropBytes, 0xC4, 20, 10}});  // the fourth chunk of the Speed Dial area
  g_portTimeouts = PortTimeouts{20, 0, 60, 10, 100};
  ASSERT_TRUE(ConnectMachine());
  EXPECT_EQ(DownloadAll(nullptr), 0);
  EXPECT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(Table(g_oneTouchTable, 4050), Memory(original_, kOneTouchAddress, 4050));
  EXPECT_EQ(g_transferReport.stepsDone, 1u << kStepOneTouch);
  EXPECT_EQ(g_transferReport.failedStep, kStepSpeedDial);
  EXPECT_EQ(g_transferReport.failedBytes, 3u * 255);
  EXPECT_EQ(Table(g_speedDialTable, 765), Memory(original_, kSpeedDialAddress, 765));
}

TEST_F(LinkTransfer, ShortHandshakeFailsAfterSixEmptyReadsAndClosesThePort) {
  // The handshake reply stops short of its 20 bytes.
  StartMachine({{kFaultShortHandshake, 0, 0, 12}});
  constexpr DWORD kRead = 100;
  g_portTimeouts = PortTimeouts{20, 0, kRead, 10, 100};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ConnectMachine());
  // Six reads, each waiting its full 100 ms total constant with a zero multiplier, take at least
  // 600 ms.
  EXPECT_GE(ElapsedMs(start), 6 * static_cast<long>(kRead));
  EXPECT_EQ(g_port, nullptr);
  EXPECT_TRUE(g_messages.empty());  // a machine that does not answer is not reported by Connect
}

TEST_F(LinkTransfer, SilentMachineAndMissingPortFailConnect) {
  StartMachine({{kFaultSilence}});
  g_portTimeouts = PortTimeouts{20, 0, 50, 10, 100};
  EXPECT_FALSE(ConnectMachine());
  EXPECT_TRUE(g_messages.empty());

  setenv("MFP_COM4", "/nonexistent/device", 1);
  EXPECT_EQ(Connect(nullptr, 4, 38400), INVALID_HANDLE_VALUE);
  EXPECT_EQ(g_port, nullptr);
  EXPECT_EQ(g_messages, (std::vector<std::string>{"Local Setup - RIMO|Error opening com port !"}));
}

TEST_F(LinkTransfer, WriteFailureMidUploadIsReportedAndLeavesEarlierWrites) {
  // The 3rd WriteMemory answer is wrong: the One Touch area fails after two chunks.
  StartMachine({{kFaultWrongCommand, 0xC6, 3}});
  g_portTimeouts = PortTimeouts{20, 0, 60, 10, 100};
  ASSERT_TRUE(ConnectMachine());
  std::memset(g_oneTouchTable, 0x44, sizeof g_oneTouchTable);
  EXPECT_EQ(UploadAll(nullptr), 0);
  EXPECT_EQ(g_messages.size(), 1u);
  EXPECT_TRUE(g_transferReport.writing);
  EXPECT_EQ(g_transferReport.failedStep, kStepOneTouch);
  // The machine applied the third chunk before answering wrongly; nothing is undone.
  EXPECT_EQ(Memory(MachineNow(), kOneTouchAddress, 3 * 255), Bytes(3 * 255, 0x44));
  // The upload stopped before any finish request reached the machine.
  EXPECT_EQ(SimGetStats(sim_).finishes, 0u);
}

TEST_F(LinkTransfer, ProgressStaysWithinItsPartAndIsClearedAfterEveryStep) {
  StartMachine();
  struct Seen {
    int begins = 0, ends = 0;
    bool overrun = false;
    DWORD lastRunning = 0, lastTotal = 0;
  } seen;
  // The callbacks are: begin, update with running and total, and end. &seen is passed back to each
  // as its context.
  ProgressView view{[](void* c, DWORD) { ++static_cast<Seen*>(c)->begins; },
                    [](void* c, DWORD running, DWORD total) {
                      auto* s = static_cast<Seen*>(c);
                      // Flags a running count past total, or a bar wider than 96 units.
                      if (running > total || ProgressExtent(running, total, 96) > 96) s->overrun = true;
                      s->lastRunning = running;
                      s->lastTotal = total;
                    },
                    [](void* c) { ++static_cast<Seen*>(c)->ends; }, &seen};
  SetProgressView(&view);
  ASSERT_TRUE(ConnectMachine());
  ASSERT_EQ(DownloadAll(nullptr), 1);
  // One begin and end pair for each of the five chunked areas in the download.
  EXPECT_EQ(seen.begins, 5);
  EXPECT_EQ(seen.ends, 5);
  EXPECT_FALSE(seen.overrun);
  // The last area shown is block C, 2048 bytes.
  EXPECT_EQ(seen.lastRunning, 2048u);
  EXPECT_EQ(seen.lastTotal, 2048u);
}

TEST_F(LinkTransfer, PacedMachineTakesTheWireTime) {
  // pace = true makes the simulator take real wire time for each byte.
  StartMachine({}, true);
  ASSERT_TRUE(ConnectMachine());
  BYTE record[150];
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ReadOneTouch(1, record), 1);
  // 7 bytes out and 157 back at 38400 baud, 10 bits a byte: about 43 ms.
  EXPECT_GE(ElapsedMs(start), 40);
  EXPECT_EQ(Bytes(record, record + 150), Memory(original_, kOneTouchAddress, 150));
}

}  // namespace
