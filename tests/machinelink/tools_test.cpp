// The transfer command as a user runs it, and the simulator's own pieces:
// image files and fault options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "peer.h"
#include "run_tool.h"
#include "sim.h"
#include "textbar.h"
#include "win/windir.h"

namespace {

using RunResult = mfptest::ToolRun;

RunResult RunTool(const std::string& arguments) {
  // The arguments are appended after one space, unquoted, so an argument with spaces is not kept
  // whole.
  return mfptest::RunCommand(std::string(MFP_BIN_DIR) + "/mfpctl " + arguments);
}

std::string ReadWhole(const std::string& path) {
  // A file that does not exist yields an empty string. The tests use this to check that nothing
  // was saved.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tests may change config_, for example its faults, before calling Start, which creates and starts
// the simulator from it.
class MfpctlTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mfp::WindowsRoot() + "/tool-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(mfp::MakeDirs(folder_));
    SimDefaultImage(&config_.image);
  }
  void Start() {
    std::string error;
    sim_ = SimCreate(config_, &error);
    // On failure, error holds the simulator's reason.
    ASSERT_NE(sim_, nullptr) << error;
    SimStart(sim_);
  }
  // sim_ stays null when a test never calls Start.
  void TearDown() override { SimDestroy(sim_); }
  // --device ties the name COM1 to the simulator's pseudo-terminal.
  std::string DeviceOption() { return "--port COM1 --device " + SimDevicePath(sim_); }

  std::string folder_;
  SimConfig config_;
  Simulator* sim_ = nullptr;
};

TEST_F(MfpctlTool, DownloadKeepsRawAreaFilesAndUploadWritesTheDirectoryBack) {
  Start();
  RunResult r = RunTool(DeviceOption() + " download " + folder_ + "/dl");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::pair<const char*, size_t> files[] = {{"onetouch.bin", 4050}, {"speeddial.bin", 9900},
                                                  {"settings-a.bin", 256}, {"settings-b.bin", 512},
                                                  {"settings-c.bin", 2048}, {"options.bin", 24},
                                                  {"machine.bin", 48}};
  for (const auto& [name, size] : files) EXPECT_EQ(ReadWhole(folder_ + "/dl/" + name).size(), size) << name;
  const std::string oneTouch = ReadWhole(folder_ + "/dl/onetouch.bin");
  // One Touch records are 150 bytes each (4050 = 27 × 150). The name sits 27 bytes into record 1.
  EXPECT_EQ(oneTouch.substr(27, 11), "HEAD OFFICE");

  // Edit record 2 in the file and upload.
  std::string edited = oneTouch;
  // Record 2 starts at byte 150, so its name is at 150 + 27.
  edited.replace(150 + 27, 5, "BUYER");
  std::ofstream(folder_ + "/dl/onetouch.bin", std::ios::binary) << edited;
  r = RunTool(DeviceOption() + " --speed 19200 upload " + folder_ + "/dl");
  ASSERT_EQ(r.status, 0) << r.output;
  SimImage after;
  SimGetImage(sim_, &after);
  // The machine's One Touch area at 0xC01100 must now equal the edited file, byte for byte.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(SimMemoryAt(after, 0xC01100)), 4050), edited);

  r = RunTool(DeviceOption() + " read-record onetouch 2");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("42 55 59 45 52"), std::string::npos) << r.output;  // "BUYER"
}

