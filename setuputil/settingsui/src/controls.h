// Small helpers the settings pages and dialogs share: radio groups, check
// boxes, scroll bars, edit fields with their input filters, and the checks
// that show the utility's messages.
#pragma once

#include <string>

#include "user/user.h"

namespace settingsui {

// A radio group of `count` buttons with consecutive ids from `first`.
void SetRadio(HWND dialog, int first, int count, int index);
// The position of the checked button, or -1 when none is.
int RadioIndex(HWND dialog, int first, int count);
void SetChecked(HWND dialog, int id, bool checked);
bool Checked(HWND dialog, int id);
void EnableItem(HWND dialog, int id, bool enable);
void EnableRange(HWND dialog, int first, int count, bool enable);

std::string ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& text);
// Selects the whole text of an edit field and gives it the focus.
void FocusField(HWND dialog, int id);

// Scroll bars: range and position; a scroll request (WM_HSCROLL) moves the
// bar by one for the arrows and by `page` for a page, clamped to the range.
// Returns the new position.
void SetScroll(HWND dialog, int id, int min, int max, int pos);
int ScrollPosition(HWND dialog, int id);
int HandleScroll(HWND bar, WPARAM wParam, int page);

// Combo boxes.
void ResetCombo(HWND dialog, int id);
void AddComboItem(HWND dialog, int id, const char* text);
void SelectComboItem(HWND dialog, int id, int index);
int ComboSelection(HWND dialog, int id);

// IPv4 address controls: 0.0.0.0 leaves the control blank, and a blank
// control reads as 0.
void SetAddress(HWND dialog, int id, DWORD address);
DWORD Address(HWND dialog, int id);

// How an edit field filters what is typed into it.
enum FieldFilter : int {
  kFilterDigits,   // digits only
  kFilterText,     // no control characters
  kFilterName,     // the directory's name rule
  kFilterPhone,    // the directory's dial characters for a phone number
  kFilterAddress,  // the directory's e-mail address rule
};
// Runs the field's filter on its text after a change: a text the filter
// changes (or one past `limit` characters) is put back, with the caret
// where it was. Returns true when the text was put back.
bool FilterField(HWND dialog, int id, FieldFilter filter, int limit);
// Sets the field's limit too, so typing stops at it.
void LimitField(HWND dialog, int id, int limit);

// Shows `text` with the caption "Local Setup - RIMO"; answers the button.
int Say(HWND owner, const char* text, UINT type);
int SayId(HWND owner, UINT textId, UINT type);
// Shows message `textId` (two %d) with `lo` and `hi`.
void SayRange(HWND owner, UINT textId, int lo, int hi);

// Reads a numeric field: an empty text shows "'' is not a valid integer
// value !", a number outside lo..hi shows message `textId`; either way the
// field's text is selected and focused and the result is false.
bool CheckNumberField(HWND dialog, int id, int lo, int hi, UINT textId, int* value = nullptr);

// The field's text as a number (digits only; empty is 0; never overflows).
unsigned FieldNumber(HWND dialog, int id);

}  // namespace settingsui
