// The modal dialogs the document pages open. Each edits the working record
// of the page context directly; those that can be cancelled keep a copy of
// what they may change and put it back on Cancel.
#pragma once

#include "uictx.h"
#include "win/types.h"

namespace pxlui {

// Page order (910): IDOK when the order was kept, IDCANCEL when restored.
INT_PTR ShowPageOrderDialog(HWND page, PAGECONTEXT* context);
// Covers (912): IDOK keeps the cover fields, otherwise the private part is restored.
INT_PTR ShowCoverDialog(HWND page, PAGECONTEXT* context);
// Image adjustment (7000): brightness and contrast.
INT_PTR ShowImageAdjustDialog(HWND page, PAGECONTEXT* context);
// About box (900).
INT_PTR ShowAboutDialog(HWND page, PAGECONTEXT* context);
// UserPaper editor (920): IDCANCEL when cancelled, else the chosen paper id or IDOK.
INT_PTR ShowUserPaperEditor(HWND page, PAGECONTEXT* context);
// Watermark editor (911): IDOK or IDCANCEL.
INT_PTR ShowWatermarkEditor(HWND page, PAGECONTEXT* context);

// The tables the image adjustment sample is drawn through: brightness 1..100
// and contrast 1..100, 50 giving the identity.
void BuildBrightnessTable(int brightness, BYTE (&table)[256]);
void BuildContrastTable(int contrast, BYTE (&table)[256]);

// The bin table rows 1..N (N = 1 for a restricted effective paper, else the
// installed trays) and 6..10, as the cover tray list offers them.
int CoverTrayRows(const PXLDEVMODE& record, int (&rows)[11]);
// Rows 0..N and 6..10 as the Setup page's source list offers them.
int SourceRows(const PXLDEVMODE& record, int (&rows)[11]);

}  // namespace pxlui
