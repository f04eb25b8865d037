// The Quality page: resolution, toner saving, graphics mode, TrueType text
// and the image adjustment dialog.
#include "dlg_dialogs.h"
#include "driverui/pages.h"
#include "pages_common.h"
#include "preview.h"
#include "pxlui_ids.h"
#include "user/msgbox.h"
#include "user/window.h"
#include "win/module.h"

namespace pxlui {
namespace {

// Pairs of control ID and help context ID, closed by a 0, 0 pair as HELP_WM_HELP expects; the
// preset and preview entries match those of the Setup page.
constexpr DWORD kQualityHelp[] = {
    IDC_PRESET_LABEL, 1159, IDC_PRESET, 1159, IDC_PRESET_BUTTON, 3008, IDC_LAYOUT_PREVIEW, 5000,
    IDC_PRINTER_PICTURE, 5002, IDC_PREVIEW_LAYOUT, 5000, IDC_PREVIEW_PRINTER, 5002,
    IDC_RESOLUTION_LABEL, 301, IDC_RESOLUTION_ICON, 301, IDC_RESOLUTION, 301, IDC_TONER_LABEL, 1104,
    IDC_TONER_ICON, 1104, IDC_TONER_OFF, 1104, IDC_TONER_ON, 1104, IDC_RENDER_LABEL, 1106, IDC_RENDER_ICON, 1106,
    IDC_RENDER_VECTOR, 1099, IDC_RENDER_RASTER, 1101, IDC_TEXT_LABEL, 1105, IDC_TEXT_ICON, 1105,
    IDC_TEXT_BITMAP, 1102, IDC_TEXT_OUTLINE, 1103, IDC_IMAGE_ADJUST, 1107, 0, 0};

// Negative dmPrintQuality values are DEVMODE's device-independent quality levels rather than a
// dots-per-inch count.
constexpr short DMRES_HIGH_QUALITY = -4;

// Without a data module, or when the icon is not found, the control keeps whatever icon it had.
void SetIcon(HWND page, const PAGECONTEXT& context, int control, int icon) {
  HICON handle = context.hDataFile != nullptr ? LoadIconW(context.hDataFile, MAKEINTRESOURCEW(icon)) : nullptr;
  if (handle != nullptr) SendDlgItemMessageW(page, control, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0);
}

// The icons follow the current record, so this runs after every toner, render or text change as
// well as on refresh.
void ShowIcons(HWND page, const PAGECONTEXT& context) {
  const PXLPRIVATE& priv = context.devmode.priv;
  SetIcon(page, context, IDC_RESOLUTION_ICON, priv.wReserved338 == 0 ? IDI_QUALITY : IDI_QUALITY_ALT);
  SetIcon(page, context, IDC_TONER_ICON, priv.wTonerSave == 1 ? IDI_TONER_SAVE_ON : IDI_TONER_SAVE_OFF);
  SetIcon(page, context, IDC_RENDER_ICON, priv.wRenderMode == PXL_RENDER_RASTER ? IDI_RENDER_RASTER : IDI_RENDER_VECTOR);
  SetIcon(page, context, IDC_TEXT_ICON, priv.bTextMode == PXL_TEXT_OUTLINE ? IDI_TEXT_OUTLINE : IDI_TEXT_BITMAP);
}

// Raster stays disabled while bOutputPaper is set, and the text choices are enabled only for
// vector rendering.
void ShowRadios(HWND page, const PXLDEVMODE& record) {
  CheckRadioButton(page, IDC_TONER_OFF, IDC_TONER_ON, record.priv.wTonerSave == 1 ? IDC_TONER_ON : IDC_TONER_OFF);
  CheckRadioButton(page, IDC_RENDER_VECTOR, IDC_RENDER_RASTER,
                   record.priv.wRenderMode == PXL_RENDER_RASTER ? IDC_RENDER_RASTER : IDC_RENDER_VECTOR);
  CheckRadioButton(page, IDC_TEXT_BITMAP, IDC_TEXT_OUTLINE,
                   record.priv.bTextMode == PXL_TEXT_OUTLINE ? IDC_TEXT_OUTLINE : IDC_TEXT_BITMAP);
  Enable(page, IDC_RENDER_VECTOR, TRUE);
  Enable(page, IDC_RENDER_RASTER, record.priv.bOutputPaper == 0);
  Enable(page, IDC_TEXT_BITMAP, record.priv.wRenderMode == PXL_RENDER_VECTOR);
  Enable(page, IDC_TEXT_OUTLINE, record.priv.wRenderMode == PXL_RENDER_VECTOR);
}

void OnCommand(HWND page, PAGECONTEXT& context, WORD id, WORD code) {
  PXLDEVMODE& record = context.devmode;
  // Item index 1 stores 2 bits per pixel and any other index stores 1, with dmPrintQuality set to
  // the high level either way.
  if (code == CBN_SELENDOK && id == IDC_RESOLUTION) {
    record.dm.dmPrintQuality = DMRES_HIGH_QUALITY;
    record.priv.wBitsPerPixel = SendDlgItemMessageW(page, IDC_RESOLUTION, CB_GETCURSEL, 0, 0) == 1 ? 2 : 1;
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_TONER_OFF:
    case IDC_TONER_ON: {
      const WORD value = id == IDC_TONER_ON ? 1 : 0;
      // Clicking the radio that is already checked changes nothing and reports nothing.
      if (record.priv.wTonerSave == value) break;
      record.priv.wTonerSave = value;
      ShowIcons(page, context);
      ReportChange(page);
      break;
    }
    // The text-mode radios follow the render mode, and the preview is redrawn because
    // MeasureLayout draws raster output as one page per sheet.
    case IDC_RENDER_VECTOR:
    case IDC_RENDER_RASTER: {
      const WORD value = id == IDC_RENDER_RASTER ? PXL_RENDER_RASTER : PXL_RENDER_VECTOR;
      if (record.priv.wRenderMode == value) break;
      record.priv.wRenderMode = value;
      ShowIcons(page, context);
      Enable(page, IDC_TEXT_BITMAP, value == PXL_RENDER_VECTOR);
      Enable(page, IDC_TEXT_OUTLINE, value == PXL_RENDER_VECTOR);
      ReportChange(page);
      RedrawPreview(page);
      break;
    }
    // Text mode plays no part in the layout preview, so no redraw follows.
    case IDC_TEXT_BITMAP:
    case IDC_TEXT_OUTLINE: {
      const BYTE value = id == IDC_TEXT_OUTLINE ? PXL_TEXT_OUTLINE : PXL_TEXT_BITMAP;
      if (record.priv.bTextMode == value) break;
      record.priv.bTextMode = value;
      ShowIcons(page, context);
      ReportChange(page);
      break;
    }
    case IDC_IMAGE_ADJUST:
      // Only a dialog closed with OK reports a change.
      if (ShowImageAdjustDialog(page, &context) == IDOK) ReportChange(page);
      break;
    default:
      break;
  }
}

}  // namespace

// Corrects the record before drawing, so the icons and radios agree with it. The resolution list
// is rebuilt with one entry at index 0. Output paper forces vector rendering, matching ShowRadios,
// which disables raster in that case.
void RefreshQualityPage(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  PXLDEVMODE& record = context->devmode;
  SendDlgItemMessageW(page, IDC_RESOLUTION, CB_RESETCONTENT, 0, 0);
  WCHAR text[64];
  LoadDataString(context->hDataFile, IDS_RESOLUTION_600, text, 64);
  AddComboItem(page, IDC_RESOLUTION, text, IDS_RESOLUTION_600);
  SendDlgItemMessageW(page, IDC_RESOLUTION, CB_SETCURSEL, 0, 0);
  // The colour depth is reset on every refresh, whatever OnCommand stored earlier.
  record.priv.wBitsPerPixel = PXL_BITS_PER_PIXEL;
  if (record.priv.bOutputPaper == 1) record.priv.wRenderMode = PXL_RENDER_VECTOR;
  ShowIcons(page, *context);
  ShowRadios(page, record);
  ShowPreviewMode(page, record);
}

}  // namespace pxlui

using namespace pxlui;

// WM_COMMAND reaches OnCommand only when HandleCommonMessage declines it; other messages go to
// that handler alone.
extern "C" INT_PTR QualityDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      // Returning TRUE lets the dialog manager set the default focus.
      InitPage(page, lParam, PAGE_QUALITY);
      return TRUE;
    case WM_NOTIFY:
      // The shared notify handler is given RefreshQualityPage as its refresh callback.
      return HandlePageNotify(page, lParam, RefreshQualityPage);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // Help is shown for the control named in HELPINFO; a null HELPINFO is ignored but still
      // reported as handled.
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(kQualityHelp));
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
