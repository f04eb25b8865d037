// The watermark editor: the printer's watermarks, their text, font, angle,
// darkness and position, edited in the loaded list that OK saves; and the
// small dialog that asks for a watermark's text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dlg_dialogs.h"
#include "driverui/storage.h"
#include "gdi/gdi.h"
#include "pages_common.h"
#include "preview.h"
#include "printsettings/papers.h"
#include "printsettings/userlocale.h"
#include "pxlui_ids.h"
#include "user/commdlg.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/paint.h"
#include "user/window.h"
#include "watermark_place.h"

namespace pxlui {
namespace {

constexpr int kAngleMin = -180, kAngleMax = 180;  // whole degrees on the bar
// Pixels left free on each side of the preview page.
constexpr int kPreviewMargin = 10;
// Point size bounds passed to the font dialog through CF_LIMITSIZE.
constexpr int kFontSizeMin = 20, kFontSizeMax = 200;

// Control id and help context id pairs ending in 0, 0, for WM_HELP in the editor.
constexpr DWORD kWatermarkHelp[] = {
    IDC_WM_LIST_LABEL, 2050, IDC_WM_LIST, 2050, IDC_WM_ADD, 2066, IDC_WM_DELETE, 2067, IDC_WM_FONT, 2072,
    IDC_WM_LABEL, 2051, IDC_WM_ANGLE_LABEL, 2060, IDC_WM_ANGLE_BAR, 2060, IDC_WM_DARKNESS_LABEL, 2059,
    IDC_WM_DARKNESS_BAR, 2059, IDC_WM_HORIZONTAL_BAR, 2086, IDC_WM_VERTICAL_BAR, 2086, IDC_WM_HORIZONTAL_LABEL, 2086,
    IDC_WM_VERTICAL_LABEL, 2086, IDC_WM_HORIZONTAL, 2086, IDC_WM_VERTICAL, 2086, IDC_WM_CENTRED, 2058,
    IDC_WM_RESET, 2063, 0, 0};

// The same pair layout for the font dialog's controls, used by FontHook.
constexpr DWORD kFontHelp[] = {IDC_FONT_NAME_LABEL, 1201, IDC_FONT_NAME, 1201, IDC_FONT_STYLE_LABEL, 1202,
                               IDC_FONT_STYLE, 1202, IDC_FONT_SIZE_LABEL, 1203, IDC_FONT_SIZE, 1203,
                               IDC_FONT_SCRIPT_LABEL, 1204, IDC_FONT_SCRIPT, 1204, 0, 0};

// A snapshot of the document's watermark id and text, which Restore writes back.
struct EditorState {
  PAGECONTEXT* context;
  WORD openingId;  // put back on Cancel and when the window is closed
  WCHAR openingText[WATERMARK_TEXT_CHARS];
};

// result is filled only when the text dialog ends with OK.
struct NameState {
  HMODULE data;
  const WCHAR* initial;  // nullptr for a new watermark
  WCHAR result[WATERMARK_TEXT_CHARS];
};

// WM_INITDIALOG returns FALSE because focus is set here; returning TRUE would let the dialog
// manager move focus to its default control. A rename shows the current text fully selected, and a
// new watermark gets the caption from the data file when that string is not empty.
INT_PTR NameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<NameState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<NameState*>(lParam);
      HWND edit = GetDlgItem(dialog, IDC_WM_NAME);
      SendMessageW(edit, EM_LIMITTEXT, WATERMARK_TEXT_CHARS - 1, 0);
      if (state->initial != nullptr) {
        SetWindowTextW(edit, state->initial);
        SendMessageW(edit, EM_SETSEL, 0, -1);
      } else {
        WCHAR caption[64];
        LoadDataString(state->data, IDS_WM_NEW_CAPTION, caption, 64);
        if (caption[0] != 0) SetWindowTextW(dialog, caption);
      }
      SetFocus(edit);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && state != nullptr) {
        WCHAR text[WATERMARK_TEXT_CHARS + 1] = {};
        // Reads at most WATERMARK_TEXT_CHARS - 1 characters and strips trailing blanks, but not
        // leading ones; for example, "Draft  " becomes "Draft". Text made only of blanks becomes
        // empty, which AskName reports as FALSE.
        GetDlgItemTextW(dialog, IDC_WM_NAME, text, WATERMARK_TEXT_CHARS);
        int n = 0;
        while (n < WATERMARK_TEXT_CHARS && text[n] != 0) ++n;
        while (n > 0 && text[n - 1] == u' ') text[--n] = 0;
        std::memcpy(state->result, text, sizeof state->result);
        state->result[WATERMARK_TEXT_CHARS - 1] = 0;
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HELP: {
      static constexpr DWORD help[] = {IDC_WM_NAME_LABEL, 1073, IDC_WM_NAME, 1073, 0, 0};
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info != nullptr)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(help));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Asks for a text; TRUE with a non-empty `out` when one was given.
BOOL AskName(HWND owner, HMODULE data, const WCHAR* initial, WCHAR (&out)[WATERMARK_TEXT_CHARS]) {
  // Gives FALSE when the dialog is cancelled or the trimmed text is empty; out changes only when
  // OK is pressed.
  NameState state{data, initial, {}};
  if (DialogBoxParamW(data, MAKEINTRESOURCEW(IDD_WM_NAME), owner, NameDlgProc, reinterpret_cast<LPARAM>(&state)) != IDOK)
    return FALSE;
  std::memcpy(out, state.result, sizeof out);
  return out[0] != 0;
}

// No selection (a negative index) and item 0, the no-watermark line, both give nullptr. Otherwise
// the result is whatever FindWatermark returns for the item's id. Every editing action starts
// here, so nothing is edited while no-watermark is selected.
WATERMARK* SelectedRecord(HWND dialog) {
  const LRESULT selection = SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETCURSEL, 0, 0);
  if (selection <= 0) return nullptr;
  const auto id = static_cast<DWORD>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
  return FindWatermark(id);
}

