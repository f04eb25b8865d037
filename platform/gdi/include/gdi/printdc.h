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

// ExtTextOut options a printer DC takes besides ETO_OPAQUE and ETO_CLIPPED:
// the text is glyph indices of the font; the advances come in pairs, along
// the baseline and then up along the font's vertical.
#define ETO_GLYPH_INDEX 0x0010
#define ETO_PDY 0x2000

// AddFontResourceExW: the file's faces are for this process only.
#define FR_PRIVATE 0x10

// The escape every driver answers: is the escape in the first 16 bits of the
// input supported?
#ifndef QUERYESCSUPPORT
#define QUERYESCSUPPORT 8
#endif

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

// Hands an escape to the printer's driver (DrvEscape) with the input and
// output buffers and answers the driver's answer; 0 on any other DC, and 0
// with ERROR_INVALID_PARAMETER for a negative size.
int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// The old escape call; only QUERYESCSUPPORT is offered through it (other
// escapes answer 0), since its output buffer has no size.
int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);

// Extra space after every character of text drawn without an advance array,
// in logical units; printer DCs only (others answer 0x80000000).
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);

// Makes the faces of a TrueType or OpenType file (or collection) known by
// their family names to fonts realized on printer DCs of this process. `fl`
// must be FR_PRIVATE. Answers the number of faces added, 0 on failure.
int AddFontResourceExW(LPCWSTR name, DWORD fl, PVOID reserved);

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
int SetPolyFillMode(HDC hdc, int mode);
BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count);
}
