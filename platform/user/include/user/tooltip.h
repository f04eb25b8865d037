// The tooltip control ("tooltips_class32"): a small top-most popup that
// shows a tool's text once the mouse has rested over the tool for the
// initial delay, and hides when the mouse leaves, clicks or the pop delay
// runs out. A tool is a window (TTF_IDISHWND) or a rectangle of one; the
// control learns about the mouse from TTM_RELAYEVENT or, with TTF_SUBCLASS,
// by watching the tool window's messages itself.
#pragma once

#include <cstddef>

#include "user/commctrl_base.h"

#define TOOLTIPS_CLASSW u"tooltips_class32"
#define TOOLTIPS_CLASSA "tooltips_class32"

// Window styles.
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

// TOOLINFO.uFlags.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000

// TTM_SETDELAYTIME / TTM_GETDELAYTIME.
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// lpszText asking the tool's window for the text when it is shown.
#ifndef LPSTR_TEXTCALLBACKW
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))
#endif

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_GETCURRENTTOOLW (WM_USER + 59)

// Notifications (WM_NOTIFY to the tool's window).
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXTW TTN_GETDISPINFOW

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;      // the window that holds the tool and answers TTN_GETDISPINFO
  UINT_PTR uId;   // the tool's id, or its window with TTF_IDISHWND
  RECT rect;      // the tool's area in hwnd's client coordinates
  HINSTANCE hinst;  // with lpszText a string id (MAKEINTRESOURCE): its module
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
// Records of earlier versions end before lParam; they are taken too.
#define TTTOOLINFOW_V1_SIZE 56
#define TTTOOLINFOA_V1_SIZE 56
static_assert(sizeof(TOOLINFOW) == 72 && offsetof(TOOLINFOW, lParam) == TTTOOLINFOW_V1_SIZE);
static_assert(sizeof(TOOLINFOA) == 72 && offsetof(TOOLINFOA, lParam) == TTTOOLINFOA_V1_SIZE);

// TTN_GETDISPINFO: the receiver points lpszText at the text, copies it into
// szText, or gives a string id in lpszText with its module in hinst.
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  int uFlags;
  LPARAM lParam;
};
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  int uFlags;
  LPARAM lParam;
};
using TOOLTIPTEXTW = NMTTDISPINFOW;
using TOOLTIPTEXTA = NMTTDISPINFOA;
