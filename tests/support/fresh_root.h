// Every test gets a Windows root of its own below the one the test runner
// gives, so cases never see each other's registry or profile files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mfptest {

class FreshRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("MFP_WINDIR");
    saved_ = base ? base : "";
    const std::filesystem::path parent = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / "case.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("MFP_WINDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    setenv("MFP_WINDIR", saved_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string root_;
  std::string saved_;
};

}  // namespace mfptest
