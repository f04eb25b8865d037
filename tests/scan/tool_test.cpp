// mfpscanctl against the simulated machine: the written files, the exit
// codes and the messages on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "run_tool.h"
#include "scan_side.h"
#include "sim.h"

namespace {

// The tool is built into MFP_BIN_DIR, and the shell runs it from there.
const std::string kTool = MFP_BIN_DIR "/mfpscanctl";

// Runs the tool with `args`, COM2 played by `device`; returns the exit code
// and the output in `text`.
int RunTool(const std::string& args, const std::string& device, std::string* text) {
  mfptest::ToolRun run = mfptest::RunCommand(
      "MFP_COM1=/nonexistent MFP_COM3=/nonexistent MFP_COM4=/nonexistent MFP_COM2=" + device + " " + kTool + " " + args);
  *text = std::move(run.output);
  return run.status;
}

// Output files go under the directory named by MFP_WINDIR.
std::string TempPath(const char* name) { return std::string(std::getenv("MFP_WINDIR")) + "/" + name; }

class ScanTool : public ::testing::Test {
 protected:
  // Start leaves the COM variables alone; each run passes SimDevicePath(sim_) to RunTool.
  void Start(const SimScanner& scanner) {
    SimConfig config;
    SimDefaultImage(&config.image);
    config.scanner = scanner;
    std::string error;
    sim_ = SimCreate(config, &error);
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
  }
  void TearDown() override {
    if (sim_) SimDestroy(sim_);
  }
  Simulator* sim_ = nullptr;
};

TEST_F(ScanTool, WritesPbmPngAndTiffOfThePaperSize) {
  SimScanner scanner;
  scanner.pageLines = 200;
  Start(scanner);
  std::string text;
  const std::string pbm = TempPath("page.pbm");
  ASSERT_EQ(RunTool("--paper \"Letter L\" --resolution 300x300 --no-progress " + pbm, SimDevicePath(sim_), &text), 0)
      << text;
  std::ifstream in(pbm, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Letter L at 300 dpi is 2550 by 3300 pixels. Each P4 row is padded to whole bytes: (2550 + 7) /
  // 8 = 319.
  ASSERT_EQ(file.rfind("P4\n2550 3300\n", 0), 0u) << file.substr(0, 20);
  EXPECT_EQ(file.size(), std::string("P4\n2550 3300\n").size() + 319u * 3300);

  const std::string png = TempPath("page.png");
  // Without --no-progress, the tool prints progress while the frames arrive.
  ASSERT_EQ(RunTool("--brightness dark --type photo " + png, SimDevicePath(sim_), &text), 0) << text;
  EXPECT_NE(text.find("receiving page"), std::string::npos) << "progress while frames arrive";
  std::ifstream pin(png, std::ios::binary);
  char magic[8] = {};
  pin.read(magic, 8);
  // These are the eight signature bytes every PNG file starts with.
  EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");

  const std::string tif = TempPath("page.tif");
  ASSERT_EQ(RunTool("--paper A5L --no-progress " + tif, SimDevicePath(sim_), &text), 0) << text;
  std::ifstream tin(tif, std::ios::binary);
  tin.read(magic, 4);
  // "II*" followed by a zero byte is the header of a little-endian TIFF.
  EXPECT_EQ(std::string(magic, 4), std::string("II*\0", 4));
}

// Exit code 0 is for --help, 2 for an unknown paper or output extension, and 1 when the scanner is
// missing or refuses; each failure prints the scanner's message.
TEST_F(ScanTool, FailuresExitWithTheirCodeAndMessage) {
  std::string text;
  EXPECT_EQ(RunTool("--help", "/nonexistent", &text), 0);
  EXPECT_NE(text.find("usage: mfpscanctl"), std::string::npos);
  EXPECT_EQ(RunTool("--paper A9 out.pbm", "/nonexistent", &text), 2);
  EXPECT_EQ(RunTool("out.jpg", "/nonexistent", &text), 2);
  EXPECT_EQ(RunTool("--no-progress " + TempPath("none.pbm"), "/nonexistent", &text), 1);
  EXPECT_NE(text.find("Scanner not ready, please check !"), std::string::npos) << text;

  SimScanner scanner;
  // Refusal code 5 is the busy code, shown as "Scanner Busy".
  scanner.refuseCode = 5;
  Start(scanner);
  EXPECT_EQ(RunTool("--no-progress " + TempPath("busy.pbm"), SimDevicePath(sim_), &text), 1);
  EXPECT_NE(text.find("Scanner Busy"), std::string::npos) << text;
}

// A disk that fills while the picture is written (a file size limit plays
// the full disk): every format exits with the output error and the file
// that was there before is left as it was.
TEST_F(ScanTool, AFullDiskLeavesThePreviousFileAndFails) {
  SimScanner scanner;
  scanner.pageLines = 300;
  Start(scanner);
  for (const char* name : {"full.pbm", "full.png", "full.tif"}) {
    const std::string path = TempPath(name);
    std::ofstream(path) << "previous scan";
    // With SIGXFSZ ignored, a write past the 2-block file size limit fails with an error instead
    // of killing the tool. The tool must then exit with code 3 and keep the old contents.
    const std::string limited = "trap '' XFSZ; ulimit -f 2; MFP_COM1=/nonexistent MFP_COM3=/nonexistent "
                                "MFP_COM4=/nonexistent MFP_COM2=" + SimDevicePath(sim_) + " " + kTool +
                                " --no-progress --resolution 300x300 " + path;
    const mfptest::ToolRun run = mfptest::RunCommand(limited);
    const std::string& text = run.output;
    ASSERT_NE(run.status, -1) << name << text;
    EXPECT_EQ(run.status, 3) << name << text;
    EXPECT_NE(text.find("cannot write " + path), std::string::npos) << text;
    std::ifstream in(path);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "previous scan") << name;
  }
  // Not a regular file: refused, the device left alone.
  std::string text;
  // Writing to something that is not a regular file also exits with code 3, and /dev/null must
  // still be a character device afterwards.
  EXPECT_EQ(RunTool("--no-progress --format png /dev/null", SimDevicePath(sim_), &text), 3) << text;
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ScanTool, AMissingDeviceIsNamed) {
  std::string text;
  // --device takes the place of the COM ports. The message gives the path and the system's text
  // for the missing file.
  EXPECT_EQ(RunTool("--device /missing/tty --no-progress " + TempPath("x.pbm"), "/nonexistent", &text), 1);
  EXPECT_NE(text.find("cannot open the device /missing/tty: No such file or directory"), std::string::npos) << text;
}

}  // namespace
