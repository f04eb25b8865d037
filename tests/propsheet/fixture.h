// Shared setup of the property sheet tests: the sample resource module, a
// clean window system for every test, and a check that no test leaves a
// failure (an unanswered dialog or message box) behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ids.h"
#include "user/automation.h"
#include "user/commctrl.h"
#include "user/user.h"
#include "win/error.h"
#include "win/module.h"

namespace ui = mfp::ui;

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_propsheet.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (module) FreeLibrary(module);
  }

  HMODULE module = nullptr;
};
