// Placeholder for the "SysIPAddress32" control until its implementation lands.
#include "user_internal.h"

namespace mfp::user {

LRESULT IpAddressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

}  // namespace mfp::user
