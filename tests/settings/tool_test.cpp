// mfpset on a data file: values the pages refuse leave the file as it was
// with the page's message, accepted values land in the stored blocks, and
// secrets stay off the terminal unless asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image.h"
#include "run_tool.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "sim.h"

namespace {

using mfptest::ToolRun;

ToolRun RunTool(const std::string& arguments) {
  return mfptest::RunCommand(std::string(MFP_BIN_DIR) + "/mfpset " + arguments);
}

std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

constexpr size_t kFileB = 13397;
constexpr size_t kFileC = 13909;

class MfpsetTool : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(std::getenv("MFP_WINDIR")) + "/settings-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    SimImage image;
    SimDefaultImage(&image);
    std::memcpy(g_storedBlockA, SimMemoryAt(image, 0xC00200), 256);
    std::memcpy(g_storedBlockB, SimMemoryAt(image, 0xC00300), 512);
    std::memcpy(g_storedBlockC, SimMemoryAt(image, 0xC00500), 2048);
    std::memcpy(g_optionStatusBlock, image.options, sizeof image.options);
    g_storedBlockC[788] = 0x41;  // ADF and FNIC kit
    // A Memory RX password and a POP3 password to keep off the terminal.
    std::memcpy(g_storedBlockC + 626, "\x04\x20" "7351", 6);
    std::memcpy(g_storedBlockC + 434, "\x06" "sesame", 7);
    ResetMachineInfo();
    std::strcpy(g_machineInfo.name, "RIMO OFFICE");
    ASSERT_EQ(WriteDataFile(path_.c_str()), 1);
    before_ = FileBytes(path_);
    ASSERT_EQ(before_.size(), 16469u);
  }
  std::string path_;
  std::vector<BYTE> before_;
};

TEST_F(MfpsetTool, RefusedValuesShowThePagesMessageAndLeaveTheFile) {
  struct Case {
    const char* assignment;
    const char* message;
  };
  const Case cases[] = {
      {"machine.energySaving=241", "Invalid value : must be within 1 to 240 !"},
      {"machine.energySaving=", "'' is not a valid integer value !"},
      {"rx.password=123", "Invalid password : must be within 0000 to 9999 !"},
      {"rx.onMinute=60", "Invalid value : must be within 0 to 59 !"},
      {"ifax.serverTimeout=4", "Invalid value : must be within 5 to 120 !"},
      {"paper.customX=100", "Invalid value : must be within 140 to 432 !"},
      {"admin.accessNumber.3=12", "Invalid access number : must be within 001 to 999 !"},
      {"email1.emailAddress=nobody", "E-Mail address is invalid !"},
      {"copy1.paperPriority=Multi-Bypass", "not installed"},
      {"machine.energySaving=60 paper.trayUnit.4=Inch", "not installed"},  // nothing is written
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.assignment);
    const ToolRun run = RunTool("set " + path_ + " " + k.assignment);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(k.message), std::string::npos) << run.output;
    EXPECT_EQ(FileBytes(path_), before_);
  }
}

TEST_F(MfpsetTool, AcceptedValuesLandInTheStoredBlocksOnly) {
  const ToolRun run = RunTool("set " + path_ +
                          " machine.energySaving=60 ifax.ipAddress=192.168.1.10 rx.onHour=23 rx.onMinute=59"
                          " copy1.paperPriority='Tray 2' info.name='FRONT DESK'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<BYTE> after = FileBytes(path_);
  ASSERT_EQ(after.size(), before_.size());
  EXPECT_EQ(after[kFileB + 36], 60);
  EXPECT_EQ(after[kFileB + 22], 17);
  EXPECT_EQ(std::vector<BYTE>(after.begin() + kFileC + 542, after.begin() + kFileC + 547),
            (std::vector<BYTE>{4, 192, 168, 1, 10}));
  EXPECT_EQ(std::vector<BYTE>(after.begin() + kFileC + 632, after.begin() + kFileC + 634),
            (std::vector<BYTE>{0x60, 0xBF}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data()) + 3), "FRONT DESK");
  // The directory tables and the records around the blocks are untouched.
  EXPECT_TRUE(std::equal(before_.begin() + 91, before_.begin() + 13141, after.begin() + 91));
  EXPECT_TRUE(std::equal(before_.begin() + 15957, before_.end(), after.begin() + 15957));
}

