// What the property sheet shares with the dialog keyboard handling.
#pragma once

#include "user_internal.h"

namespace mfp::user {

// Ctrl+Tab (wParam FALSE) or Ctrl+Shift+Tab (TRUE) reached a dialog: a
// property sheet moves to the next or previous page and answers TRUE;
// other dialogs answer 0.
constexpr UINT kMsgSheetNextPage = WM_USER + 0x7F40;

}  // namespace mfp::user
