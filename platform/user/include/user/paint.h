// Painting windows: WM_PAINT with BeginPaint/EndPaint, window device
// contexts, invalid areas and icons and bitmaps on controls.
//
// Each top-level window owns its pixels (a backing store the size of its
// rectangle); a window device context draws into the part of it that the
// window covers. Any window can be rendered to a PNG file through the
// automation interface.
#pragma once

#include "gdi/gdi.h"
#include "user/window.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100

extern "C" {
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Releases an icon from LoadIcon; the stock icons stay.
BOOL DestroyIcon(HICON icon);
}
