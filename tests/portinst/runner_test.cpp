// The installer script's path on Linux: the helper's files installed into
// the system directory, then setup and uninstall run through rundll.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "portinst_fixture.h"

namespace {

using porttest::PortInstTest;

class RunnerTest : public PortInstTest {
 protected:
  // Runs rundll with `arguments`; its exit status, with standard error in err_.
  int Run(const std::string& arguments) {
    const std::string errFile = root_ + "/stderr.txt";
    const std::string command =
        std::string(MFP_BIN_DIR) + "/rundll " + arguments + " </dev/null 2>" + errFile + " >/dev/null";
    const int status = std::system(command.c_str());
    err_ = ReadFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Install(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(std::string(MFP_BIN_DIR) + "/" + from, system_ + "/" + to,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::string err_;
};

TEST_F(RunnerTest, SetupAndUninstallThroughTheRunner) {
  Install("libportinst.so", "portinst.DLL");
  Install("libportinst.res", "portinst.res");
  Install("portunin.res", "portunin.res");

  ASSERT_EQ(Run("portinst.dll,VendorSetup"), 0) << err_;
  EXPECT_EQ(ReadFile(system_ + "/portunin.DLL"), ReadFile(system_ + "/portinst.DLL"));
  EXPECT_EQ(UninstallValue("Linkway Port", "UninstallString"),
            "Rundll32.EXE portunin.dll,VendorUnInstall Linkway Port");

  // The uninstall string's module and entry, with the product name split
  // over arguments as a shell splits it.
  ASSERT_EQ(Run("portunin.dll,VendorUnInstall Linkway Port"), 0) << err_;
  EXPECT_EQ(err_, std::string(porttest::kRemovedCaption) + ": " + porttest::kRemovedText + "\n");
  EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "<no key>");
  EXPECT_FALSE(MonitorInstalled());
  EXPECT_EQ(Count(WinInit(), PendingEntry()), 1u);
}

TEST_F(RunnerTest, ReportsWhatItCannotRun) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("portinst.dll"), 2);
  EXPECT_EQ(Run("missing.dll,Entry"), 1);
  Install("libportinst.so", "portinst.dll");
  EXPECT_EQ(Run("portinst.dll,NoSuchEntry"), 1);
  EXPECT_NE(err_.find("NoSuchEntry"), std::string::npos);
}

}  // namespace
