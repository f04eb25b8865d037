// The uninstall entry of the port monitor in the registry.
#include <cstring>

#include "portinst.h"
#include "win/registry.h"

namespace {

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kUninstallCommand[] = "Rundll32.EXE portunin.dll,VendorUnInstall %s";

void SetText(HKEY key, LPCSTR name, LPCSTR text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

}  // namespace

// Registry failures are silent: the uninstall entry may then be missing.
void AddUnInstallInfo(LPCSTR lpProductName) {
  if (!ValidProductName(lpProductName)) return;
  // The Uninstall key is opened, and made when this registry has none yet
  // (a fresh Windows root starts empty).
  HKEY uninstall = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &uninstall, nullptr) != ERROR_SUCCESS) {
    return;
  }
  HKEY product = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(uninstall, lpProductName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &product, &disposition) == ERROR_SUCCESS) {
    char command[sizeof kUninstallCommand + 256];
    FormatText(kUninstallCommand, lpProductName, command, sizeof command);
    SetText(product, "DisplayName", lpProductName);
    SetText(product, "UninstallString", command);
    RegCloseKey(product);
  }
  RegCloseKey(uninstall);
}

void RemoveUnInstallInfo(LPCSTR lpProductName) {
  if (!ValidProductName(lpProductName)) return;
  HKEY uninstall = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS, &uninstall) != ERROR_SUCCESS) return;
  RegDeleteKeyA(uninstall, lpProductName);
  RegCloseKey(uninstall);
}
