// The data file, the document commands and the backup file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "setupdata/datafile.h"
#include "setupdata/document.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "win/windir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Returns an empty vector when the file cannot be opened. Later checks rely on this to test that
// no backup was written.
Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Every table the file holds, to see that a refused file changed nothing.
Bytes Tables() {
  Bytes all;
  auto add = [&](const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    all.insert(all.end(), b, b + n);
  };
  // The tail offset computed further down assumes g_machineInfo is 88 bytes. Tables() follows the
  // file's section order, except that it includes the whole Speed Dial table.
  add(&g_machineInfo, sizeof g_machineInfo);
  add(g_oneTouchTable, sizeof g_oneTouchTable);
  add(g_speedDialTable, sizeof g_speedDialTable);
  add(g_storedBlockA, sizeof g_storedBlockA);
  add(g_storedBlockB, sizeof g_storedBlockB);
  add(g_storedBlockC, sizeof g_storedBlockC);
  add(g_machineRecordBlock, sizeof g_machineRecordBlock);
  add(g_optionStatusBlock, sizeof g_optionStatusBlock);
  return all;
}

// Byte i gets i * 31 + seed, truncated to a byte, so different seeds give tables that differ at
// every position. Port 3 and baud 0 differ from the defaults of 1 and 1 checked later on.
void FillTables(BYTE seed) {
  auto fill = [&](void* p, size_t n) {
    BYTE* b = static_cast<BYTE*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 31 + seed);
  };
  fill(g_oneTouchTable, sizeof g_oneTouchTable);
  fill(g_speedDialTable, sizeof g_speedDialTable);
  fill(g_storedBlockA, sizeof g_storedBlockA);
  fill(g_storedBlockB, sizeof g_storedBlockB);
  fill(g_storedBlockC, sizeof g_storedBlockC);
  fill(g_machineRecordBlock, sizeof g_machineRecordBlock);
  fill(g_optionStatusBlock, sizeof g_optionStatusBlock);
  std::snprintf(g_machineInfo.name, sizeof g_machineInfo.name, "OFFICE %d", seed);
  g_machineInfo.portIndex = 3;
  g_machineInfo.baudIndex = 0;
}

class DataFile : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    // Each test gets its own folder named after the test, so directory listings see only that
    // test's files.
    folder_ = mfp::WindowsRoot() + "/data-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(mfp::MakeDirs(folder_));
  }
  std::string folder_;
};

TEST_F(DataFile, WrittenFileHasTheLayoutAndOnlyItsOwnerMayReadIt) {
  FillTables(5);
  const std::string path = folder_ + "/new.dat";
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  const Bytes file = ReadWhole(path);
  // The size is the signature plus all sections: 3 + 88 + 4050 + 9000 + 256 + 512 + 2048 + 256 +
  // 256 = 16469, the offsets below being running sums such as 3 + 88 = 91.
  ASSERT_EQ(file.size(), 16469u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 3), (Bytes{0x43, 0x4D, 0x43}));
  struct Section {
    DWORD offset;
    const BYTE* data;
    size_t size;
  };
  const Section sections[] = {
      {3, reinterpret_cast<const BYTE*>(&g_machineInfo), 88}, {91, g_oneTouchTable, 4050},
      {4141, g_speedDialTable, 9000}, {13141, g_storedBlockA, 256}, {13397, g_storedBlockB, 512},
      {13909, g_storedBlockC, 2048}, {15957, g_machineRecordBlock, 256}, {16213, g_optionStatusBlock, 256}};
  for (const Section& s : sections)
    EXPECT_EQ(std::memcmp(file.data() + s.offset, s.data, s.size), 0) << s.offset;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The file is created readable and writable by its owner only (0600).
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing is left beside it.
  std::vector<std::string> names;
  // A successful write leaves no other entry in the folder, whatever WriteDataFile uses along the
  // way.
  for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"new.dat"});
}

TEST_F(DataFile, ReadingBringsEverythingBackButTheSpeedDialTail) {
  FillTables(9);
  const std::string path = folder_ + "/round.dat";
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  const Bytes written = Tables();
  FillTables(77);
  const Bytes tail(g_speedDialTable + 9000, g_speedDialTable + 9900);
  ASSERT_EQ(ReadDataFile(path.c_str()), 1);
  Bytes expected = written;
  // Bytes 9000..9899 of the Speed Dial table keep what they held.
  const size_t tailAt = 88 + 4050 + 9000;
  std::copy(tail.begin(), tail.end(), expected.begin() + static_cast<long>(tailAt));
  EXPECT_EQ(Tables(), expected);
}

