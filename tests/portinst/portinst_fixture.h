// The installer helper loaded as the printer installer loads it, over a
// fresh Windows root holding the peer-to-peer monitor, its ports and the
// helper's own file in the system directory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "fresh_root.h"
#include "spool/ports.h"
#include "spool/printerstore.h"
#include "user/automation.h"
#include "win/module.h"
#include "win/registry.h"

namespace porttest {

using VendorEntry = int (*)(HWND, HINSTANCE, LPSTR, int);

// HKLM path of the uninstall entries; UninstallValue adds the product name as a subkey.
inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Text and caption of the box shown after a full removal.
inline constexpr char kRemovedText[] = "Linkway Port removed successfully.";
inline constexpr char kRemovedCaption[] = "Uninstall";
// Title by which AnswerInUseDialog finds the dialog listing printers still on the monitor's ports.
inline constexpr char kInUseTitle[] = "卸载";
inline constexpr char kReconnectText[] =
    "Please reconnect above printer(s) to other ports before removing Linkway Port.";

// Each test gets a fresh root from FreshRoot; SetUp adds one monitor with ports LW1: and LW2:,
// plus LPT1: of another monitor, writes the helper's file into the system directory, and only then
// loads the library.
class PortInstTest : public mfptest::FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // UI state is reset and made headless before the helper runs, so its dialogs go to handlers
    // the tests register; TearDown resets it again.
    mfp::ui::Reset();
    mfp::ui::SetMode(mfp::ui::Mode::kHeadless);
    system_ = root_ + "/system";
    // Setup copies this file to portunin.DLL, which is why the tests expect these bytes there.
    WriteFile(system_ + "/portinst.DLL", "installer helper image");
    ASSERT_TRUE(mfp::spool::AddMonitor({u"Linkway", u"Windows 4.0", u"QORM9100.DLL"}));
    ASSERT_TRUE(mfp::spool::AddPort({u"LW1:", u"Linkway Port", u"Peer port"}));
    ASSERT_TRUE(mfp::spool::AddPort({u"LW2:", u"Linkway Port", u"Peer port"}));
    ASSERT_TRUE(mfp::spool::AddPort({u"LPT1:", u"Local Port", u""}));
    Load(std::string(MFP_BIN_DIR) + "/libportinst.so");
  }

  void TearDown() override {
    // UI failures collected during the test fail it here, before the module is freed.
    EXPECT_EQ(mfp::ui::TakeFailures(), std::vector<std::string>{});
    if (module_) FreeLibrary(module_);
    mfp::ui::Reset();
    FreshRoot::TearDown();
  }

  void Load(const std::string& path) {
    // A second Load frees the first module, so a test can swap in another copy of the library.
    if (module_) FreeLibrary(module_);
    module_ = LoadLibraryA(path.c_str());
    ASSERT_NE(module_, nullptr) << path;
    setup_ = reinterpret_cast<VendorEntry>(GetProcAddress(module_, "VendorSetup"));
    uninstall_ = reinterpret_cast<VendorEntry>(GetProcAddress(module_, "VendorUnInstall"));
    ASSERT_NE(setup_, nullptr);
    ASSERT_NE(uninstall_, nullptr);
  }

  int RunSetup() { return setup_(nullptr, module_, nullptr, 1); }
  // The name is taken by value so that data() gives the writable char pointer the entry point
  // takes.
  int Uninstall(std::string name) { return uninstall_(nullptr, module_, name.data(), 1); }

  static void AddPrinterOn(const char16_t* name, const char16_t* port) {
    mfp::spool::PrinterSetup setup;
    setup.name = name;
    setup.port = port;
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
  }

  static std::vector<std::string> PortNames() {
    std::vector<std::string> names;
    // Each UTF-16 unit is narrowed to one char, which keeps the ASCII port names intact.
    for (const auto& port : mfp::spool::ListPorts()) names.emplace_back(port.name.begin(), port.name.end());
    return names;
  }
  // True when any monitor at all is installed.
  static bool MonitorInstalled() { return !mfp::spool::ListMonitors().empty(); }

  // A value of the product's uninstall key; "<no key>" when the key is missing.
  static std::string UninstallValue(const char* product, const char* value) {
    HKEY key = nullptr;
    const std::string path = std::string(kUninstallKey) + "\\" + product;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    char text[256] = {};
    DWORD size = sizeof text, type = 0;
    const LSTATUS status = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    // A failed query or a value of another type reads as <no value>.
    if (status != ERROR_SUCCESS || type != REG_SZ) return "<no value>";
    return text;
  }

  // A NUL= line in wininit.ini asks for the file on its right to be deleted at restart; this is
  // the line for the helper's copy.
  std::string PendingEntry() const { return "NUL=" + system_ + "\\portunin.dll"; }
  std::string WinInit() const { return ReadFile(root_ + "/wininit.ini"); }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Searching again one byte after each hit counts overlaps: "aa" occurs three times in "aaaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Answers dialog 105 with OK, keeping what it showed.
  void AnswerInUseDialog() {
    // Must be called before Uninstall: the handler runs when the dialog opens, reads list 1002 and
    // text 1003, then presses control 1.
    mfp::ui::OnDialog(kInUseTitle, [this](HWND dialog) {
      listed_ = mfp::ui::Items(mfp::ui::FindControl(dialog, 1002));
      message_ = mfp::ui::Text(mfp::ui::FindControl(dialog, 1003));
      mfp::ui::Click(mfp::ui::FindControl(dialog, 1));
    });
  }

  std::string system_;
  HMODULE module_ = nullptr;
  VendorEntry setup_ = nullptr;
  VendorEntry uninstall_ = nullptr;
  // Filled only when the in-use dialog was shown.
  std::vector<std::string> listed_;
  std::string message_;
};

}  // namespace porttest
