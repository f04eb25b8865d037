// The source's identity and names, its profile "ROVIRI.INI" in the Windows
// directory, and the optional language library that may replace its
// strings and dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../resources/mfpscan/mfpscan_ids.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "source.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/sysdir.h"

namespace {

constexpr char kProfileName[] = "ROVIRI.INI";
constexpr char kLanguageLibrary[] = "\\TWAIN_32\\KORDA\\KORDA.DLL";

// One profile key: where its value lives, its default when missing or
// unreadable, its range and the value used when outside it.
struct ProfileKey {
  int SourceChoices::*plain;
  int ScanChoices::*scan;
  int fallback;
  int count;
  int replacement;
};

constexpr ProfileKey kKeys[6] = {
    {nullptr, &ScanChoices::paper, 3, kPaperCount, 1},  // "Size"
    {nullptr, &ScanChoices::quality, 1, 3, 1},          // "Quality"
    {nullptr, &ScanChoices::brightness, 0, 3, 0},       // "Bright"
    {nullptr, &ScanChoices::mode, 0, 2, 0},             // "Mode"
    {&SourceChoices::port, nullptr, 1, kPortCount, 1},  // "Port"
    {&SourceChoices::speed, nullptr, 1, kSpeedCount, 1},  // "Speed"
};

int& ChoiceOf(SourceChoices& choices, const ProfileKey& key) {
  return key.plain ? choices.*key.plain : choices.scan.*key.scan;
}

std::string LanguageLibraryPath() {
  char windows[kMaxPath];
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (n == 0 || n >= sizeof windows) return {};
  return mfp::ResolveFileName(std::string(windows) + kLanguageLibrary, false);
}

void LoadText(HINSTANCE module, UINT id, char* text, int size) {
  if (LoadStringA(module, id, text, size) <= 0) text[0] = '\0';
}

void CopyText(char* to, const char* from, size_t size) {
  const size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

void LoadIdentity() {
  const HINSTANCE self = g_source.self;
  TW_IDENTITY& id = g_source.identity;
  id = TW_IDENTITY{};
  id.Version = TW_VERSION{1, 6, TWLG_USA, TWCY_USA, {}};
  LoadText(self, IDS_VERSIONINFO, id.Version.Info, sizeof id.Version.Info);
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  LoadText(self, IDS_MANUFACTURER, id.Manufacturer, sizeof id.Manufacturer);
  LoadText(self, IDS_FAMILY, id.ProductFamily, sizeof id.ProductFamily);
  LoadText(self, IDS_PRODUCT, id.ProductName, sizeof id.ProductName);
  LoadText(self, IDS_DISPLAYNAME, g_source.displayName, sizeof g_source.displayName);
  LoadText(self, IDS_PRODUCT, g_source.section, sizeof g_source.section);
  for (int i = 0; i < 6; ++i) LoadText(self, IDS_KEY_FIRST + i, g_source.keys[i], sizeof g_source.keys[i]);

  // A language library that marks itself with string 206 names the
  // product and the display name in its own language.
  const std::string path = LanguageLibraryPath();
  const HMODULE language = path.empty() ? nullptr : LoadLibraryA(path.c_str());
  if (language) {
    char mark[64];
    char text[64];
    LoadText(language, IDS_LANGUAGE_MARK, mark, sizeof mark);
    if (mark[0]) {
      LoadText(language, IDS_PRODUCT_LANG, text, sizeof text);
      if (text[0]) CopyText(id.ProductName, text, sizeof id.ProductName);
      LoadText(language, IDS_DISPLAYNAME_LANG, text, sizeof text);
      if (text[0]) CopyText(g_source.displayName, text, sizeof g_source.displayName);
    }
    FreeLibrary(language);
  }
  CopyText(g_source.productName, id.ProductName, sizeof g_source.productName);
}

void LoadLanguageLibrary() {
  if (g_source.language) return;
  const std::string path = LanguageLibraryPath();
  g_source.language = path.empty() ? nullptr : LoadLibraryA(path.c_str());
  if (g_source.language) SetScanStrings(g_source.language);
}

void UnloadLanguageLibrary() {
  if (!g_source.language) return;
  FreeLibrary(g_source.language);
  g_source.language = nullptr;
  SetScanStrings(g_source.self);
}

// A value that is missing or is no number gives the default; a number
// outside the choice's range gives its replacement value.
void ReadProfile() {
  for (int i = 0; i < 6; ++i) {
    const ProfileKey& key = kKeys[i];
    char text[32];
    GetPrivateProfileStringA(g_source.section, g_source.keys[i], "", text, sizeof text, kProfileName);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    int& choice = ChoiceOf(g_source.choices, key);
    if (text[0] == '\0' || *end != '\0') choice = key.fallback;
    else if (value < 0 || value >= key.count) choice = key.replacement;
    else choice = static_cast<int>(value);
  }
  g_scanLink.coding = kCodingJbig;
}

// Replaces the whole section, so that a damaged one is written out clean.
void WriteProfile() {
  std::string entries;
  for (int i = 0; i < 6; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%s=%d", g_source.keys[i], ChoiceOf(g_source.choices, kKeys[i]));
    entries += line;
    entries += '\0';
  }
  entries += '\0';
  WritePrivateProfileSectionA(g_source.section, entries.c_str(), kProfileName);
}