// The settings areas hold the encoded administration password: raw area
// files are the owner's only, whatever the umask; and a FIFO in an area
// file's place is refused instead of holding the upload.
TEST_F(MfpctlTool, AreaFilesAreOwnerOnlyAndOnlyRegularFilesAreRead) {
  Start();
  // umask 000 in the same shell shows that the 0600 mode comes from mfpctl itself, not from an
  // inherited umask.
  const std::string command = "umask 000; " + std::string(MFP_BIN_DIR) + "/mfpctl " + DeviceOption() +
                              " --no-progress download " + folder_ + "/dl 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"onetouch.bin", "speeddial.bin", "settings-a.bin", "settings-b.bin", "settings-c.bin",
                           "options.bin", "machine.bin"}) {
    struct stat st {};
    ASSERT_EQ(stat((folder_ + "/dl/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  const std::string record = "umask 000; " + std::string(MFP_BIN_DIR) + "/mfpctl " + DeviceOption() +
                             " read-record onetouch 1 " + folder_ + "/record.bin 2>&1";
  ASSERT_EQ(std::system(record.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat((folder_ + "/record.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 150);
  const std::string oneTouch = folder_ + "/dl/onetouch.bin";
  ASSERT_EQ(unlink(oneTouch.c_str()), 0);
  // Opening a FIFO for reading waits for a writer. The test instead expects exit status 2 and the
  // refusal message.
  ASSERT_EQ(mkfifo(oneTouch.c_str(), 0600), 0);
  const RunResult r = RunTool(DeviceOption() + " upload " + folder_ + "/dl");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("cannot read " + oneTouch + ": not a regular file"), std::string::npos) << r.output;
}

// A byte damaged on the line passes the link unnoticed; --verify reads the
// areas again and finds it: a download saves nothing, an upload fails.
TEST_F(MfpctlTool, VerifyFindsADamagedByte) {
  // The damage-byte fault's last field is an offset into everything the machine sends. 2000 lands
  // inside the One Touch data.
  config_.faults = {{kFaultDamageByte, 0, 0, 2000}};  // inside the One Touch area's data
  Start();
  RunResult r = RunTool(DeviceOption() + " --no-progress --verify download " + folder_ + "/dl");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("the One Touch area read again differs at byte"), std::string::npos) << r.output;
  // The verify mismatch means onetouch.bin is left empty or absent.
  EXPECT_TRUE(ReadWhole(folder_ + "/dl/onetouch.bin").empty());
  // The fault was once; the next download reads the same twice.
  r = RunTool(DeviceOption() + " --no-progress --verify download " + folder_ + "/dl");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("verified"), std::string::npos) << r.output;
  // Damage in the reading back after an upload (the offset counts every
  // byte the machine sent since it started).
  const DWORD sent = static_cast<DWORD>(SimGetStats(sim_).bytesOut);
  SimSetFaults(sim_, {{kFaultDamageByte, 0, 0, sent + 6000}});
  r = RunTool(DeviceOption() + " --no-progress --verify upload " + folder_ + "/dl");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("--verify: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("upload again"), std::string::npos) << r.output;
  r = RunTool("--help");
  EXPECT_NE(r.output.find("--verify"), std::string::npos);
}

TEST_F(MfpctlTool, FailuresGiveTheMessageAndANonZeroExit) {
  // The 20th reply with command 0xC4 fails. One Touch takes 16 chunks, so this is the fourth Speed
  // Dial chunk, after three good ones.
  config_.faults = {{kFaultBadEndMark, 0xC4, 20}};  // fails inside the Speed Dial area
  Start();
  RunResult r = RunTool(DeviceOption() + " download " + folder_ + "/dl");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Error reading/writing machine data!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("One Touch area: received completely"), std::string::npos) << r.output;
  EXPECT_EQ(ReadWhole(folder_ + "/dl/onetouch.bin").size(), 4050u);
  // The three Speed Dial chunks that arrived (3 × 255) are kept under .partial. The final name
  // stays empty.
  EXPECT_EQ(ReadWhole(folder_ + "/dl/speeddial.bin.partial").size(), 3u * 255);
  EXPECT_TRUE(ReadWhole(folder_ + "/dl/speeddial.bin").empty());

  r = RunTool("--port COM4 --device /nonexistent/tty connect");
  // Exit statuses differ by cause: 3 for a port that cannot be opened, 1 for a failed transfer,
  // and 2 for bad usage below.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("Error opening com port !"), std::string::npos) << r.output;

  // The cases are: COM5 with no device, a speed with no port, an unknown command, and record 28
  // where One Touch has 27.
  for (const char* bad : {"--port COM5 connect", "--speed 9600 connect", "frobnicate", "read-record onetouch 28"}) {
    r = RunTool(bad);
    EXPECT_EQ(r.status, 2) << bad;
  }
  r = RunTool("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("download DIR"), std::string::npos);
}

TEST(MfpctlTextBar, NeverDrawsPastItsWidth) {
  // Room for the bar's kTextBarWidth + 2 characters plus the terminator.
  char line[kTextBarWidth + 3];
  struct Case {
    DWORD running, total, hashes;
  };
  for (const Case& c : {Case{0, 4050, 0}, Case{2025, 4050, 20}, Case{4050, 4050, 40}, Case{9999, 4050, 40},
                        Case{5, 0, 0}}) {
    // running is clamped to total before formatting. So 9999 of 4050 draws a full bar, and total 0
    // draws no hashes instead of dividing by zero.
    FormatTextBar(c.running > c.total ? c.total : c.running, c.total, line);
    EXPECT_EQ(std::string(line).size(), kTextBarWidth + 2);
    EXPECT_EQ(static_cast<DWORD>(std::count(line, line + kTextBarWidth + 2, '#')), c.hashes) << c.running;
  }
}

TEST(SimImageFile, SavesLoadsAndRefusesForeignFiles) {
  const std::string folder = mfp::WindowsRoot() + "/simimage";
  ASSERT_TRUE(mfp::MakeDirs(folder));
  SimImage image;
  SimDefaultImage(&image);
  // Marks one byte, so the saved image differs from the default.
  SimMemoryAt(image, 0xC00200)[5] = 0x42;
  std::string error;
  ASSERT_TRUE(SimSaveImage(folder + "/m.img", image, &error)) << error;
  SimImage loaded{};
  ASSERT_TRUE(SimLoadImage(folder + "/m.img", &loaded, &error)) << error;
  // memcmp over the whole struct: loading must restore every byte.
  EXPECT_EQ(std::memcmp(&loaded, &image, sizeof image), 0);

  // The file starts like an image but is too short. The load must fail and leave the target
  // untouched.
  std::ofstream(folder + "/short.img", std::ios::binary) << "MFPSIM01 too short";
  SimImage untouched = loaded;
  EXPECT_FALSE(SimLoadImage(folder + "/short.img", &untouched, &error));
  EXPECT_EQ(std::memcmp(&untouched, &loaded, sizeof loaded), 0);
  EXPECT_FALSE(SimLoadImage(folder + "/missing.img", &untouched, &error));
}

TEST(SimFaultOption, ParsesKindAndLimits) {
  SimFault f;
  std::string error;
  // The option is a kind followed by comma-separated key=value pairs. cmd is read as hex.
  ASSERT_TRUE(SimParseFault("drop-bytes,cmd=C4,nth=3,arg=12", &f, &error)) << error;
  EXPECT_EQ(f.kind, kFaultDropBytes);
  EXPECT_EQ(f.command, 0xC4);
  EXPECT_EQ(f.nth, 3u);
  EXPECT_EQ(f.arg, 12u);
  ASSERT_TRUE(SimParseFault("bad-finish", &f, &error));
  EXPECT_EQ(f.kind, kFaultBadFinish);
  // The rejected forms are: empty, unknown kind, non-hex cmd, empty arg, unknown key, and a cmd
  // above one byte.
  for (const char* bad : {"", "noise", "silence,cmd=XYZ", "damage,arg=", "wrong-length,when=1", "silence,cmd=100"})
    EXPECT_FALSE(SimParseFault(bad, &f, &error)) << bad;
}

}  // namespace
