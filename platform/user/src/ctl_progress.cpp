// Placeholder for the "msctls_progress32" control until its implementation lands.
#include "user_internal.h"

namespace mfp::user {

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

}  // namespace mfp::user
