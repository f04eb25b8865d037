// Small answers the device gives the engine: no device fonts, halftoning by
// the engine, glyphs as bitmaps.
#include "entries.h"

extern "C" ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

extern "C" PVOID DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*) { return nullptr; }

extern "C" PVOID DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) { return nullptr; }

extern "C" LONG DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, ULONG, PVOID, PVOID, ULONG) {
  return static_cast<LONG>(FD_ERROR);
}

extern "C" ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }
