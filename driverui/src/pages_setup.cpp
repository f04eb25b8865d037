// The Setup page: pages per sheet and their order, watermark, paper source
// and covers.
#include <algorithm>
#include <iterator>

#include "dlg_dialogs.h"
#include "driverui/pages.h"
#include "driverui/storage.h"
#include "pages_common.h"
#include "preview.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "pxlui_ids.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace pxlui {
namespace {

// Control ID and help context ID pairs for HELP_WM_HELP, closed by 0, 0.
constexpr DWORD kSetupHelp[] = {
    IDC_PRESET_LABEL, 1159, IDC_PRESET, 1159, IDC_PRESET_BUTTON, 3008, IDC_LAYOUT_PREVIEW, 5000,
    IDC_PRINTER_PICTURE, 5002, IDC_PREVIEW_LAYOUT, 5000, IDC_PREVIEW_PRINTER, 5002,
    IDC_NUP_LABEL, 102, IDC_NUP, 102, IDC_NUP_BORDER, 103, IDC_NUP_ORDER, 104,
    IDC_WATERMARK_LABEL, 106, IDC_WATERMARK, 106, IDC_WM_FIRST_PAGE, 109, IDC_WATERMARK_EDIT, 108,
    IDC_SOURCE_LABEL, 111, IDC_SOURCE, 111, IDC_COVER, 113, 0, 0};

// Holds the combo box that was last dropped down and its selection at that moment. This one
// file-scope record serves every combo on the page and starts at -1, -1 before any list opens.
DROPDOWNNOTE g_setupDropDown{-1, -1};

// Fills the pages-per-sheet list and corrects the record to what the page allows. Raster
// rendering, output paper, or any scale other than PXL_SCALE_FULL locks the layout at one page per
// sheet with no border and disables the list. A stored value past the last choice also falls back
// to one page, and border and order are enabled only above one.
void FillNupList(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  SendDlgItemMessageW(page, IDC_NUP, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < PXL_NUP_CHOICES; ++i) {
    WCHAR text[64];
    LoadDataString(context.hDataFile, IDS_NUP_FIRST + static_cast<UINT>(i), text, 64);
    AddComboItem(page, IDC_NUP, text, i);
  }
  const bool locked = record.priv.wRenderMode == PXL_RENDER_RASTER || record.priv.bOutputPaper == 1 ||
                      record.priv.wScale != PXL_SCALE_FULL;
  if (locked) {
    record.priv.w2Up4Up = PXL_NUP_1;
    record.priv.bNupBorder = 0;
  }
  if (record.priv.w2Up4Up >= PXL_NUP_CHOICES) record.priv.w2Up4Up = PXL_NUP_1;
  SendDlgItemMessageW(page, IDC_NUP, CB_SETCURSEL, record.priv.w2Up4Up, 0);
  Enable(page, IDC_NUP, !locked);
  Enable(page, IDC_NUP_BORDER, record.priv.w2Up4Up != PXL_NUP_1);
  Enable(page, IDC_NUP_ORDER, record.priv.w2Up4Up != PXL_NUP_1);
  CheckDlgButton(page, IDC_NUP_BORDER, record.priv.bNupBorder == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void FillWatermarkList(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  SendDlgItemMessageW(page, IDC_WATERMARK, CB_RESETCONTENT, 0, 0);
  WCHAR none[64];
  LoadDataString(context.hDataFile, IDS_NO_WATERMARK, none, 64);
  AddComboItem(page, IDC_WATERMARK, none, 0);
  // The loop reads g_WatermarkCount, g_Watermarks and g_WatermarkIds after LoadWatermarks, and it
  // stops at MAX_WATERMARKS whatever the count says.
  LoadWatermarks(context.hPrinter, context.szPrinterName);
  for (int i = 0; i < g_WatermarkCount && i < MAX_WATERMARKS; ++i) {
    // The extra element keeps the text terminated when a stored name fills all
    // WATERMARK_TEXT_CHARS.
    WCHAR text[WATERMARK_TEXT_CHARS + 1] = {};
    for (int c = 0; c < WATERMARK_TEXT_CHARS && g_Watermarks[i].szText[c] != 0; ++c) text[c] = g_Watermarks[i].szText[c];
    AddComboItem(page, IDC_WATERMARK, text, static_cast<LPARAM>(g_WatermarkIds[i]));
  }
  // A stored watermark ID that is no longer listed falls back to the none item and is cleared in
  // the record.
  if (SelectComboByData(page, IDC_WATERMARK, record.priv.wWatermark) < 0) {
    SendDlgItemMessageW(page, IDC_WATERMARK, CB_SETCURSEL, 0, 0);
    record.priv.wWatermark = PXL_WATERMARK_NONE;
  }
  CheckDlgButton(page, IDC_WM_FIRST_PAGE, record.priv.bWmFirstPageOnly == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Stores the picked watermark's ID and label text in the record. Index 0 is the none item and -1
// means no selection; both clear the watermark.
void ChooseWatermark(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  const LRESULT selection = SendDlgItemMessageW(page, IDC_WATERMARK, CB_GETCURSEL, 0, 0);
  if (selection <= 0) {
    record.priv.wWatermark = PXL_WATERMARK_NONE;
    record.priv.szWatermark[0] = 0;
  } else {
    record.priv.wWatermark = static_cast<WORD>(ComboSelectionData(page, IDC_WATERMARK));
    WCHAR text[WATERMARK_TEXT_CHARS + 8] = {};
    const auto length = SendDlgItemMessageW(page, IDC_WATERMARK, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
    // The label is fetched only when it fits the buffer with its terminator; a longer one leaves
    // the text empty.
    if (length >= 0 && length < static_cast<LRESULT>(std::size(text)))
      SendDlgItemMessageW(page, IDC_WATERMARK, CB_GETLBTEXT, static_cast<WPARAM>(selection),
                          reinterpret_cast<LPARAM>(text));
    for (int c = 0; c < WATERMARK_TEXT_CHARS; ++c) record.priv.szWatermark[c] = text[c];
    // Copying WATERMARK_TEXT_CHARS characters and then zeroing the last keeps at most
    // WATERMARK_TEXT_CHARS - 1 characters.
    record.priv.szWatermark[WATERMARK_TEXT_CHARS - 1] = 0;
  }
  ReportChange(page);
  RedrawPreview(page);
}

void OnCommand(HWND page, PAGECONTEXT& context, WORD id, WORD code) {
  PXLDEVMODE& record = context.devmode;
  // The selection of any combo box is remembered when its list opens, and SelectionChanged is
  // later given that record.
  if (code == CBN_DROPDOWN) {
    g_setupDropDown = {id, static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0))};
    return;
  }
  switch (id) {
    case IDC_NUP:
      if (code == CBN_SELENDOK && SelectionChanged(page, id, g_setupDropDown)) {
        const LRESULT selection = SendDlgItemMessageW(page, IDC_NUP, CB_GETCURSEL, 0, 0);
        if (selection >= 0 && selection < PXL_NUP_CHOICES) record.priv.w2Up4Up = static_cast<WORD>(selection);
        // The accepted selection becomes the new reference. FillNupList reruns so that border and
        // order follow it and any lock applies again.
        g_setupDropDown.selection = static_cast<int>(selection);
        FillNupList(page, context);
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_NUP_BORDER:
      if (code == BN_CLICKED) {
        record.priv.bNupBorder = IsDlgButtonChecked(page, IDC_NUP_BORDER) == BST_CHECKED ? 1 : 0;
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_NUP_ORDER:
      if (code == BN_CLICKED && ShowPageOrderDialog(page, &context) == IDOK) {
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_WATERMARK:
      if (code == CBN_SELENDOK && SelectionChanged(page, id, g_setupDropDown)) {
        g_setupDropDown.selection = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
        ChooseWatermark(page, context);
      }
      break;
    case IDC_WM_FIRST_PAGE:
      if (code == BN_CLICKED) {
        record.priv.bWmFirstPageOnly = IsDlgButtonChecked(page, IDC_WM_FIRST_PAGE) == BST_CHECKED ? 1 : 0;
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_WATERMARK_EDIT:
      // The list is rebuilt and the preview redrawn whether or not the editor closes with OK; only
      // OK calls ReportChange.
      if (code == BN_CLICKED && ShowWatermarkEditor(page, &context) == IDOK) {
        FillWatermarkList(page, context);
        ReportChange(page);
        RedrawPreview(page);
      } else if (code == BN_CLICKED) {
        FillWatermarkList(page, context);
        RedrawPreview(page);
      }
      break;
    case IDC_SOURCE:
      if (code == CBN_SELENDOK && SelectionChanged(page, id, g_setupDropDown)) {
        // Nothing happens when the selected item's data is negative.
        const LPARAM bin = ComboSelectionData(page, IDC_SOURCE);
        if (bin >= 0) {
          // The old source's marks are redrawn unlit before dmDefaultSource changes.
          // RefreshSetupPage then reaches RefreshSetupSource, which lights the new source's marks.
          UpdateFeedHighlight(context.hDataFile, page, &record, FALSE);
          record.dm.dmDefaultSource = static_cast<short>(bin);
          RefreshSetupPage(page);
          ReportChange(page);
          RedrawPreview(page);
        }
      }
      break;
    case IDC_COVER:
      if (code == BN_CLICKED && ShowCoverDialog(page, &context) == IDOK) ReportChange(page);
      break;
    default:
      break;
  }
}

}  // namespace

// Collects the g_BinTable rows the source list offers: rows 0 to the installed tray count, then
// each row from FIRST_FIXED_BIN_ROW up to BIN_TABLE_SIZE. Restricted paper, or a custom size while
// bOutputPaper is 0, counts as one tray. For example, wOptionCassette 3 on plain paper puts rows 0
// to 3 first, while restricted paper gives only rows 0 and 1. Returns the number of rows written.
int SourceRows(const PXLDEVMODE& record, int (&rows)[11]) {
  const bool restricted = IsRestrictedPaper(EffectivePaper(&record)) ||
                          (record.priv.bOutputPaper == 0 && record.dm.dmPaperSize >= FIRST_USERPAPER_ID);
  const int installed = restricted ? 1 : std::clamp<int>(record.priv.wOptionCassette, PXL_TRAYS_MIN, PXL_TRAYS_MAX);
  int count = 0;
  for (int row = 0; row <= installed; ++row) rows[count++] = row;
  for (int row = FIRST_FIXED_BIN_ROW; row < BIN_TABLE_SIZE; ++row) rows[count++] = row;
  return count;
}

// Each item shows the bin's name and carries its bin ID; afterwards the printer picture is relit
// for the current source.
void RefreshSetupSource(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  const PXLDEVMODE& record = context->devmode;
  SendDlgItemMessageW(page, IDC_SOURCE, CB_RESETCONTENT, 0, 0);
  int rows[11];
  const int count = SourceRows(record, rows);
  for (int i = 0; i < count; ++i) {
    WCHAR text[64];
    LoadDataString(context->hDataFile, g_BinTable[rows[i]].uNameId, text, 64);
    AddComboItem(page, IDC_SOURCE, text, g_BinTable[rows[i]].lBinId);
  }
  // A source the list does not offer is shown as the first item and left as it is.
  if (SelectComboByData(page, IDC_SOURCE, record.dm.dmDefaultSource) < 0)
    SendDlgItemMessageW(page, IDC_SOURCE, CB_SETCURSEL, 0, 0);
  UpdateFeedHighlight(context->hDataFile, page, &record, TRUE);
}

// FillNupList and FillWatermarkList may rewrite the record before the preview mode is shown.
void RefreshSetupPage(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  FillNupList(page, *context);
  FillWatermarkList(page, *context);
  RefreshSetupSource(page);
  ShowPreviewMode(page, context->devmode);
}

}  // namespace pxlui

using namespace pxlui;

// Laid out like the Quality page's procedure: WM_COMMAND goes to OnCommand only when
// HandleCommonMessage declines it.
extern "C" INT_PTR SetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitPage(page, lParam, PAGE_SETUP);
      return TRUE;
    case WM_NOTIFY:
      return HandlePageNotify(page, lParam, RefreshSetupPage);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kSetupHelp));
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
