// The Device Option page: which optional trays are installed, and the About box.
#include <algorithm>

#include "dlg_dialogs.h"
#include "driverui/pages.h"
#include "pages_common.h"
#include "preview.h"
#include "pxlui_ids.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace pxlui {
namespace {

// Pairs of control ID and help topic, ended by a 0, 0 pair, in the layout WinHelpW expects for
// HELP_WM_HELP.
constexpr DWORD kDeviceHelp[] = {
    IDC_PRESET_LABEL, 1159, IDC_PRESET, 1159, IDC_PRESET_BUTTON, 3008, IDC_LAYOUT_PREVIEW, 5000,
    IDC_PRINTER_PICTURE, 5002, IDC_PREVIEW_LAYOUT, 5000, IDC_PREVIEW_PRINTER, 5002,
    IDC_OPTIONS_LABEL, 601, IDC_AVAILABLE_LABEL, 603, IDC_AVAILABLE, 603, IDC_TRAY_ADD, 601,
    IDC_TRAY_REMOVE, 601, IDC_INSTALLED_LABEL, 607, IDC_INSTALLED, 607, IDC_ABOUT, 611, 0, 0};

// The optional trays are numbered 2 through 5. wOptionCassette holds the highest installed tray
// number, so any value below 2 means none is installed.
constexpr int kFirstOptionalTray = 2, kLastOptionalTray = 5;

// Rebuilds both lists from wOptionCassette: each tray at or below it goes to Installed, the rest
// to Available. For example, wOptionCassette 3 puts trays 2 and 3 in Installed and trays 4 and 5
// in Available. Tray 4's name is string IDS_BIN_TRAY2 + 2.
void FillTrayLists(HWND page, const PAGECONTEXT& context) {
  SendDlgItemMessageW(page, IDC_AVAILABLE, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, IDC_INSTALLED, LB_RESETCONTENT, 0, 0);
  for (int tray = kFirstOptionalTray; tray <= kLastOptionalTray; ++tray) {
    WCHAR text[64];
    LoadDataString(context.hDataFile, IDS_BIN_TRAY2 + static_cast<UINT>(tray - kFirstOptionalTray), text, 64);
    const int list = tray <= context.devmode.priv.wOptionCassette ? IDC_INSTALLED : IDC_AVAILABLE;
    const LRESULT index = SendDlgItemMessageW(page, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Item data holds the tray number, so ChangeTrays reads the tray back without depending on
    // list order. It is set only when LB_ADDSTRING did not return a negative error.
    if (index >= 0) SendDlgItemMessageW(page, list, LB_SETITEMDATA, static_cast<WPARAM>(index), tray);
  }
}

// Returns -1 when the list has no selection, otherwise the selected item's data (a tray number).
LPARAM ListSelectionData(HWND page, int list) {
  const LRESULT selection = SendDlgItemMessageW(page, list, LB_GETCURSEL, 0, 0);
  if (selection < 0) return -1;
  return SendDlgItemMessageW(page, list, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
}

// Add takes its tray from Available and Remove takes it from Installed. For example, with trays 2
// and 3 installed, removing 3 sets wOptionCassette to 2, while removing 2 sets it to 1 and
// uninstalls 3 as well.
void ChangeTrays(HWND page, PAGECONTEXT& context, WORD button) {
  const int list = button == IDC_TRAY_ADD ? IDC_AVAILABLE : IDC_INSTALLED;
  const LPARAM tray = ListSelectionData(page, list);
  // No selection (-1) or a number outside 2..5 changes nothing.
  if (tray < kFirstOptionalTray || tray > kLastOptionalTray) return;
  PXLDEVMODE& record = context.devmode;
  // The feed highlight is switched off with the old record here and switched on again with the new
  // one at the end.
  UpdateFeedHighlight(context.hDataFile, page, &record, FALSE);
  // Trays are installed as a count in order: adding one installs those before it,
  // removing one removes those after it.
  record.priv.wOptionCassette = static_cast<WORD>(button == IDC_TRAY_ADD ? tray : tray - 1);
  FillTrayLists(page, context);
  // Refilling the lists clears their selection, so the pressed button is disabled until a new item
  // is picked.
  Enable(page, button, FALSE);
  if (record.priv.wPreviewMode == PREVIEW_PRINTER) RedrawPreview(page);
  UpdateFeedHighlight(context.hDataFile, page, &record, TRUE);
}

// Picking in one list enables only the button that moves items out of that list, so at most one of
// Add and Remove is enabled.
void OnCommand(HWND page, PAGECONTEXT& context, WORD id, WORD code) {
  switch (id) {
    case IDC_AVAILABLE:
      if (code == LBN_SELCHANGE) {
        Enable(page, IDC_TRAY_ADD, TRUE);
        Enable(page, IDC_TRAY_REMOVE, FALSE);
      }
      break;
    case IDC_INSTALLED:
      if (code == LBN_SELCHANGE) {
        Enable(page, IDC_TRAY_ADD, FALSE);
        Enable(page, IDC_TRAY_REMOVE, TRUE);
      }
      break;
    case IDC_TRAY_ADD:
    case IDC_TRAY_REMOVE:
      if (code == BN_CLICKED) ChangeTrays(page, context, id);
      break;
    case IDC_ABOUT:
      if (code == BN_CLICKED) ShowAboutDialog(page, &context);
      break;
    default:
      break;
  }
}

}  // namespace

void RefreshDeviceOptionPage(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  FillTrayLists(page, *context);
  // After the refill no item is selected, so both move buttons start disabled.
  Enable(page, IDC_TRAY_ADD, FALSE);
  Enable(page, IDC_TRAY_REMOVE, FALSE);
  ShowPreviewMode(page, context->devmode);
}

}  // namespace pxlui

using namespace pxlui;

// Dialog procedure of the Device Option page. Context help on the About button opens the About box
// instead of a help topic. Commands go to the common handling (preset box, preview) first and
// reach OnCommand only when it leaves them.
extern "C" INT_PTR PrnDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitPage(page, lParam, PAGE_DEVICE_OPTION);
      return TRUE;
    case WM_NOTIFY:
      return HandlePageNotify(page, lParam, RefreshDeviceOptionPage);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      PAGECONTEXT* context = PageContext(page);
      if (info != nullptr && info->iCtrlId == IDC_ABOUT && context != nullptr) {
        ShowAboutDialog(page, context);
      } else if (info != nullptr) {
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(kDeviceHelp));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      if (HandleCommonMessage(page, message, wParam, lParam, &result)) return result;
      PAGECONTEXT* context = PageContext(page);
      if (context != nullptr) OnCommand(page, *context, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    }
    default:
      if (HandleCommonMessage(page, message, wParam, lParam, &result)) return result;
      return FALSE;
  }
}
