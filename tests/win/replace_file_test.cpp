// Replacing a file in one step: contents and modes, links followed, files
// that are not regular or not writable refused, and a failed write leaving
// the old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "win/replace_file.h"

namespace {

using mfp::win::ReplaceFile;
using mfp::win::ReplaceFileWith;

// Each test gets a fresh temporary folder that is removed with everything in it afterwards, plus
// helpers to read a file, get its permission bits and count the folder's entries.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp rewrites the XXXXXX in place, so dir_ must be writable storage; TMPDIR is used when
    // set, else /tmp.
    dir_ = std::string(tmp ? tmp : "/tmp") + "/mfp_replace_XXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    // Recursive removal also clears the FIFO and the read-only file that tests leave; a non-zero
    // shell status fails the test.
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // Only the permission, setuid, setgid and sticky bits are kept, so the result compares
    // directly with 0600 or 0644; a failed stat leaves st zeroed and gives 0.
    return st.st_mode & 07777;
  }
  // ls -A also counts hidden names, so a dot-named temporary file left by a replacement would
  // still show; -1 when the count cannot be parsed.
  int Entries() const {
    int n = 0;
    const std::string command = "ls -A '" + dir_ + "' | wc -l";
    FILE* p = popen(command.c_str(), "r");
    if (p && fscanf(p, "%d", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
  }
  std::string dir_;
};

TEST_F(ReplaceFileTest, NewFilesAreOwnerOnlyAndExistingOnesKeepTheirMode) {
  const std::string secret = Path("area.bin"), shared = Path("notes.txt");
  ASSERT_EQ(ReplaceFileWith(secret, "pw", 2), 0);
  EXPECT_EQ(Read(secret), "pw");
  // Without options, a file that did not exist must come out 0600.
  EXPECT_EQ(Mode(secret), 0600u);

  std::ofstream(shared) << "old";
  chmod(shared.c_str(), 0644);
  ASSERT_EQ(ReplaceFileWith(shared, "new contents", 12), 0);
  EXPECT_EQ(Read(shared), "new contents");
  EXPECT_EQ(Mode(shared), 0644u);
  // Two entries means only area.bin and notes.txt are left.
  EXPECT_EQ(Entries(), 2) << "no temporary file is left behind";
}

TEST_F(ReplaceFileTest, ALinkIsFollowedAndStaysALink) {
  const std::string real = Path("real.dat"), link = Path("link.dat");
  std::ofstream(real) << "before";
  // The link target is relative to the link's folder; the new contents must land in real.dat while
  // link.dat stays a symbolic link and is not renamed over by a regular file.
  ASSERT_EQ(symlink("real.dat", link.c_str()), 0);
  ASSERT_EQ(ReplaceFileWith(link, "after", 5), 0);
  EXPECT_EQ(Read(real), "after");
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a copy";
}

TEST_F(ReplaceFileTest, FilesThatAreNotRegularOrNotWritableAreRefused) {
  const std::string fifo = Path("pipe"), readonly = Path("readonly.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReplaceFileWith(fifo, "x", 1), ENOTSUP);
  // Non-regular targets give ENOTSUP and a directory EISDIR, so callers can tell them from
  // permission errors.
  EXPECT_EQ(ReplaceFileWith("/dev/null", "x", 1), ENOTSUP) << "a device node is never replaced";
  EXPECT_EQ(ReplaceFileWith(dir_, "x", 1), EISDIR);
  std::ofstream(readonly) << "kept";
  chmod(readonly.c_str(), 0400);
  // The folder is writable, yet a 0400 file must give EACCES and keep both its contents and its
  // mode.
  EXPECT_EQ(ReplaceFileWith(readonly, "x", 1), EACCES);
  EXPECT_EQ(Read(readonly), "kept");
  EXPECT_EQ(Mode(readonly), 0400u);
  EXPECT_EQ(ReplaceFileWith("", "x", 1), EINVAL);
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string target = Path("job.prn");
  std::ofstream(target) << "the old job";
  // The writer writes part of the data, then reports failure with errno set; ReplaceFile must
  // return that errno and leave no temporary file.
  const int e = ReplaceFile(target, [](int fd) {
    mfp::win::WriteAll(fd, "half", 4);
    errno = ENOSPC;
    return false;
  });
  EXPECT_EQ(e, ENOSPC);
  EXPECT_EQ(Read(target), "the old job");
  EXPECT_EQ(Entries(), 1) << "the temporary file is removed";
  // A missing parent folder gives ENOENT.
  EXPECT_EQ(ReplaceFileWith(Path("missing/job.prn"), "x", 1), ENOENT);
}

}  // namespace
