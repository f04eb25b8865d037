// The shared document library against the simulated machine on a
// pseudo-terminal: what happens around each transfer and file command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machinelink/port.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/texts.h"
#include "setupdoc/setupdoc.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "sim.h"
#include "win/module.h"

namespace {

constexpr DWORD kOneTouchAt = 0xC01100;
constexpr DWORD kSpeedDialAt = 0xC020D2;
constexpr DWORD kBlockCAt = 0xC00500;

// Every yes/no question text the document put, in order; SetUp clears it so each test sees only
// its own questions.
std::vector<std::string> g_questions;
// The answer given to every yes/no question; SetUp resets it to yes, and a test sets it to no to
// make a command cancel.
int g_answer = kAnswerYes;
// Installed as the message box function in SetUp: records the text of yes/no prompts and answers
// them with g_answer, while every other box type gets kAnswerOk so plain notices never block a
// test.
int Answer(HWND, LPCSTR text, LPCSTR, UINT type) {
  if (type == kMessageYesNo) g_questions.push_back(text);
  return type == kMessageYesNo ? g_answer : kAnswerOk;
}

// Reads the whole file as bytes; a file that does not exist gives an empty vector, which the tests
// use to check that no backup was written.
std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Writes `name` and `telephone` into a block C image the way the machine
// keeps them.
void PutIdentity(BYTE* blockC, const char* name, const char* telephone) {
  // Zero-initialised so every field strcpy leaves alone is empty; both strings must fit their
  // fields, as strcpy copies up to the NUL whatever the field size.
  MachineInfo info{};
  std::strcpy(info.name, name);
  std::strcpy(info.telephone, telephone);
  EncodeMachineName(blockC, info);
}

class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the resource library is loaded once for the whole test binary rather than once
    // per test.
    static HINSTANCE resources = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
    ASSERT_NE(resources, nullptr);
    SetSetupResources(resources);
    root_ = std::getenv("MFP_WINDIR");
    // One backup file per test name, so the size check on it shows only what this test's commands
    // wrote.
    backup_ = root_ + "/doc-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bak";
    SetBackupFilePath(backup_.c_str());
    g_questions.clear();
    g_answer = kAnswerYes;
    SetMessageBoxFunction(Answer);
    StartDocument();
    // The tables and stored blocks are globals that outlive a test, so each one is zeroed for
    // every test after the document starts.
    for (auto [table, size] : {std::pair<BYTE*, size_t>{g_oneTouchTable, sizeof g_oneTouchTable},
                               {g_speedDialTable, sizeof g_speedDialTable},
                               {g_storedBlockA, sizeof g_storedBlockA},
                               {g_storedBlockB, sizeof g_storedBlockB},
                               {g_storedBlockC, sizeof g_storedBlockC}})
      std::memset(table, 0, size);
  }
  void TearDown() override {
    // The document lets go of its port before the simulator behind it is destroyed; the message
    // box and backup path return to their defaults for the next test.
    DisconnectCommand();
    SetMessageBoxFunction(nullptr);
    SetBackupFilePath(nullptr);
    if (sim_) SimDestroy(sim_);
  }
  // The machine on COM2, the port a new document connects with.
  void StartMachine(const SimConfig& config) {
    std::string error;
    sim_ = SimCreate(config, &error);
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
    // The new document finds the simulator's pseudo-terminal through MFP_COM2; the overwrite flag
    // 1 replaces a path set by an earlier test.
    setenv("MFP_COM2", SimDevicePath(sim_).c_str(), 1);
  }
  // A snapshot of the simulated machine's memory, so a test can check what an upload left there.
  SimImage MachineNow() {
    SimImage image;
    SimGetImage(sim_, &image);
    return image;
  }

  std::string root_;
  std::string backup_;
  Simulator* sim_ = nullptr;
};

TEST_F(Document, FullDownloadTakesTheMachinesNameAndWritesTheBackup) {
  SimConfig config;
  SimDefaultImage(&config.image);
  // A name and telephone the document has never held, plus a marker at offset 30 of One Touch, so
  // downloaded data can be told apart from leftovers.
  PutIdentity(SimMemoryAt(config.image, kBlockCAt), "HEAD OFFICE", "+41 44 000");
  SimMemoryAt(config.image, kOneTouchAt)[30] = 0x77;
  StartMachine(config);
  // A stale name in the global record, which the download must replace with the one decoded from
  // the machine's block C.
  std::strcpy(g_machineInfo.name, "STALE");

  ASSERT_EQ(DownloadDocument(nullptr, kPlainTransfer), kDocOk);
  EXPECT_TRUE(g_dataPresent);
  EXPECT_TRUE(DocumentConnected());
  EXPECT_EQ(g_port, nullptr);  // the command closed the port again
  EXPECT_STREQ(GetDocState().machineName, "HEAD OFFICE");
  EXPECT_STREQ(GetDocState().telephone, "+41 44 000");
  // The backup holds the whole data file: the One Touch marker at kFileOneTouch + 30 and the name,
  // NUL-terminated, at kFileMachineInfo.
  const std::vector<BYTE> backup = FileBytes(backup_);
  ASSERT_EQ(backup.size(), kDataFileSize);
  EXPECT_EQ(backup[kFileOneTouch + 30], 0x77);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(backup.data()) + kFileMachineInfo), "HEAD OFFICE");
}

