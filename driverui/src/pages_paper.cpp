// The Paper page: document paper, output paper and scaling, copies and
// collation, orientation, and the UserPaper editor.
#include <algorithm>

#include "dlg_dialogs.h"
#include "driverui/pages.h"
#include "driverui/storage.h"
#include "pages_common.h"
#include "preview.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "printsettings/userpaper.h"
#include "pxlui_ids.h"
#include "user/msgbox.h"
#include "user/window.h"
#include "win/module.h"

namespace pxlui {
namespace {

// Copies range from 1 to 999. This range fits the three-character limit that RefreshPaperPage puts
// on the edits.
constexpr WORD kMinScale = PXL_SCALE_MIN, kMaxScale = PXL_SCALE_MAX;
constexpr short kMinCopies = 1, kMaxCopies = 999;

// Control-to-help-topic pairs for WinHelpW, ended by 0, 0.
constexpr DWORD kPaperHelp[] = {
    IDC_PRESET_LABEL, 1159, IDC_PRESET, 1159, IDC_PRESET_BUTTON, 3008, IDC_LAYOUT_PREVIEW, 5000,
    IDC_PRINTER_PICTURE, 5002, IDC_PREVIEW_LAYOUT, 5000, IDC_PREVIEW_PRINTER, 5002,
    IDC_PAPER_LABEL, 141, IDC_PAPER, 141, IDC_USERPAPER, 143, IDC_OUTPUT_LABEL, 144,
    IDC_OUTPUT_PAPER_ON, 144, IDC_OUTPUT_PAPER, 144, IDC_FIT_TO_PAPER, 147, IDC_SCALE_LABEL, 148,
    IDC_SCALE, 148, IDC_SCALE_ARROWS, 148, IDC_COPIES_LABEL, 153, IDC_COPIES, 153, IDC_COPIES_ARROWS, 153,
    IDC_COPIES_RANGE, 153, IDC_COLLATE_LABEL, 161, IDC_COLLATE_ICON, 161, IDC_UNCOLLATED, 163,
    IDC_COLLATED, 164, IDC_ORIENTATION_LABEL, 157, IDC_ORIENTATION_ICON, 157, IDC_PORTRAIT, 157,
    IDC_LANDSCAPE, 157, 0, 0};

// One note shared by both paper combos: the control dropped down and its selection then. After a
// change is handled its selection is updated, so a repeated CBN_SELENDOK without a new choice is
// ignored.
DROPDOWNNOTE g_paperDropDown{-1, -1};
// Steps of the arrow held down, counted since it was pressed.
int g_scaleSteps = 0;
int g_copiesSteps = 0;

// Does nothing without a data file or when the icon isn't in it. Icons come from the data file
// module.
void SetIcon(HWND page, const PAGECONTEXT& context, int control, int icon) {
  HICON handle = context.hDataFile != nullptr ? LoadIconW(context.hDataFile, MAKEINTRESOURCEW(icon)) : nullptr;
  if (handle != nullptr) SendDlgItemMessageW(page, control, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0);
}

// Copies at most PAPER_NAME_CHARS characters into a zero-filled buffer with one extra slot, so the
// name ends in 0 even when szName uses every character. The item data is the paper ID.
void AddPaper(HWND page, int control, const PAPERRECORD& paper) {
  WCHAR name[PAPER_NAME_CHARS + 1] = {};
  for (int c = 0; c < PAPER_NAME_CHARS && paper.szName[c] != 0; ++c) name[c] = paper.szName[c];
  AddComboItem(page, control, name, paper.sPaperId);
}

// Offered papers come first, without the restricted ones while an optional tray is used. User
// papers follow only when no optional tray is used or output paper is on, and they stop at the
// first empty name.
void FillPaperList(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  const bool optional = UsesOptionalTray(&record) != FALSE;
  SendDlgItemMessageW(page, IDC_PAPER, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < g_OfferedPaperCount && i < MAX_OFFERED_PAPERS; ++i) {
    if (optional && IsRestrictedPaper(g_OfferedPapers[i].sPaperId)) continue;
    AddPaper(page, IDC_PAPER, g_OfferedPapers[i]);
  }
  if (!optional || record.priv.bOutputPaper == 1) {
    for (int i = 0; i < MAX_USERPAPERS && g_UserPapers[i].szName[0] != 0; ++i) {
      WCHAR name[USERPAPER_NAME_CHARS + 1] = {};
      for (int c = 0; c < USERPAPER_NAME_CHARS && g_UserPapers[i].szName[c] != 0; ++c) name[c] = g_UserPapers[i].szName[c];
      AddComboItem(page, IDC_PAPER, name, g_UserPapers[i].wPaperId);
    }
  }
  // When the current paper is not in the rebuilt list (for example a restricted paper after an
  // optional tray was chosen), the record takes the default paper and that is selected.
  if (SelectComboByData(page, IDC_PAPER, record.dm.dmPaperSize) < 0) {
    record.dm.dmPaperSize = static_cast<short>(DefaultPaperId());
    SelectComboByData(page, IDC_PAPER, record.dm.dmPaperSize);
  }
  // The UserPaper button is enabled under the same condition that lists user papers.
  Enable(page, IDC_USERPAPER, !optional || record.priv.bOutputPaper == 1);
}

void FillOutputControls(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  const bool optional = UsesOptionalTray(&record) != FALSE;
  SendDlgItemMessageW(page, IDC_OUTPUT_PAPER, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < g_OfferedPaperCount && i < MAX_OFFERED_PAPERS; ++i) {
    if (optional && IsRestrictedPaper(g_OfferedPapers[i].sPaperId)) continue;
    AddPaper(page, IDC_OUTPUT_PAPER, g_OfferedPapers[i]);
  }
  if (SelectComboByData(page, IDC_OUTPUT_PAPER, record.priv.lOutputPaper) < 0) {
    record.priv.lOutputPaper = DefaultPaperId();
    SelectComboByData(page, IDC_OUTPUT_PAPER, record.priv.lOutputPaper);
  }
  // N-up other than 1, or raster rendering, locks this group. Output paper and fit are switched
  // off, and output paper and scale go back to their defaults. With output paper merely off, only
  // the output paper and fit are reset and the scale is kept.
  const bool locked = record.priv.w2Up4Up != PXL_NUP_1 || record.priv.wRenderMode == PXL_RENDER_RASTER;
  if (locked) {
    record.priv.bOutputPaper = 0;
    record.priv.bFitToPaper = 0;
    record.priv.lOutputPaper = DefaultPaperId();
    record.priv.wScale = PXL_SCALE_FULL;
    SelectComboByData(page, IDC_OUTPUT_PAPER, record.priv.lOutputPaper);
  } else if (record.priv.bOutputPaper != 1) {
    record.priv.lOutputPaper = DefaultPaperId();
    record.priv.bFitToPaper = 0;
    SelectComboByData(page, IDC_OUTPUT_PAPER, record.priv.lOutputPaper);
  }
  const bool output = !locked && record.priv.bOutputPaper == 1;
  Enable(page, IDC_OUTPUT_PAPER_ON, !locked);
  Enable(page, IDC_OUTPUT_PAPER, output);
  Enable(page, IDC_FIT_TO_PAPER, output);
  // The scale is editable only when not locked and fit-to-paper is off.
  Enable(page, IDC_SCALE, !locked && record.priv.bFitToPaper == 0);
  Enable(page, IDC_SCALE_ARROWS, !locked && record.priv.bFitToPaper == 0);
  CheckDlgButton(page, IDC_OUTPUT_PAPER_ON, record.priv.bOutputPaper == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_FIT_TO_PAPER, record.priv.bFitToPaper == 1 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(page, IDC_SCALE, record.priv.wScale, FALSE);
}

void ShowCollation(HWND page, const PAGECONTEXT& context) {
  const bool collated = context.devmode.priv.wCollate == PXL_COLLATED;
  CheckRadioButton(page, IDC_UNCOLLATED, IDC_COLLATED, collated ? IDC_COLLATED : IDC_UNCOLLATED);
  SetIcon(page, context, IDC_COLLATE_ICON, collated ? IDI_COLLATED : IDI_UNCOLLATED);
}

void ShowOrientation(HWND page, const PAGECONTEXT& context) {
  const bool landscape = context.devmode.dm.dmOrientation == ORIENT_LANDSCAPE;
  CheckRadioButton(page, IDC_PORTRAIT, IDC_LANDSCAPE, landscape ? IDC_LANDSCAPE : IDC_PORTRAIT);
  SetIcon(page, context, IDC_ORIENTATION_ICON, landscape ? IDI_LANDSCAPE : IDI_PORTRAIT);
}

// Pages that show what this page changes.
void RefreshDependentPages() {
  if (HWND setup = OtherPage(PAGE_SETUP)) RefreshSetupPage(setup);
  if (HWND quality = OtherPage(PAGE_QUALITY)) RefreshQualityPage(quality);
}

// Reads a signed number. Empty or non-numeric text gives 0, which the callers clamp up. For
// example, empty Copies becomes 1.
int ReadEditNumber(HWND page, int control) {
  BOOL ok = FALSE;
  const auto value = static_cast<int>(GetDlgItemInt(page, control, &ok, TRUE));
  return ok ? value : 0;
}

// Reads, clamps and stores the scale edit; TRUE when the stored value changed.
bool CommitScale(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  // A disabled scale (fit on or locked) is never committed, so the value the locked path reset
  // stays.
  if (!IsWindowEnabled(GetDlgItem(page, IDC_SCALE))) return false;
  const int typed = ReadEditNumber(page, IDC_SCALE);
  const int value = std::clamp<int>(typed, kMinScale, kMaxScale);
  // Writes the clamped value back. For example, typing 0 shows and stores kMinScale.
  if (value != typed) SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(value), FALSE);
  if (value == record.priv.wScale) return false;
  record.priv.wScale = static_cast<WORD>(value);
  if (HWND setup = OtherPage(PAGE_SETUP)) RefreshSetupPage(setup);
  RedrawPreview(page);
  ReportChange(page);
  return true;
}

// Unlike CommitScale, this runs whether or not the edit is enabled. It refreshes no other page and
// does not redraw the preview.
bool CommitCopies(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  const int typed = ReadEditNumber(page, IDC_COPIES);
  const int value = std::clamp<int>(typed, kMinCopies, kMaxCopies);
  if (value != typed) SetDlgItemInt(page, IDC_COPIES, static_cast<UINT>(value), FALSE);
  if (value == record.dm.dmCopies) return false;
  record.dm.dmCopies = static_cast<short>(value);
  ReportChange(page);
  return true;
}

// What is typed counts even when the page is left without leaving the edit.
void CommitTypedValues(HWND page, PAGECONTEXT& context) {
  CommitScale(page, context);
  CommitCopies(page, context);
}

// Handles WM_VSCROLL from the two arrow controls. Both edits are committed first, so a step starts
// from what was typed. The step grows while the arrow is held: the scale moves 1 for notifications
// 1-10, 2 for 11-20, 3 after that. Copies grow every 20. SB_ENDSCROLL resets the count.
void OnArrow(HWND page, PAGECONTEXT& context, HWND bar, int code) {
  const int control = GetDlgCtrlID(bar);
  if (control != IDC_SCALE_ARROWS && control != IDC_COPIES_ARROWS) return;
  CommitScale(page, context);
  CommitCopies(page, context);
  const bool scale = control == IDC_SCALE_ARROWS;
  int& steps = scale ? g_scaleSteps : g_copiesSteps;
  if (code == SB_ENDSCROLL) {
    steps = 0;
    return;
  }
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  const int step = 1 + steps / (scale ? 10 : 20);
  ++steps;
  // SB_LINEUP raises the value and SB_LINEDOWN lowers it.
  const int direction = code == SB_LINEUP ? 1 : -1;
  PXLDEVMODE& record = context.devmode;
  if (scale) {
    if (!IsWindowEnabled(GetDlgItem(page, IDC_SCALE))) return;
    const int value = std::clamp<int>(record.priv.wScale + direction * step, kMinScale, kMaxScale);
    // The new value goes into the edit and is stored through CommitScale, so clamping, the Setup
    // refresh and the change report happen in one place.
    SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(value), FALSE);
    CommitScale(page, context);
  } else {
    const int value = std::clamp<int>(record.dm.dmCopies + direction * step, kMinCopies, kMaxCopies);
    SetDlgItemInt(page, IDC_COPIES, static_cast<UINT>(value), FALSE);
    CommitCopies(page, context);
  }
}

void OnOutputToggle(HWND page, PAGECONTEXT& context) {
  PXLDEVMODE& record = context.devmode;
  record.priv.bOutputPaper = IsDlgButtonChecked(page, IDC_OUTPUT_PAPER_ON) == BST_CHECKED ? 1 : 0;
  // Papers with IDs from FIRST_USERPAPER_ID up are user papers. If FindUserPaper finds none, the
  // fields keep their values.
  if (record.priv.bOutputPaper == 0 && record.dm.dmPaperSize >= FIRST_USERPAPER_ID) {
    // The renderer takes the physical page from these fields while no output paper is set.
    if (const USERPAPER* paper = FindUserPaper(record.dm.dmPaperSize)) {
      record.priv.wUserPaperMetric = paper->wMetric;
      record.priv.wUserPaperWidth = static_cast<WORD>(paper->dwWidth);
      record.priv.wUserPaperLength = static_cast<WORD>(paper->dwLength);
    }
  }
  // Which user papers are listed depends on bOutputPaper, so both lists are rebuilt and the
  // current papers checked again.
  FillPaperList(page, context);
  FillOutputControls(page, context);
  ReportChange(page);
  RedrawPreview(page);
  RefreshDependentPages();
}

void OnCommand(HWND page, PAGECONTEXT& context, WORD id, WORD code) {
  PXLDEVMODE& record = context.devmode;
  // Any drop-down on the page notes its control and current selection before the switch runs.
  if (code == CBN_DROPDOWN) {
    g_paperDropDown = {id, static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0))};
    return;
  }
  switch (id) {
    case IDC_PAPER:
      // Acts only when the selection differs from the noted one. The note then takes the new
      // selection.
      if (code == CBN_SELENDOK && SelectionChanged(page, id, g_paperDropDown)) {
        g_paperDropDown.selection = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
        const LPARAM paper = ComboSelectionData(page, IDC_PAPER);
        // -1 means nothing is selected, so the record is left as it was.
        if (paper < 0) break;
        UpdateFeedHighlight(context.hDataFile, page, &record, FALSE);
        record.dm.dmPaperSize = static_cast<short>(paper);
        // The Setup page's source is refreshed between switching the feed highlight off and on, so
        // it sees the new paper.
        if (HWND setup = OtherPage(PAGE_SETUP)) RefreshSetupSource(setup);
        UpdateFeedHighlight(context.hDataFile, page, &record, TRUE);
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_OUTPUT_PAPER_ON:
      if (code == BN_CLICKED) OnOutputToggle(page, context);
      break;
    case IDC_OUTPUT_PAPER:
      if (code == CBN_SELENDOK && SelectionChanged(page, id, g_paperDropDown)) {
        g_paperDropDown.selection = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
        const LPARAM paper = ComboSelectionData(page, IDC_OUTPUT_PAPER);
        if (paper < 0) break;
        UpdateFeedHighlight(context.hDataFile, page, &record, FALSE);
        record.priv.lOutputPaper = static_cast<LONG>(paper);
        // The paper list is rebuilt and the document paper checked again after the output paper
        // changes.
        FillPaperList(page, context);
        if (HWND setup = OtherPage(PAGE_SETUP)) RefreshSetupSource(setup);
        UpdateFeedHighlight(context.hDataFile, page, &record, TRUE);
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_FIT_TO_PAPER:
      if (code == BN_CLICKED) {
        record.priv.bFitToPaper = IsDlgButtonChecked(page, IDC_FIT_TO_PAPER) == BST_CHECKED ? 1 : 0;
        Enable(page, IDC_SCALE, record.priv.bFitToPaper == 0);
        Enable(page, IDC_SCALE_ARROWS, record.priv.bFitToPaper == 0);
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_SCALE:
      // Typed scale and copies are stored when the edit loses focus. Leaving the page stores them
      // through CommitTypedValues.
      if (code == EN_KILLFOCUS) CommitScale(page, context);
      break;
    case IDC_COPIES:
      if (code == EN_KILLFOCUS) CommitCopies(page, context);
      break;
    case IDC_PORTRAIT:
    case IDC_LANDSCAPE:
      if (code == BN_CLICKED) {
        const short orientation = id == IDC_LANDSCAPE ? ORIENT_LANDSCAPE : ORIENT_PORTRAIT;
        // Clicking the already-checked orientation changes nothing and reports nothing.
        if (record.dm.dmOrientation == orientation) break;
        record.dm.dmOrientation = orientation;
        ShowOrientation(page, context);
        ReportChange(page);
        RedrawPreview(page);
      }
      break;
    case IDC_UNCOLLATED:
    case IDC_COLLATED:
      if (code == BN_CLICKED) {
        const WORD collate = id == IDC_COLLATED ? PXL_COLLATED : PXL_UNCOLLATED;
        if (record.priv.wCollate == collate) break;
        record.priv.wCollate = collate;
        ShowCollation(page, context);
        ReportChange(page);
      }
      break;
    case IDC_USERPAPER:
      if (code == BN_CLICKED) {
        // Any result other than IDCANCEL refills both paper lists. The Setup source and feed
        // highlight are refreshed even after a cancel.
        if (ShowUserPaperEditor(page, &context) != IDCANCEL) {
          FillPaperList(page, context);
          FillOutputControls(page, context);
          ReportChange(page);
          RedrawPreview(page);
        }
        if (HWND setup = OtherPage(PAGE_SETUP)) RefreshSetupSource(setup);
        UpdateFeedHighlight(context.hDataFile, page, &record, TRUE);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void RefreshPaperPage(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  FillPaperList(page, *context);
  FillOutputControls(page, *context);
  SendDlgItemMessageW(page, IDC_SCALE, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessageW(page, IDC_COPIES, EM_LIMITTEXT, 3, 0);
  // A negative dmCopies is shown as 0.
  SetDlgItemInt(page, IDC_COPIES, static_cast<UINT>(std::max<int>(context->devmode.dm.dmCopies, 0)), FALSE);
  ShowCollation(page, *context);
  ShowOrientation(page, *context);
  ShowPreviewMode(page, context->devmode);
}

}  // namespace pxlui

using namespace pxlui;

// Dialog procedure of the Paper page. User papers are loaded at WM_INITDIALOG, before the page
// first becomes active and its refresh fills the lists.
extern "C" INT_PTR JobDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      PAGECONTEXT* context = InitPage(page, lParam, PAGE_PAPER);
      if (context != nullptr) LoadUserPapers(context->hPrinter);
      return TRUE;
    }
    case WM_NOTIFY:
      // Leaving the page stores whatever is still typed in the scale and copies edits.
      return HandlePageNotify(page, lParam, RefreshPaperPage, CommitTypedValues);
    case WM_VSCROLL: {
      PAGECONTEXT* context = PageContext(page);
      // For WM_VSCROLL from a scroll control, lParam is that control's window and the low word of
      // wParam is the scroll code.
      if (context != nullptr) OnArrow(page, *context, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPaperHelp));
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
