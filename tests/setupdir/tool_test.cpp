// The directory command as a user runs it, against the simulated machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_tool.h"
#include "sim.h"
#include "win/windir.h"

namespace {

using Bytes = std::vector<BYTE>;

using RunResult = mfptest::ToolRun;

constexpr DWORD kOneTouchAddress = 0xC01100;
constexpr DWORD kSpeedDialAddress = 0xC020D2;
constexpr DWORD kSettingsC = 0xC00500;

class DirectoryTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mfp::WindowsRoot() + "/dir-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(mfp::MakeDirs(folder_));
    file_ = folder_ + "/office.dat";
    SimDefaultImage(&config_.image);
  }
  void Start() {
    std::string error;
    sim_ = SimCreate(config_, &error);
    ASSERT_NE(sim_, nullptr) << error;
    SimStart(sim_);
  }
  void TearDown() override {
    if (sim_) SimDestroy(sim_);
  }
  // Runs mfpdir with a backup file of this test's own.
  RunResult Run(const std::string& arguments) {
    return mfptest::RunCommand(std::string(MFP_BIN_DIR) + "/mfpdir --backup " + folder_ + "/KORDARIMO.BAK " +
                               arguments);
  }
  std::string Device() { return "--port COM1 --device " + SimDevicePath(sim_); }
  Bytes Machine(DWORD address, DWORD length) {
    SimImage image;
    SimGetImage(sim_, &image);
    const BYTE* at = SimMemoryAt(image, address);
    return Bytes(at, at + length);
  }
  Bytes File() {
    std::ifstream in(file_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder_, file_;
  SimConfig config_;
  Simulator* sim_ = nullptr;
};

TEST_F(DirectoryTool, DownloadEditUploadChangesExactlyTheEditedRecords) {
  Start();
  const Bytes oneTouchBefore = Machine(kOneTouchAddress, 4050);
  const Bytes speedDialBefore = Machine(kSpeedDialAddress, 9900);

  RunResult r = Run(Device() + " download " + file_);
  ASSERT_EQ(r.status, 0) << r.output;
  const Bytes downloaded = File();
  ASSERT_EQ(downloaded.size(), 16469u);
  EXPECT_EQ(Bytes(downloaded.begin() + 91, downloaded.begin() + 91 + 4050), oneTouchBefore);
  // The backup holds the download although nothing was saved by hand.
  std::ifstream backup(folder_ + "/KORDARIMO.BAK", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(backup), {}), downloaded);

  r = Run("list " + file_ + " onetouch");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("SUB or Encode Mode"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("02   SALES                 0319876543"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("22:30"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("support@example.com"), std::string::npos) << r.output;
  r = Run("list " + file_ + " speeddial");
  EXPECT_EQ(r.output.find("Batch Time"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("14.4K"), std::string::npos) << r.output;

  // Edits: a new One Touch 10, Speed Dial 003 renamed, Speed Dial 002 deleted
  // (which also drops nothing: it is in no Group), One Touch 01 leaves the
  // Group on 05 by becoming a combination key.
  ASSERT_EQ(Run("set " + file_ + " onetouch 10 --fax 0123456 --name \"NEW\" --hour 8 --minute 15").status, 0);
  ASSERT_EQ(Run("set " + file_ + " speeddial 3 --name COURIER2").status, 0);
  ASSERT_EQ(Run("delete " + file_ + " speeddial 2").status, 0);
  r = Run("set " + file_ + " onetouch 1 --fax 0312+");
  ASSERT_EQ(r.status, 0) << r.output;
  r = Run("members " + file_ + " 5");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("001  HEAD OFFICE"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("002  SALES"), std::string::npos) << r.output;

  // The machine's name travels in settings block C.
  r = Run("info " + file_ + " --name \"RIMO BRANCH\"");
  ASSERT_EQ(r.status, 0) << r.output;

  // The file remembers the port (COM1) and the speed; the device plays it.
  EXPECT_EQ(File()[3 + 86], 0);
  r = Run("--device " + SimDevicePath(sim_) + " --speed 19200 upload " + file_);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(File()[3 + 87], 1);  // the speed given for one upload is not saved
  // (The settings blocks are the settings model's upload merge; only the
  // name is checked here.)
  const Bytes name = Machine(kSettingsC + 94, 12);
  EXPECT_EQ(std::string(name.begin() + 1, name.end()), "RIMO BRANCH");
  EXPECT_EQ(name[0], 11);
  const Bytes oneTouchAfter = Machine(kOneTouchAddress, 4050);
  const Bytes speedDialAfter = Machine(kSpeedDialAddress, 9900);
  std::vector<int> changedOneTouch, changedSpeedDial;
  for (int i = 0; i < 27; ++i)
    if (std::memcmp(&oneTouchBefore[i * 150], &oneTouchAfter[i * 150], 150) != 0) changedOneTouch.push_back(i + 1);
  for (int i = 0; i < 110; ++i)
    if (std::memcmp(&speedDialBefore[i * 90], &speedDialAfter[i * 90], 90) != 0) changedSpeedDial.push_back(i + 1);
  EXPECT_EQ(changedOneTouch, (std::vector<int>{1, 5, 10}));
  EXPECT_EQ(changedSpeedDial, (std::vector<int>{2, 3}));  // the bytes past record 100 are the machine's
  EXPECT_EQ(oneTouchAfter[0 * 150 + 1], 0x44);
  EXPECT_EQ(oneTouchAfter[9 * 150 + 1], 0x42);
  EXPECT_EQ(oneTouchAfter[4 * 150 + 0], 3);  // the Group lost one member
  EXPECT_EQ(Bytes(speedDialAfter.begin() + 90, speedDialAfter.begin() + 180), Bytes(90, 0));
}

TEST_F(DirectoryTool, AreaAndRecordTransfersKeepGroupsAndTheMachinesTail) {
  Start();
  ASSERT_EQ(Run(Device() + " download " + file_).status, 0);
  // At the panel, Speed Dial 001 (a member of the Group on key 05) is erased.
  SimImage image;
  SimGetImage(sim_, &image);
  std::memset(SimMemoryAt(image, kSpeedDialAddress), 0, 90);
  SimSetImage(sim_, image);
  RunResult r = Run(Device() + " get " + file_ + " speeddial");
  ASSERT_EQ(r.status, 0) << r.output;
  r = Run("members " + file_ + " 5");
  EXPECT_EQ(r.output.find("(Speed Dial)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("003  SUPPORT"), std::string::npos) << r.output;

  // One record goes up alone.
  ASSERT_EQ(Run("set " + file_ + " onetouch 2 --name BUYER").status, 0);
  const Bytes oneTouchBefore = Machine(kOneTouchAddress, 4050);
  r = Run(Device() + " put " + file_ + " onetouch 2");
  ASSERT_EQ(r.status, 0) << r.output;
  const Bytes oneTouchAfter = Machine(kOneTouchAddress, 4050);
  for (int i = 0; i < 27; ++i)
    EXPECT_EQ(std::memcmp(&oneTouchBefore[i * 150], &oneTouchAfter[i * 150], 150) != 0, i == 1) << i;
  EXPECT_EQ(std::string(oneTouchAfter.begin() + 150 + 27, oneTouchAfter.begin() + 150 + 32), "BUYER");

  // The Speed Dial area goes up with the machine's own bytes after record 100.
  const Bytes tail = Machine(kSpeedDialAddress + 9000, 900);
  ASSERT_EQ(Run("delete " + file_ + " speeddial 3").status, 0);
  r = Run(Device() + " put " + file_ + " speeddial");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Machine(kSpeedDialAddress + 9000, 900), tail);
  EXPECT_EQ(Machine(kSpeedDialAddress + 180, 90), Bytes(90, 0));
  const Bytes file = File();
  EXPECT_EQ(Bytes(file.begin() + 4141, file.begin() + 4141 + 9000), Machine(kSpeedDialAddress, 9000));
}

TEST_F(DirectoryTool, RefusedValuesGiveTheDialogsMessages) {
  ASSERT_EQ(Run("new " + file_).status, 0);
  const Bytes empty = File();
  ASSERT_EQ(empty.size(), 16469u);
  struct Case {
    const char* arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"set FILE onetouch 1 --fax 123 --hour 24", 2, "Invalid value : must be within 0 to 23 !"},
      {"set FILE onetouch 1 --fax 123 --minute 60", 2, "Invalid value : must be within 0 to 59 !"},
      {"set FILE onetouch 1 --name X", 2, "Phone number must be specified !"},
      {"set FILE speeddial 1 --email a@b", 2, "E-Mail address is invalid !"},
      {"set FILE speeddial 1 --email \"\"", 2, "E-Mail address  must be specified !"},
      {"set FILE onetouch 1 --fax 12+3", 2, "(it keeps \"12+\")"},
      {"set FILE onetouch 1 --fax 1 --sub 12P", 2, "(it keeps \"12\")"},
      {"set FILE speeddial 1 --fax 1 --hour 3", 2, "Speed Dial has no batch time"},
      {"set FILE onetouch 28 --fax 1", 2, "must be 1..27"},
      {"group FILE 4 --add speeddial:1", 2, "not a candidate"},
      {"group FILE 4", 2, "Group name ?"},
      {"delete FILE speeddial 5", 2, "not offered"},
  };
  for (const Case& c : cases) {
    std::string arguments = c.arguments;
    arguments.replace(arguments.find("FILE"), 4, file_);
    const RunResult r = Run(arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
  }
  EXPECT_EQ(File(), empty);  // nothing refused was saved

  // An empty hour is accepted as 0; the Group takes its member.
  ASSERT_EQ(Run("set " + file_ + " speeddial 1 --fax 1 --name ONE").status, 0);
  RunResult r = Run("group " + file_ + " 4 --name TEAM --add speeddial:1");
  ASSERT_EQ(r.status, 0) << r.output;
  r = Run("list " + file_ + " group");
  EXPECT_NE(r.output.find("04   TEAM"), std::string::npos) << r.output;
  // Overwriting a Group with an entry needs Yes.
  r = Run("set " + file_ + " onetouch 4 --fax 5");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("This key is already used by Group,"), std::string::npos) << r.output;
  r = Run("--yes set " + file_ + " onetouch 4 --fax 5");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(DirectoryTool, AForeignFileIsReportedAndLeftAlone) {
  std::ofstream(file_, std::ios::binary) << std::string(16469, 'Z');
  const Bytes foreign = File();
  for (const char* command : {"list FILE onetouch", "set FILE onetouch 1 --fax 1", "info FILE"}) {
    std::string arguments = command;
    arguments.replace(arguments.find("FILE"), 4, file_);
    const RunResult r = Run(arguments);
    EXPECT_EQ(r.status, 4) << command;
    EXPECT_NE(r.output.find("not a readable data file"), std::string::npos) << r.output;
  }
  EXPECT_EQ(File(), foreign);
  Start();
  const RunResult r = Run(Device() + " download " + file_);
  EXPECT_EQ(r.status, 4) << r.output;
  EXPECT_EQ(File(), foreign);
  EXPECT_EQ(Run("list " + folder_ + "/missing.dat onetouch").status, 4);
}

TEST_F(DirectoryTool, MachineInformationAndCopyPaste) {
  ASSERT_EQ(Run("new " + file_).status, 0);
  RunResult r = Run("info " + file_ + " --name \"Büro Süd\" --phone \"+44 20-1\" --port COM3 --speed 19200");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Name: Büro Süd"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("COM3"), std::string::npos) << r.output;
  const Bytes file = File();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[3]), 8), "B\xFCro S\xFC" "d");
  EXPECT_EQ(file[3 + 86], 2);
  EXPECT_EQ(file[3 + 87], 0);
  EXPECT_EQ(Run("info " + file_ + " --phone 12a").status, 2);
  // The euro sign is ANSI but not a character the name field takes; a CJK
  // character is not ANSI at all.
  r = Run("info " + file_ + " --name \"\xE2\x82\xAC\"");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("does not take"), std::string::npos) << r.output;
  r = Run("info " + file_ + " --name \"\xE4\xB8\x80\"");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("cannot keep"), std::string::npos) << r.output;
  EXPECT_EQ(File(), file);

  ASSERT_EQ(Run("set " + file_ + " speeddial 7 --fax 0800 --name SEVEN --sub 1 --sid 2").status, 0);
  ASSERT_EQ(Run("copy " + file_ + " speeddial 7 8").status, 0);
  ASSERT_EQ(Run("cut " + file_ + " speeddial 7 9").status, 0);
  r = Run("list " + file_ + " speeddial");
  EXPECT_EQ(r.output.find("007  SEVEN"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("008  SEVEN"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("009  SEVEN"), std::string::npos) << r.output;
  r = Run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("examples:"), std::string::npos);
}