// Copies at most WATERMARK_TEXT_CHARS - 1 characters and zero-fills the rest, so to is always
// terminated. to must hold WATERMARK_TEXT_CHARS characters.
void CopyText(WCHAR* to, const WCHAR* from) {
  int n = 0;
  for (; n < WATERMARK_TEXT_CHARS - 1 && from[n] != 0; ++n) to[n] = from[n];
  for (; n < WATERMARK_TEXT_CHARS; ++n) to[n] = 0;
}

// "%dmm" in a metric locale, else tenths of an inch with a sign and an inch mark.
void OffsetText(SHORT offset, WCHAR* out, size_t size) {
  char text[32];
  if (IsMetricLocale()) {
    const int scaled = offset * 254;
    const int mm = scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
    std::snprintf(text, sizeof text, "%dmm", mm);
  } else if (offset == 0) {
    std::snprintf(text, sizeof text, "0.0\"");
  } else {
    const int magnitude = std::abs(offset);
    std::snprintf(text, sizeof text, "%c%d.%d\"", offset > 0 ? '+' : '-', magnitude / 10, magnitude % 10);
  }
  size_t n = 0;
  for (; text[n] != 0 && n + 1 < size; ++n) out[n] = static_cast<WCHAR>(text[n]);
  out[n] = 0;
}

// The range is set without a redraw and the position with one, so each bar is drawn once.
void SetBar(HWND dialog, int id, int low, int high, int position, BOOL enabled) {
  HWND bar = GetDlgItem(dialog, id);
  SetScrollRange(bar, SB_CTL, low, high, FALSE);
  SetScrollPos(bar, SB_CTL, position, TRUE);
  EnableWindow(bar, enabled);
}

