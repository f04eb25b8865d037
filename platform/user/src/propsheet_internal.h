// What the property sheet shares with the dialog keyboard handling.
#pragma once

#include "user_internal.h"

namespace mfp::user {

// Ctrl+Tab (wParam FALSE) or Ctrl+Shift+Tab (TRUE) reached a property
// sheet: it moves to the next or previous page and answers TRUE.
constexpr UINT kMsgSheetNextPage = WM_USER + 0x7F40;

// Whether the window is a property sheet's dialog.
bool IsPropertySheet(HWND hwnd);

}  // namespace mfp::user
