/*
 * Thin wrappers over Win32 dialog-control messages for the settings pages: radio groups addressed
 * as consecutive control ids, check boxes, enable state, edit text, scroll bars, combo boxes and
 * IPv4 address controls. FilterField reads an edit field's text, applies one character rule again
 * and again until it changes nothing, cuts the text at a limit and writes it back with the caret
 * moved to match; the dialogs call it on EN_CHANGE. The message helpers show SetupText strings
 * under the IDS_CAPTION caption through ShowMessage. CheckNumberField combines FieldNumber with
 * those messages to check a numeric field and give it the focus when the check fails.
 */
#include "controls.h"

#include <cstdio>
#include <cstring>

#include "mfpsetup_ids.h"
#include "settings_ids.h"
#include "setupdir/filters.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "user/commctrl.h"
#include "user/ipaddress.h"

namespace settingsui {

void SetRadio(HWND dialog, int first, int count, int index) {
  // Every other button is unchecked explicitly, so an index of -1 or one past count leaves the
  // whole group unchecked.
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageA(dialog, first + i, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The first checked button wins if more than one is checked.
int RadioIndex(HWND dialog, int first, int count) {
  for (int i = 0; i < count; ++i)
    if (IsDlgButtonChecked(dialog, first + i) == BST_CHECKED) return i;
  return -1;
}

void SetChecked(HWND dialog, int id, bool checked) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void EnableItem(HWND dialog, int id, bool enable) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

void EnableRange(HWND dialog, int first, int count, bool enable) {
  for (int i = 0; i < count; ++i) EnableItem(dialog, first + i, enable);
}

std::string ItemText(HWND dialog, int id) {
  char buffer[256];
  // At most 255 characters are read; using the returned length keeps the terminator out of the
  // string.
  const UINT length = GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return std::string(buffer, length);
}

void SetItemText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void FocusField(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  if (!field) return;
  // Selecting the whole text (0 to -1) means the user's next keystroke replaces it.
  SendMessageA(field, EM_SETSEL, 0, -1);
  SetFocus(field);
}

void SetScroll(HWND dialog, int id, int min, int max, int pos) {
  HWND bar = GetDlgItem(dialog, id);
  SetScrollRange(bar, SB_CTL, min, max, FALSE);
  // The position is clamped before it is set; for example, range 5..120 with pos 200 shows 120.
  SetScrollPos(bar, SB_CTL, pos < min ? min : pos > max ? max : pos, TRUE);
}

int ScrollPosition(HWND dialog, int id) { return GetScrollPos(GetDlgItem(dialog, id), SB_CTL); }

int HandleScroll(HWND bar, WPARAM wParam, int page) {
  int min = 0, max = 0;
  GetScrollRange(bar, SB_CTL, &min, &max);
  int pos = GetScrollPos(bar, SB_CTL);
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    case SB_THUMBPOSITION:
    // The position arrives in the high word; the short cast turns values above 32767 negative, and
    // those are then clamped to min.
    case SB_THUMBTRACK: pos = static_cast<short>(HIWORD(wParam)); break;
    case SB_LEFT: pos = min; break;
    case SB_RIGHT: pos = max; break;
    default: break;
  }
  // Example: range 0..10 at 9 with page 5 and SB_PAGERIGHT gives 14, which is clamped to 10.
  if (pos < min) pos = min;
  if (pos > max) pos = max;
  SetScrollPos(bar, SB_CTL, pos, TRUE);
  return pos;
}

void ResetCombo(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0); }
void AddComboItem(HWND dialog, int id, const char* text) {
  SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
void SelectComboItem(HWND dialog, int id, int index) {
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
int ComboSelection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

void SetAddress(HWND dialog, int id, DWORD address) {
  // The control shows 0 as blank, and Address reads a blank control back as 0, so 0 round-trips.
  if (address == 0)
    SendDlgItemMessageA(dialog, id, IPM_CLEARADDRESS, 0, 0);
  else
    SendDlgItemMessageA(dialog, id, IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

DWORD Address(HWND dialog, int id) {
  DWORD address = 0;
  // A blank control returns 0 before IPM_GETADDRESS is asked, so partly filled fields are not
  // read.
  if (SendDlgItemMessageA(dialog, id, IPM_ISBLANK, 0, 0)) return 0;
  SendDlgItemMessageA(dialog, id, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  return address;
}

namespace {

// Removes the first control character and puts the caret where it was.
int FilterControlCharacters(char* text, int* caret) {
  for (int i = 0; text[i]; ++i) {
    if (static_cast<unsigned char>(text[i]) < 32) {
      // The length from i on also moves the terminator, shifting the tail left by one; for
      // example, "a\tb" with the caret at 3 becomes "ab" with the caret at 2.
      std::memmove(text + i, text + i + 1, std::strlen(text + i));
      if (*caret > i) --*caret;
      // Only one character is removed per call; FilterField calls again until the result is 0.
      return 1;
    }
  }
  return 0;
}

// Removes the first character that is not a digit. The directory's digit
// filter also cuts at its own two-character limit, which most settings
// fields exceed, so the field's limit is applied separately.
int FilterDigitsOnly(char* text, int* caret) {
  for (int i = 0; text[i]; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      std::memmove(text + i, text + i + 1, std::strlen(text + i));
      if (*caret > i) --*caret;
      return 1;
    }
  }
  return 0;
}

int FilterNameField(char* text, int* caret) { return FilterName(text, caret); }
int FilterPhone(char* text, int* caret) { return FilterDialString(text, caret, kDialPhone); }

}  // namespace

bool FilterField(HWND dialog, int id, FieldFilter filter, int limit) {
  HWND field = GetDlgItem(dialog, id);
  if (!field) return false;
  char text[256];
  const UINT length = GetDlgItemTextA(dialog, id, text, sizeof text);
  // Terminates at the returned length, capped at the last byte of the buffer.
  text[length < sizeof text ? length : sizeof text - 1] = '\0';
  DWORD start = 0;
  // Only the selection start is read, and it becomes the caret.
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  int caret = static_cast<int>(start);
  int (*rule)(char*, int*) = nullptr;
  switch (filter) {
    case kFilterDigits: rule = FilterDigitsOnly; break;
    case kFilterText: rule = FilterControlCharacters; break;
    case kFilterName: rule = FilterNameField; break;
    case kFilterPhone: rule = FilterPhone; break;
    case kFilterAddress: rule = FilterAddress; break;
  }
  bool changed = false;
  while (rule(text, &caret)) changed = true;
  // Example: limit 3 and "12345" give "123", with the caret at 3.
  if (static_cast<int>(std::strlen(text)) > limit) {
    text[limit] = '\0';
    caret = limit;
    changed = true;
  }
  // Unchanged text is not written back; writing it back sends EN_CHANGE again, which is why the
  // dialogs set their loading flag around this call.
  if (!changed) return false;
  SetDlgItemTextA(dialog, id, text);
  SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  return true;
}

void LimitField(HWND dialog, int id, int limit) {
  SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

int Say(HWND owner, const char* text, UINT type) { return ShowMessage(owner, text, SetupText(IDS_CAPTION), type); }
int SayId(HWND owner, UINT textId, UINT type) { return Say(owner, SetupText(textId), type); }

void SayRange(HWND owner, UINT textId, int lo, int hi) {
  char text[256];
  // textId's text must hold two %d, for lo and hi in that order.
  std::snprintf(text, sizeof text, SetupText(textId), lo, hi);
  Say(owner, text, kMessageOk);
}

unsigned FieldNumber(HWND dialog, int id) {
  const std::string text = ItemText(dialog, id);
  unsigned value = 0;
  for (char c : text) {
    // Reading stops at the first non-digit, so "12a4" gives 12 and empty text gives 0.
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Saturates at 0xFFFFFF, so the unsigned value never wraps however long the field is.
    if (value > 0xFFFFFF) return 0xFFFFFF;
  }
  return value;
}

bool CheckNumberField(HWND dialog, int id, int lo, int hi, UINT textId, int* value) {
  const std::string text = ItemText(dialog, id);
  // Empty text is caught separately because FieldNumber would read it as 0, which could pass a
  // range starting at 0.
  if (text.empty()) {
    SayId(dialog, IDS_NOT_AN_INTEGER, kMessageOk);
    FocusField(dialog, id);
    return false;
  }
  const unsigned number = FieldNumber(dialog, id);
  // Example: range 5..120 with "300" shows the range message for textId with 5 and 120 and keeps
  // the dialog on the field.
  if (number < static_cast<unsigned>(lo) || number > static_cast<unsigned>(hi)) {
    SayRange(dialog, textId, lo, hi);
    FocusField(dialog, id);
    return false;
  }
  // The value is optional; a null pointer only checks the field.
  if (value) *value = static_cast<int>(number);
  return true;
}

}  // namespace settingsui
