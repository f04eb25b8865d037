// The setup utility's main window in the test process: its resource module,
// a backup file of the test's own, the simulated machine on COM2, and a
// check that no test leaves an unanswered message box or dialog behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwin_ids.h"
#include "setupapp/app.h"
#include "sim.h"
#include "user/automation.h"

namespace ui = mfp::ui;

using Bytes = std::vector<BYTE>;

inline constexpr DWORD kOneTouchAddress = 0xC01100;
inline constexpr DWORD kSpeedDialAddress = 0xC020D2;

class SetupWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The simulated machine, with the default image unless changed before.
  void StartMachine();
  // Creates the main window as the program does.
  void OpenWindow();
  // Connect, then the full download from the Machine menu.
  void ConnectAndDownload();

  HWND Control(int id) { return ui::FindControl(main_, id); }
  bool MenuGrayed(UINT id);
  bool ButtonEnabled(int command);
  std::string StatusPart(int part);
  std::vector<std::string> Columns(HWND list);
  void ChooseView(int view);  // AppView
  // The machine's bytes and the utility's tables.
  Bytes Machine(DWORD address, DWORD length);
  void SetMachine(DWORD address, const Bytes& bytes);
  // Records (1-based) whose bytes differ between two copies of an area.
  static std::vector<int> ChangedRecords(const Bytes& before, const Bytes& after, int size);
  std::string Picture(const std::string& name);  // a PNG path in the test's folder

  HMODULE resources_ = nullptr;
  HWND main_ = nullptr;
  SimConfig config_;
  Simulator* sim_ = nullptr;
  std::string folder_;
};
