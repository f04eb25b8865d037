// Pictures behind bitmap and icon handles, for the platform layer's GDI and
// window stand-ins: LoadBitmapW/LoadIconW decode a module's packed bitmaps
// into these, and the drawing code reaches them through BitmapOf/IconOf.
#pragma once

#include <cstddef>
#include <vector>

#include "win/types.h"

namespace mfp {

struct RgbQuad {
  BYTE blue;
  BYTE green;
  BYTE red;
  BYTE reserved;
};
static_assert(sizeof(RgbQuad) == 4);

// A decoded bitmap. Rows are kept top-down whatever the file's order; pixel
// bytes are as in a device-independent bitmap: palette indices for 1, 4 and 8
// bits (most significant bits first), blue-green-red for 24, and
// blue-green-red-alpha for 32.
struct Image {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;          // 1, 4, 8, 24 or 32
  std::vector<RgbQuad> palette;  // 1, 4 and 8 bits: the colour table as stored
  DWORD colorsUsed = 0;          // the header's used-colour count as stored (0 = all)
  std::size_t stride = 0;        // bytes per row, a multiple of 4
  std::vector<BYTE> bits;        // height * stride bytes
  bool hasAlpha = false;         // 32 bits with a meaningful alpha channel
};

// True when `data` is a packed bitmap (info header, colour table, bits) that
// DecodePackedDib accepts: 1, 4, 8, 24 or 32 bits, uncompressed, sizes within
// limits and the bits all present.
bool CheckPackedDib(const void* data, std::size_t size);
bool DecodePackedDib(const void* data, std::size_t size, Image* out);

// The colour of one pixel (black outside the picture or for an index past
// the palette).
RgbQuad PixelColor(const Image& image, int x, int y);

// Handles: an Image becomes a bitmap or icon handle that BitmapOf/IconOf
// turn back into it until it is released. Unknown or released handles give
// nullptr / FALSE.
HBITMAP NewBitmapHandle(Image image);
Image* BitmapOf(HBITMAP bitmap);
BOOL ReleaseBitmap(HBITMAP bitmap);

HICON NewIconHandle(Image image);
Image* IconOf(HICON icon);
BOOL ReleaseIcon(HICON icon);
// A shared icon: released by nobody (ReleaseIcon answers TRUE and keeps it),
// it lives as long as the process.
HICON NewSharedIconHandle(Image image);
// A module's icon resource as a cursor of its own, which DestroyCursor frees
// (cursors are kept as icons).
HICON LoadModuleCursor(HINSTANCE module, LPCWSTR name);
// The shared stock icons (LoadIcon with no module) are never released.
bool IsStockIcon(HICON icon);

}  // namespace mfp