// The data file keeps 100 Speed Dial records; the machine's 900 bytes after
// them go back as the machine holds them, whatever the table held.
TEST_F(Document, UploadsGiveTheMachineBackItsBytesAfterSpeedDial100) {
  SimConfig config;
  SimDefaultImage(&config.image);
  BYTE* tail = SimMemoryAt(config.image, kSpeedDialAt + kFileSpeedDialBytes);
  // The byte pattern i * 7 + 1 gives 0x01, 0x08, 0x0F, ... so any zeroing or shift of the tail
  // shows.
  for (int i = 0; i < 900; ++i) tail[i] = static_cast<BYTE>(i * 7 + 1);
  const std::vector<BYTE> machineTail(tail, tail + 900);
  StartMachine(config);
  // Both upload paths run against one machine; the table's tail is zeroed before each, so the tail
  // can only match machineTail if the bytes come from the machine.
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "full upload" : "Speed Dial area upload");
    std::memset(g_speedDialTable + kFileSpeedDialBytes, 0, 900);
    // A different marker per pass shows the second upload wrote too and did not just leave the
    // first one's bytes.
    g_speedDialTable[5] = whole ? 0x11 : 0x22;
    ASSERT_EQ(whole ? UploadDocument(nullptr, kPlainTransfer) : UploadListArea(nullptr, kListSpeedDial, kPlainTransfer),
              kDocOk);
    SimImage now = MachineNow();
    const BYTE* at = SimMemoryAt(now, kSpeedDialAt);
    EXPECT_EQ(at[5], whole ? 0x11 : 0x22);
    // The range ends at 9900 and must hold 900 bytes to equal machineTail, so it passes only with
    // kFileSpeedDialBytes at 9000, 90 bytes for each of the 100 records.
    EXPECT_EQ(std::vector<BYTE>(at + kFileSpeedDialBytes, at + 9900), machineTail);
  }
}

TEST_F(Document, AnsweringNoLeavesTheTablesAndClosesThePort) {
  SimConfig config;
  SimDefaultImage(&config.image);
  // 0x55 exists only in the machine; had a cancelled download run, g_oneTouchTable[0] would no
  // longer be 0.
  SimMemoryAt(config.image, kOneTouchAt)[0] = 0x55;
  StartMachine(config);
  // Marked present beforehand so the test can check that cancelling keeps it that way.
  g_dataPresent = true;
  g_answer = kAnswerNo;
  // With these options both downloads put the yes/no question, which the test expects to see
  // twice.
  const TransferOptions ask{true, false, nullptr};
  EXPECT_EQ(DownloadDocument(nullptr, ask), kDocCancelled);
  EXPECT_EQ(DownloadListArea(nullptr, kListOneTouch, ask), kDocCancelled);
  // Each cancelled command asked exactly once, with the download question text taken from the
  // loaded resources.
  EXPECT_EQ(g_questions, (std::vector<std::string>(2, SetupText(IDS_DOWNLOAD_QUESTION))));
  EXPECT_EQ(g_oneTouchTable[0], 0);
  EXPECT_EQ(g_port, nullptr);
  EXPECT_TRUE(g_dataPresent);
  EXPECT_EQ(FileBytes(backup_).size(), 0u);  // no backup without a download
}

TEST_F(Document, AFailedConnectOrTransferIsReportedAndClearsTheState) {
  // A COM2 path that does not exist makes the connect fail before any transfer, and leaves the
  // document disconnected.
  setenv("MFP_COM2", (root_ + "/no-such-port").c_str(), 1);
  EXPECT_EQ(DownloadDocument(nullptr, kPlainTransfer), kDocNoConnection);
  EXPECT_FALSE(DocumentConnected());

  SimConfig config;
  SimDefaultImage(&config.image);
  config.faults = {{kFaultSilence, 0xC4, 20, 0}};  // the machine falls silent mid One Touch area
  StartMachine(config);
  g_dataPresent = true;
  // The failed transfer clears g_dataPresent even though it was set before, closes the port and
  // writes no backup.
  EXPECT_EQ(DownloadDocument(nullptr, kPlainTransfer), kDocTransferFailed);
  EXPECT_FALSE(g_dataPresent);
  EXPECT_EQ(g_port, nullptr);
  EXPECT_EQ(FileBytes(backup_).size(), 0u);
}

