// Test helpers: a fresh Windows-directory root and a clean locale environment
// for every test, restored afterwards, so that tests never touch the user's
// files and never see each other's printers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace mfptest {

// Remembers environment variables and puts them back on destruction.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    Remember(name);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Remember(const char* name) {
    if (saved_.count(name)) return;
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// The locale variables the platform reads.
inline constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MEASUREMENT", "LC_TELEPHONE", "LANG",
                                                   "MFP_LOCALE_COUNTRY", "MFP_LOCALE_MEASURE"};

// Base fixture: a private Windows root under the one the test runner gives
// (or the temporary folder) and no locale variables set.
class FreshRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("MFP_WINDIR");
    std::filesystem::path parent = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / "case.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    env_.Set("MFP_WINDIR", root_.c_str());
    for (const char* name : kLocaleVariables) env_.Set(name, nullptr);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void SetLocale(const char* country, const char* measure) {
    env_.Set("MFP_LOCALE_COUNTRY", country);
    env_.Set("MFP_LOCALE_MEASURE", measure);
  }

  std::string root_;
  EnvGuard env_;
};

}  // namespace mfptest
