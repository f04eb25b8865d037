// A fresh Windows root with a CD folder laid out by mkcd inside it, the
// launcher's own resources, and a clean window system for every test.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cdmenu_ids.h"
#include "fresh_root.h"
#include "launcher.h"
#include "user/automation.h"
#include "win/module.h"
#include "win/shell.h"

extern char** environ;

namespace ui = mfp::ui;
namespace fs = std::filesystem;

// Runs a program to its end; true when it exits with status 0.
inline bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class LauncherTest : public mfptest::FreshRoot {
 protected:
  // mkcd lays out one CD folder for the whole suite; each test works on a
  // copy of its own, free to damage it.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/cdmenu-cd.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    laidOut_ = std::string(pattern) + "/cd";
    ASSERT_TRUE(RunProgram({MFP_BIN_DIR "/mkcd", "--bin", MFP_BIN_DIR, laidOut_}));
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(fs::path(laidOut_).parent_path(), ignored);
  }

  void SetUp() override {
    FreshRoot::SetUp();
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    savedPath_ = getenv("PATH") ? getenv("PATH") : "";
    savedCwd_ = fs::current_path();
    cd_ = Path("cd");
    fs::copy(laidOut_, cd_, fs::copy_options::recursive);
    instance_ = LoadLibraryA(MFP_BIN_DIR "/cdmenu.res");
    ASSERT_NE(instance_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (instance_) FreeLibrary(instance_);
    setenv("PATH", savedPath_.c_str(), 1);
    fs::current_path(savedCwd_);
    FreshRoot::TearDown();
  }

  HWND Start() { return cdmenu::StartLauncher(instance_, cd_); }

  // Chooses a language on the language screen; `onMenu` runs on the menu,
  // which Exit then closes together with the language screen.
  void OnMenu(HWND language, int languageButton, std::function<void(HWND)> onMenu) {
    ui::OnDialog("Setup", [onMenu](HWND menu) {
      onMenu(menu);
      ui::Click(ui::FindControl(menu, IDC_EXIT));
    });
    ASSERT_TRUE(ui::Click(ui::FindControl(language, languageButton)));
  }

  static inline std::string laidOut_;
  std::string cd_;
  HINSTANCE instance_ = nullptr;
  std::string savedPath_;
  fs::path savedCwd_;
};
