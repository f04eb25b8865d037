// Printer device contexts: a device context on a printer of the store whose
// drawing calls become calls of the printer's graphics driver, made the way
// the graphics engine makes them (paths, clip objects, brush objects, colour
// translations), and the document calls that bracket a job.
//
// Coordinates are device pixels of the printer (MM_TEXT); the page size and
// resolution are what the driver reported (GetDeviceCaps).
#pragma once

#include "gdi/gdi.h"
#include "win/devmode.h"

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;    // a file, "-" or a socket address; NULL: the printer's port
  LPCWSTR lpszDatatype;  // ignored
  DWORD fwType;          // ignored
};

// Geometric pens with end caps, joins and user dash styles.
#define PS_USERSTYLE 7
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define SP_ERROR (-1)

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

extern "C" {
// `driver` is ignored (the printer's own driver is loaded); `device` names a
// printer of the store; `devmode` is the job's settings record or NULL for
// the printer's stored settings. NULL with the last error set on failure.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
// Starts the job; answers a positive job number or SP_ERROR.
int StartDocW(HDC hdc, const DOCINFOW* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
// Ends the job without asking for the rest of it; what was written stays.
int AbortDoc(HDC hdc);
// New settings between pages: the driver gets a new device that takes the
// job over. NULL (and the DC unchanged) when refused or inside a page.
HDC ResetDCW(HDC hdc, const DEVMODEW* devmode);

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
int SetPolyFillMode(HDC hdc, int mode);
BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count);
}
