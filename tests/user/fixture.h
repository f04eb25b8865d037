// Shared setup of the window system tests: the sample resource module, a
// clean window system for every test, and a check that no test leaves a
// failure (an unanswered dialog or message box) behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ids.h"
#include "user/automation.h"
#include "win/module.h"

namespace ui = mfp::ui;

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_user.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (module) FreeLibrary(module);
  }
  // Failures the test provoked on purpose.
  std::vector<std::string> Failures() { return ui::TakeFailures(); }

  HMODULE module = nullptr;
};

// Records the notifications a dialog receives, as "CODE id" texts.
struct Log {
  std::vector<std::string> entries;
  void Add(const std::string& entry) { entries.push_back(entry); }
  void Clear() { entries.clear(); }
};
