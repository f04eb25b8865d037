// The dialogs' way of running an input filter on an edit field at every
// change, and of centring a dialog on the screen.
#pragma once

#include <cstdio>

#include "user/user.h"

// Filters the text of control `id` of `dialog` with `filter`. When the
// filter changes the text, it is put back (which notifies again) with the
// caret where the filter left it, and 0 is answered; otherwise the text is
// copied to `store` and 1 is answered.
inline int FilterEditField(HWND dialog, int id, int (*filter)(char*, int*), char* store, size_t storeSize) {
  char text[256] = {};
  HWND field = GetDlgItem(dialog, id);
  GetWindowTextA(field, text, sizeof text);
  DWORD start = 0;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  int caret = static_cast<int>(start);
  if (filter(text, &caret)) {
    SetWindowTextA(field, text);
    SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    return 0;
  }
  std::snprintf(store, storeSize, "%s", text);
  return 1;
}

// Puts the focus on a field with all its text selected.
inline void FocusField(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

inline void CentreOnScreen(HWND dialog) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER);
}
