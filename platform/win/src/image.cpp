// Decoding packed bitmaps and keeping the decoded pictures behind handles.
#include "win/image.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "win/resource_file.h"

namespace mfp {
namespace {

using resfile::Get16;
using resfile::Get32;

// Pictures larger than this many pixels are refused as damaged.
constexpr std::uint64_t kMaxPixels = 1u << 26;
// Each side is held to 32768 and the area to kMaxPixels (2^26), so decoded bits stay near 256 MiB
// at most even at 32 bits per pixel.
constexpr int kMaxSide = 1 << 15;

// What ReadLayout finds; offsets count from the start of the packed bitmap.
struct DibLayout {
  int width = 0;
  int height = 0;       // positive
  bool topDown = false;
  int bpp = 0;
  DWORD colorsUsed = 0;
  std::size_t paletteCount = 0;
  std::size_t paletteAt = 0;
  std::size_t bitsAt = 0;
  // Bytes per row, padded to a multiple of 4.
  std::size_t stride = 0;
};

// One lock guards all three sets.
std::mutex g_lock;
// A handle is the Image's address and counts only while in its set, so Find turns stale or foreign
// handles into null rather than reading them.
std::unordered_set<Image*> g_bitmaps;
std::unordered_set<Image*> g_icons;
// Icons loaded from a module's resources are shared, as LoadIcon's are:
// handed out again for the same resource and never freed by a release.
// The set lives for the whole process.
std::unordered_set<Image*>& g_sharedIcons = *new std::unordered_set<Image*>;

// Checks every field and size of a packed bitmap without touching the bits.
bool ReadLayout(const std::uint8_t* p, std::size_t size, DibLayout* l);
Image* Register(std::unordered_set<Image*>& set, Image&& image);
Image* Find(std::unordered_set<Image*>& set, void* handle);
BOOL Release(std::unordered_set<Image*>& set, void* handle);

}  // namespace

// Validation only; no pixels are copied.
bool CheckPackedDib(const void* data, std::size_t size) {
  DibLayout l;
  return ReadLayout(static_cast<const std::uint8_t*>(data), size, &l);
}

// Copies rows so the Image is top-down: for a bottom-up picture of height 3, output row 0 comes
// from stored row 2. `*out` is changed only on success.
bool DecodePackedDib(const void* data, std::size_t size, Image* out) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  DibLayout l;
  if (!ReadLayout(p, size, &l)) return false;
  Image image;
  image.width = l.width;
  image.height = l.height;
  image.bitsPerPixel = l.bpp;
  image.colorsUsed = l.colorsUsed;
  image.stride = l.stride;
  // Only 1, 4 and 8 bpp keep a palette; the optional one of 24 and 32 bpp is skipped.
  if (l.bpp <= 8) {
    image.palette.resize(l.paletteCount);
    for (std::size_t i = 0; i < l.paletteCount; ++i) {
      const std::uint8_t* q = p + l.paletteAt + 4 * i;
      image.palette[i] = RgbQuad{q[0], q[1], q[2], q[3]};
    }
  }
  image.bits.resize(l.stride * static_cast<std::size_t>(l.height));
  for (int row = 0; row < l.height; ++row) {
    const int from = l.topDown ? row : l.height - 1 - row;
    std::memcpy(&image.bits[static_cast<std::size_t>(row) * l.stride],
                p + l.bitsAt + static_cast<std::size_t>(from) * l.stride, l.stride);
  }
  // A 32 bpp row has no padding, so every fourth byte from index 3 is the fourth channel; any
  // non-zero one marks the picture as using alpha.
  if (l.bpp == 32) {
    for (std::size_t i = 3; i < image.bits.size(); i += 4) {
      if (image.bits[i] != 0) {
        image.hasAlpha = true;
        break;
      }
    }
  }
  *out = std::move(image);
  return true;
}

// Coordinates index the top-down bits. Outside the picture, or for an index past the palette, the
// result is all zero.
RgbQuad PixelColor(const Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return RgbQuad{0, 0, 0, 0};
  const BYTE* row = image.bits.data() + static_cast<std::size_t>(y) * image.stride;
  switch (image.bitsPerPixel) {
    case 24: {
      const BYTE* q = row + 3 * static_cast<std::size_t>(x);
      return RgbQuad{q[0], q[1], q[2], 0};
    }
    case 32: {
      const BYTE* q = row + 4 * static_cast<std::size_t>(x);
      return RgbQuad{q[0], q[1], q[2], q[3]};
    }
    default: {
      const int bpp = image.bitsPerPixel;
      // Pixels pack from the high bit: at 4 bpp, x = 3 is bit 12, byte 1, shift 0 (the low
      // nibble); at 1 bpp, x = 0 takes the top bit.
      const std::size_t bit = static_cast<std::size_t>(x) * bpp;
      const int shift = 8 - bpp - static_cast<int>(bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
      if (index >= image.palette.size()) return RgbQuad{0, 0, 0, 0};
      return image.palette[index];
    }
  }
}

// The handle is the Image's own address, or null when the allocation fails.
HBITMAP NewBitmapHandle(Image image) {
  return reinterpret_cast<HBITMAP>(Register(g_bitmaps, std::move(image)));
}
Image* BitmapOf(HBITMAP bitmap) { return Find(g_bitmaps, bitmap); }
BOOL ReleaseBitmap(HBITMAP bitmap) { return Release(g_bitmaps, bitmap); }

HICON NewIconHandle(Image image) { return reinterpret_cast<HICON>(Register(g_icons, std::move(image))); }
Image* IconOf(HICON icon) { return Find(g_icons, icon); }
// Shared icons are reported released but kept. The lock is let go first because Release takes the
// same non-recursive mutex.
BOOL ReleaseIcon(HICON icon) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_sharedIcons.count(reinterpret_cast<Image*>(icon))) return TRUE;
  }
  return Release(g_icons, icon);
}

