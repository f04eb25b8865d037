// The engine objects a printer DC hands the driver for one drawing call: the
// page surface, the clip object made from the DC's clipping region, and
// brush objects made from GDI brushes (solid, hatched, pattern).
#include <algorithm>
#include <cstring>
#include <vector>

#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// 28.4 fixed point keeps 27 bits of integer part; one bit more is kept
// free so that sums of two coordinates cannot overflow.
constexpr LONG kMaxCoordinate = (1L << 25) - 1;

// The hatch lines of each hatch style, one byte per row, the leftmost pixel
// in the top bit.
constexpr BYTE kHatchRows[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                                  // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},             // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},             // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},             // HS_BDIAGONAL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},             // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},             // HS_DIAGCROSS
};
// The engine's hatch index for pattern brushes that are not hatches.
constexpr ULONG kPatternNotHatch = 6;

ULONG DeviceColor(const Dc* dc, COLORREF c) { return Resolve(const_cast<Dc*>(dc), c) & 0xFFFFFF; }

// A top-down bitmap for a brush pattern; NULL when out of memory.
HSURF NewPatternSurface(LONG w, LONG h, ULONG format, SURFOBJ** so) {
  HSURF s = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr));
  *so = s ? EngLockSurface(s) : nullptr;
  if (s && !*so) {
    EngDeleteSurface(s);
    return nullptr;
  }
  return s;
}

bool HatchBrush(PageCall& call, const BrushObj& b, CallBrush* out) {
  SURFOBJ* so = nullptr;
  out->pattern = NewPatternSurface(8, 8, BMF_1BPP, &so);
  if (!out->pattern) return false;
  const int hatch = b.hatch >= HS_HORIZONTAL && b.hatch <= HS_DIAGCROSS ? b.hatch : HS_HORIZONTAL;
  // Bit 0 is the hatch line, bit 1 the background.
  for (int y = 0; y < 8; ++y)
    static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = static_cast<BYTE>(~kHatchRows[hatch][y]);
  const ULONG colors[2] = {DeviceColor(call.dc, b.color), DeviceColor(call.dc, call.dc->state.bkColor)};
  out->xlate = ddi::CreateXlate(colors, 2);
  if (!out->xlate) return false;
  out->obj = ddi::CreatePatternBrush(call.device, call.so, so, out->xlate, static_cast<ULONG>(hatch));
  return out->obj != nullptr;
}

// A pattern of two colours at most goes to the driver as a 1-bit pattern
// with those colours, as a monochrome bitmap would; any other as 24 bits
// (blue, green, red).
bool PatternBrush(PageCall& call, const BrushObj& b, CallBrush* out) {
  const Image& img = b.pattern;
  if (img.width <= 0 || img.height <= 0 || img.stride < static_cast<std::size_t>(img.width) * 4 ||
      img.bits.size() < img.stride * static_cast<std::size_t>(img.height))
    return false;
  auto pixel = [&](int x, int y) {
    const BYTE* p = img.bits.data() + static_cast<std::size_t>(y) * img.stride + static_cast<std::size_t>(x) * 4;
    return static_cast<ULONG>(p[2] | (p[1] << 8) | (p[0] << 16));  // device colour, red low
  };
  std::vector<ULONG> colors;
  for (int y = 0; y < img.height && colors.size() <= 2; ++y)
    for (int x = 0; x < img.width && colors.size() <= 2; ++x)
      if (std::find(colors.begin(), colors.end(), pixel(x, y)) == colors.end()) colors.push_back(pixel(x, y));
  SURFOBJ* so = nullptr;
  if (colors.size() <= 2) {
    out->pattern = NewPatternSurface(img.width, img.height, BMF_1BPP, &so);
    if (!out->pattern) return false;
    if (colors.size() < 2) colors.push_back(colors[0]);
    for (int y = 0; y < img.height; ++y) {
      BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
      for (int x = 0; x < img.width; ++x)
        if (pixel(x, y) == colors[1]) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    out->xlate = ddi::CreateXlate(colors.data(), 2);
  } else {
    out->pattern = NewPatternSurface(img.width, img.height, BMF_24BPP, &so);
    if (!out->pattern) return false;
    for (int y = 0; y < img.height; ++y) {
      BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
      const BYTE* from = img.bits.data() + static_cast<std::size_t>(y) * img.stride;
      for (int x = 0; x < img.width; ++x) std::memcpy(row + 3 * x, from + 4 * x, 3);
    }
    out->xlate = ddi::CreateTrivialXlate();
  }
  if (!out->xlate) return false;
  out->obj = ddi::CreatePatternBrush(call.device, call.so, so, out->xlate, kPatternNotHatch);
  return out->obj != nullptr;
}

RECTL ToRectl(const RECT& r) { return RECTL{r.left, r.top, r.right, r.bottom}; }

}  // namespace

