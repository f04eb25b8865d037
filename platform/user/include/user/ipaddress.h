// The IP address control ("SysIPAddress32"): four fields of 0..255 between
// dots, each possibly blank. The address travels as a DWORD with the first
// field in the most significant byte (the order of an IPv4 address on the
// wire).
//
// Typing a digit fills the current field and moves on after the third; a
// dot (or space) moves on from a non-empty field; Backspace erases, and
// from an empty field goes back to the previous one. Leaving a field sends
// IPN_FIELDCHANGED (the parent may change the value), then clamps it to the
// field's range. Changes send EN_CHANGE, focus EN_SETFOCUS / EN_KILLFOCUS,
// to the parent in WM_COMMAND.
#pragma once

#include "user/commctrl_base.h"

#define WC_IPADDRESSW u"SysIPAddress32"
#define WC_IPADDRESSA "SysIPAddress32"

#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)  // lParam the address
#define IPM_GETADDRESS (WM_USER + 102)  // lParam a DWORD*; answers the non-blank fields
#define IPM_SETRANGE (WM_USER + 103)    // wParam field 0..3, lParam MAKEIPRANGE
#define IPM_SETFOCUS (WM_USER + 104)    // wParam field; past 3: the first blank one
#define IPM_ISBLANK (WM_USER + 105)

#define IPN_FIRST (0U - 860U)
#define IPN_FIELDCHANGED (IPN_FIRST - 0)

struct NMIPADDRESS {
  NMHDR hdr;
  int iField;
  int iValue;  // -1 for a blank field
};

#define MAKEIPRANGE(low, high) \
  (static_cast<LPARAM>(static_cast<WORD>((static_cast<BYTE>(high) << 8) + static_cast<BYTE>(low))))
#define MAKEIPADDRESS(b1, b2, b3, b4)                                                                  \
  (static_cast<LPARAM>((static_cast<DWORD>(b1) << 24) + (static_cast<DWORD>(b2) << 16) + \
                       (static_cast<DWORD>(b3) << 8) + static_cast<DWORD>(b4)))
#define FIRST_IPADDRESS(x) ((static_cast<DWORD>(x) >> 24) & 0xff)
#define SECOND_IPADDRESS(x) ((static_cast<DWORD>(x) >> 16) & 0xff)
#define THIRD_IPADDRESS(x) ((static_cast<DWORD>(x) >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) (static_cast<DWORD>(x) & 0xff)
