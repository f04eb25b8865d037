// Shared set-up of the settings interface tests: the utility's resource
// module, a clean window system, message boxes through the window system
// (so tests answer and check them), and stored settings blocks taken from
// the simulated machine's memory with a chosen configuration. Bits that no
// setting owns are filled with a pattern, so a change that strays from its
// field shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settingsui/settingsui.h"
#include "setupdata/machine_info.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setupsettings/config.h"
#include "setupsettings/model.h"
#include "setupsettings/occupancy.h"
#include "sim.h"
#include "user/automation.h"
#include "user/msgbox.h"
#include "user/prsht.h"
#include "user/tabctrl.h"
#include "user/user.h"
#include "win/module.h"

namespace ui = mfp::ui;

inline constexpr DWORD kAddressA = 0xC00200;
inline constexpr DWORD kAddressB = 0xC00300;
inline constexpr DWORD kAddressC = 0xC00500;

// What the machine has installed.
struct Machine {
  bool adf = true;
  bool fnic = true;
  bool pclNic = true;
  BYTE optionTrays = 5;  // 0, 2, 3, 4 or 5
  bool multiBypass = true;
  bool shift = false;
  BYTE region = 0;
};

using Bytes = std::vector<BYTE>;

struct Blocks {
  Bytes a, b, c;
  bool operator==(const Blocks&) const = default;
};

inline Blocks StoredNow() {
  return Blocks{Bytes(g_storedBlockA, g_storedBlockA + kSettingsASize), Bytes(g_storedBlockB, g_storedBlockB + kSettingsBSize),
                Bytes(g_storedBlockC, g_storedBlockC + kSettingsCSize)};
}

inline int ThroughWindows(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

// The option status bytes that name a configuration.
inline void SetOptions(BYTE* options, const Machine& m) {
  options[1] &= static_cast<BYTE>(~0x70);
  options[2] &= static_cast<BYTE>(~0x40);
  if (m.optionTrays == 5) options[2] |= 0x40;
  if (m.optionTrays == 4) options[1] |= 0x10;
  if (m.optionTrays == 3) options[1] |= 0x20;
  if (m.optionTrays == 2) options[1] |= 0x40;
  options[6] = static_cast<BYTE>((options[6] & ~0x70) | (m.multiBypass ? 0x20 : 0x10));
  options[5] = static_cast<BYTE>((options[5] & ~0x0C) | (m.shift ? 0x04 : 0));
}

class SettingsUi : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module_ = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
    ASSERT_NE(module_, nullptr);
    SetSetupResources(module_);
    SetSettingsUiResources(module_);
    SetMessageBoxFunction(ThroughWindows);
    LoadMachine(Machine{});
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    SetMessageBoxFunction(nullptr);
    SetSettingsUiResources(nullptr);
    SetSetupResources(nullptr);
    if (module_) FreeLibrary(module_);
  }

  // The stored blocks of the simulated machine with configuration `m`.
  void LoadMachine(const Machine& m) {
    SimConfig config;
    SimDefaultImage(&config.image);
    std::memcpy(g_storedBlockA, SimMemoryAt(config.image, kAddressA), kSettingsASize);
    std::memcpy(g_storedBlockB, SimMemoryAt(config.image, kAddressB), kSettingsBSize);
    std::memcpy(g_storedBlockC, SimMemoryAt(config.image, kAddressC), kSettingsCSize);
    std::memcpy(g_oneTouchTable, SimMemoryAt(config.image, 0xC01100), sizeof g_oneTouchTable);
    std::memcpy(g_speedDialTable, SimMemoryAt(config.image, 0xC020D2), sizeof g_speedDialTable);
    std::memset(g_optionStatusBlock, 0, sizeof g_optionStatusBlock);
    std::memcpy(g_optionStatusBlock, config.image.options, sizeof config.image.options);
    SetOptions(g_optionStatusBlock, m);
    BYTE& kits = g_storedBlockC[788];
    kits = static_cast<BYTE>((kits & ~0x71) | (m.adf ? 0x01 : 0) | (m.pclNic ? 0x20 : 0) | (m.fnic ? 0x40 : 0));
    g_storedBlockB[3] = m.region;
    FillForeignBits(kBlockA, g_storedBlockA, kSettingsASize);
    FillForeignBits(kBlockB, g_storedBlockB, kSettingsBSize);
    FillForeignBits(kBlockC, g_storedBlockC, kSettingsCSize);
    RefreshDerivedSettings();
    // The simulated memory holds zeros where some settings need a value;
    // one pass through the model gives every setting a valid one, as a
    // machine's own blocks have.
    SettingsModel model;
    const SettingsBlocks blocks{g_storedBlockA, g_storedBlockB, g_storedBlockC};
    DecodeSettingsModel(&model, SettingsSources{blocks, g_oneTouchTable, g_speedDialTable}, g_regionCode, g_machineConfig);
    EncodeSettingsModel(blocks, model, g_machineConfig);
  }

  static void FillForeignBits(SettingsBlockId id, BYTE* block, DWORD size) {
    for (DWORD i = 0; i < size; ++i) {
      const BYTE owned = OccupiedBits(id, static_cast<int>(i));
      const BYTE pattern = static_cast<BYTE>(0xA5 ^ (i * 29));
      block[i] = static_cast<BYTE>((block[i] & owned) | (pattern & ~owned));
    }
  }

  // Opens the sheet, runs `script` on it and returns ShowUtilitySetting's
  // result; the script must close the sheet.
  template <typename Script>
  INT_PTR WithSheet(Script script) {
    ui::OnDialog("Utility Setting", [&](HWND sheet) { script(sheet); });
    return ShowUtilitySetting(nullptr);
  }

  static std::vector<std::string> TabTitles(HWND sheet) { return ui::Tabs(PropSheet_GetTabControl(sheet)); }

  // Selects the page with this tab title; its window, or null.
  static HWND OpenPage(HWND sheet, const std::string& title) {
    const auto titles = TabTitles(sheet);
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == title) return ui::SelectPage(sheet, static_cast<int>(i)) ? ui::CurrentPage(sheet) : nullptr;
    return nullptr;
  }

  // Replaces an edit field's text by typing.
  static void Retype(HWND dialog, int id, const std::string& text) {
    HWND field = GetDlgItem(dialog, id);
    SetWindowTextA(field, "");
    ui::Type(field, text);
  }

  HMODULE module_ = nullptr;
};
