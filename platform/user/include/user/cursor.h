// The mouse cursor's shape, hover tracking, mouse capture notices and
// window regions.
//
// The stand-in has no pointer on a screen: the cursor is a handle that
// WM_SETCURSOR processing selects on every mouse move, read back with
// GetCursor (and ui::CurrentCursor). Module cursors are the module's ICON
// resources (the resource compiler has no separate cursor kind).
#pragma once

#include "user/window.h"
#include "win/types.h"

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// Hit-test codes (WM_NCHITTEST, the low word of WM_SETCURSOR's lParam).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTMENU 5

#define WM_NCHITTEST 0x0084
#define WM_MOUSEHOVER 0x02A1
#define WM_CAPTURECHANGED 0x0215
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_RBUTTONDBLCLK 0x0206

#define TME_HOVER 0x00000001
#define TME_QUERY 0x40000000
#define HOVER_DEFAULT 0xFFFFFFFF
// The hover time HOVER_DEFAULT stands for, in milliseconds.
#define MFP_HOVER_TIME 400

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif

extern "C" {
// `instance` NULL: a stock cursor (IDC_ARROW ...), never to be destroyed.
// Otherwise the module's ICON resource of that name.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
// Answers the previous cursor. NULL hides the cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
// Answers the new display count; the cursor shows while it is >= 0.
int ShowCursor(BOOL show);
// Accepted and not enforced: the stand-in's pointer only moves when the
// automation interface moves it.
BOOL ClipCursor(const RECT* rect);

// The window takes ownership of `region` (window coordinates); NULL
// removes it. Hit testing leaves out points outside it; rendering is not
// clipped to it.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window's region into `region`; ERROR when it has none.
int GetWindowRgn(HWND hwnd, HRGN region);
}

// The stock ids are wide resource names; ANSI programs pass them to
// LoadCursorA as they are.
inline HCURSOR LoadCursorA(HINSTANCE instance, LPCWSTR stock) { return LoadCursorW(instance, stock); }
