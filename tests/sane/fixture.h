// Shared set-up of the SANE backend tests: the simulated machine on a
// pseudo-terminal in this process, and a private SANE configuration folder
// (dll.conf, mfp.conf) so that neither the system's /etc/sane.d nor its
// backends take part.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scan_side.h"
#include "sim.h"

namespace sanetest {

// Programs started by the tests load the backend; in a sanitizer build it
// needs the sanitizer's runtime loaded first.
#ifdef MFP_ASAN_RUNTIME
inline constexpr const char* kPreload = "LD_PRELOAD='" MFP_ASAN_RUNTIME "' ASAN_OPTIONS=detect_leaks=0 ";
#else
inline constexpr const char* kPreload = "";
#endif

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// What the simulated machine is like for a test.
struct Machine {
  SimScanner scanner;
  bool feeder = false;
  bool jam = false;
  bool keepLog = false;
};

class SaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mfp-sane-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    conf = dir + "/conf";
    ASSERT_EQ(mkdir(conf.c_str(), 0700), 0);
    WriteFile(conf + "/dll.conf", "mfp\n");
  }
  void TearDown() override {
    if (sim) SimDestroy(sim);
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  // Starts the machine and writes mfp.conf naming its device, with short
  // link waits so that a silent machine is told quickly.
  void StartMachine(const Machine& machine, const std::string& startWait = "30") {
    SimConfig config;
    SimDefaultImage(&config.image);
    config.scanner = machine.scanner;
    config.keepLog = machine.keepLog;
    SimSetScanStatus(config.image.machineRecord, true, machine.feeder, machine.jam, false);
    std::string error;
    sim = SimCreate(config, &error);
    ASSERT_NE(sim, nullptr) << error;
    ASSERT_TRUE(SimStart(sim));
    device = SimDevicePath(sim);
    WriteFile(conf + "/mfp.conf", "# test machine\nsearch-com no\nread-timeout 100\nstart-wait " + startWait +
                                      "\n" + device + "\n");
  }

  // Changes the machine's feeder and jam bits while it serves.
  void SetStatus(bool feeder, bool jam) {
    SimImage image;
    SimGetImage(sim, &image);
    SimSetScanStatus(image.machineRecord, true, feeder, jam, false);
    SimSetImage(sim, image);
  }

  // Runs a shell command with SANE pointed at the private configuration and
  // the backend in the build folder, bounded to two minutes; returns its
  // exit code and its standard error and output in `text`.
  int Run(const std::string& command, std::string* text, const std::string& configDir = "") {
    const std::string line = std::string(kPreload) + "SANE_CONFIG_DIR='" + (configDir.empty() ? conf : configDir) +
                             "' LD_LIBRARY_PATH='" MFP_BIN_DIR "' timeout 120 " + command;
    mfptest::ToolRun run = mfptest::RunCommand(line);
    *text = std::move(run.output);
    return run.status;
  }

  std::string dir;
  std::string conf;
  std::string device;
  Simulator* sim = nullptr;
};

}  // namespace sanetest
