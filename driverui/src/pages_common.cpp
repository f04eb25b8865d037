/*
 * Shared helpers for the document pages. Each page's dialog window keeps its PROPSHEETPAGEW record
 * in DWLP_USER from InitPage on, and the page's PAGECONTEXT is read back from that record's
 * lParam, so PageContext returns null until InitPage has run for that window. g_PageContext and
 * g_WorkingRecord follow whichever page was last initialised or activated, and OtherPage reaches
 * sibling pages through them. The combo helpers find items by their item data rather than by
 * position. ReportChange, the preview helpers, HandleCommonMessage and HandlePageNotify give every
 * page the same change reporting, preview drawing and sheet notification handling.
 */
#include "pages_common.h"

#include "driverui/pages.h"
#include "gdi/gdi.h"
#include "preview.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/paint.h"
#include "user/window.h"
#include "win/module.h"

namespace pxlui {

// Both are null until a page initialises, then InitPage and PSN_SETACTIVE set them to the context
// and working record of the page that did so most recently.
PAGECONTEXT* g_PageContext = nullptr;
PXLDEVMODE* g_WorkingRecord = nullptr;

PAGECONTEXT* PageContext(HWND page) {
  if (page == nullptr) return nullptr;
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  return sheetPage != nullptr ? reinterpret_cast<PAGECONTEXT*>(sheetPage->lParam) : nullptr;
}

// The page record is stored before the context is checked, so PageContext works for this window
// even when the record carries no context; the globals change only when a context is found.
PAGECONTEXT* InitPage(HWND page, LPARAM lParam, int pageIndex) {
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  PAGECONTEXT* context = sheetPage != nullptr ? reinterpret_cast<PAGECONTEXT*>(sheetPage->lParam) : nullptr;
  if (context == nullptr) return nullptr;
  g_PageContext = context;
  g_WorkingRecord = &context->devmode;
  // An index outside the document pages still updates the globals but registers no window.
  if (pageIndex >= 0 && pageIndex < DOCUMENT_PAGE_COUNT) context->hPages[pageIndex] = page;
  return context;
}

// Gives null for an index out of range, for a page never initialised, or for a page whose window
// has since been destroyed.
HWND OtherPage(int pageIndex) {
  if (g_PageContext == nullptr || pageIndex < 0 || pageIndex >= DOCUMENT_PAGE_COUNT) return nullptr;
  HWND page = g_PageContext->hPages[pageIndex];
  return page != nullptr && IsWindow(page) ? page : nullptr;
}

// When size is positive the buffer always ends up terminated, and it is empty if there is no data
// file or the string cannot be loaded; a size of zero or less leaves the buffer untouched.
void LoadDataString(HMODULE data, UINT id, WCHAR* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = 0;
  if (data == nullptr || LoadStringW(data, id, buffer, size) <= 0) buffer[0] = 0;
}

// A negative result from CB_ADDSTRING means the item was not added, so no item data is set and the
// negative index is returned.
int AddComboItem(HWND page, int id, LPCWSTR text, LPARAM data) {
  const auto index = static_cast<int>(
      SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (index >= 0) SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

// The first item whose data matches is selected, so with duplicate data the earlier item wins;
// with no match the selection stays as it was and -1 is returned.
int SelectComboByData(HWND page, int id, LPARAM data) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  }
  return -1;
}

// Gives -1 when no item is selected.
LPARAM ComboSelectionData(HWND page, int id) {
  const LRESULT selection = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  if (selection < 0) return -1;
  return SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
}

void Enable(HWND page, int id, BOOL enable) {
  HWND control = GetDlgItem(page, id);
  if (control != nullptr) EnableWindow(control, enable);
}

// A note from {control X, selection 2} compared against X with selection still 2 gives FALSE; a
// different control or a different selection gives TRUE.
BOOL SelectionChanged(HWND page, int control, const DROPDOWNNOTE& note) {
  const auto selection = static_cast<int>(SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0));
  return note.control != control || note.selection != selection;
}

