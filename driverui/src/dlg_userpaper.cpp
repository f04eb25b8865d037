// The UserPaper editor: the printer's custom paper sizes, edited in a
// working copy that OK saves to printer data.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dlg_dialogs.h"
#include "driverui/storage.h"
#include "gdi/gdi.h"
#include "pages_common.h"
#include "printsettings/papers.h"
#include "printsettings/userlocale.h"
#include "printsettings/userpaper.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/paint.h"
#include "user/window.h"
#include "win/profile.h"

namespace pxlui {
namespace {

constexpr int kHiddenBelowList = 20;   // the dialog ends this far below the list while not editing
constexpr int kEditingBelowList = 180;  // and this far while an entry is edited
constexpr int kListSizeRoom = 45;       // pixels kept free at the list's right for the size

// Control id and help context id pairs ending in 0, 0, used by WM_HELP.
constexpr DWORD kUserPaperHelp[] = {
    IDC_UP_LIST_LABEL, 1901, IDC_UP_NAME_LABEL, 1902, IDC_UP_NEW, 1904, IDC_UP_EDIT, 1919, IDC_UP_REMOVE, 1905,
    IDC_UP_NAME, 1906, IDC_UP_SIZE_LABEL, 1920, IDC_UP_WIDTH, 1920, IDC_UP_LENGTH, 1920, IDC_UP_WIDTH_ARROWS, 1920,
    IDC_UP_LENGTH_ARROWS, 1920, IDC_UP_WIDTH_RANGE, 1920, IDC_UP_LENGTH_RANGE, 1920, IDC_UP_UNIT_LABEL, 1921,
    IDC_UP_INCHES, 1921, IDC_UP_MILLIMETRES, 1921, IDC_UP_STORE, 1917, IDC_UP_GIVE_UP, 1918, 0, 0};

// Inclusive bounds, given in the entry's own unit.
struct Range {
  DWORD low;
  DWORD high;
};
// A non-zero metric flag gives bounds in tenths of a millimetre; zero gives hundredths of an inch.
// These are the same steps ValueText prints and ReadNumber reads.
Range WidthRange(WORD metric) {
  return metric ? Range{USERPAPER_MIN_WIDTH_MM10, USERPAPER_MAX_WIDTH_MM10}
                : Range{USERPAPER_MIN_WIDTH_IN100, USERPAPER_MAX_WIDTH_IN100};
}
Range LengthRange(WORD metric) {
  return metric ? Range{USERPAPER_MIN_LENGTH_MM10, USERPAPER_MAX_LENGTH_MM10}
                : Range{USERPAPER_MIN_LENGTH_IN100, USERPAPER_MAX_LENGTH_IN100};
}
// Takes a long long so that negative or very large values read from the edits reach the bounds
// before being narrowed to DWORD; for example, -5 becomes range.low.
DWORD Clamp(long long value, Range range) {
  return static_cast<DWORD>(std::clamp<long long>(value, range.low, range.high));
}

// papers is the working list, and only the first count entries are used. The list and edit hold
// the changes until OK saves them. editIndex is -1 until editing starts. madeByNew marks an entry
// appended by New, so Give up drops it again. edit holds the unit and values while an entry is
// edited.
struct EditorState {
  PAGECONTEXT* context;
  short openingPaper;
  USERPAPER papers[MAX_USERPAPERS];
  int count;
  bool editing;
  bool madeByNew;
  int editIndex;
  USERPAPER edit;
};

// The decimal separator of the user's profile.
WCHAR DecimalSeparator() {
  // Reads sDecimal from the [intl] section of win.ini, with "." as the default. Only a first byte
  // that is non-zero and below 0x80 is used; anything else falls back to '.'. For example, ","
  // gives ','.
  char text[8] = {};
  GetPrivateProfileStringA("intl", "sDecimal", ".", text, sizeof text, "win.ini");
  const auto first = static_cast<unsigned char>(text[0]);
  return first != 0 && first < 0x80 ? static_cast<WCHAR>(first) : u'.';
}

// ASCII text with `%c` standing for the separator, widened.
void Widen(const char* text, WCHAR separator, WCHAR* out, size_t size) {
  size_t n = 0;
  // Each \x01 byte becomes the separator, and every other byte is widened as it stands. At most
  // size - 1 characters are written, so out is always terminated.
  for (; text[n] != 0 && n + 1 < size; ++n) out[n] = text[n] == '\x01' ? separator : static_cast<WCHAR>(text[n]);
  out[n] = 0;
}

// Metric width 2105 prints as "(210<sep>5 x ...)". In inches, %02u pads the hundredths, so width
// 850 and length 1100 print as "(8<sep>50 x 11<sep>00 in)".
void SizeText(const USERPAPER& paper, WCHAR* out, size_t size) {
  char text[64];
  const auto w = static_cast<unsigned>(paper.dwWidth);
  const auto l = static_cast<unsigned>(paper.dwLength);
  if (paper.wMetric)
    std::snprintf(text, sizeof text, "(%u\x01%u x %u\x01%u mm)", w / 10, w % 10, l / 10, l % 10);
  else
    std::snprintf(text, sizeof text, "(%u\x01%02u x %u\x01%02u in)", w / 100, w % 100, l / 100, l % 100);
  Widen(text, DecimalSeparator(), out, size);
}

// A value of the entry's unit as the edits show it, with a point.
void ValueText(WORD metric, DWORD value, WCHAR* out, size_t size) {
  char text[32];
  if (metric)
    std::snprintf(text, sizeof text, "%u.%u", static_cast<unsigned>(value / 10), static_cast<unsigned>(value % 10));
  else
    std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(value / 100), static_cast<unsigned>(value % 100));
  // The edits always show '.', the only point ReadNumber accepts, whatever the profile separator
  // is. For example, metric 2970 shows as "297.0".
  Widen(text, u'.', out, size);
}

// An optional sign, digits, optionally "." and more digits; the value times
// `factor`, rounded to the nearest integer.
long long ReadNumber(HWND dialog, int id, int factor) {
  // Any character that fits no part of the pattern ends the parse, so empty text reads as 0 and
  // "8,5" reads as 8. Integer digits stop being read once the value reaches 1e9. Adding 0.5 before
  // truncating rounds the magnitude, and the sign is applied after that. For example, "-3.27" with
  // factor 10 gives 32.7 + 0.5 = 33.2, which truncates to 33 and returns -33.
  WCHAR text[32] = {};
  GetDlgItemTextW(dialog, id, text, 32);
  int i = 0;
  while (text[i] == u' ') ++i;
  bool negative = false;
  if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
  double value = 0;
  while (text[i] >= u'0' && text[i] <= u'9' && value < 1e9) value = value * 10 + (text[i++] - u'0');
  if (text[i] == u'.') {
    ++i;
    double scale = 0.1;
    while (text[i] >= u'0' && text[i] <= u'9') {
      value += (text[i++] - u'0') * scale;
      scale /= 10;
    }
  }
  const double scaled = value * factor + 0.5;
  const auto rounded = static_cast<long long>(scaled);
  return negative ? -rounded : rounded;
}

// The range texts are fixed strings here, not built from WidthRange or LengthRange, so changing
// those bounds means changing these strings as well. Each literal is split after \x01 because a
// hex escape takes in every hex digit that follows it.
void ShowRanges(HWND dialog, WORD metric) {
  const WCHAR separator = DecimalSeparator();
  char text[64];
  if (metric) {
    std::snprintf(text, sizeof text, "(90\x01" "0 - 297\x01" "0)");
    WCHAR wide[64];
    Widen(text, separator, wide, 64);
    SetDlgItemTextW(dialog, IDC_UP_WIDTH_RANGE, wide);
    std::snprintf(text, sizeof text, "(140\x01" "0 - 432\x01" "0)");
    Widen(text, separator, wide, 64);
    SetDlgItemTextW(dialog, IDC_UP_LENGTH_RANGE, wide);
  } else {
    std::snprintf(text, sizeof text, "(3\x01" "54 - 11\x01" "69)");
    WCHAR wide[64];
    Widen(text, separator, wide, 64);
    SetDlgItemTextW(dialog, IDC_UP_WIDTH_RANGE, wide);
    std::snprintf(text, sizeof text, "(5\x01" "51 - 17\x01" "00)");
    Widen(text, separator, wide, 64);
    SetDlgItemTextW(dialog, IDC_UP_LENGTH_RANGE, wide);
  }
}

// Sets the values, the unit radio button and the range texts together, so all three show the same
// unit.
void ShowEditValues(HWND dialog, const USERPAPER& paper) {
  WCHAR text[32];
  ValueText(paper.wMetric, paper.dwWidth, text, 32);
  SetDlgItemTextW(dialog, IDC_UP_WIDTH, text);
  ValueText(paper.wMetric, paper.dwLength, text, 32);
  SetDlgItemTextW(dialog, IDC_UP_LENGTH, text);
  CheckRadioButton(dialog, IDC_UP_INCHES, IDC_UP_MILLIMETRES, paper.wMetric ? IDC_UP_MILLIMETRES : IDC_UP_INCHES);
  ShowRanges(dialog, paper.wMetric);
}

// The list line: the name, blanks up to the list's width less 45 pixels, the size.
void FillList(HWND dialog, const EditorState& state, int select) {
  // Rebuilds the list from the working copy, then selects select clamped to the list's bounds.
  HWND list = GetDlgItem(dialog, IDC_UP_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  RECT client{};
  GetClientRect(list, &client);
  HDC dc = GetDC(list);
  // The list's own font is selected into the DC so the measured widths match what the list draws.
  // The old font is put back before the DC is released.
  HGDIOBJ oldFont = dc != nullptr ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0))) : nullptr;
  for (int i = 0; i < state.count; ++i) {
    WCHAR line[160] = {};
    int n = 0;
    // The name is read up to USERPAPER_NAME_CHARS characters, because a stored name need not be
    // terminated.
    for (; n < USERPAPER_NAME_CHARS && state.papers[i].szName[n] != 0; ++n) line[n] = state.papers[i].szName[n];
    // The size ends at the list's right edge: the blanks fill what the size leaves,
    // and never less room than 45 pixels is kept for it.
    WCHAR size[64];
    SizeText(state.papers[i], size, 64);
    int sizeLength = 0;
    while (size[sizeLength] != 0) ++sizeLength;
    SIZE extent{};
    LONG room = kListSizeRoom;
    // The room kept for the size is the larger of 45 pixels and the size's width plus 12.
    if (dc != nullptr && GetTextExtentPoint32W(dc, size, sizeLength, &extent)) room = std::max<LONG>(room, extent.cx + 12);
    // Blanks are added while the text is narrower than the client width minus that room, up to 100
    // characters. For example, with a client width of 300 and a room of 80, padding stops once the
    // text reaches 220 pixels.
    while (dc != nullptr && n < 100 && GetTextExtentPoint32W(dc, line, n, &extent) && extent.cx < client.right - room)
      line[n++] = u' ';
    // Guarantees at least one blank between the name and the size, even when the name alone
    // already fills the width.
    if (n == 0 || line[n - 1] != u' ') line[n++] = u' ';
    for (int k = 0; size[k] != 0 && n < 159; ++k) line[n++] = size[k];
    line[n] = 0;
    const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (index >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), state.papers[i].wPaperId);
  }
  if (dc != nullptr) {
    SelectObject(dc, oldFont);
    ReleaseDC(list, dc);
  }
  // An out-of-range select is clamped. GiveUp on index 0 passes -1, which selects the first line,
  // and a value past the end selects the last line.
  if (state.count > 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(select, 0, state.count - 1)), 0);
}

