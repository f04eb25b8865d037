// What the four document pages share: finding the page context from a page,
// the change report, refreshing the other pages, the common controls
// (preview pane and its mode buttons) and small control helpers.
#pragma once

#include "printsettings/pxldevmode.h"
#include "uictx.h"
#include "user/controls.h"
#include "user/prsht.h"
#include "win/types.h"

namespace pxlui {

// The page context and working record of the page last initialised; the
// dialogs the pages open edit this record.
extern PAGECONTEXT* g_PageContext;
extern PXLDEVMODE* g_WorkingRecord;

// The page context a page keeps through its PROPSHEETPAGEW in DWL_USER.
PAGECONTEXT* PageContext(HWND page);

// WM_INITDIALOG of a page: keeps the page record, the process-wide pointers and
// the page's window in the context. Returns the context (nullptr without one).
PAGECONTEXT* InitPage(HWND page, LPARAM lParam, int pageIndex);

// The change report after a user change: PSM_CHANGED to the sheet and, unless
// a preset name is being typed or the state is already modified, the modified
// state with lEasySet -1 and the modified text in the preset box.
void ReportChange(HWND page);

// Redraws the preview pane of `page` (layout or printer picture).
void RedrawPreview(HWND page);
// Shows the layout or the printer picture by wPreviewMode and checks 1512/1513.
void ShowPreviewMode(HWND page, const PXLDEVMODE& record);
// The page's window of `pageIndex` when it exists, else nullptr.
HWND OtherPage(int pageIndex);

// Loads string `id` of the data file (empty when missing).
void LoadDataString(HMODULE data, UINT id, WCHAR* buffer, int size);

// Combo and list helpers over item data.
int AddComboItem(HWND page, int id, LPCWSTR text, LPARAM data);
int SelectComboByData(HWND page, int id, LPARAM data);  // -1 when none matches
LPARAM ComboSelectionData(HWND page, int id);             // -1 when nothing is selected
void Enable(HWND page, int id, BOOL enable);

// The handling every page gives the common messages; TRUE when handled.
BOOL HandleCommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// Notes of the selection at CBN_DROPDOWN, so CBN_SELENDOK acts only on a change.
struct DROPDOWNNOTE {
  int control;
  int selection;
};
// TRUE when the CBN_SELENDOK selection of `control` differs from the one noted.
BOOL SelectionChanged(HWND page, int control, const DROPDOWNNOTE& note);

// Refreshes of each page from the working record (no-ops when the page has no window).
void RefreshSetupPage(HWND page);
void RefreshSetupSource(HWND page);
void RefreshPaperPage(HWND page);
void RefreshQualityPage(HWND page);
void RefreshDeviceOptionPage(HWND page);

// The preset box of every page.
void RefreshPresetBox(HWND page);

// WM_NOTIFY as every page answers it: becoming the active page makes the
// page's context the working one and refreshes the preset box and the page
// (`refresh`); leaving it runs `leaving` when given; Apply reports the page
// applied. Always TRUE, with a message result of 0.
INT_PTR HandlePageNotify(HWND page, LPARAM lParam, void (*refresh)(HWND page),
                         void (*leaving)(HWND page, PAGECONTEXT& context) = nullptr);
BOOL HandlePresetCommand(HWND page, WORD id, WORD code);

}  // namespace pxlui
