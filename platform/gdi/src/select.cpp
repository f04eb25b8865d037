// Selecting objects into device contexts; memory bitmaps and palettes.
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Guards the use-count map. CountUse and BitmapInUse each hold it for their whole access, so a
// count change and a lookup never interleave.
std::mutex g_lock;
// How many device contexts hold each bitmap.
std::map<HBITMAP, int>& Users() {
  // Allocated on first call and never deleted, so the map is not destroyed at exit and stays
  // usable by calls made then.
  static auto* users = new std::map<HBITMAP, int>;
  return *users;
}

// operator[] inserts a zero entry for an unknown bitmap, and any count that ends at zero or below
// is erased. The map therefore holds only positive counts; a stray -1 on an unknown bitmap inserts
// 0, goes to -1 and is removed.
void CountUse(HBITMAP bitmap, int delta) {
  std::lock_guard<std::mutex> hold(g_lock);
  int& n = Users()[bitmap];
  n += delta;
  if (n <= 0) Users().erase(bitmap);
}

}  // namespace

// Created on the first call with a null DC, which gives a 1 x 1 bitmap with opaque black pixels.
// C++ static initialization runs this only once, even with concurrent first calls.
HBITMAP DefaultBitmap() {
  static HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 1, 1);
  return bitmap;
}

// The default 1 x 1 bitmap is shared by every memory DC and never counts as
// in use.
bool BitmapInUse(HBITMAP bitmap) {
  if (bitmap == DefaultBitmap()) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  return Users().count(bitmap) != 0;
}

// Rewrites the image in place as 32-bit pixels, four bytes each in blue, green, red order with the
// fourth byte 0xFF, rows packed at width * 4. For example, a 10-pixel-wide 1-bit bitmap with a
// stride of 4 becomes stride 40 and loses its palette. The change is kept after the bitmap is
// detached.
void ToDeviceFormat(Image* image) {
  if (image->bitsPerPixel == 32 && !image->hasAlpha) return;
  const std::size_t stride = static_cast<std::size_t>(image->width) * 4;
  std::vector<BYTE> bits(stride * static_cast<std::size_t>(image->height));
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // PixelColor reads through the old depth, stride and palette, so those fields are replaced
      // only after the loop.
      const RgbQuad c = PixelColor(*image, x, y);
      BYTE* p = &bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4];
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
      p[3] = 0xFF;
    }
  }
  image->bits = std::move(bits);
  image->stride = stride;
  image->bitsPerPixel = 32;
  image->palette.clear();
  image->colorsUsed = 0;
  image->hasAlpha = false;
}

// Cairo draws straight into image->bits, so that vector must not be resized or reallocated while a
// DC holds the surface.
bool AttachBitmap(Dc* dc, HBITMAP bitmap) {
  Image* image = BitmapOf(bitmap);
  if (!image) return false;
  ToDeviceFormat(image);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image->bits.data(), CAIRO_FORMAT_RGB24, image->width, image->height, static_cast<int>(image->stride));
  // On failure the DC keeps its current bitmap and surface, because nothing has been detached yet.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // The old selection is released only after the new surface exists; this also drops the old
  // bitmap's use count.
  DetachBitmap(dc);
  dc->surface = surface;
  dc->ownsSurface = true;
  dc->bounds = RECT{0, 0, image->width, image->height};
  dc->state.bitmap = bitmap;
  CountUse(bitmap, 1);
  return true;
}

// A surface is finished and destroyed only when the DC owns it. With no bitmap attached, only the
// fields are reset.
void DetachBitmap(Dc* dc) {
  if (dc->ownsSurface && dc->surface) {
    cairo_surface_finish(dc->surface);
    cairo_surface_destroy(dc->surface);
  }
  if (dc->state.bitmap) CountUse(dc->state.bitmap, -1);
  dc->surface = nullptr;
  dc->ownsSurface = false;
  dc->state.bitmap = nullptr;
}

}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

