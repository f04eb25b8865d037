// Dialog keyboard handling (IsDialogMessage): Tab moves through the tab
// stops, arrows through a group, Enter presses the focused push button or
// the default one, Escape is Cancel.
#include "propsheet_internal.h"

namespace mfp::user {
namespace {

bool SelectsAll(HWND control) {
  return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

void MoveFocus(HWND to) {
  if (!to) return;
  SetFocus(to);
  if (SelectsAll(to)) SendMessageW(to, EM_SETSEL, 0, -1);
}

void PressEnter(HWND dialog, HWND focus, LRESULT code) {
  int id = IDOK;
  HWND button = nullptr;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
    button = GetDlgItem(dialog, id);
  }
  if (button && (!IsWindowEnabled(button) || !IsWindowVisible(button))) return;
  // A focused button of a page inside the dialog tells its own page.
  HWND parent = button ? GetParent(button) : nullptr;
  if (!parent || (parent != dialog && !IsChild(dialog, parent))) parent = dialog;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!msg || !WindowOf(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  const LRESULT code = WindowOf(msg->hwnd)
                           ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg))
                           : 0;
  // Ctrl+Tab and Ctrl+Page Down / Page Up turn the pages of a property sheet.
  if (msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && IsPropertySheet(dialog) &&
      (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR)) {
    const bool shift = ShiftDown() || (GetKeyState(VK_SHIFT) & 0x8000);
    const BOOL back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && shift);
    if (SendMessageW(dialog, kMsgSheetNextPage, static_cast<WPARAM>(back), 0)) return TRUE;
  }
  if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
    HWND focus = GetFocus();
    switch (msg->wParam) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        MoveFocus(GetNextDlgTabItem(dialog, focus, ShiftDown() ? TRUE : FALSE));
        return TRUE;
      case VK_RETURN:
        PressEnter(dialog, focus, code);
        return TRUE;
      case VK_ESCAPE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        const BOOL back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back);
        if (next && next != focus) {
          SetFocus(next);
          // Auto radio buttons follow the focus.
          if (WindowOf(next) && (WindowOf(next)->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
              (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      default: break;
    }
  }
  // The characters of Tab, Enter and Escape belong to the dialog.
  if (msg->message == WM_CHAR && (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) &&
      !(code & DLGC_WANTALLKEYS) && !((code & DLGC_WANTTAB) && msg->wParam == '\t'))
    return TRUE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

extern "C" BOOL IsDialogMessageA(HWND dialog, MSG* msg) { return IsDialogMessageW(dialog, msg); }
