// The registration dialogs' input rules, as functions over an edit field's
// text and caret, called on every change of the field.
//
// Each filter removes the first character the field does not take and puts
// the caret where it was, then cuts text longer than the field's limit and
// puts the caret at the limit. It returns 1 when it changed the text (the
// dialog then puts the text back into the field, which calls the filter
// again) and 0 when the text is acceptable as it is.
#pragma once

#include "win/types.h"

enum DialStringMode : int {
  kDialPhone,   // digits, '*', '#', 'P', space, '-', and one '+' as the last character
  kDialSubSid,  // digits, '*', '#'
};

int FilterName(char* text, int* caret, int limit = 20);
int FilterDialString(char* text, int* caret, DialStringMode mode);
int FilterDigits(char* text, int* caret);
int FilterAddress(char* text, int* caret);
// The machine information's telephone: digits, '+', '-' and space, 20.
int FilterTelephone(char* text, int* caret);

// Runs `filter` until the text stays as it is, as the field does when the
// filter's own change notifies it again. Returns 1 if anything changed.
int FilterFully(int (*filter)(char*, int*), char* text);

// The text as a decimal number, empty text as 0 (digits only, as the digit
// filter leaves them). Valid when lo <= value <= hi; otherwise shows string
// `messageId` with lo and hi filled in, caption "Local Setup - RIMO", owned
// by `owner`, and returns 0.
int CheckRange(HWND owner, const char* text, int lo, int hi, UINT messageId);

// Exactly one at sign and at least one full stop; empty is invalid.
int CheckEmail(const char* address);
