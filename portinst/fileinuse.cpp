// Dialog 105: the printers still connected to a port of the monitor.
#include <cstring>

#include "portinst.h"
#include "user/controls.h"
#include "user/messages.h"

namespace {

// `names`: zero-terminated printer names ended by an empty name.
void OnInitDialog(HWND hDlg, LPCSTR names) {
  for (LPCSTR name = names; name && *name; name += std::strlen(name) + 1)
    SendDlgItemMessageA(hDlg, IDC_PRINTER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  LoadText(IDS_RECONNECT, "Please reconnect above printer(s) to other ports before removing %s.", TxtFmt,
           kMessageSize);
  FormatText(TxtFmt, QORMPortTypeName, TxtMsg, kMessageSize);
  SetDlgItemTextA(hDlg, IDC_IN_USE_MESSAGE, TxtMsg);
}

}  // namespace

INT_PTR FileInUseDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(hDlg, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_COMMAND:
      // OK, and Escape (IDCANCEL), both end the dialog with IDOK.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, IDOK);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      EndDialog(hDlg, IDOK);
      return TRUE;
    default:
      break;
  }
  return FALSE;
}
