// Shared setup of the shell tests: a folder of the test's own under the
// process's fresh Windows root, recording mode on (no real program or
// desktop handler starts unless a test asks), and a stand-in `xdg-open`
// first in PATH that writes the arguments it was given to a file.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/shell.h"
#include "win/windir.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = mfp::WindowsRoot() + "/shell-" + info->name();
    std::filesystem::remove_all(dir_);
    ASSERT_TRUE(mfp::MakeDirs(dir_ + "/bin"));
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (dir_ + "/bin:" + savedPath_).c_str(), 1);
    // The stand-in handler writes one argument per line.
    WriteScript("bin/xdg-open", ArgumentWriter("handler.out"));
    mfp::win::RecordShellRequests(true);
  }
  void TearDown() override {
    mfp::win::RecordShellRequests(false);
    setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
  }

  // An executable shell script `name` with `body` after its #! line.
  void WriteScript(const std::string& name, const std::string& body) {
    WriteText(name, "#!/bin/sh\n" + body);
    chmod(Path(name).c_str(), 0755);
  }

  // A script body that writes its arguments, one a line, to `output` in
  // the test's folder, renamed into place once complete.
  std::string ArgumentWriter(const std::string& output) const {
    const std::string target = Path(output);
    return "printf '%s\\n' \"$@\" > \"" + target + ".tmp\" && mv \"" + target + ".tmp\" \"" + target + "\"\n";
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Waits for a started program to finish writing `path` (it renames its
  // output into place when done); empty when it never appears.
  static std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
      if (std::filesystem::exists(path)) return ReadText(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string dir_;
  std::string savedPath_;
};
