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
#include "version.h"
#include "win/module.h"

namespace pxlui {
namespace {

// Centred across the desktop, with two fifths of the free height above it.
void PlaceAbout(HWND dialog) {
  // Example: on a 1920x1080 desktop, a 400x300 box lands at x=(1920-400)/2=760 and
  // y=(1080-300)*2/5=312. The clamps keep it on screen, and a box larger than the desktop is
  // pinned to the top-left corner.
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
      // g_WorkingRecord is set by ShowAboutDialog just before the box opens.
      if (g_WorkingRecord != nullptr) {
        WCHAR name[CCHDEVICENAME + 1] = {};
        // The copy lands in a buffer one character longer than the field, and a terminator goes at
        // CCHDEVICENAME-1, so at most CCHDEVICENAME-1 characters are shown.
        std::memcpy(name, g_WorkingRecord->dm.dmDeviceName, sizeof(g_WorkingRecord->dm.dmDeviceName));
        name[CCHDEVICENAME - 1] = 0;
        SetDlgItemTextW(dialog, IDC_ABOUT_PRINTER, name);
      }
      WCHAR version[VERSION_TEXT_CHARS] = {};
      // When no version text is available, the template's own text stays in the control.
      if (ProductVersionText(version)) SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, version);
      HWND ok = GetDlgItem(dialog, IDOK);
      if (ok != nullptr) {
        ShowWindow(ok, SW_SHOW);
        EnableWindow(ok, TRUE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      // OK and Cancel both end the box with IDOK. Every other command is marked handled.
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
  // The process-wide pointer is repointed at this page's record on each call, so the box always
  // names the printer of the page that opened it.
  g_WorkingRecord = &context->devmode;
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_ABOUT), page, AboutDlgProc, 0);
}

}  // namespace pxlui