TEST_F(DataFile, AFileThatIsNotWholeChangesNothing) {
  FillTables(1);
  const std::string good = folder_ + "/good.dat";
  ASSERT_EQ(WriteDataFile(good.c_str()), 1);
  const Bytes file = ReadWhole(good);
  FillTables(2);
  const Bytes before = Tables();
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes noSignature = file;
  noSignature[0] = 'c';
  // Each case is refused whole: a wrong first signature byte, one byte short, a partial signature,
  // or an empty file.
  const Case cases[] = {
      {"nosig.dat", noSignature},
      {"short.dat", Bytes(file.begin(), file.end() - 1)},
      {"tiny.dat", Bytes{'C', 'M'}},
      {"empty.dat", Bytes{}},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ + "/" + c.name;
    WriteWhole(path, c.bytes);
    EXPECT_EQ(ReadDataFile(path.c_str()), 0) << c.name;
    EXPECT_EQ(Tables(), before) << c.name;
  }
  EXPECT_EQ(ReadDataFile((folder_ + "/missing.dat").c_str()), 0);
  // A folder path is refused like a missing file, and the tables stay as they were.
  EXPECT_EQ(ReadDataFile(folder_.c_str()), 0);  // a folder
  EXPECT_EQ(Tables(), before);
}

TEST_F(DataFile, AFailedWriteLeavesThePreviousFile) {
  FillTables(3);
  const std::string path = folder_ + "/keep.dat";
  ASSERT_EQ(WriteDataFile(path.c_str()), 1);
  const Bytes previous = ReadWhole(path);
  // A folder in the file's place cannot be replaced by a file.
  const std::string blocked = folder_ + "/blocked.dat";
  ASSERT_TRUE(mfp::MakeDirs(blocked + "/inside"));
  EXPECT_EQ(WriteDataFile(blocked.c_str()), 0);
  EXPECT_EQ(WriteDataFile((folder_ + "/no/such/folder/x.dat").c_str()), 0);
  EXPECT_EQ(ReadWhole(path), previous);
  size_t entries = 0;
  // Counts every entry, since no filename is empty. Only keep.dat and the blocking folder may
  // remain.
  for (const auto& e : std::filesystem::directory_iterator(folder_)) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(entries, 2u);  // keep.dat and the folder: no temporary file left
}

// What is not a plain writable file of the user's: a FIFO is refused at
// once instead of holding the program in open, a device is never replaced,
// a link is written through to its target, and a read-only file stays so.
TEST_F(DataFile, OnlyRegularWritableFilesAreReadOrReplaced) {
  FillTables(4);
  const std::string fifo = folder_ + "/pipe.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Bytes before = Tables();
  EXPECT_EQ(ReadDataFile(fifo.c_str()), 0);
  // A FIFO is refused before open could block, and DataFileErrno then reports ENOTSUP.
  EXPECT_EQ(DataFileErrno(), ENOTSUP);
  EXPECT_EQ(WriteDataFile(fifo.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ReadDataFile("/dev/zero"), 0);
  EXPECT_EQ(WriteDataFile("/dev/null"), 0);
  EXPECT_EQ(DataFileErrno(), ENOTSUP);
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(Tables(), before);

  const std::string target = folder_ + "/real.dat";
  const std::string link = folder_ + "/link.dat";
  ASSERT_EQ(WriteDataFile(target.c_str()), 1);
  // The link target is relative, so it resolves beside the link. Writing through the link keeps
  // the link itself and the target's mode of 0600.
  ASSERT_EQ(symlink("real.dat", link.c_str()), 0);
  FillTables(9);
  ASSERT_EQ(WriteDataFile(link.c_str()), 1);
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadWhole(target), ReadWhole(link));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const Bytes kept = ReadWhole(target);
  // With the target read-only, the write fails with EACCES. The bytes and the 0400 mode stay as
  // they were.
  ASSERT_EQ(chmod(target.c_str(), 0400), 0);
  FillTables(10);
  EXPECT_EQ(WriteDataFile(target.c_str()), 0);
  EXPECT_EQ(DataFileErrno(), EACCES);
  EXPECT_EQ(ReadWhole(target), kept);
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
}

