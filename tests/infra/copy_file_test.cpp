// Copying and creating files through the one replace-file step: a copy
// takes its source's mode, a create-only copy never replaces what is there,
// and a read-only target is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/error.h"
#include "win/replace_file.h"
#include "win/sysdir.h"

namespace {

class CopyFileTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the pattern in place, so the string then names the new
  // directory. Each test therefore starts in its own empty directory, which the entry count in the
  // last test relies on.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "copy.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Passing an error_code keeps a failed cleanup from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  static void Write(const std::string& path, const std::string& text, mode_t mode) {
    // The stream is a temporary, so it is flushed and closed before chmod runs. Setting the mode
    // only after writing lets a read-only mode such as 0444 be given to a file that still had to
    // be written.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // Masking with 07777 drops the file-type bits, so a regular file made with 0644 compares equal
    // to 0644u; if stat fails, the zeroed st gives 0.
    return st.st_mode & 07777;
  }
  std::string dir_;
};

TEST_F(CopyFileTest, ACopyTakesItsSourcesContentsAndMode) {
  const std::string from = Path("source.ini"), to = Path("target.ini");
  Write(from, "[new]\n", 0644);
  // The target starts longer and with another mode, so a copy that only overwrote bytes in place
  // would leave trailing text or keep 0600.
  Write(to, "old and longer contents\n", 0600);
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(Read(to), "[new]\n");
  EXPECT_EQ(Mode(to), 0644u);
}

TEST_F(CopyFileTest, AReadOnlyTargetIsKept) {
  const std::string from = Path("source.dll"), to = Path("locked.dll");
  Write(from, "new", 0644);
  Write(to, "kept", 0444);
  // Clearing the error first means the check below can only see a value set by this CopyFileA
  // call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read(to), "kept");
}

TEST_F(CopyFileTest, CreateOnlyNeverReplacesAndLeavesNoTemporaryFile) {
  mfp::win::ReplaceOptions once;
  once.createOnly = true;
  const std::string path = Path("made.bin");
  ASSERT_EQ(mfp::win::ReplaceFileWith(path, "first", 5, once), 0);
  EXPECT_EQ(mfp::win::ReplaceFileWith(path, "second", 6, once), EEXIST);
  EXPECT_EQ(Read(path), "first");
  // Only made.bin may remain; a temporary left behind by the refused second write would make the
  // count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

}  // namespace