// Selecting a region selects a copy of it as the clipping region and answers
// the region's type, as the platform does.
extern "C" HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = DcOf(hdc);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Pens, brushes and fonts only swap the stored handle and return the previous one, which may be
  // null.
  if (GdiObject* o = AnyObjectOf(object)) {
    HGDIOBJ old = nullptr;
    switch (o->kind) {
      case ObjKind::kPen: old = dc->state.pen; dc->state.pen = static_cast<HPEN>(object); return old;
      case ObjKind::kBrush: old = dc->state.brush; dc->state.brush = static_cast<HBRUSH>(object); return old;
      case ObjKind::kFont: old = dc->state.font; dc->state.font = static_cast<HFONT>(object); return old;
      case ObjKind::kRegion:
        // The answer is SelectClipRgn's integer region type cast to a handle, not a previous
        // object.
        return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
      // Palettes are refused here; SelectPalette selects them.
      case ObjKind::kPalette: break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A handle that is not a GDI object is tried as a bitmap.
  auto bitmap = static_cast<HBITMAP>(object);
  if (BitmapOf(bitmap)) {
    // Only memory DCs take bitmaps. This failure leaves the last error untouched.
    if (dc->kind != DcKind::kMemory) return nullptr;
    HBITMAP old = dc->state.bitmap;
    // Selecting the current bitmap again returns it without reattaching, so its use count does not
    // grow.
    if (bitmap == old) return old;
    if (BitmapInUse(bitmap)) return nullptr;  // a bitmap lives in one DC at a time
    if (!AttachBitmap(dc, bitmap)) return nullptr;
    return old;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Answers the stored handle without checking it; an unknown type answers null.
extern "C" HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = DcOf(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_PAL: return dc->state.palette;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return nullptr;
  }
}

extern "C" HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL /*background*/) {
  Dc* dc = DcOf(hdc);
  if (!dc || !ObjectOf(palette, ObjKind::kPalette)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The background flag is ignored. The previous palette may be null.
  HPALETTE old = dc->state.palette;
  dc->state.palette = palette;
  return old;
}

// The display is a true-colour device: realizing maps every entry of the
// selected palette exactly, and the count of entries is the answer.
extern "C" UINT RealizePalette(HDC hdc) {
  Dc* dc = DcOf(hdc);
  // An unknown DC answers the all-ones error value; no selected palette answers 0.
  if (!dc) return 0xFFFFFFFFu;
  GdiObject* o = ObjectOf(dc->state.palette, ObjKind::kPalette);
  return o ? static_cast<UINT>(o->palette.size()) : 0;
}

extern "C" HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  // The DC is only checked for validity, because every bitmap made here is 32-bit. A zero width or
  // height becomes 1.
  if ((hdc && !DcOf(hdc)) || width < 0 || height < 0 || width > 32767 || height > 32767) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Image image;
  image.width = width ? width : 1;
  image.height = height ? height : 1;
  image.bitsPerPixel = 32;
  image.stride = static_cast<std::size_t>(image.width) * 4;
  image.bits.assign(image.stride * static_cast<std::size_t>(image.height), 0);
  // Starting at byte 3 and stepping 4 sets each pixel's fourth byte to 0xFF, so the bitmap starts
  // opaque black.
  for (std::size_t i = 3; i < image.bits.size(); i += 4) image.bits[i] = 0xFF;
  HBITMAP h = NewBitmapHandle(std::move(image));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

// Rows of `bits` are aligned to 16 bits, as device-dependent bitmaps are.
// Supported depths: 1 (0 black, 1 white), 24 and 32 (blue-green-red order).
extern "C" HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1 ||
      (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = static_cast<int>(bitsPerPixel);
  // Stored rows round up to 32 bits: width 10 at 1 bit gives (10 + 31) / 32 * 4 = 4 bytes.
  image.stride = (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
  image.bits.assign(image.stride * static_cast<std::size_t>(height), 0);
  if (bitsPerPixel == 1) image.palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  if (bits) {
    // Input rows round up to 16 bits, and only rowBytes are copied per row, so padding stays zero.
    // For width 3 at 24 bits: input stride (72 + 15) / 16 * 2 = 10, rowBytes 9, stored stride 12.
    const std::size_t inStride = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    const auto* in = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y)
      std::copy(in + static_cast<std::size_t>(y) * inStride, in + static_cast<std::size_t>(y) * inStride + rowBytes,
                image.bits.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * image.stride));
  }
  HBITMAP h = NewBitmapHandle(std::move(image));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}
