// Block transfers on a printer DC: rectangle fills with a brush (FillRect,
// PatBlt) and device-independent bitmaps (StretchDIBits), turned into the
// driver's DrvBitBlt, DrvCopyBits and DrvStretchBlt when the page surface
// hooks them, else into the engine's own transfers into the page bitmap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/printdc.h"
#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

using PFN_DrvBitBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                               BRUSHOBJ*, POINTL*, ROP4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                   RECTL*, RECTL*, POINTL*, ULONG);

// The largest picture side accepted, as for other device-independent bitmaps.
constexpr LONG kMaxSide = 32767;

// A raster code is a truth table over pattern, source and destination, and these tests compare its
// halves for each input. For 0xCC, UsesSource compares 0x33 with 0x00 and is true, while
// UsesPattern compares 0xC with 0xC and is false; 0xF0 gives the opposite answers.
bool UsesSource(BYTE rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
bool UsesPattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

// A brush-only transfer (no source) over `box` (device pixels).
BOOL BrushBlt(PageCall& call, const RECTL& box, HBRUSH handle, BYTE rop3) {
  // An empty box, or a call whose clip shows nothing, succeeds without drawing.
  if (!call.visible || box.left >= box.right || box.top >= box.bottom) return TRUE;
  CallBrush brush;
  BRUSHOBJ* pbo = nullptr;
  // A brush is made only when the code reads the pattern; otherwise pbo stays null.
  if (UsesPattern(rop3)) {
    if (!MakeBrush(call, handle, &brush)) return TRUE;  // the null brush paints nothing
    pbo = brush.obj;
  }
  RECTL target = box;
  // Putting the same code in both bytes makes foreground and background act alike, so 0xF0 becomes
  // 0xF0F0.
  const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  auto drv = reinterpret_cast<PFN_DrvBitBlt>(ddi::DriverEntry(call.device->driver, INDEX_DrvBitBlt));
  // The driver's DrvBitBlt is used only when the surface hooks HOOK_BITBLT and the driver exports
  // the entry; otherwise EngBitBlt draws into the page bitmap.
  if ((call.hooks & HOOK_BITBLT) && drv)
    return drv(call.so, nullptr, nullptr, call.clip, nullptr, &target, nullptr, nullptr, pbo, &call.brushOrg, rop4);
  return EngBitBlt(call.so, nullptr, nullptr, call.clip, nullptr, &target, nullptr, nullptr, pbo, &call.brushOrg,
                   rop4);
}

// The far corner is summed in 64 bits and rejected if it leaves the 32-bit range. Both corners
// then go through ToDevice, and min and max order them: under an identity mapping, x 10 with cx -4
// gives left 6 and right 10.
bool DeviceRect(const Dc* dc, long long x, long long y, long long cx, long long cy, RECTL* out) {
  POINTL a, b;
  if (x + cx < INT32_MIN || x + cx > INT32_MAX || y + cy < INT32_MIN || y + cy > INT32_MAX) return false;
  if (!ToDevice(dc, static_cast<LONG>(x), static_cast<LONG>(y), &a) ||
      !ToDevice(dc, static_cast<LONG>(x + cx), static_cast<LONG>(y + cy), &b))
    return false;
  *out = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

// Unsupported depths map to 0, which PrinterStretchDIBits treats as a rejected header.
ULONG FormatOf(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// The rows [top, bottom) of a device-independent bitmap as a top-down
// engine bitmap, with the translation of its colour table. `bits` holds
// the picture's rows as the header lays them out (the caller vouches for
// that, as on the platform).
struct SourceBitmap {
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  XLATEOBJ* xlate = nullptr;
  // Frees whatever LoadSource managed to create, so every return from PrinterStretchDIBits after
  // the load releases the source.
  ~SourceBitmap() {
    if (xlate) ddi::DeleteXlate(xlate);
    if (surface) EngDeleteSurface(surface);
  }
};

// The engine bitmap holds only rows top to bottom, at full picture width.
bool LoadSource(const BITMAPINFO* info, const void* bits, LONG top, LONG bottom, SourceBitmap* out) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bpp = h.biBitCount;
  const ULONG format = FormatOf(bpp);
  const LONG width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Rows are padded to whole 32-bit words: width 10 at 24 bits per pixel gives (240 + 31) / 32 * 4
  // = 32 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
  out->surface = reinterpret_cast<HSURF>(
      EngCreateBitmap(SIZEL{width, bottom - top}, static_cast<LONG>(stride), format, BMF_TOPDOWN, nullptr));
  out->so = out->surface ? EngLockSurface(out->surface) : nullptr;
  if (!out->so) return false;
  const BYTE* from = static_cast<const BYTE*>(bits);
  // Row y of the picture in top-down order lands at row y - top. For a bottom-up picture of height
  // 100, row 0 is read from stored row 99.
  for (LONG y = top; y < bottom; ++y) {
    // Bottom-up pictures store their last row first.
    const LONG stored = h.biHeight < 0 ? y : height - 1 - y;
    std::memcpy(static_cast<BYTE*>(out->so->pvScan0) + static_cast<std::size_t>(y - top) * out->so->lDelta,
                from + static_cast<std::size_t>(stored) * stride, stride);
  }
  // Palette depths get a table of 2^bpp entries, and biClrUsed counts only when it is non-zero and
  // smaller than that. So an 8-bit picture with biClrUsed 16 reads 16 colours and leaves 240
  // entries zero. Each colour packs red into the low byte.
  if (bpp <= 8) {
    const ULONG colors = h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
    std::vector<ULONG> table(1u << bpp, 0);
    for (ULONG i = 0; i < colors; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      table[i] = static_cast<ULONG>(q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16));
    }
    out->xlate = ddi::CreateXlate(table.data(), static_cast<ULONG>(table.size()));
  } else {
    // Deeper pictures carry their colours in the pixels and get the trivial translation.
    out->xlate = ddi::CreateTrivialXlate();
  }
  return out->xlate != nullptr;
}

}  // namespace