// A FIFO is refused at once, a read-only file is not replaced, and a name
// from the file that holds an escape sequence is shown escaped.
TEST_F(MfpsetTool, HostileFilesAndTextsAreRefusedOrEscaped) {
  const std::string fifo = path_ + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ToolRun run = RunTool("show " + fifo);  // blocked in open before
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("cannot read " + fifo + ": not a regular file"), std::string::npos) << run.output;
  unlink(fifo.c_str());

  // The name shown is the one block C keeps (the record is refreshed from it).
  std::vector<BYTE> bytes = before_;
  bytes[kFileC + 95] = 0x1B;
  bytes[kFileC + 96] = '[';
  std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  run = RunTool("show " + path_ + " info");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos);
  EXPECT_NE(run.output.find("\\x1B[MO OFFICE"), std::string::npos) << run.output;

  ASSERT_EQ(chmod(path_.c_str(), 0400), 0);
  run = RunTool("set " + path_ + " machine.energySaving=60");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("cannot write " + path_ + ": Permission denied"), std::string::npos) << run.output;
  EXPECT_EQ(FileBytes(path_), bytes);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  chmod(path_.c_str(), 0600);
}

TEST_F(MfpsetTool, SecretsAreShownOnlyWhenAskedAndThenSaySo) {
  const ToolRun hidden = RunTool("show " + path_);
  ASSERT_EQ(hidden.status, 0) << hidden.output;
  EXPECT_EQ(hidden.output.find("7351"), std::string::npos);
  EXPECT_EQ(hidden.output.find("sesame"), std::string::npos);
  EXPECT_NE(hidden.output.find("rx.password"), std::string::npos);
  EXPECT_NE(hidden.output.find("E-Mail Setting(2)"), std::string::npos);
  EXPECT_NE(hidden.output.find("Machine Setting"), std::string::npos);

  const ToolRun shown = RunTool("--secrets show " + path_ + " email2");
  ASSERT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("secrets are shown"), std::string::npos);
  EXPECT_NE(shown.output.find("\"sesame\"   <- secret shown"), std::string::npos);

  // A refused secret is not echoed either.
  const ToolRun refused = RunTool("set " + path_ + " rx.password=98x");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output.find("98x"), std::string::npos) << refused.output;
}

TEST_F(MfpsetTool, PagesTheConfigurationDoesNotOfferAreNotShown) {
  g_storedBlockC[788] = 0x00;
  ASSERT_EQ(WriteDataFile(path_.c_str()), 1);
  const ToolRun run = RunTool("show " + path_);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Copy Setting(2): not offered"), std::string::npos);
  EXPECT_NE(run.output.find("E-Mail Setting(1): not offered"), std::string::npos);
  EXPECT_EQ(run.output.find("email1.senderName"), std::string::npos);
}

// The tool's upload merges the file's settings into what the machine holds
// now, and the file then holds the blocks as sent.
TEST_F(MfpsetTool, UploadMergesTheFilesSettingsIntoTheMachinesBlocks) {
  ASSERT_EQ(RunTool("set " + path_ + " machine.energySaving=90").status, 0);
  SimConfig config;
  SimDefaultImage(&config.image);
  SimMemoryAt(config.image, 0xC00500 + 1000)[0] = 0x5A;  // machine state no record covers
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  ASSERT_NE(sim, nullptr) << error;
  ASSERT_TRUE(SimStart(sim));
  const ToolRun run = RunTool("--device " + SimDevicePath(sim) + " upload " + path_);
  SimImage after;
  SimGetImage(sim, &after);
  SimDestroy(sim);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(SimMemoryAt(after, 0xC00300 + 36)[0], 90);
  EXPECT_EQ(SimMemoryAt(after, 0xC00500 + 1000)[0], 0x5A);
  const std::vector<BYTE> file = FileBytes(path_);
  EXPECT_EQ(file[kFileC + 1000], 0x5A);
  EXPECT_EQ(file[kFileB + 36], 90);
}

// --verify reads the areas again: a byte damaged on the line during a
// download leaves the file as it was; an undamaged upload is confirmed.
TEST_F(MfpsetTool, VerifyFindsADamagedByteAndConfirmsAGoodTransfer) {
  SimConfig config;
  SimDefaultImage(&config.image);
  config.faults = {{kFaultDamageByte, 0, 0, 2000}};
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  ASSERT_NE(sim, nullptr) << error;
  ASSERT_TRUE(SimStart(sim));
  const ToolRun damaged = RunTool("--verify --device " + SimDevicePath(sim) + " download " + path_);
  const std::vector<BYTE> afterDamage = FileBytes(path_);
  const ToolRun upload = RunTool("--verify --device " + SimDevicePath(sim) + " upload " + path_);
  SimDestroy(sim);
  EXPECT_EQ(damaged.status, 4) << damaged.output;
  EXPECT_NE(damaged.output.find("the One Touch area read again differs"), std::string::npos) << damaged.output;
  EXPECT_EQ(afterDamage, before_);
  EXPECT_EQ(upload.status, 0) << upload.output;
  EXPECT_NE(upload.output.find("verified"), std::string::npos) << upload.output;
}

}  // namespace