// Copies the selected record into the bars and their texts. With no record, everything shows 0 and
// is disabled. The angle is kept in tenths of a degree, so 455 shows as 45. A centred watermark
// shows zero offsets with both offset bars disabled. Add stays enabled while the item count,
// including item 0, is at most MAX_WATERMARKS.
void ShowSelection(HWND dialog) {
  const auto items = static_cast<int>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETCOUNT, 0, 0));
  Enable(dialog, IDC_WM_ADD, items <= MAX_WATERMARKS);
  const WATERMARK* record = SelectedRecord(dialog);
  const BOOL chosen = record != nullptr;
  for (int id : {IDC_WM_DELETE, IDC_WM_FONT, IDC_WM_CENTRED, IDC_WM_RESET}) Enable(dialog, id, chosen);
  const int angle = chosen ? std::clamp<int>(record->lf.lfEscapement / 10, kAngleMin, kAngleMax) : 0;
  const int darkness = chosen ? std::clamp<int>(static_cast<int>(record->lDarkness), WATERMARK_MIN_DARKNESS, WATERMARK_MAX_DARKNESS) : 0;
  const bool centred = chosen && record->bCentered == 1;
  const SHORT x = chosen && !centred ? record->sOffsetX : 0;
  const SHORT y = chosen && !centred ? record->sOffsetY : 0;
  SetBar(dialog, IDC_WM_ANGLE_BAR, kAngleMin, kAngleMax, angle, chosen);
  SetBar(dialog, IDC_WM_DARKNESS_BAR, WATERMARK_MIN_DARKNESS, WATERMARK_MAX_DARKNESS, darkness, chosen);
  SetBar(dialog, IDC_WM_HORIZONTAL_BAR, WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET, x, chosen && !centred);
  SetBar(dialog, IDC_WM_VERTICAL_BAR, WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET, y, chosen && !centred);
  SetDlgItemInt(dialog, IDC_WM_ANGLE, static_cast<UINT>(angle), TRUE);
  SetDlgItemInt(dialog, IDC_WM_DARKNESS, static_cast<UINT>(darkness), TRUE);
  WCHAR text[32];
  OffsetText(x, text, 32);
  SetDlgItemTextW(dialog, IDC_WM_HORIZONTAL, text);
  OffsetText(y, text, 32);
  SetDlgItemTextW(dialog, IDC_WM_VERTICAL, text);
  CheckDlgButton(dialog, IDC_WM_CENTRED, centred ? BST_CHECKED : BST_UNCHECKED);
  InvalidateRect(GetDlgItem(dialog, IDC_WM_PREVIEW), nullptr, TRUE);
}

// Item 0 stands for no watermark; the others carry their ids.
void FillList(HWND dialog, const EditorState& state) {
  HWND list = GetDlgItem(dialog, IDC_WM_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  WCHAR none[64];
  LoadDataString(state.context->hDataFile, IDS_NO_WATERMARK, none, 64);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
  SendMessageW(list, LB_SETITEMDATA, 0, 0);
  int select = 0;
  for (int i = 0; i < g_WatermarkCount && i < MAX_WATERMARKS; ++i) {
    WCHAR text[WATERMARK_TEXT_CHARS + 1] = {};
    // Copying adds a terminator even when the stored text fills the whole array.
    CopyText(text, g_Watermarks[i].szText);
    const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index < 0) continue;
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), g_WatermarkIds[i]);
    if (g_WatermarkIds[i] == state.context->devmode.priv.wWatermark) select = static_cast<int>(index);
  }
  // When no listed id matches the document's watermark, the document's id becomes
  // PXL_WATERMARK_NONE; its text is left as it is.
  if (select == 0) state.context->devmode.priv.wWatermark = PXL_WATERMARK_NONE;
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// The chosen watermark becomes the document's, its text shown with it.
void TakeSelection(HWND dialog, EditorState& state) {
  PXLPRIVATE& priv = state.context->devmode.priv;
  const WATERMARK* record = SelectedRecord(dialog);
  const LRESULT selection = SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETCURSEL, 0, 0);
  if (record == nullptr || selection <= 0) {
    priv.wWatermark = PXL_WATERMARK_NONE;
    priv.szWatermark[0] = 0;
  } else {
    priv.wWatermark = static_cast<WORD>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
    CopyText(priv.szWatermark, record->szText);
  }
}

// Nothing changes when the name is refused or the store fails. A new watermark becomes the
// document's, and FillList then selects it by matching that id.
void AddNew(HWND dialog, EditorState& state) {
  WCHAR text[WATERMARK_TEXT_CHARS];
  if (!AskName(dialog, state.context->hDataFile, nullptr, text)) return;
  DWORD id = 0;
  if (AddWatermark(text, &id) != STORE_OK) return;
  state.context->devmode.priv.wWatermark = static_cast<WORD>(id);
  CopyText(state.context->devmode.priv.szWatermark, text);
  FillList(dialog, state);
  ShowSelection(dialog);
}

// Opened by a double-click on a list line. After a rename, the document's text takes the new text
// and the list is rebuilt.
void Rename(HWND dialog, EditorState& state) {
  WATERMARK* record = SelectedRecord(dialog);
  if (record == nullptr) return;
  WCHAR current[WATERMARK_TEXT_CHARS + 1] = {};
  CopyText(current, record->szText);
  WCHAR text[WATERMARK_TEXT_CHARS];
  if (!AskName(dialog, state.context->hDataFile, current, text)) return;
  // The document's id is the selected one, because every change of selection goes through
  // TakeSelection.
  const WORD id = state.context->devmode.priv.wWatermark;
  if (RenameWatermark(id, text) != STORE_OK) CopyText(record->szText, text);
  CopyText(state.context->devmode.priv.szWatermark, text);
  FillList(dialog, state);
  ShowSelection(dialog);
}

