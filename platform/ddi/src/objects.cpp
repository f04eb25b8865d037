// Engine surfaces and palettes. Handles are numbers looked up in one table,
// so that a stale or foreign handle is refused rather than followed.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ddi/engine.h"
#include "ddi/host.h"
#include "win/error.h"

namespace {

// The SURFOBJ that EngLockSurface hands out points into this record. The record sits behind a
// unique_ptr in the table, so its address holds until EngDeleteSurface.
struct Surface {
  SURFOBJ obj{};
  FLONG hooks = 0;
  std::vector<BYTE> bits;  // empty when the caller supplied the bits or for device surfaces
};

struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
};

// Surfaces and palettes take their ids from the one counter `next`, so a surface id is never found
// among the palettes. Ids start at 0x1000, so a null or small handle finds nothing.
struct ObjectTable {
  std::mutex lock;
  ULONG_PTR next = 0x1000;
  std::map<ULONG_PTR, std::unique_ptr<Surface>> surfaces;
  std::map<ULONG_PTR, std::unique_ptr<Palette>> palettes;
};

ObjectTable& Objects() {
  // The function-local static is built on first use, and its initialisation is guarded by the
  // language against concurrent first calls.
  static ObjectTable table;
  return table;
}

// Largest bitmap the engine agrees to hold: a page of A3 at 600 dpi in 32
// bits per pixel stays well below it.
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 30;

// Zero stands for any format not listed, and both create functions refuse it.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

Surface* FindSurface(ObjectTable& t, HSURF h) {
  auto it = t.surfaces.find(reinterpret_cast<ULONG_PTR>(h));
  return it == t.surfaces.end() ? nullptr : it->second.get();
}

}  // namespace

