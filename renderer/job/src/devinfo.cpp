/*
 * Describes the device to the engine at creation. FillDevInfo fills a DEVINFO with fixed graphics
 * capabilities and three stock fonts, then picks the dither format and default palette by render
 * mode: raster gets an 8 by 8 one-bit dither and a two-entry indexed palette, any other mode a
 * 24-bit format and an RGB palette. ColorInfoFor chooses between the two colour descriptions by
 * the same test. The record is built locally and copied out, cut to the caller's size.
 */
#include "devinfo.h"

#include <algorithm>
#include <cstring>

#include "printsettings/pxldevmode.h"

namespace {

// Béziers, alternate and winding fill, halftone, colour and mono dither,
// opaque rectangles, no journaling, opaque and text brushes of any kind.
constexpr FLONG kGraphicsCaps = 0x1000A53D;

// Evaluated at compile time; the face is copied up to LF_FACESIZE - 1 characters, and the
// value-initialised rest keeps it terminated.
constexpr LOGFONTW MakeFont(LONG height, LONG width, LONG weight, BYTE clip, BYTE quality, BYTE pitch,
                            const char16_t* face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = weight;
  lf.lfClipPrecision = clip;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

constexpr LOGFONTW kDefaultFont = MakeFont(16, 7, FW_BOLD, 0, 0, VARIABLE_PITCH, u"System");
constexpr LOGFONTW kVarFont =
    MakeFont(12, 9, FW_NORMAL, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, u"MS Sans Serif");
constexpr LOGFONTW kFixFont = MakeFont(12, 9, FW_NORMAL, CLIP_STROKE_PRECIS, PROOF_QUALITY, FIXED_PITCH, u"Courier");

// Raster mode: the page is black and white.
constexpr COLORINFO kColorInfoRaster = {
    {6810, 3050, 0},     {2260, 6550, 0},    {1810, 500, 0},  {2000, 2450, 0},       {5210, 2100, 0},
    {4750, 5100, 0},     {3324, 3474, 0},    10000,           10000,                 10000,
    1422,                952,                787,             495,                   324,
    248,
};

// Drawing-operator mode: the engine may hand over colour, which becomes gray.
constexpr COLORINFO kColorInfoVector = {
    {6380, 3350, 1000000}, {2345, 6075, 1000000}, {1410, 932, 1000000}, {2000, 2450, 1000000},
    {5210, 2100, 1000000}, {4750, 5100, 1000000}, {3127, 3290, 1000000}, 65535,
    65535,                 65535,                 585,                  120,
    0,                     0,                     0,                    10000,
};

}  // namespace

// Every mode but raster, unknown ones included, gets the vector description.
const COLORINFO& ColorInfoFor(WORD wRenderMode) { return wRenderMode == PXL_RENDER_RASTER ? kColorInfoRaster : kColorInfoVector; }

HPALETTE FillDevInfo(WORD wRenderMode, ULONG cjDevInfo, DEVINFO* pdi) {
  DEVINFO info{};
  info.flGraphicsCaps = kGraphicsCaps;
  info.lfDefaultFont = kDefaultFont;
  info.lfAnsiVarFont = kVarFont;
  info.lfAnsiFixFont = kFixFont;
  info.cFonts = 0;
  if (wRenderMode == PXL_RENDER_RASTER) {
    ULONG blackWhite[2] = {0x000000, 0xFFFFFF};
    info.iDitherFormat = BMF_1BPP;
    info.cxDither = 8;
    info.cyDither = 8;
    // Index 0 is black and 1 white, matching the gray palette {0, 255} that the raster page output
    // sets.
    info.hpalDefault = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
  } else {
    info.iDitherFormat = BMF_24BPP;
    info.cxDither = 0;
    info.cyDither = 0;
    info.hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  }
  // A null pdi still creates and returns the palette; a short buffer receives only the leading
  // fields.
  if (pdi) std::memcpy(pdi, &info, std::min<std::size_t>(cjDevInfo, sizeof(DEVINFO)));
  return info.hpalDefault;
}
