// mfpset and mfpdir over one data file: both go through the same document,
// so what one stores the other shows, and neither loses what the machine
// keeps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "sim.h"

namespace {

// Exit status and combined output of one tool run; status stays -1 when the pipe could not open or
// the tool did not exit normally.
struct ToolRun {
  int status;
  std::string output;  // standard output and standard error together
};

ToolRun RunTool(const std::string& tool, const std::string& arguments) {
  // The line goes through the shell, so 2>&1 merges both streams and any argument with spaces must
  // carry its own quotes, as the UTF-8 name assignment does.
  const std::string command = std::string(MFP_BIN_DIR) + "/" + tool + " " + arguments + " 2>&1";
  ToolRun run{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  // A tool ended by a signal reports -1 rather than an exit code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Address in the simulated memory image where the Speed Dial bytes start.
constexpr DWORD kSpeedDialAt = 0xC020D2;

class SharedDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = std::getenv("MFP_WINDIR");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = root + "/" + name + ".dat";
    backup_ = root + "/" + name + ".bak";
    SimImage image;
    SimDefaultImage(&image);
    // The stored blocks and option status start from the simulator's default image: 256 bytes of
    // block A, 512 of B and 2048 of C.
    std::memcpy(g_storedBlockA, SimMemoryAt(image, 0xC00200), 256);
    std::memcpy(g_storedBlockB, SimMemoryAt(image, 0xC00300), 512);
    std::memcpy(g_storedBlockC, SimMemoryAt(image, 0xC00500), 2048);
    std::memcpy(g_optionStatusBlock, image.options, sizeof image.options);
    // The record holds an old name; block C, which the machine keeps, the
    // current one.
    ResetMachineInfo();
    // CURRENT NAME is encoded into block C, then the record is changed to STALE NAME before
    // writing, so the file holds two different names.
    std::strcpy(g_machineInfo.name, "CURRENT NAME");
    EncodeMachineName(g_storedBlockC, g_machineInfo);
    std::strcpy(g_machineInfo.name, "STALE NAME");
    ASSERT_EQ(WriteDataFile(path_.c_str()), 1);
    // The untouched file, kept so a refused set can be shown to leave it byte for byte the same.
    before_ = FileBytes(path_);
  }
  // Every tool call writes to this test's own backup file, never a shared one.
  std::string Options() const { return "--backup " + backup_ + " "; }

  std::string path_, backup_;
  std::vector<BYTE> before_;
};

TEST_F(SharedDocument, TheMachineNameComesFromBlockCAndAUtf8NameReachesIt) {
  ToolRun run = RunTool("mfpset", Options() + "show " + path_ + " info");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\"CURRENT NAME\""), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("STALE"), std::string::npos) << run.output;

  // UTF-8 J\xC3\xBCrg M\xC3\xBCller on the command line; the single quotes keep it one shell word.
  run = RunTool("mfpset", Options() + "set " + path_ + " 'info.name=J\xC3\xBCrg M\xC3\xBCller'");
  ASSERT_EQ(run.status, 0) << run.output;
  // Another front end's edit of the same file keeps the name.
  run = RunTool("mfpdir", Options() + "set " + path_ + " speeddial 3 --fax 0123");
  ASSERT_EQ(run.status, 0) << run.output;
  run = RunTool("mfpdir", Options() + "info " + path_);
  EXPECT_NE(run.output.find("Name: J\xC3\xBCrg M\xC3\xBCller"), std::string::npos) << run.output;
  run = RunTool("mfpset", Options() + "show " + path_ + " info");
  EXPECT_NE(run.output.find("\"J\xC3\xBCrg M\xC3\xBCller\""), std::string::npos) << run.output;

  // In the file: ANSI in the record, the machine's characters in block C.
  const std::vector<BYTE> file = FileBytes(path_);
  // The record holds the ANSI form: one 0xFC byte for each two-byte UTF-8 u-umlaut.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + kFileMachineInfo), "J\xFCrg M\xFCller");
  MachineInfo fromC{};
  // Decoding block C back must give the same ANSI string as the record, so the two copies agree.
  DecodeMachineName(&fromC, file.data() + kFileSettingsC);
  EXPECT_STREQ(fromC.name, "J\xFCrg M\xFCller");
  const std::array<BYTE, 3> machineText{'J', 129, 'r'};  // u-umlaut is 129 on the machine
  // Searched only from kFileSettingsC up to kFileMachineRecord, so the match has to lie in block
  // C's bytes and not in the record.
  EXPECT_NE(std::search(file.begin() + kFileSettingsC, file.begin() + kFileMachineRecord, machineText.begin(),
                        machineText.end()),
            file.begin() + kFileMachineRecord);
}