// Returns the list index, or a negative value when nothing is selected. Callers use it directly as
// an index into papers.
int Selected(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_UP_LIST, LB_GETCURSEL, 0, 0));
}

// Sets the window height so its bottom lies below pixels under the list's bottom in screen
// coordinates. Width and position stay the same. This is how the edit fields below the list are
// hidden or shown.
void SetHeightBelowList(HWND dialog, int below) {
  RECT box{};
  RECT list{};
  GetWindowRect(dialog, &box);
  GetWindowRect(GetDlgItem(dialog, IDC_UP_LIST), &list);
  SetWindowPos(dialog, nullptr, 0, 0, box.right - box.left, list.bottom + below - box.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Edit and Remove need at least one entry, and New needs a free slot.
void ApplyOpeningRules(HWND dialog, const EditorState& state) {
  Enable(dialog, IDC_UP_LIST, TRUE);
  Enable(dialog, IDOK, TRUE);
  Enable(dialog, IDCANCEL, TRUE);
  Enable(dialog, IDC_UP_EDIT, state.count > 0);
  Enable(dialog, IDC_UP_REMOVE, state.count > 0);
  Enable(dialog, IDC_UP_NEW, state.count < MAX_USERPAPERS);
}

void EndEditing(HWND dialog, EditorState& state) {
  state.editing = false;
  state.madeByNew = false;
  SetHeightBelowList(dialog, kHiddenBelowList);
  ApplyOpeningRules(dialog, state);
  // Makes OK the default button again; StartEditing made Store the default.
  SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
}

// The entry being edited is skipped, so keeping its own name is allowed. The comparison is exact
// and case-sensitive.
bool NameTaken(const EditorState& state, const WCHAR* name) {
  for (int i = 0; i < state.count; ++i) {
    if (i == state.editIndex) continue;
    int k = 0;
    while (k < USERPAPER_NAME_CHARS && name[k] != 0 && name[k] == state.papers[i].szName[k]) ++k;
    if (k < USERPAPER_NAME_CHARS && name[k] == 0 && state.papers[i].szName[k] == 0) return true;
  }
  return false;
}

void CheckStoreButton(HWND dialog, const EditorState& state) {
  WCHAR name[USERPAPER_MAX_NAME + 2] = {};
  // Reads at most USERPAPER_MAX_NAME characters, the same limit EM_LIMITTEXT puts on the edit.
  GetDlgItemTextW(dialog, IDC_UP_NAME, name, USERPAPER_MAX_NAME + 1);
  Enable(dialog, IDC_UP_STORE, name[0] != 0 && !NameTaken(state, name));
}

// An out-of-range index, such as -1 when nothing is selected, is ignored. The entry is copied into
// state.edit, and papers stays unchanged until Store.
void StartEditing(HWND dialog, EditorState& state, int index) {
  if (index < 0 || index >= state.count) return;
  state.editing = true;
  state.editIndex = index;
  state.edit = state.papers[index];
  SetHeightBelowList(dialog, kEditingBelowList);
  WCHAR name[USERPAPER_NAME_CHARS + 1] = {};
  for (int k = 0; k < USERPAPER_NAME_CHARS && state.edit.szName[k] != 0; ++k) name[k] = state.edit.szName[k];
  SetDlgItemTextW(dialog, IDC_UP_NAME, name);
  ShowEditValues(dialog, state.edit);
  // Only the editing part stays usable. An IDCANCEL that arrives while editing is handled as Give
  // up by the dialog procedure.
  for (int id : {IDOK, IDCANCEL, IDC_UP_NEW, IDC_UP_EDIT, IDC_UP_REMOVE, IDC_UP_LIST}) Enable(dialog, id, FALSE);
  SendMessageW(dialog, DM_SETDEFID, IDC_UP_STORE, 0);
  HWND edit = GetDlgItem(dialog, IDC_UP_NAME);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  CheckStoreButton(dialog, state);
}

// The slot is the lowest one whose id FIRST_USERPAPER_ID + slot is free; for example, with FIRST +
// 0 and FIRST + 2 in use, slot 1 is chosen. A new entry takes the locale's unit and the minimum
// width and length. Its name is the data string followed by "-" and the slot number, cut at
// USERPAPER_MAX_NAME. The entry is appended, listed and opened for editing.
void NewEntry(HWND dialog, EditorState& state) {
  if (state.count >= MAX_USERPAPERS) return;
  int slot = 0;
  for (; slot < MAX_USERPAPERS; ++slot) {
    bool used = false;
    for (int i = 0; i < state.count; ++i) used = used || state.papers[i].wPaperId == FIRST_USERPAPER_ID + slot;
    if (!used) break;
  }
  if (slot >= MAX_USERPAPERS) return;
  USERPAPER& paper = state.papers[state.count];
  paper = USERPAPER{};
  paper.wPaperId = static_cast<WORD>(FIRST_USERPAPER_ID + slot);
  paper.wMetric = IsMetricLocale() ? 1 : 0;
  paper.dwWidth = WidthRange(paper.wMetric).low;
  paper.dwLength = LengthRange(paper.wMetric).low;
  WCHAR start[USERPAPER_NAME_CHARS] = {};
  LoadDataString(state.context->hDataFile, IDS_USERPAPER_NAME, start, USERPAPER_NAME_CHARS - 8);
  int n = 0;
  while (start[n] != 0) paper.szName[n] = start[n], ++n;
  char number[8];
  std::snprintf(number, sizeof number, "-%d", slot);
  for (int k = 0; number[k] != 0 && n < USERPAPER_MAX_NAME; ++k) paper.szName[n++] = static_cast<WCHAR>(number[k]);
  ++state.count;
  FillList(dialog, state, state.count - 1);
  StartEditing(dialog, state, state.count - 1);
  // Set after StartEditing so that Give up or Cancel removes the appended entry.
  state.madeByNew = true;
}

// With an empty name or a bad editIndex, the entry stays as it was, but editing still ends.
// Otherwise the name is zero-filled before being copied, and each value is read at the unit's
// factor and clamped. For example, typing "20" in inches gives 2000, which is cut to the maximum
// width.
void StoreEntry(HWND dialog, EditorState& state) {
  WCHAR name[USERPAPER_MAX_NAME + 2] = {};
  GetDlgItemTextW(dialog, IDC_UP_NAME, name, USERPAPER_MAX_NAME + 1);
  if (name[0] != 0 && state.editIndex >= 0 && state.editIndex < state.count) {
    USERPAPER paper = state.edit;
    std::memset(paper.szName, 0, sizeof paper.szName);
    for (int k = 0; k < USERPAPER_MAX_NAME && name[k] != 0; ++k) paper.szName[k] = name[k];
    const int factor = paper.wMetric ? 10 : 100;
    paper.dwWidth = Clamp(ReadNumber(dialog, IDC_UP_WIDTH, factor), WidthRange(paper.wMetric));
    paper.dwLength = Clamp(ReadNumber(dialog, IDC_UP_LENGTH, factor), LengthRange(paper.wMetric));
    state.papers[state.editIndex] = paper;
  }
  FillList(dialog, state, state.editIndex);
  EndEditing(dialog, state);
}

// An entry made by New is removed by shifting later entries down and clearing the freed last slot.
// An existing entry needs no undo, because its changes were only in state.edit. The line above the
// edited one is selected afterwards.
void GiveUp(HWND dialog, EditorState& state) {
  if (state.madeByNew && state.editIndex >= 0 && state.editIndex < state.count) {
    for (int i = state.editIndex; i + 1 < state.count; ++i) state.papers[i] = state.papers[i + 1];
    state.papers[--state.count] = USERPAPER{};
  }
  FillList(dialog, state, state.editIndex - 1);
  EndEditing(dialog, state);
}

// Reached only outside editing, because StartEditing disables Remove. The same line number stays
// selected, clamped to the new last line.
void RemoveEntry(HWND dialog, EditorState& state) {
  const int index = Selected(dialog);
  if (index < 0 || index >= state.count) return;
  for (int i = index; i + 1 < state.count; ++i) state.papers[i] = state.papers[i + 1];
  state.papers[--state.count] = USERPAPER{};
  FillList(dialog, state, index);
  ApplyOpeningRules(dialog, state);
}

// Switches the editing copy to the other unit, from what the edits show.
void ChangeUnit(HWND dialog, EditorState& state, WORD metric) {
  USERPAPER& paper = state.edit;
  if (paper.wMetric == metric) return;
  if (metric) {
    const long long width = ReadNumber(dialog, IDC_UP_WIDTH, 100);
    const long long length = ReadNumber(dialog, IDC_UP_LENGTH, 100);
    paper.dwWidth = Clamp((width * 254 + 50) / 100, WidthRange(1));
    paper.dwLength = Clamp((length * 254 + 50) / 100, LengthRange(1));
  } else {
    const long long width = ReadNumber(dialog, IDC_UP_WIDTH, 10);
    const long long length = ReadNumber(dialog, IDC_UP_LENGTH, 10);
    paper.dwWidth = Clamp((width * 100 + 127) / 254, WidthRange(0));
    paper.dwLength = Clamp((length * 100 + 127) / 254, LengthRange(0));
  }
  paper.wMetric = metric;
  ShowEditValues(dialog, paper);
}

// Works only while editing and only for single up or down steps. Up adds one smallest step (0.1 mm
// or 0.01 in) and down takes one away; for example, "8.50" plus one step up gives "8.51". Only the
// edit text changes, and Store reads it later.
void Step(HWND dialog, EditorState& state, HWND bar, int code) {
  const int id = GetDlgCtrlID(bar);
  if (!state.editing || (code != SB_LINEUP && code != SB_LINEDOWN)) return;
  const bool width = id == IDC_UP_WIDTH_ARROWS;
  if (!width && id != IDC_UP_LENGTH_ARROWS) return;
  const int edit = width ? IDC_UP_WIDTH : IDC_UP_LENGTH;
  const WORD metric = state.edit.wMetric;
  const long long value = ReadNumber(dialog, edit, metric ? 10 : 100) + (code == SB_LINEUP ? 1 : -1);
  const DWORD clamped = Clamp(value, width ? WidthRange(metric) : LengthRange(metric));
  WCHAR text[32];
  ValueText(metric, clamped, text, 32);
  SetDlgItemTextW(dialog, edit, text);
}

// Copies the working list into g_UserPapers, clearing unused slots, and saves it for the printer.
// The selected entry's id becomes the document paper size and the dialog's result. With no
// selection the result is IDOK.
void Finish(HWND dialog, EditorState& state) {
  for (int i = 0; i < MAX_USERPAPERS; ++i) g_UserPapers[i] = i < state.count ? state.papers[i] : USERPAPER{};
  SaveUserPapers(state.context->hPrinter, state.context->szPrinterName);
  INT_PTR result = IDOK;
  const int index = Selected(dialog);
  if (state.count > 0 && index >= 0 && index < state.count) {
    state.context->devmode.dm.dmPaperSize = static_cast<short>(state.papers[index].wPaperId);
    result = state.papers[index].wPaperId;
  }
  EndDialog(dialog, result);
}

INT_PTR UserPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<EditorState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<EditorState*>(lParam);
      // Limits the name to USERPAPER_MAX_NAME characters, the same count StoreEntry copies.
      SendDlgItemMessageW(dialog, IDC_UP_NAME, EM_LIMITTEXT, USERPAPER_MAX_NAME, 0);
      LoadUserPapers(state->context->hPrinter);
      state->count = 0;
      // Takes stored entries up to the first one with an empty name.
      while (state->count < MAX_USERPAPERS && g_UserPapers[state->count].szName[0] != 0) {
        state->papers[state->count] = g_UserPapers[state->count];
        ++state->count;
      }
      int select = 0;
      for (int i = 0; i < state->count; ++i)
        if (state->papers[i].wPaperId == state->openingPaper) select = i;
      FillList(dialog, *state, select);
      EndEditing(dialog, *state);
      return TRUE;
    }
    case WM_VSCROLL:
      // The arrow bars next to the width and length edits send WM_VSCROLL.
      if (state != nullptr) Step(dialog, *state, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return TRUE;
    case WM_COMMAND: {
      if (state == nullptr) return FALSE;
      const WORD id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      switch (id) {
        case IDC_UP_NEW: if (code == BN_CLICKED) NewEntry(dialog, *state); break;
        case IDC_UP_EDIT: if (code == BN_CLICKED) StartEditing(dialog, *state, Selected(dialog)); break;
        case IDC_UP_REMOVE: if (code == BN_CLICKED) RemoveEntry(dialog, *state); break;
        case IDC_UP_STORE: if (code == BN_CLICKED && state->editing) StoreEntry(dialog, *state); break;
        case IDC_UP_GIVE_UP: if (code == BN_CLICKED && state->editing) GiveUp(dialog, *state); break;
        case IDC_UP_NAME: if (code == EN_CHANGE && state->editing) CheckStoreButton(dialog, *state); break;
        case IDC_UP_INCHES:
        case IDC_UP_MILLIMETRES:
          if (code == BN_CLICKED && state->editing) ChangeUnit(dialog, *state, id == IDC_UP_MILLIMETRES ? 1 : 0);
          break;
        case IDOK:
          if (!state->editing) Finish(dialog, *state);
          break;
        case IDCANCEL:
          if (state->editing) {
            GiveUp(dialog, *state);
            break;
          }
          // Cancel outside editing restores the paper size. The working list is dropped without
          // being saved.
          state->context->devmode.dm.dmPaperSize = state->openingPaper;
          EndDialog(dialog, IDCANCEL);
          break;
        default:
          break;
      }
      return TRUE;
    }
    case WM_CLOSE:
      if (state != nullptr) state->context->devmode.dm.dmPaperSize = state->openingPaper;
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // The list gets no help popup.
      if (info != nullptr && info->iCtrlId != IDC_UP_LIST)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(kUserPaperHelp));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR ShowUserPaperEditor(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  // Static storage, reset at each call, so the whole state is cleared before every use. editIndex
  // starts at -1 so that NameTaken skips no entry before editing begins.
  static EditorState state;  // large; one editor is open at a time
  state = EditorState{};
  state.context = context;
  state.openingPaper = context->devmode.dm.dmPaperSize;
  state.editIndex = -1;
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_USERPAPER), page, UserPaperDlgProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace pxlui