TEST_F(Document, OpenTakesNameAndTelephoneFromBlockCAndAFailedOpenLeavesNoData) {
  const std::string path = root_ + "/office.dat";
  std::strcpy(g_machineInfo.name, "OLD NAME");
  // Block C gets a name that differs from g_machineInfo, so the file holds OLD NAME in its record
  // and NEW NAME in block C.
  PutIdentity(g_storedBlockC, "NEW NAME", "0312");
  // The marker is written to the file and then cleared from memory, so a 9 after opening can only
  // come from the file.
  g_oneTouchTable[0] = 9;
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);

  ASSERT_EQ(OpenDocumentFile(path.c_str()), kDocOk);
  EXPECT_TRUE(g_dataPresent);
  EXPECT_STREQ(g_machineInfo.name, "NEW NAME");
  EXPECT_STREQ(g_machineInfo.telephone, "0312");
  // Only the file name, without its folder, is kept as the document name.
  EXPECT_STREQ(g_documentName, "office.dat");
  EXPECT_EQ(FileBytes(backup_).size(), kDataFileSize);  // every Open writes the backup

  const std::string junk = root_ + "/junk.dat";
  std::ofstream(junk) << "not a data file";
  EXPECT_EQ(OpenDocumentFile(junk.c_str()), kDocFileError);
  // Errno 0 shows the open failed on the file's contents, not on a system call.
  EXPECT_EQ(DocumentFileErrno(), 0);
  // A failed open clears g_dataPresent but keeps the tables and the document name from the last
  // good open.
  EXPECT_FALSE(g_dataPresent);
  EXPECT_EQ(g_oneTouchTable[0], 9);
  EXPECT_STREQ(g_documentName, "office.dat");
}

TEST_F(Document, MachineIdentityReachesBlockCInTheMachinesCharacters) {
  // The name is 'J', 0xFC (u-umlaut in the ANSI code page), 'rg ' and 29 digits, 34 characters in
  // all, so the expected length shows it is cut to kMachineNameLimit.
  SetMachineIdentity("J\xFCrg 12345678901234567890123456789", "+1 555 0100");
  EXPECT_EQ(std::strlen(g_machineInfo.name), static_cast<size_t>(kMachineNameLimit));
  // Overwritten so RefreshMachineIdentity has to rebuild the name from the stored identity rather
  // than keep what it finds.
  std::strcpy(g_machineInfo.name, "SOMETHING ELSE");
  RefreshMachineIdentity();
  // Only the first five characters are compared, which is enough to show the ANSI 0xFC survived
  // the trip both ways.
  EXPECT_EQ(std::string(g_machineInfo.name).substr(0, 5), "J\xFCrg ");
  EXPECT_STREQ(g_machineInfo.telephone, "+1 555 0100");
  // The machine's code for u-umlaut is 129.
  EXPECT_NE(std::memchr(g_storedBlockC, 129, sizeof g_storedBlockC), nullptr);
}

TEST(BackupPath, BesideAWritableProgramElseInTheUsersDataFolder) {
  const std::string root = std::getenv("MFP_WINDIR");
  // The user's folders are the test's own for its duration.
  struct Restore {
    // HOME may be unset; the empty string records that, so the destructor unsets it again instead
    // of setting it empty.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ~Restore() {
      // Runs even when an assertion leaves the test early, so later tests see the original HOME
      // and no XDG_DATA_HOME.
      if (home.empty()) unsetenv("HOME");
      else setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_DATA_HOME");
    }
  } restore;
  char path[600];
  // A writable program folder (true) puts the backup right beside the program.
  BackupFilePathIn("/opt/prog/bin", true, path, sizeof path);
  EXPECT_STREQ(path, "/opt/prog/bin/KORDARIMO.BAK");

  const std::string data = root + "/xdg-data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // A folder that is not writable sends the backup to mfpsetup under XDG_DATA_HOME when that is
  // set, creating the folder.
  BackupFilePathIn("/usr/bin", false, path, sizeof path);
  EXPECT_EQ(std::string(path), data + "/mfpsetup/KORDARIMO.BAK");
  struct stat st {};
  ASSERT_EQ(stat((data + "/mfpsetup").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // one user's folder

  unsetenv("XDG_DATA_HOME");
  // Without XDG_DATA_HOME the fallback is HOME/.local/share; HOME is created here because the test
  // root need not contain it.
  setenv("HOME", (root + "/home").c_str(), 1);
  mkdir((root + "/home").c_str(), 0700);
  BackupFilePathIn("/usr/bin", false, path, sizeof path);
  EXPECT_EQ(std::string(path), root + "/home/.local/share/mfpsetup/KORDARIMO.BAK");
}

}  // namespace
