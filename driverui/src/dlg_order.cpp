// The page order dialog: where the pages go on an N-up sheet.
#include "dlg_dialogs.h"
#include "pages_common.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace pxlui {
namespace {

// Control id and help context id pairs ending in 0, 0, which WM_HELP passes to WinHelpW.
constexpr DWORD kOrderHelp[] = {
    IDC_ORDER_GROUP, 1701, IDC_ORDER_0, 1701, IDC_ORDER_1, 1701, IDC_ORDER_2, 1701, IDC_ORDER_3, 1701,
    IDC_ORDER_PICTURE_0, 1701, IDC_ORDER_PICTURE_1, 1701, IDC_ORDER_PICTURE_2, 1701, IDC_ORDER_PICTURE_3, 1701,
    0, 0};

// Kept on ShowPageOrderDialog's stack for the modal loop and reached through DWLP_USER.
struct OrderState {
  PAGECONTEXT* context;
  DWORD opening;  // the order when the dialog opened, put back on Cancel
};

INT_PTR OrderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<OrderState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<OrderState*>(lParam);
      const DWORD order = state->context->devmode.priv.dwNupOrder;
      // The radio buttons must have consecutive ids, because button IDC_ORDER_0 + n stands for
      // order n. A stored order above 3, such as 7, checks the first button but leaves dwNupOrder
      // unchanged until a button is clicked.
      CheckRadioButton(dialog, IDC_ORDER_0, IDC_ORDER_3, IDC_ORDER_0 + static_cast<int>(order <= 3 ? order : 0));
      return TRUE;
    }
    case WM_COMMAND: {
      if (state == nullptr) return FALSE;
      const WORD id = LOWORD(wParam);
      if (id >= IDC_ORDER_0 && id <= IDC_ORDER_3 && HIWORD(wParam) == BN_CLICKED) {
        // Each click writes to the working record at once; for example, clicking IDC_ORDER_0 + 2
        // stores 2.
        state->context->devmode.priv.dwNupOrder = static_cast<DWORD>(id - IDC_ORDER_0);
      } else if (id == IDOK) {
        EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        state->context->devmode.priv.dwNupOrder = state->opening;
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    case WM_CLOSE:
      // Closing the window restores the opening order, as Cancel does.
      if (state != nullptr) state->context->devmode.priv.dwNupOrder = state->opening;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kOrderHelp));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A null context gives IDCANCEL. The opening order is copied before the dialog runs so that Cancel
// and Close can restore it.
INT_PTR ShowPageOrderDialog(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  OrderState state{context, context->devmode.priv.dwNupOrder};
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_PAGE_ORDER), page, OrderDlgProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace pxlui
