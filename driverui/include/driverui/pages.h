// The document property pages of the driver's sheets.
#pragma once

#include "user/compstui.h"
#include "user/prsht.h"
#include "user/dialog.h"
#include "win/types.h"

namespace pxlui {
struct PAGECONTEXT;

// Adds the four document pages (Setup, Paper, Quality, Device Option) to the
// sheet through info->pfnComPropSheet with CPSFUNC_ADD_PROPSHEETPAGEW, keeping
// the first page's handle in context->hFirstPage. Returns the number of pages
// added, 0 when there are none, -1 on failure.
LONG AddDocumentPages(PROPSHEETUI_INFO* info, PAGECONTEXT* context);

// Fills up to `max` page records for a sheet shown with PropertySheetW
// (DrvDocumentProperties with DM_PROMPT), each carrying `context` as lParam
// and the data file as instance. Returns the number filled, 0 when none.
int FillDocumentPages(PAGECONTEXT* context, PROPSHEETPAGEW* pages, int max);
}  // namespace pxlui

// The page and dialog procedures the data file's templates are shown with:
// Setup, Paper, Quality and Device Option pages and the About box.
extern "C" {
INT_PTR SetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR JobDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QualityDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PrnDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