// FillList selects item 0, since the document's id has just become PXL_WATERMARK_NONE. The line at
// the old index, or the new last line, is then selected and taken. For example, deleting item 3 of
// items 0..3 leaves 0..2 and selects 2.
void DeleteSelected(HWND dialog, EditorState& state) {
  const auto selection = static_cast<int>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETCURSEL, 0, 0));
  if (selection <= 0) return;
  const auto id = static_cast<DWORD>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
  RemoveWatermark(id);
  state.context->devmode.priv.wWatermark = PXL_WATERMARK_NONE;
  FillList(dialog, state);
  const auto items = static_cast<int>(SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_GETCOUNT, 0, 0));
  SendDlgItemMessageW(dialog, IDC_WM_LIST, LB_SETCURSEL, static_cast<WPARAM>(std::min(selection, items - 1)), 0);
  TakeSelection(dialog, state);
  ShowSelection(dialog);
}

// Returning TRUE for WM_HELP and WM_CONTEXTMENU stops the font dialog from handling them further.
// The sample controls get no help popup.
UINT_PTR FontHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info != nullptr && info->iCtrlId != IDC_FONT_SAMPLE_GROUP && info->iCtrlId != IDC_FONT_SAMPLE)
      WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kFontHelp));
    return TRUE;
  }
  (void)dialog;
  return message == WM_CONTEXTMENU ? TRUE : FALSE;
}

// The record stores lfHeight in points, while the font dialog works in screen pixels, so the
// height is converted both ways at the screen's horizontal dpi (96 when no screen DC is
// available). For example, 60 pt at 120 dpi is 100 pixels, and 100 pixels converts back to 60 pt.
// Cancelling the font dialog leaves the record unchanged.
void ChooseWatermarkFont(HWND dialog, EditorState& state) {
  WATERMARK* record = SelectedRecord(dialog);
  if (record == nullptr) return;
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  LOGFONTW font = record->lf;
  font.lfHeight = static_cast<LONG>(std::lround(static_cast<double>(record->lf.lfHeight) * dpi / 72.0));
  CHOOSEFONTW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = dialog;
  choose.lpLogFont = &font;
  choose.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
  choose.lpfnHook = FontHook;
  choose.lpTemplateName = MAKEINTRESOURCEW(IDD_WM_FONT);
  choose.hInstance = state.context->hDataFile;
  choose.nSizeMin = kFontSizeMin;
  choose.nSizeMax = kFontSizeMax;
  if (!ChooseFontW(&choose)) return;
  // Back to points, rounded half away from zero.
  font.lfHeight = static_cast<LONG>(std::lround(static_cast<double>(font.lfHeight) * 72.0 / dpi));
  // Keeps the record's angle whatever the font dialog returned.
  font.lfEscapement = record->lf.lfEscapement;
  record->lf = font;
  InvalidateRect(GetDlgItem(dialog, IDC_WM_PREVIEW), nullptr, TRUE);
}

