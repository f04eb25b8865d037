// The progress bar control ("msctls_progress32"): a position inside a range,
// shown as a row of blocks (or one smooth bar with PBS_SMOOTH) in the
// highlight colour inside a sunken border.
#pragma once

#include "user/commctrl_base.h"

#define PROGRESS_CLASSW u"msctls_progress32"
#define PROGRESS_CLASSA "msctls_progress32"

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// PBM_SETRANGE takes a 16-bit range in lParam (low word minimum, high word
// maximum) and answers the old one the same way; PBM_SETRANGE32 takes two
// full ints. PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT answer the old position.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001

// PBM_GETRANGE: wParam TRUE answers the low limit, FALSE the high one; a
// non-null lParam receives both.
struct PBRANGE {
  int iLow;
  int iHigh;
};