// PSM_CHANGED tells the sheet this page has changes to apply. The preset state then becomes
// modified only once: if it is already modified or typing it is left alone; otherwise it is marked
// modified, the easy-set value is marked changed and the preset box is refreshed.
void ReportChange(HWND page) {
  if (page == nullptr) return;
  HWND sheet = GetParent(page);
  if (sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  PAGECONTEXT* context = PageContext(page);
  if (context == nullptr) return;
  if (context->wPresetState == PRESET_MODIFIED || context->wPresetState == PRESET_TYPING) return;
  context->wPresetState = PRESET_MODIFIED;
  context->devmode.priv.lEasySet = PXL_EASYSET_CHANGED;
  RefreshPresetBox(page);
}

void RedrawPreview(HWND page) {
  if (page == nullptr) return;
  PAGECONTEXT* context = PageContext(page);
  if (context == nullptr) return;
  // Only the control that the current preview mode shows is invalidated, and its background is
  // erased.
  const int id = context->devmode.priv.wPreviewMode == PREVIEW_PRINTER ? IDC_PRINTER_PICTURE : IDC_LAYOUT_PREVIEW;
  HWND control = GetDlgItem(page, id);
  if (control != nullptr) InvalidateRect(control, nullptr, TRUE);
}

// Layout mode shows the layout preview and the paper name; printer mode shows only the printer
// picture. CheckRadioButton checks one button of the pair and clears the other.
void ShowPreviewMode(HWND page, const PXLDEVMODE& record) {
  const bool printer = record.priv.wPreviewMode == PREVIEW_PRINTER;
  auto show = [page](int id, bool visible) {
    HWND control = GetDlgItem(page, id);
    if (control != nullptr) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
  };
  show(IDC_LAYOUT_PREVIEW, !printer);
  show(IDC_PAPER_NAME, !printer);
  show(IDC_PRINTER_PICTURE, printer);
  CheckRadioButton(page, IDC_PREVIEW_LAYOUT, IDC_PREVIEW_PRINTER, printer ? IDC_PREVIEW_PRINTER : IDC_PREVIEW_LAYOUT);
  RedrawPreview(page);
}

namespace {

// The fixed-size picture is painted into a memory bitmap and copied in one blit. It is drawn
// mirrored when the picture sits nearer the page's right edge than its left: a page spanning 0 to
// 400 with the picture at 250 to 350 gives 50 < 250, so mirrored.
void DrawPrinterPictureItem(HWND page, const PAGECONTEXT& context, const DRAWITEMSTRUCT& item) {
  HDC memory = CreateCompatibleDC(item.hDC);
  HBITMAP canvas = CreateCompatibleBitmap(item.hDC, PRINTER_PICTURE_WIDTH, PRINTER_PICTURE_HEIGHT);
  HGDIOBJ old = SelectObject(memory, canvas);
  RECT pageRect{};
  RECT pictureRect{};
  GetWindowRect(page, &pageRect);
  GetWindowRect(item.hwndItem, &pictureRect);
  const BOOL mirrored = pageRect.right - pictureRect.right < pictureRect.left - pageRect.left;
  PaintPrinterPicture(memory, context.hDataFile, context.devmode, mirrored);
  // The whole item is first filled with the button face colour, so any part the fixed-size bitmap
  // does not cover matches the dialog.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, PRINTER_PICTURE_WIDTH, PRINTER_PICTURE_HEIGHT, memory, 0, 0,
         SRCCOPY);
  // The memory context's old bitmap is put back before the canvas is deleted.
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
}

}  // namespace

// Returns TRUE when the message was handled, with *result set to TRUE. Context-menu requests are
// swallowed, preset commands go to HandlePresetCommand, and anything else is left to the page.
BOOL HandleCommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  PAGECONTEXT* context = PageContext(page);
  *result = TRUE;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (context == nullptr || item == nullptr) return FALSE;
      if (item->CtlID == IDC_LAYOUT_PREVIEW) {
        DrawLayoutPreview(page, &context->devmode, item);
        return TRUE;
      }
      if (item->CtlID == IDC_PRINTER_PICTURE) {
        DrawPrinterPictureItem(page, *context, *item);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CONTEXTMENU:
      return TRUE;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (context == nullptr) return FALSE;
      if ((id == IDC_PREVIEW_LAYOUT || id == IDC_PREVIEW_PRINTER) && code == BN_CLICKED) {
        const WORD mode = id == IDC_PREVIEW_PRINTER ? PREVIEW_PRINTER : PREVIEW_LAYOUT;
        // Clicking the button of the mode already shown changes nothing but still counts as
        // handled.
        if (context->devmode.priv.wPreviewMode != mode) {
          context->devmode.priv.wPreviewMode = mode;
          ShowPreviewMode(page, context->devmode);
        }
        return TRUE;
      }
      if (id == IDC_PRESET || id == IDC_PRESET_BUTTON) return HandlePresetCommand(page, id, code);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// On PSN_SETACTIVE the globals are pointed back at this page's context before `refresh`, which
// must not be null, is called; `leaving` is optional. PSN_APPLY reports the page applied.
INT_PTR HandlePageNotify(HWND page, LPARAM lParam, void (*refresh)(HWND page),
                         void (*leaving)(HWND page, PAGECONTEXT& context)) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  PAGECONTEXT* context = PageContext(page);
  if (header != nullptr && context != nullptr) {
    if (header->code == PSN_SETACTIVE) {
      g_PageContext = context;
      g_WorkingRecord = &context->devmode;
      RefreshPresetBox(page);
      refresh(page);
    } else if (header->code == PSN_KILLACTIVE) {
      if (leaving != nullptr) leaving(page, *context);
    } else if (header->code == PSN_APPLY) {
      ReportPageApplied(context);
    }
  }
  // A zero result is stored for every notification: for PSN_KILLACTIVE it lets the page be left,
  // and for PSN_APPLY it reports no error.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return TRUE;
}

}  // namespace pxlui