extern "C" HBITMAP EngCreateBitmap(SIZEL size, LONG width, ULONG format, FLONG flags, PVOID bits) {
  const ULONG bpp = BitsPerPixel(format);
  if (bpp == 0 || size.cx <= 0 || size.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::size_t minRow = (static_cast<std::size_t>(size.cx) * bpp + 7) / 8;
  const std::size_t row = width > 0 ? static_cast<std::size_t>(width) : ((minRow + 3) & ~std::size_t{3});
  // Dividing instead of multiplying keeps row times height from overflowing while capping it at
  // kMaxBitmapBytes. The product therefore fits the ULONG cjBits.
  if (row < minRow || row > kMaxBitmapBytes / static_cast<std::size_t>(size.cy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  const std::size_t total = row * static_cast<std::size_t>(size.cy);
  BYTE* base = static_cast<BYTE*>(bits);
  if (!base) {
    surface->bits.assign(total, 0);  // zero-filled whatever BMF_NOZEROINIT says
    base = surface->bits.data();
  }
  SURFOBJ& so = surface->obj;
  so.sizlBitmap = size;
  so.cjBits = static_cast<ULONG>(total);
  so.pvBits = base;
  so.iBitmapFormat = format;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(flags & BMF_TOPDOWN);
  if (flags & BMF_TOPDOWN) {
    so.pvScan0 = base;
    so.lDelta = static_cast<LONG>(row);
  } else {
    // A bottom-up bitmap keeps scan 0 in its last stored row and steps backwards. With 10 rows of
    // 16 bytes, pvScan0 is base + 144 and lDelta is -16.
    so.pvScan0 = base + (static_cast<std::size_t>(size.cy) - 1) * row;
    so.lDelta = -static_cast<LONG>(row);
  }
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  const ULONG_PTR id = t.next++;
  so.hsurf = reinterpret_cast<HSURF>(id);
  t.surfaces.emplace(id, std::move(surface));
  return reinterpret_cast<HBITMAP>(id);
}

// A device surface has no bits in the engine. Only its owner dhsurf, size and format are recorded.
extern "C" HSURF EngCreateDeviceSurface(DHSURF owner, SIZEL size, ULONG format) {
  if (BitsPerPixel(format) == 0 || size.cx <= 0 || size.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  SURFOBJ& so = surface->obj;
  so.dhsurf = owner;
  so.sizlBitmap = size;
  so.iBitmapFormat = format;
  so.iType = STYPE_DEVICE;
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  const ULONG_PTR id = t.next++;
  so.hsurf = reinterpret_cast<HSURF>(id);
  t.surfaces.emplace(id, std::move(surface));
  return reinterpret_cast<HSURF>(id);
}

extern "C" BOOL EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  Surface* s = FindSurface(t, surface);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The device handle is stored without being checked.
  s->obj.hdev = device;
  s->hooks = hooks;
  return TRUE;
}

extern "C" BOOL EngDeleteSurface(HSURF surface) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  // Erasing destroys the record, so any SURFOBJ pointer taken from EngLockSurface for this handle
  // must not be used afterwards.
  if (t.surfaces.erase(reinterpret_cast<ULONG_PTR>(surface)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" SURFOBJ* EngLockSurface(HSURF surface) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  // The table's lock is held only for the lookup. The returned pointer stays usable until the
  // surface is deleted, which is also why EngUnlockSurface has nothing to do.
  Surface* s = FindSurface(t, surface);
  return s ? &s->obj : nullptr;
}

extern "C" void EngUnlockSurface(SURFOBJ* /*surface*/) {}

extern "C" HPALETTE EngCreatePalette(ULONG mode, ULONG cColors, ULONG* colors, FLONG /*red*/, FLONG /*green*/,
                                     FLONG /*blue*/) {
  if (mode != PAL_INDEXED && mode != PAL_BITFIELDS && mode != PAL_RGB && mode != PAL_BGR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only indexed palettes keep colours, between 1 and 256 of them. Other modes store none, so
  // QueryPalette reports a count of zero for them.
  if (mode == PAL_INDEXED && (cColors == 0 || cColors > 256)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_unique<Palette>();
  palette->mode = mode;
  if (mode == PAL_INDEXED) {
    if (colors) {
      palette->colors.assign(colors, colors + cColors);
    } else {
      // Without a colour array the entries are zeros.
      palette->colors.assign(cColors, 0);
    }
  }
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  const ULONG_PTR id = t.next++;
  t.palettes.emplace(id, std::move(palette));
  return reinterpret_cast<HPALETTE>(id);
}

extern "C" BOOL EngDeletePalette(HPALETTE palette) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.palettes.erase(reinterpret_cast<ULONG_PTR>(palette)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace mfp::ddi {

BOOL QuerySurface(HSURF surface, SurfaceInfo* info) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  Surface* s = FindSurface(t, surface);
  // A null `info` fails the same way as an unknown handle, without setting an error.
  if (!s || !info) return FALSE;
  info->type = s->obj.iType;
  info->format = s->obj.iBitmapFormat;
  info->size = s->obj.sizlBitmap;
  info->delta = s->obj.lDelta;
  info->owner = s->obj.dhsurf;
  info->device = s->obj.hdev;
  info->hooks = s->hooks;
  return TRUE;
}

BOOL QueryPalette(HPALETTE palette, ULONG* mode, ULONG* colors, ULONG maxColors, ULONG* count) {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.palettes.find(reinterpret_cast<ULONG_PTR>(palette));
  if (it == t.palettes.end()) return FALSE;
  const Palette& p = *it->second;
  if (mode) *mode = p.mode;
  // The count is the palette's full size even when maxColors cuts the copy short, so a caller can
  // ask again with a large enough buffer.
  if (count) *count = static_cast<ULONG>(p.colors.size());
  for (ULONG i = 0; colors && i < maxColors && i < p.colors.size(); ++i) colors[i] = p.colors[i];
  return TRUE;
}

std::size_t LiveSurfaces() {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.surfaces.size();
}

std::size_t LivePalettes() {
  ObjectTable& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.palettes.size();
}

}  // namespace mfp::ddi
