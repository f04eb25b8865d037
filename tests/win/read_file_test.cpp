// Reading a regular file with a cap: a FIFO with no writer and a device are
// refused at once instead of holding the reader, and a file past the cap is
// refused instead of filling memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "win/read_file.h"

namespace {

using mfp::win::ReadRegularFile;

class ReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp ? tmp : "/tmp") + "/mfp_read_XXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(ReadFileTest, ReadsARegularFileUpToItsCap) {
  const std::string path = Path("f.bin");
  std::ofstream(path, std::ios::binary) << std::string(40000, 'x');
  std::vector<unsigned char> bytes{1, 2, 3};
  ASSERT_EQ(ReadRegularFile(path, 40000, &bytes), 0);
  EXPECT_EQ(bytes.size(), 40000u);
  EXPECT_EQ(bytes[39999], 'x');
  // One byte more than the cap is refused and the buffer left alone.
  bytes = {7};
  EXPECT_EQ(ReadRegularFile(path, 39999, &bytes), EFBIG);
  EXPECT_EQ(bytes, std::vector<unsigned char>{7});
}

TEST_F(ReadFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<unsigned char> bytes;
  // A FIFO with no writer would hold a blocking open for ever.
  EXPECT_EQ(ReadRegularFile(fifo, 100, &bytes), ENOTSUP);
  EXPECT_EQ(ReadRegularFile("/dev/zero", 100, &bytes), ENOTSUP);
  EXPECT_EQ(ReadRegularFile(dir_, 100, &bytes), EISDIR);
  EXPECT_EQ(ReadRegularFile(Path("missing"), 100, &bytes), ENOENT);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