// A single handler serves all four bars, and a page step is one eighth of the range; for the angle
// bar, (180 - (-180)) / 8 = 45. The new position is clamped and then written to the record at
// once. The preview repaints only on SB_ENDSCROLL.
void OnScroll(HWND dialog, HWND bar, int code, int thumb) {
  WATERMARK* record = SelectedRecord(dialog);
  if (record == nullptr) return;
  const int id = GetDlgCtrlID(bar);
  int low = 0, high = 0;
  GetScrollRange(bar, SB_CTL, &low, &high);
  const int page = (high - low) / 8;
  int position = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    // thumb comes in as a signed short from the dialog procedure, so negative positions on the
    // angle and offset bars keep their sign.
    case SB_THUMBTRACK: case SB_THUMBPOSITION: position = thumb; break;
    case SB_TOP: position = low; break;
    case SB_BOTTOM: position = high; break;
    case SB_ENDSCROLL:
      InvalidateRect(GetDlgItem(dialog, IDC_WM_PREVIEW), nullptr, TRUE);
      return;
    default: return;
  }
  position = std::clamp(position, low, high);
  SetScrollPos(bar, SB_CTL, position, TRUE);
  WCHAR text[32];
  switch (id) {
    case IDC_WM_ANGLE_BAR:
      // Stored in tenths of a degree, so a position of 30 gives 300.
      record->lf.lfEscapement = position * 10;
      SetDlgItemInt(dialog, IDC_WM_ANGLE, static_cast<UINT>(position), TRUE);
      break;
    case IDC_WM_DARKNESS_BAR:
      record->lDarkness = position;
      SetDlgItemInt(dialog, IDC_WM_DARKNESS, static_cast<UINT>(position), TRUE);
      break;
    case IDC_WM_HORIZONTAL_BAR:
      record->sOffsetX = static_cast<SHORT>(position);
      OffsetText(record->sOffsetX, text, 32);
      SetDlgItemTextW(dialog, IDC_WM_HORIZONTAL, text);
      break;
    case IDC_WM_VERTICAL_BAR:
      record->sOffsetY = static_cast<SHORT>(position);
      OffsetText(record->sOffsetY, text, 32);
      SetDlgItemTextW(dialog, IDC_WM_VERTICAL, text);
      break;
    default:
      break;
  }
}

// Draws the page at the printable aspect of the document paper, swapped for orientation 2. It is
// fitted inside the margins and centred. For example, in a 200 by 300 room, an 8 by 11 shape is
// 200 wide and 200 * 11 / 8 = 275 high. In a 300 by 200 room the height would be 412, so the
// height becomes 200 and the width 200 * 8 / 11 = 145.
void DrawPreview(HWND dialog, const EditorState& state, const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, const_cast<RECT*>(&r), EDGE_SUNKEN, BF_RECT);
  PAPERRECORD paper{};
  BuildPaperRecord(state.context->devmode.dm.dmPaperSize, PAPER_TABLE_DPI, &paper);
  // A floor of 1 keeps the divisions below from ever dividing by zero.
  LONG width = std::max<LONG>(paper.lPrintableWidth, 1);
  LONG length = std::max<LONG>(paper.lPrintableLength, 1);
  if (state.context->devmode.dm.dmOrientation == 2) std::swap(width, length);
  const LONG roomWidth = r.right - r.left - 2 * kPreviewMargin;
  const LONG roomHeight = r.bottom - r.top - 2 * kPreviewMargin;
  if (roomWidth <= 0 || roomHeight <= 0) return;
  LONG pageWidth = roomWidth;
  LONG pageHeight = static_cast<LONG>(static_cast<long long>(roomWidth) * length / width);
  if (pageHeight > roomHeight) {
    pageHeight = roomHeight;
    pageWidth = static_cast<LONG>(static_cast<long long>(roomHeight) * width / length);
  }
  const LONG left = r.left + (r.right - r.left - pageWidth) / 2;
  const LONG top = r.top + (r.bottom - r.top - pageHeight) / 2;
  const RECT page{left, top, left + pageWidth, top + pageHeight};
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const WATERMARK* record = SelectedRecord(dialog);
  if (record == nullptr) return;
  // Preview pixels per inch of paper, so PlaceWatermark scales the font and offsets to the drawn
  // page.
  const double unitsPerInch = static_cast<double>(pageHeight) * PAPER_TABLE_DPI / length;
  const WMPLACEFIELDS fields{record->lf.lfHeight, record->lf.lfEscapement, record->bCentered, record->sOffsetX,
                             record->sOffsetY};
  int textLength = 0;
  while (textLength < WATERMARK_TEXT_CHARS && record->szText[textLength] != 0) ++textLength;
  WMPLACEMENT place{};
  if (!PlaceWatermark(dc, record->lf, fields, record->szText, textLength, page, unitsPerInch, 1.0, &place)) return;
  LOGFONTW font = record->lf;
  font.lfHeight = place.lFontHeight;
  font.lfEscapement = place.lEscapement;
  font.lfOrientation = place.lEscapement;
  HFONT hfont = CreateFontIndirectW(&font);
  if (hfont == nullptr) return;
  // Font, colour, clipping and text align are all undone by RestoreDC, which runs before the font
  // is deleted so the font is no longer selected into the DC when it goes.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  SelectObject(dc, hfont);
  const BYTE gray = WatermarkGray(record->lDarkness);
  SetTextColor(dc, RGB(gray, gray, gray));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, place.ptOrigin.x, place.ptOrigin.y, record->szText, textLength);
  RestoreDC(dc, saved);
  DeleteObject(hfont);
}

