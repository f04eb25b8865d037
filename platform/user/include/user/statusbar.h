// The status bar control ("msctls_statusbar32"): a bar along the bottom (by
// default) of its parent, cut into parts whose right edges the program sets,
// each with a text drawn in a sunken frame, or owner-drawn.
#pragma once

#include "user/commctrl_base.h"

#define STATUSCLASSNAMEW u"msctls_statusbar32"
#define STATUSCLASSNAMEA "msctls_statusbar32"

// Window styles.
#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800

// Drawing types, or-ed into the part number of SB_SETTEXT and answered in
// the high word of SB_GETTEXT / SB_GETTEXTLENGTH.
#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_NOTABPARSING 0x0800

// The part number of the single part shown in simple mode.
#define SB_SIMPLEID 0x00ff

#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETTEXTW (WM_USER + 11)
#define SB_GETTEXTLENGTHW (WM_USER + 12)
#define SB_GETTEXTW (WM_USER + 13)
#define SB_ISSIMPLE (WM_USER + 14)

extern "C" {
// Creates a visible child status bar of `parent` with the given style
// (WS_CHILD is added), text for part 0 and id; NULL when `parent` is not a
// window.
HWND CreateStatusWindowW(LONG style, LPCWSTR text, HWND parent, UINT id);
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
}