// Registers the icon, then marks it shared under a second hold of the lock.
HICON NewSharedIconHandle(Image image) {
  Image* icon = Register(g_icons, std::move(image));
  if (!icon) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  g_sharedIcons.insert(icon);
  return reinterpret_cast<HICON>(icon);
}

namespace {

// Accepts headers of 40, 108 or 124 bytes. A negative height means top-down rows, and compression
// must be 0, or 3 with the standard masks at 32 bpp.
bool ReadLayout(const std::uint8_t* p, std::size_t size, DibLayout* l) {
  if (!p || size < 40) return false;
  const std::uint32_t headerSize = Get32(p);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return false;
  if (headerSize > size) return false;
  const auto width = static_cast<std::int32_t>(Get32(p + 4));
  const auto height = static_cast<std::int32_t>(Get32(p + 8));
  const std::uint16_t planes = Get16(p + 12);
  const std::uint16_t bpp = Get16(p + 14);
  const std::uint32_t compression = Get32(p + 16);
  const std::uint32_t used = Get32(p + 32);
  if (planes != 1) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return false;
  l->width = width;
  l->height = height < 0 ? -height : height;
  l->topDown = height < 0;
  if (static_cast<std::uint64_t>(l->width) * static_cast<std::uint64_t>(l->height) > kMaxPixels) return false;
  l->bpp = bpp;
  l->colorsUsed = used;
  std::size_t masks = 0;
  if (compression == 3) {
    // Bit fields are accepted only in the standard 8-8-8 arrangement.
    if (bpp != 32) return false;
    const std::size_t at = 40;
    // With a 40-byte header the three masks follow it, moving the palette 12 bytes on; larger
    // headers hold them at offset 40 already.
    if (headerSize == 40) masks = 12;
    if (at + 12 > size) return false;
    if (Get32(p + at) != 0x00FF0000 || Get32(p + at + 4) != 0x0000FF00 || Get32(p + at + 8) != 0x000000FF)
      return false;
  } else if (compression != 0) {
    return false;
  }
  if (bpp <= 8) {
    const std::uint32_t maxColours = 1u << bpp;
    if (used > maxColours) return false;
    // An 8 bpp picture with used 0 gets 256 entries, 1024 bytes.
    l->paletteCount = used ? used : maxColours;
  } else {
    if (used > 256) return false;
    l->paletteCount = used;  // an optional optimisation palette, skipped
  }
  l->paletteAt = headerSize + masks;
  l->bitsAt = l->paletteAt + 4 * l->paletteCount;
  // Width 10 at 24 bpp gives (240+31)/32 = 8 words, 32 bytes; at 1 bpp it gives 4 bytes.
  l->stride = ((static_cast<std::size_t>(l->width) * bpp + 31) / 32) * 4;
  // Computed in 64 bits so height times stride cannot wrap. E.g. 40-byte header, 4 bpp, used 0,
  // width 10, height -2 gives palette at 40, bits at 104, stride 8 and need 120.
  const std::uint64_t need = l->bitsAt + static_cast<std::uint64_t>(l->stride) * l->height;
  return need <= size;
}

// Moves the Image to the heap; new(nothrow) yields null instead of throwing, and null is returned.
Image* Register(std::unordered_set<Image*>& set, Image&& image) {
  auto* copy = new (std::nothrow) Image(std::move(image));
  if (!copy) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  set.insert(copy);
  return copy;
}

Image* Find(std::unordered_set<Image*>& set, void* handle) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = set.find(static_cast<Image*>(handle));
  return it == set.end() ? nullptr : *it;
}

// Deletes after unlocking; a second release of the same handle finds nothing and gives FALSE.
BOOL Release(std::unordered_set<Image*>& set, void* handle) {
  Image* image = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = set.find(static_cast<Image*>(handle));
    if (it == set.end()) return FALSE;
    image = *it;
    set.erase(it);
  }
  delete image;
  return TRUE;
}

}  // namespace

}  // namespace mfp
