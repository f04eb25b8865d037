// The platform layer's own view of raster device contexts, for the window
// stand-in: device contexts on a window's backing pixels, the kind of a
// device context, and writing pixels to PNG files. Not for the system's code.
#pragma once

#include <cairo.h>

#include "gdi/gdi.h"

namespace mfp::gdi {

enum class DcKind {
  kMemory,   // draws into the bitmap selected into it
  kSurface,  // draws into pixels owned by someone else (a window's backing store)
  kPrinter,  // turns drawing calls into calls of a printer driver
};

// The screen that window device contexts stand for.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kScreenDpi = 96;

// A device context drawing on `surface` (an RGB24 or ARGB32 image surface,
// which must outlive it) with logical (0, 0) at surface point `origin` and
// drawing limited to `clip` (surface coordinates). Released by DeleteDC.
HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, RECT clip);

DcKind KindOf(HDC hdc);

// Writes `area` of `surface` (surface coordinates, clipped to it) as a PNG
// file; false when the area is empty or the file cannot be written.
bool WriteSurfacePng(cairo_surface_t* surface, RECT area, const char* path);

// Writes a bitmap's pixels as a PNG file.
bool WriteBitmapPng(HBITMAP bitmap, const char* path);

// The colour a COLORREF (RGB, PALETTEINDEX, PALETTERGB) stands for on `hdc`.
COLORREF ResolveColor(HDC hdc, COLORREF color);

}  // namespace mfp::gdi