std::string g_chosen;
std::vector<std::string> g_titles;
int Choose(HWND, char* path, FileDialogMode, LPCSTR title, LPCSTR filter) {
  g_titles.push_back(title);
  EXPECT_EQ(std::string(filter, 22), "RIMO data files(*.DAT)");
  EXPECT_EQ(std::string(filter + 23, 5), "*.DAT");
  if (g_chosen.empty()) return 0;
  std::strcpy(path, g_chosen.c_str());
  return 1;
}

TEST_F(DataFile, OpenSaveAndSaveAsFollowTheDocument) {
  SetFileDialogFunction(Choose);
  SetBackupFilePath((folder_ + "/KORDARIMO.BAK").c_str());
  g_titles.clear();
  char title[400];
  DocumentTitle(title, sizeof title);
  EXPECT_STREQ(title, "Local Setup - RIMO - NewFile.Dat");

  // The first Save of an unnamed document asks with the title "Save".
  FillTables(4);
  g_chosen = folder_ + "/first.dat";
  ASSERT_EQ(SaveDocument(nullptr), 1);
  EXPECT_EQ(g_titles, std::vector<std::string>{"Save"});
  EXPECT_EQ(ReadWhole(g_chosen).size(), 16469u);
  // Once it has a folder, Save writes at once.
  ASSERT_EQ(SaveDocument(nullptr), 1);
  EXPECT_EQ(g_titles.size(), 1u);

  g_chosen = folder_ + "/dir.dat";
  ASSERT_EQ(SaveDocumentAs(nullptr), 1);
  EXPECT_EQ(g_titles.back(), "Save As...");
  DocumentTitle(title, sizeof title);
  EXPECT_STREQ(title, "Local Setup - RIMO - dir.dat");

  // Open of a foreign file: no data, tables untouched, no backup.
  const Bytes before = Tables();
  // The file has the right size of 16469 bytes but no signature, so Open must refuse it.
  WriteWhole(folder_ + "/foreign.dat", Bytes(16469, 'X'));
  g_chosen = folder_ + "/foreign.dat";
  EXPECT_EQ(OpenDocument(nullptr), 0);
  EXPECT_FALSE(g_dataPresent);
  EXPECT_EQ(Tables(), before);
  EXPECT_TRUE(ReadWhole(folder_ + "/KORDARIMO.BAK").empty());
  // Cancel changes nothing either.
  g_chosen.clear();
  EXPECT_EQ(OpenDocument(nullptr), 0);

  FillTables(8);
  g_chosen = folder_ + "/first.dat";
  // first.dat was saved after FillTables(4), so the opened machine name must be "OFFICE 4" even
  // though the tables now hold seed 8.
  ASSERT_EQ(OpenDocument(nullptr), 1);
  EXPECT_TRUE(g_dataPresent);
  EXPECT_EQ(g_titles.back(), "Open");
  EXPECT_STREQ(g_machineInfo.name, "OFFICE 4");
  DocumentTitle(title, sizeof title);
  EXPECT_STREQ(title, "Local Setup - RIMO - first.dat");
  // The backup holds what was opened.
  EXPECT_EQ(ReadWhole(folder_ + "/KORDARIMO.BAK"), ReadWhole(folder_ + "/first.dat"));
}

TEST_F(DataFile, BackupIsLoadedAtStartWithoutData) {
  char path[1024];
  BackupFilePath(path, sizeof path);
  EXPECT_NE(std::strstr(path, "/KORDARIMO.BAK"), nullptr);
  // The default backup path starts with the program's directory MFP_BIN_DIR.
  EXPECT_EQ(std::string(path).rfind(MFP_BIN_DIR, 0), 0u);  // beside the program
  SetBackupFilePath((folder_ + "/KORDARIMO.BAK").c_str());
  EXPECT_EQ(LoadBackupFile(), 0);  // none yet: the defaults stay
  EXPECT_EQ(g_machineInfo.portIndex, 1);
  EXPECT_EQ(g_machineInfo.baudIndex, 1);
  FillTables(6);
  ASSERT_EQ(WriteBackupFile(), 1);
  const Bytes saved = Tables();
  FillTables(7);
  g_dataPresent = true;
  // A successful load clears g_dataPresent. Only the machine info and One Touch bytes, 88 + 4050
  // of them, are compared.
  ASSERT_EQ(LoadBackupFile(), 1);
  EXPECT_FALSE(g_dataPresent);
  EXPECT_EQ(g_machineInfo.portIndex, 3);
  EXPECT_EQ(std::memcmp(Tables().data(), saved.data(), 88 + 4050), 0);
}

}  // namespace