void Restore(EditorState& state) {
  // Puts the document's watermark id and text back to the snapshot taken on opening.
  state.context->devmode.priv.wWatermark = state.openingId;
  CopyText(state.context->devmode.priv.szWatermark, state.openingText);
}

INT_PTR WatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<EditorState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<EditorState*>(lParam);
      // Watermark records are edited in place in this loaded list; OK saves it, and Cancel loads
      // it again to drop the edits.
      LoadWatermarks(state->context->hPrinter, state->context->szPrinterName);
      FillList(dialog, *state);
      ShowSelection(dialog);
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Only the preview is drawn here; any other owner-drawn item is left to the default
      // handling.
      if (state == nullptr || item == nullptr || item->CtlID != IDC_WM_PREVIEW) return FALSE;
      DrawPreview(dialog, *state, *item);
      return TRUE;
    }
    case WM_COMMAND: {
      if (state == nullptr) return FALSE;
      const WORD id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      switch (id) {
        case IDC_WM_LIST:
          if (code == LBN_SELCHANGE) {
            TakeSelection(dialog, *state);
            ShowSelection(dialog);
          } else if (code == LBN_DBLCLK) {
            Rename(dialog, *state);
          }
          break;
        case IDC_WM_ADD: if (code == BN_CLICKED) AddNew(dialog, *state); break;
        case IDC_WM_DELETE: if (code == BN_CLICKED) DeleteSelected(dialog, *state); break;
        case IDC_WM_FONT: if (code == BN_CLICKED) ChooseWatermarkFont(dialog, *state); break;
        case IDC_WM_CENTRED:
          if (code == BN_CLICKED) {
            // Turning centring on clears both offsets. Turning it off takes the bars' positions,
            // which ShowSelection had set to 0 while centred, so both offsets start at zero.
            if (WATERMARK* record = SelectedRecord(dialog)) {
              const bool centred = IsDlgButtonChecked(dialog, IDC_WM_CENTRED) == BST_CHECKED;
              record->bCentered = centred ? 1 : 0;
              record->sOffsetX = centred ? 0 : static_cast<SHORT>(GetScrollPos(GetDlgItem(dialog, IDC_WM_HORIZONTAL_BAR), SB_CTL));
              record->sOffsetY = centred ? 0 : static_cast<SHORT>(GetScrollPos(GetDlgItem(dialog, IDC_WM_VERTICAL_BAR), SB_CTL));
              ShowSelection(dialog);
            }
          }
          break;
        case IDC_WM_RESET:
          if (code == BN_CLICKED) {
            // Darkness 0, angle 0 and a centred position, with both offsets cleared.
            if (WATERMARK* record = SelectedRecord(dialog)) {
              record->lDarkness = 0;
              record->lf.lfEscapement = 0;
              record->sOffsetX = 0;
              record->sOffsetY = 0;
              record->bCentered = 1;
              ShowSelection(dialog);
            }
          }
          break;
        case IDOK:
          // Only the list needs saving; the document's id and text were already set whenever the
          // selection changed.
          SaveWatermarks(state->context->hPrinter, state->context->szPrinterName);
          EndDialog(dialog, IDOK);
          break;
        case IDCANCEL:
          Restore(*state);
          // Reloading from storage drops the in-place record edits as well as the selection
          // change.
          LoadWatermarks(state->context->hPrinter, state->context->szPrinterName);
          EndDialog(dialog, IDCANCEL);
          break;
        default:
          break;
      }
      return TRUE;
    }
    case WM_CLOSE:
      // Puts back the document's id and text as they were when the editor opened.
      if (state != nullptr) Restore(*state);
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // The preview and the angle and darkness value fields get no help popup.
      if (info != nullptr && info->iCtrlId != IDC_WM_PREVIEW && info->iCtrlId != IDC_WM_ANGLE &&
          info->iCtrlId != IDC_WM_DARKNESS)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(kWatermarkHelp));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR ShowWatermarkEditor(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  // Snapshots the document's id and text, which Cancel and Close restore through Restore.
  EditorState state{context, context->devmode.priv.wWatermark, {}};
  CopyText(state.openingText, context->devmode.priv.szWatermark);
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_WATERMARK), page, WatermarkDlgProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace pxlui
