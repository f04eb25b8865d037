// twainscan against the simulated machine: each transfer mechanism gives
// the same picture as mfpscanctl for the same settings; usage errors and a
// missing source exit with their codes.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "twain_fixture.h"

namespace {

// Runs the built command-line tools as child processes and checks their exit codes, their output
// and the files they write against the simulated machine. Run builds a shell command from
// MFP_BIN_DIR, folds error output into standard output and gives the child /dev/null as input, so
// a tool that waits for input reads end of file and does not hang. The transfer test first makes a
// reference picture with mfpscanctl. It then scans the same settings through twainscan once for
// each listed mechanism and compares the files byte for byte. Successive runs in one test share
// the fixture's machine, its sources folder and its profile file.
class TwainTool : public TwainTest {
 protected:
  // Runs a tool from the build with `args`; returns its exit code, the
  // output in `text`.
  int Run(const std::string& tool, const std::string& args, std::string* text) {
    const std::string command = std::string(MFP_BIN_DIR) + "/" + tool + " " + args + " 2>&1 </dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    // A popen failure returns -1, the same value as an abnormal exit, so callers cannot tell the
    // two apart.
    if (!p) return -1;
    text->clear();
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text->append(buffer, n);
    // pclose returns the wait status. A child killed by a signal is not WIFEXITED, so it also maps
    // to -1.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(TwainTool, EveryTransferGivesMfpscanctlsPicture) {
  StartMachine(ShortPage());
  struct Case {
    const char* settings;
    const char* mechanisms[3];
  };
  // Only the first case runs all three mechanisms; the nullptr slots are skipped below. The
  // escaped quotes keep "Letter C" as one shell argument.
  const Case cases[] = {
      {"--resolution 300x300 --brightness dark", {"native", "memory", "file"}},
      {"--resolution 200x100 --paper \"Letter C\"", {"memory", nullptr, nullptr}},
      {"--resolution 200x200 --paper A5L --type photo", {"file", nullptr, nullptr}},
  };
  std::string text;
  for (const Case& c : cases) {
    // Every case writes to this same path, so each mfpscanctl run replaces the previous reference.
    const std::string reference = Path("reference.pbm");
    ASSERT_EQ(Run("mfpscanctl", std::string("--no-progress ") + c.settings + " " + reference, &text), 0) << text;
    const std::string expected = ReadFile(reference);
    // A floor on the size keeps an empty or truncated reference from matching an equally empty
    // twainscan result.
    ASSERT_GT(expected.size(), 100u);
    for (const char* mechanism : c.mechanisms) {
      if (!mechanism) continue;
      const std::string out = Path(std::string(mechanism) + ".pbm");
      std::filesystem::remove(Path("ROVIRI.INI"));  // what the last run left
      ASSERT_EQ(Run("twainscan", std::string("--quiet --xfer ") + mechanism + " " + c.settings + " " + out, &text), 0)
          << c.settings << " " << mechanism << ": " << text;
      // EXPECT_TRUE on == reports only the settings and the mechanism, whereas EXPECT_EQ would
      // print both binary pictures.
      EXPECT_TRUE(ReadFile(out) == expected) << c.settings << " by " << mechanism << " differs";
    }
  }
}

TEST_F(TwainTool, FeederPagesGoToNumberedFiles) {
  // The machine is on COM2 with the feeder bit set, so twainscan sees pages waiting.
  StartMachine(ShortPage(), 2, true);
  std::string text;
  const std::string out = Path("page.png");
  // The first page takes the given name and the second gets "-2" before the extension. The test
  // expects page-3.png to read back empty, because only two pages were asked for.
  ASSERT_EQ(Run("twainscan", "--quiet --pages 2 " + out, &text), 0) << text;
  // substr(1, 3) skips the first byte of the PNG signature and checks its "PNG" letters.
  EXPECT_EQ(ReadFile(out).substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(Path("page-2.png")).substr(1, 3), "PNG");
  EXPECT_TRUE(ReadFile(Path("page-3.png")).empty());
}

TEST_F(TwainTool, ErrorsExitWithTheirCodes) {
  std::string text;
  EXPECT_EQ(Run("twainscan", "--help", &text), 0);
  EXPECT_NE(text.find("usage: twainscan"), std::string::npos);
  // An unknown transfer mechanism and an output name ending in .jpg are both usage errors, which
  // exit with 2.
  EXPECT_EQ(Run("twainscan", "--xfer carrier out.pbm", &text), 2);
  EXPECT_EQ(Run("twainscan", "out.jpg", &text), 2);
  // No machine was started, and SetUp points every COM port at a missing device, so the scan fails
  // with 1 and its message.
  EXPECT_EQ(Run("twainscan", "--quiet " + Path("none.pbm"), &text), 1) << text;
  EXPECT_NE(text.find("Scanner not ready, please check !"), std::string::npos) << text;
  // Removing the installed sources folder leaves the source manager nothing to open, which is exit
  // code 4.
  std::filesystem::remove_all(Path("TWAIN_32"));
  EXPECT_EQ(Run("twainscan", "--quiet " + Path("none.pbm"), &text), 4) << text;
  EXPECT_NE(text.find("no data source"), std::string::npos) << text;
}

}  // namespace
