// The About box: the printer's name and the library's product version.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dlg_dialogs.h"
#include "pages_common.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/window.h"
#include "win/module.h"

namespace pxlui {
extern HINSTANCE g_module;

namespace {

// "Version <product version>" from this library's version resource; FALSE when it has none.
BOOL ProductVersionText(WCHAR (&text)[96]) {
  WCHAR path[512];
  if (GetModuleFileNameW(g_module, path, 512) == 0) return FALSE;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0 || size > (1u << 20)) return FALSE;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
  if (!block || !GetFileVersionInfoW(path, handle, size, block.get())) return FALSE;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.get(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4) return FALSE;
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  char key[64];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\ProductVersion", pair[0], pair[1]);
  WCHAR wideKey[64] = {};
  for (int k = 0; key[k] != 0 && k < 63; ++k) wideKey[k] = static_cast<WCHAR>(key[k]);
  if (!VerQueryValueW(block.get(), wideKey, &value, &length) || value == nullptr) return FALSE;
  const char16_t prefix[] = u"Version ";
  int n = 0;
  for (; prefix[n] != 0; ++n) text[n] = prefix[n];
  const auto* version = static_cast<const WCHAR*>(value);
  for (UINT i = 0; i < length && version[i] != 0 && n < 95; ++i) text[n++] = version[i];
  text[n] = 0;
  return TRUE;
}

// Centred across the desktop, with two fifths of the free height above it.
void PlaceAbout(HWND dialog) {
  RECT desktop{};
  RECT box{};
  GetClientRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &box);
  const LONG width = box.right - box.left;
  const LONG height = box.bottom - box.top;
  LONG x = desktop.left + (desktop.right - desktop.left - width) / 2;
  LONG y = desktop.top + (desktop.bottom - desktop.top - height) * 2 / 5;
  x = std::max(desktop.left, std::min(x, desktop.right - width));
  y = std::max(desktop.top, std::min(y, desktop.bottom - height));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

}  // namespace pxlui

using namespace pxlui;

extern "C" INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      PlaceAbout(dialog);
      if (g_WorkingRecord != nullptr) {
        WCHAR name[CCHDEVICENAME + 1] = {};
        std::memcpy(name, g_WorkingRecord->dm.dmDeviceName, sizeof(g_WorkingRecord->dm.dmDeviceName));
        name[CCHDEVICENAME - 1] = 0;
        SetDlgItemTextW(dialog, IDC_ABOUT_PRINTER, name);
      }
      WCHAR version[96] = {};
      if (ProductVersionText(version)) SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, version);
      HWND ok = GetDlgItem(dialog, IDOK);
      if (ok != nullptr) {
        ShowWindow(ok, SW_SHOW);
        EnableWindow(ok, TRUE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace pxlui {

INT_PTR ShowAboutDialog(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  g_WorkingRecord = &context->devmode;
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_ABOUT), page, AboutDlgProc, 0);
}

}  // namespace pxlui