// A value that the blocks keep only in another state is refused with the
// reason, and the file stays as it was; in that state it is stored.
TEST_F(SharedDocument, ValuesTheBlocksWouldNotKeepAreRefusedWithTheReason) {
  struct Case {
    const char* assignments;
    int status;
    const char* says;
  };
  // Refused cases expect exit status 1 and their reason; accepted ones expect 0, and their message
  // is not checked.
  const Case cases[] = {
      {"comm.pbx=PSTN comm.prefix=9", 1, "comm.prefix was not stored: the PRE-FIX is kept only with comm.pbx=PBX"},
      {"admin.remoteMonitor=Limit admin.remotePassword=1234", 1,
       "admin.remotePassword was not stored: the remote password is kept only with admin.remoteMonitor=Full"},
      {"comm.pbx=PBX comm.prefix=9", 0, ""},
      {"admin.remoteMonitor=Full admin.remotePassword=1234", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments);
    // Rewritten from the globals each pass so an accepted case cannot carry over; the globals are
    // unchanged since SetUp, so the file equals before_ again.
    ASSERT_EQ(WriteDataFile(path_.c_str()), 1);
    const ToolRun run = RunTool("mfpset", Options() + "set " + path_ + " " + c.assignments);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.status) {
      EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
      // A refusal leaves not a single byte changed.
      EXPECT_EQ(FileBytes(path_), before_);
    } else {
      EXPECT_NE(FileBytes(path_), before_);
      // The last assignment is the one read back: for comm.pbx=PBX comm.prefix=9 the key is
      // comm.prefix=9 and the field comm.prefix.
      const std::string key = std::string(c.assignments).substr(std::string(c.assignments).rfind(' ') + 1);
      const std::string field = key.substr(0, key.find('='));
      // Lists everything with --secrets, then takes the line that starts with the field name and a
      // space.
      const ToolRun shown = RunTool("mfpset", Options() + "--secrets show " + path_);
      const size_t at = shown.output.find(field + " ");
      ASSERT_NE(at, std::string::npos) << shown.output;
      const std::string line = shown.output.substr(at, shown.output.find('\n', at) - at);
      // The value must appear quoted in that line, for example "9" for comm.prefix.
      EXPECT_NE(line.find("\"" + key.substr(key.find('=') + 1) + "\""), std::string::npos) << line;
    }
  }
}

TEST_F(SharedDocument, DownloadWritesTheBackupAndUploadKeepsTheMachinesSpeedDialTail) {
  SimConfig config;
  SimDefaultImage(&config.image);
  BYTE* tail = SimMemoryAt(config.image, kSpeedDialAt + kFileSpeedDialBytes);
  // Tail pattern 0xA0 ^ i, so byte 0 is 0xA0 and byte 1 is 0xA1; the download copies it into the
  // new file.
  for (int i = 0; i < 900; ++i) tail[i] = static_cast<BYTE>(0xA0 ^ i);
  const std::vector<BYTE> machineTail(tail, tail + 900);
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  ASSERT_NE(sim, nullptr) << error;
  ASSERT_TRUE(SimStart(sim));
  const std::string device = "--device " + SimDevicePath(sim) + " ";
  const std::string fresh = path_ + ".new";

  // Both tool results are checked only after SimDestroy, so a failing ASSERT cannot skip
  // destroying the simulator.
  const ToolRun download = RunTool("mfpset", Options() + device + "download " + fresh);
  // The machine loses its tail bytes meanwhile; the upload must give back
  // what the machine holds, never zeros.
  SimImage now;
  SimGetImage(sim, &now);
  std::memset(SimMemoryAt(now, kSpeedDialAt + kFileSpeedDialBytes), 0x3C, 900);
  SimSetImage(sim, now);
  const ToolRun upload = RunTool("mfpset", Options() + device + "upload " + fresh);
  SimGetImage(sim, &now);
  SimDestroy(sim);

  ASSERT_EQ(download.status, 0) << download.output;
  const std::vector<BYTE> backup = FileBytes(backup_);
  ASSERT_EQ(backup.size(), kDataFileSize);
  const std::vector<BYTE> file = FileBytes(fresh);
  // The backup the download wrote holds the same bytes as the file it produced.
  EXPECT_TRUE(std::equal(backup.begin(), backup.end(), file.begin()));
  ASSERT_EQ(upload.status, 0) << upload.output;
  const BYTE* after = SimMemoryAt(now, kSpeedDialAt + kFileSpeedDialBytes);
  // The tail reads 0x3C, what the machine held at upload time, not the 0xA0 ^ i the file holds, so
  // the upload took the tail from the machine.
  EXPECT_EQ(std::vector<BYTE>(after, after + 900), std::vector<BYTE>(900, 0x3C));
}

}  // namespace