// Width and height are computed in 64 bits, so right - left cannot overflow before DeviceRect. The
// fill uses code 0xF0, which reads the pattern and not a source.
BOOL PrinterFillRect(Dc* dc, const RECT& r, HBRUSH brush) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  RECTL box;
  if (!DeviceRect(dc, r.left, r.top, static_cast<long long>(r.right) - r.left,
                  static_cast<long long>(r.bottom) - r.top, &box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return BrushBlt(call, box, brush, 0xF0);
}

BOOL PrinterPatBlt(Dc* dc, RECT r, DWORD rop) {
  // The raster code sits in bits 16 to 23 of rop. Codes that read a source fail, since PatBlt has
  // none.
  const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  if (UsesSource(rop3)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PageCall call(dc);
  if (!call.ok) return FALSE;
  RECTL box;
  if (!DeviceRect(dc, r.left, r.top, r.right, r.bottom, &box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Paints with the brush currently selected into the DC.
  return BrushBlt(call, box, dc->state.brush, rop3);
}

// The source rectangle is in the picture's top-down rows. It is limited to
// the picture; the destination is normalised (mirroring is not offered).
// Same-size copies go to DrvCopyBits, scaled ones to DrvStretchBlt, other
// raster operations to DrvBitBlt (same size only).
int PrinterStretchDIBits(Dc* dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // Only colour tables given as DIB_RGB_COLORS are accepted.
  if (!info || !bits || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The header must be a plain BITMAPINFOHEADER with BI_RGB, one plane, a depth FormatOf knows and
  // sides within kMaxSide. A negative biHeight marks a top-down picture.
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1 || !FormatOf(h.biBitCount) ||
      h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  const bool copy = rop3 == 0xCC;
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The source rectangle, normalised and limited to the picture.
  long long sl = std::min<long long>(srcX, static_cast<long long>(srcX) + srcCx);
  long long sr = std::max<long long>(srcX, static_cast<long long>(srcX) + srcCx);
  long long st = std::min<long long>(srcY, static_cast<long long>(srcY) + srcCy);
  long long sb = std::max<long long>(srcY, static_cast<long long>(srcY) + srcCy);
  sl = std::max<long long>(sl, 0);
  st = std::max<long long>(st, 0);
  sr = std::min<long long>(sr, h.biWidth);
  sb = std::min<long long>(sb, height);
  PageCall call(dc);
  if (!call.ok) return 0;
  RECTL dest;
  if (!DeviceRect(dc, x, y, cx, cy, &dest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // When nothing is left to draw, the call still succeeds and returns the picture's height, the
  // same value a drawn call returns.
  if (sl >= sr || st >= sb || dest.left >= dest.right || dest.top >= dest.bottom || !call.visible) return static_cast<int>(height);
  const bool sameSize = sr - sl == dest.right - dest.left && sb - st == dest.bottom - dest.top;
  // Other raster codes go through DrvBitBlt, which neither scales nor takes a pattern here, so
  // they need equal sizes and a code that ignores the pattern.
  if (!copy && (!sameSize || UsesPattern(rop3))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SourceBitmap src;
  // Only rows st to sb are loaded. The source rectangle's top therefore becomes 0 in the loaded
  // bitmap, while its columns keep their x.
  if (!LoadSource(info, bits, static_cast<LONG>(st), static_cast<LONG>(sb), &src)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  RECTL srcRect{static_cast<LONG>(sl), 0, static_cast<LONG>(sr), static_cast<LONG>(sb - st)};
  POINTL srcPt{srcRect.left, 0};
  BOOL ok;
  if (copy && sameSize) {
    auto drv = reinterpret_cast<PFN_DrvCopyBits>(ddi::DriverEntry(call.device->driver, INDEX_DrvCopyBits));
    ok = (call.hooks & HOOK_COPYBITS) && drv ? drv(call.so, src.so, call.clip, src.xlate, &dest, &srcPt)
                                             : EngCopyBits(call.so, src.so, call.clip, src.xlate, &dest, &srcPt);
  } else if (copy) {
    auto drv = reinterpret_cast<PFN_DrvStretchBlt>(ddi::DriverEntry(call.device->driver, INDEX_DrvStretchBlt));
    POINTL htOrg{0, 0};
    // The DC's stretch mode is passed as the last argument of DrvStretchBlt or EngStretchBlt.
    const ULONG mode = static_cast<ULONG>(dc->state.stretchMode);
    ok = (call.hooks & HOOK_STRETCHBLT) && drv
             ? drv(call.so, src.so, nullptr, call.clip, src.xlate, nullptr, &htOrg, &dest, &srcRect, nullptr, mode)
             : EngStretchBlt(call.so, src.so, nullptr, call.clip, src.xlate, nullptr, &htOrg, &dest, &srcRect,
                             nullptr, mode);
  } else {
    const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
    auto drv = reinterpret_cast<PFN_DrvBitBlt>(ddi::DriverEntry(call.device->driver, INDEX_DrvBitBlt));
    ok = (call.hooks & HOOK_BITBLT) && drv
             ? drv(call.so, src.so, nullptr, call.clip, src.xlate, &dest, &srcPt, nullptr, nullptr, &call.brushOrg,
                   rop4)
             : EngBitBlt(call.so, src.so, nullptr, call.clip, src.xlate, &dest, &srcPt, nullptr, nullptr,
                         &call.brushOrg, rop4);
  }
  return ok ? static_cast<int>(height) : 0;
}

}  // namespace mfp::gdi
