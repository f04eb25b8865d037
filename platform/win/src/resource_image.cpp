// Bitmap and icon resources: packed bitmaps in the module, decoded into the
// pictures that bitmap and icon handles stand for.
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "module_internal.h"
#include "win/error.h"
#include "win/image.h"

namespace mfp {
namespace {

std::u16string Widen(LPCSTR name) { return AnsiToUtf16(name); }

Image* Decode(HINSTANCE module, LPCWSTR name, LPCWSTR type, Image* out);
// A module's icon resource, decoded once and handed out again: LoadIcon's
// icons are shared and their callers never destroy them. An entry is
// trusted only while the module still holds the same resource bytes, so a
// module loaded again where a released one was gets its own icons.
HICON SharedModuleIcon(HINSTANCE module, LPCWSTR name);
// The stock icons: a 32 x 32 disc in the icon's colour on a clear ground.
HICON StockIcon(WORD id);

}  // namespace
}  // namespace mfp

using namespace mfp;

extern "C" HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  Image image;
  if (!Decode(module, name, RT_BITMAP, &image)) return nullptr;
  HBITMAP h = NewBitmapHandle(std::move(image));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

extern "C" HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadBitmapW(module, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = Widen(name);
  return LoadBitmapW(module, wide.c_str());
}

// With no module, the stock icons (IDI_APPLICATION ...) are answered.
extern "C" HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  if (!module && IS_INTRESOURCE(name) && LOWORD(reinterpret_cast<ULONG_PTR>(name)) >= 32512)
    return StockIcon(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
  return SharedModuleIcon(module, name);
}

namespace mfp {
// A cursor of a module's resources: a private copy its owner destroys.
HICON LoadModuleCursor(HINSTANCE module, LPCWSTR name) {
  Image image;
  if (!Decode(module, name, RT_ICON, &image)) return nullptr;
  HICON h = NewIconHandle(std::move(image));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}
}  // namespace mfp

extern "C" HICON LoadIconA(HINSTANCE module, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadIconW(module, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = Widen(name);
  return LoadIconW(module, wide.c_str());
}

namespace mfp {
namespace {

Image* Decode(HINSTANCE module, LPCWSTR name, LPCWSTR type, Image* out) {
  const ResModuleData* data = ResourcesOf(module);
  if (!data) return nullptr;
  const ResEntry* e = FindEntry(data, type, name);
  if (!e) return nullptr;
  if (!DecodePackedDib(e->data, e->size, out)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return out;
}

HICON SharedModuleIcon(HINSTANCE module, LPCWSTR name) {
  struct Shared {
    const void* data;
    std::size_t size;
    HICON icon;
  };
  using Key = std::tuple<HINSTANCE, ULONG_PTR, std::u16string>;
  static std::mutex lock;
  static auto& cache = *new std::map<Key, Shared>;  // lives as long as the process
  const ResModuleData* data = ResourcesOf(module);
  if (!data) return nullptr;
  const ResEntry* e = FindEntry(data, RT_ICON, name);
  if (!e) return nullptr;
  const Key key = IS_INTRESOURCE(name) ? Key{module, reinterpret_cast<ULONG_PTR>(name), {}}
                                       : Key{module, 0, std::u16string(name)};
  std::lock_guard<std::mutex> hold(lock);
  auto it = cache.find(key);
  if (it != cache.end() && it->second.data == e->data && it->second.size == e->size) return it->second.icon;
  Image image;
  if (!DecodePackedDib(e->data, e->size, &image)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HICON h = NewSharedIconHandle(std::move(image));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  cache[key] = Shared{e->data, e->size, h};
  return h;
}

HICON StockIcon(WORD id) {
  struct Stock {
    WORD id;
    BYTE r, g, b;
  };
  static constexpr Stock kStock[] = {
      {32512, 0x3C, 0x78, 0xC8}, {32513, 0xD0, 0x20, 0x20}, {32514, 0x20, 0x60, 0xD0},
      {32515, 0xF0, 0xC0, 0x10}, {32516, 0x20, 0x60, 0xD0}};
  // Stock icons are shared: made once, handed out again, never destroyed.
  static HICON made[std::size(kStock)] = {};
  for (std::size_t k = 0; k < std::size(kStock); ++k) {
    const Stock& s = kStock[k];
    if (s.id != id) continue;
    if (made[k]) return made[k];
    Image image;
    image.width = image.height = 32;
    image.bitsPerPixel = 32;
    image.stride = 128;
    image.hasAlpha = true;
    image.bits.assign(32 * 128, 0);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int dx = 2 * x - 31, dy = 2 * y - 31;
        if (dx * dx + dy * dy > 30 * 30) continue;
        BYTE* p = &image.bits[static_cast<std::size_t>(y) * 128 + 4 * static_cast<std::size_t>(x)];
        p[0] = s.b;
        p[1] = s.g;
        p[2] = s.r;
        p[3] = 0xFF;
      }
    }
    return made[k] = NewIconHandle(std::move(image));
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace

bool IsStockIcon(HICON icon) {
  if (!icon) return false;
  for (WORD id = 32512; id <= 32516; ++id)
    if (StockIcon(id) == icon) return true;
  return false;
}

}  // namespace mfp
