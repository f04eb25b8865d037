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

// The last value sent for each state operator; kNotSent marks "nothing sent
// yet" so that the first use always sends.
struct GSTATECACHE {
  LONG lBrush;        // gray level or pattern id of the brush last sent
  LONG lPen;          // gray level of the pen last sent
  LONG lRop;          // raster operation
  LONG lSourceTx;     // source transfer mode
  LONG lPaintTx;      // paint transfer mode
  LONG lFillMode;     // fill mode
  LONG lPenWidth;     // pen width last sent, in device units times 100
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
  void* pFontList;               // downloaded fonts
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
  void* pTextState;              // text and font working state
  RECTL rclLastClip;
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