PageCall::PageCall(Dc* d, const RECTL* limit) : dc(d) {
  PrinterDc* p = d ? d->printer : nullptr;
  if (!p || !p->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  device = p->device;
  so = ddi::DeviceSurface(device);
  ddi::SurfaceInfo info{};
  if (!so || !ddi::QuerySurface(device->hsurf, &info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  hooks = info.hooks;
  RECT page = d->bounds;
  if (limit) {
    page = RECT{std::max(page.left, limit->left), std::max(page.top, limit->top), std::min(page.right, limit->right),
                std::min(page.bottom, limit->bottom)};
    if (page.left >= page.right || page.top >= page.bottom) {
      ok = true;  // nothing of the page is left to draw on
      return;
    }
  }
  if (!d->state.hasClip) {
    clip = limit ? ddi::CreateRectClip(ToRectl(page)) : ddi::CreateTrivialClip(ToRectl(page));
  } else {
    std::vector<RECTL> rects;
    for (const RECT& r : d->state.clip) {
      const RECT i{std::max(r.left, page.left), std::max(r.top, page.top), std::min(r.right, page.right),
                   std::min(r.bottom, page.bottom)};
      if (i.left < i.right && i.top < i.bottom) rects.push_back(ToRectl(i));
    }
    if (rects.empty()) {
      ok = true;  // nothing of the page is left to draw on
      return;
    }
    clip = rects.size() == 1 ? ddi::CreateRectClip(rects[0])
                             : ddi::CreateRegionClip(rects.data(), static_cast<ULONG>(rects.size()));
  }
  if (!clip) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  ok = true;
  visible = true;
}

PageCall::~PageCall() {
  if (clip) ddi::DeleteClip(clip);
}

CallBrush::~CallBrush() {
  if (obj) ddi::DeleteBrush(obj);
  if (xlate) ddi::DeleteXlate(xlate);
  if (pattern) EngDeleteSurface(pattern);
}

bool MakeBrush(PageCall& call, HBRUSH brush, CallBrush* out) {
  GdiObject* o = ObjectOf(ResolveBrush(brush), ObjKind::kBrush);
  if (!o || o->brush.style == BS_NULL) return false;
  const BrushObj& b = o->brush;
  bool made = false;
  if (b.style == BS_HATCHED) {
    made = HatchBrush(call, b, out);
  } else if (b.style == BS_PATTERN) {
    made = PatternBrush(call, b, out);
  } else {
    out->obj = ddi::CreateSolidBrush(DeviceColor(call.dc, b.color));
    made = out->obj != nullptr;
  }
  if (!made) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return made;
}

MIX MixOf(const Dc* dc) {
  const MIX rop2 = static_cast<MIX>(dc->state.rop2) & 0xFF;
  return rop2 | (rop2 << 8);
}

bool ToDevice(const Dc* dc, LONG x, LONG y, POINTL* out) {
  const long long dx = static_cast<long long>(x) + dc->state.viewportOrg.x;
  const long long dy = static_cast<long long>(y) + dc->state.viewportOrg.y;
  if (dx < -kMaxCoordinate || dx > kMaxCoordinate || dy < -kMaxCoordinate || dy > kMaxCoordinate) return false;
  *out = POINTL{static_cast<LONG>(dx), static_cast<LONG>(dy)};
  return true;
}

}  // namespace mfp::gdi
