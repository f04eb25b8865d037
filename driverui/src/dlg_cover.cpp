// The cover dialog: front and back cover sheets and the tray they come from.
#include <algorithm>
#include <cstring>

#include "dlg_dialogs.h"
#include "pages_common.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace pxlui {
namespace {

// Pairs of control id and help context id, ended by a 0, 0 pair, in the layout WinHelpW reads for
// HELP_WM_HELP.
constexpr DWORD kCoverHelp[] = {
    IDC_COVER_LABEL, 1038, IDC_FRONT_COVER, 1039, IDC_FRONT_COVER_PRINTED, 1040, IDC_BACK_COVER, 1041,
    IDC_BACK_COVER_PRINTED, 1042, IDC_COVER_TRAY_LABEL, 1044, IDC_COVER_TRAY, 1044, 0, 0};

// Lives on ShowCoverDialog's stack for the whole modal loop; its address is kept in DWLP_USER so
// each message can reach the working record and the snapshot.
struct CoverState {
  PAGECONTEXT* context;
  PXLPRIVATE saved;  // the private part at opening, put back on Cancel
};

// Only a stored value of exactly 1 shows a box as checked. The printed boxes can be used only
// under their own cover, and the tray list only while at least one cover is on. The dialog
// procedure calls this after every checkbox change, so dependent controls follow each click at
// once.
void ShowCovers(HWND dialog, const CoverState& state) {
  const PXLPRIVATE& priv = state.context->devmode.priv;
  CheckDlgButton(dialog, IDC_FRONT_COVER, priv.bFrontCover == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FRONT_COVER_PRINTED, priv.bFrontCoverPrinted == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_BACK_COVER, priv.bBackCover == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_BACK_COVER_PRINTED, priv.bBackCoverPrinted == 1 ? BST_CHECKED : BST_UNCHECKED);
  Enable(dialog, IDC_FRONT_COVER_PRINTED, priv.bFrontCover == 1);
  Enable(dialog, IDC_BACK_COVER_PRINTED, priv.bBackCover == 1);
  Enable(dialog, IDC_COVER_TRAY, priv.bFrontCover == 1 || priv.bBackCover == 1);
}

// Each item's text is loaded from the data file by the row's name id, and its item data is the
// row's bin id. When the stored iCoverTray matches no item, the first item is shown selected but
// iCoverTray keeps its value until the user picks a tray.
void FillTrays(HWND dialog, const CoverState& state) {
  SendDlgItemMessageW(dialog, IDC_COVER_TRAY, CB_RESETCONTENT, 0, 0);
  // Eleven slots, the array size CoverTrayRows writes into.
  int rows[11];
  const int count = CoverTrayRows(state.context->devmode, rows);
  for (int i = 0; i < count; ++i) {
    WCHAR text[64];
    LoadDataString(state.context->hDataFile, g_BinTable[rows[i]].uNameId, text, 64);
    AddComboItem(dialog, IDC_COVER_TRAY, text, g_BinTable[rows[i]].lBinId);
  }
  if (SelectComboByData(dialog, IDC_COVER_TRAY, state.context->devmode.priv.iCoverTray) < 0)
    SendDlgItemMessageW(dialog, IDC_COVER_TRAY, CB_SETCURSEL, 0, 0);
}

INT_PTR CoverDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_INITDIALOG find DWLP_USER still zero, so state is null then; the
  // WM_COMMAND and WM_CLOSE branches check for that.
  auto* state = reinterpret_cast<CoverState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<CoverState*>(lParam);
      FillTrays(dialog, *state);
      ShowCovers(dialog, *state);
      return TRUE;
    case WM_COMMAND: {
      if (state == nullptr) return FALSE;
      PXLPRIVATE& priv = state->context->devmode.priv;
      const WORD id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      // Maps the button state to 1 or 0, the same values ShowCovers tests.
      auto checked = [dialog](int control) -> DWORD { return IsDlgButtonChecked(dialog, control) == BST_CHECKED ? 1 : 0; };
      switch (id) {
        // Each checkbox case breaks out of the inner switch to reach ShowCovers below, which
        // updates what that box enables.
        case IDC_FRONT_COVER: if (code == BN_CLICKED) priv.bFrontCover = checked(id); break;
        case IDC_FRONT_COVER_PRINTED: if (code == BN_CLICKED) priv.bFrontCoverPrinted = checked(id); break;
        case IDC_BACK_COVER: if (code == BN_CLICKED) priv.bBackCover = checked(id); break;
        case IDC_BACK_COVER_PRINTED: if (code == BN_CLICKED) priv.bBackCoverPrinted = checked(id); break;
        // The tray choice changes no enable state, so this case returns without calling
        // ShowCovers.
        case IDC_COVER_TRAY:
          if (code == CBN_SELENDOK) {
            const LPARAM bin = ComboSelectionData(dialog, IDC_COVER_TRAY);
            if (bin >= 0) priv.iCoverTray = static_cast<LONG>(bin);
          }
          return TRUE;
        case IDOK:
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          // Puts back the whole private part as it was when the dialog opened, so every change
          // made in the dialog is undone, not only the cover fields.
          priv = state->saved;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return TRUE;
      }
      ShowCovers(dialog, *state);
      return TRUE;
    }
    case WM_CLOSE:
      // Closing the window undoes changes the same way Cancel does.
      if (state != nullptr) state->context->devmode.priv = state->saved;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kCoverHelp));
      return TRUE;
    }
    // Returning TRUE marks the message as handled, so nothing else is done for a right click.
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A restricted effective paper offers only tray 1; otherwise wOptionCassette, clamped to
// PXL_TRAYS_MIN..PXL_TRAYS_MAX, is the installed tray count. For example, with 3 trays installed,
// rows receives 1, 2, 3 and then every row from FIRST_FIXED_BIN_ROW to BIN_TABLE_SIZE - 1. The
// installed count plus the fixed rows must fit the 11 slots.
int CoverTrayRows(const PXLDEVMODE& record, int (&rows)[11]) {
  const int installed = IsRestrictedPaper(EffectivePaper(&record)) ? 1 : std::clamp<int>(record.priv.wOptionCassette, PXL_TRAYS_MIN, PXL_TRAYS_MAX);
  int count = 0;
  for (int row = 1; row <= installed; ++row) rows[count++] = row;
  for (int row = FIRST_FIXED_BIN_ROW; row < BIN_TABLE_SIZE; ++row) rows[count++] = row;
  return count;
}

// A null context returns IDCANCEL without showing anything. The snapshot of the private part is
// taken before the dialog opens, which is what Cancel and Close restore.
INT_PTR ShowCoverDialog(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  CoverState state{context, context->devmode.priv};
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_COVER), page, CoverDlgProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace pxlui