// Files that are not plain data files of the user's, and texts that would
// drive the terminal: refused or shown escaped, never a hang or a raw
// escape sequence.
TEST_F(DirectoryTool, HostileFilesAndTextsAreRefusedOrEscaped) {
  const std::string fifo = folder_ + "/pipe.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunResult r = Run("list " + fifo + " onetouch");  // blocked in open before
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.output.find("cannot read " + fifo + ": not a regular file"), std::string::npos) << r.output;
  r = Run("new " + fifo);
  EXPECT_EQ(r.status, 4);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Run("new /dev/null").status, 4);
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // A name holding an escape sequence and a bell is listed escaped.
  ASSERT_EQ(Run("new " + file_).status, 0);
  ASSERT_EQ(Run("set " + file_ + " onetouch 3 --fax 123 --name QQQQQ").status, 0);
  Bytes bytes = File();
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("QQQQQ");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 0x1B;
  bytes[at + 1] = '[';
  bytes[at + 2] = 0x07;
  std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  r = Run("list " + file_ + " onetouch");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('\x1B'), std::string::npos);
  EXPECT_EQ(r.output.find('\x07'), std::string::npos);
  EXPECT_NE(r.output.find("\\x1B[\\x07QQ"), std::string::npos) << r.output;

  // Conflicting or repeated field options are refused, the file unchanged.
  for (const char* options : {"--fax 1 --email a@b.c", "--email a@b.c --fax 1", "--name A --name B"}) {
    r = Run("set " + file_ + " onetouch 4 " + options);
    EXPECT_EQ(r.status, 2) << options;
    EXPECT_NE(r.output.find(std::string(options).find("name") != std::string::npos ? "given twice" : "--fax and --email"),
              std::string::npos) << r.output;
  }
  EXPECT_EQ(File(), bytes);

  // A read-only data file is refused, not replaced by a writable copy; an
  // unreadable one says why.
  ASSERT_EQ(chmod(file_.c_str(), 0400), 0);
  r = Run("set " + file_ + " onetouch 4 --fax 1");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.output.find("cannot write " + file_ + ": Permission denied"), std::string::npos) << r.output;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  EXPECT_EQ(File(), bytes);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(file_.c_str(), 0), 0);
    r = Run("list " + file_ + " onetouch");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.output.find("cannot read " + file_ + ": Permission denied"), std::string::npos) << r.output;
  }
  chmod(file_.c_str(), 0600);
}

// --verify reads the areas again: a byte damaged on the line during a
// download is found and nothing is saved; the next download is confirmed.
TEST_F(DirectoryTool, VerifyFindsADamagedByte) {
  config_.faults = {{kFaultDamageByte, 0, 0, 2000}};
  Start();
  RunResult r = Run(Device() + " --verify --no-progress download " + file_);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("the One Touch area read again differs"), std::string::npos) << r.output;
  EXPECT_TRUE(File().empty());
  r = Run(Device() + " --verify --no-progress download " + file_);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("verified"), std::string::npos) << r.output;
  r = Run(Device() + " --verify --no-progress get " + file_ + " speeddial");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("verified"), std::string::npos) << r.output;
}

}  // namespace
