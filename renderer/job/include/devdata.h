// DEVDATA: the renderer's record of one printer device, handed to the engine
// as the device handle. Every renderer module reads and writes its own fields
// here; all settings reads go to the copy of the settings record it holds.
#pragma once

#include "ddi/engine.h"
#include "heap.h"
#include "printsettings/pxldevmode.h"

// "KXDV" as it reads in memory.
constexpr DWORD DEVDATA_SIGNATURE = 0x5644584B;

constexpr ULONG OUTPUT_BUFFER_SIZE = 16384;
constexpr ULONG PATTERN_CACHE_CAPACITY = 32;
constexpr ULONG PATTERN_CACHE_BYTES = 320;
// The font number given to the first font downloaded after a surface enable.
constexpr WORD FIRST_FONT_NUMBER = 0x4000;

struct FONTREC;

// The last value sent for each state operator. CACHE_NOT_SENT (or the field's
// own mark) means "nothing sent yet", so that the first use always sends.
// ResetGraphicsCache puts every field but wFontNumber back to that mark.
constexpr LONG CACHE_NOT_SENT = -1;
// Brush and pen values: 0 is the null form; a gray level or a pattern id is
// tagged so that the three forms never compare equal.
constexpr LONG SOURCE_GRAY = 0x10000000;
constexpr LONG SOURCE_PATTERN = 0x20000000;
// CharAngle is a sint16, so this mark can never be a value that was sent.
constexpr LONG CHAR_ANGLE_NOT_SENT = 0x7FFFFFFF;

struct GSTATECACHE {
  LONG lBrush;        // SOURCE_GRAY + level, SOURCE_PATTERN + id, 0 null
  LONG lPen;          // as lBrush
  LONG lRop;          // raster operation
  LONG lSourceTx;     // source transfer mode
  LONG lPaintTx;      // paint transfer mode
  LONG lFillMode;     // the engine's fill flags last sent
  LONG lPenWidth;     // pen width last sent, in device units times 100
  LONG lCharBold;     // 1 bold, 0 not
  LONG lCharShear;    // 1 sheared, 0 not
  LONG lCharAngle;    // CHAR_ANGLE_NOT_SENT or the angle
  FLOAT eCharScaleRatio;  // x / y of the last SetCharScale asked for; 0 none
  LONG lColorSpace;   // colour space last sent
  ULONG cbPalette;    // palette length sent with it
  POINTL ptlCursor;   // cursor position last set
  WORD wFontNumber;   // number for the next downloaded font
};

// Line attributes last set on the printer.
struct LINEATTRCACHE {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT eMiterLimit;
  FLOAT ePenWidth;
  ULONG cDash;
  LONG aDash[16];
  LONG lStyleState;   // the style state the dashes were sent for
  BOOL bDashValid;    // the fields above describe what the printer has
};

// What a sheet was begun with, after a settings change or at a job's first
// page: a later reset that changes any of it starts a new sheet.
struct SHEETSNAPSHOT {
  SHORT dmDefaultSource;
  LONG lPageWidth;
  LONG lPageHeight;
};

struct DEVDATA {
  DWORD dwSignature;             // DEVDATA_SIGNATURE
  PXLDEVMODE dm;                 // the device's settings
  PRIVHEAP* pHeap;               // owns this record and the heap blocks
  HANDLE hPrinter;               // spooler handle; all output goes to it
  WCHAR szDocName[64];           // job name of the job header
  LONG lPageWidth;               // printable area in device pixels
  LONG lPageHeight;
  HDEV hdev;
  HSURF hsurf;
  HPALETTE hpal;
  DWORD dwPageCount;             // pages started in this job; 0 between jobs
  DWORD bSettingsChanged;        // paper source or page size changed by a reset
  SHEETSNAPSHOT sheet;           // the sheet last begun
  FONTREC* pFontList;            // downloaded fonts (text.h)
  char szFontName[64];           // font last selected; first byte 0 forces a resend
  double dCharSize;
  WORD wSymbolSet;
  GSTATECACHE gs;
  DWORD dwNupSlot;               // cell of the current logical page on the sheet
  LONG lNupOriginX;              // origin of the current cell, device pixels
  LONG lNupOriginY;
  LONG lNupPageWidth;
  LONG lNupPageHeight;
  LONG lPrevOriginX;
  LONG lPrevOriginY;
  FLOAT fPageScale;
  ULONG cDownloadedChars;        // characters downloaded since the fonts were last removed
  RECTL rclLastClip;
  DWORD bClipCached;             // rclLastClip holds the clip rectangle sent
  LINEATTRCACHE la;
  ULONG cPatternCapacity;
  ULONG cPatternUsed;
  BYTE* pPatternCache;           // PATTERN_CACHE_BYTES
  BYTE* pOutBuf;                 // OUTPUT_BUFFER_SIZE bytes, or NULL
  ULONG cbOutBuf;                // bytes waiting in pOutBuf
  DWORD dwSignature2;            // DEVDATA_SIGNATURE
  ULONG cbPathCapacity;
  ULONG cbPathUsed;
  BYTE* pPath;
  DWORD bWatermarkPass;          // between the watermark bracket escapes
  char szUserName[32];           // ANSI, always zero-terminated
};

// TRUE when `dhpdev` is a record of this renderer (both signatures hold).
BOOL IsValidDevData(const DEVDATA* pdev);

inline DEVDATA* AsDevData(DHPDEV dhpdev) { return reinterpret_cast<DEVDATA*>(dhpdev); }
