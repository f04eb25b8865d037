// Direct glyph drawing on 1-bit pages (index 0 black, 1 white): see
// glyphblt.h. The result is the one the general transfer gives, pixel for
// pixel; only the work differs.
#include "glyphblt.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "path_internal.h"

namespace mfp::ddi {
namespace {

std::atomic<bool> g_directEnabled{true};

// The bit a solid brush gives at every pixel, or -1 when it is not uniform
// (a pattern brush, a gray).
int UniformBrushBit(const BRUSHOBJ* pbo) {
  if (!pbo || pbo->iSolidColor == BR_SOLID_NONE) return -1;
  return UniformHalftoneBit(GrayOfRgb(pbo->iSolidColor));
}

// Bits o .. o + 7 of a glyph row of `n` bytes, first bit highest; bits
// outside the row read as 0.
inline unsigned SourceByte(const BYTE* src, long long n, long long o) {
  const long long q = o >> 3;  // floor, also for a negative offset
  const unsigned r = static_cast<unsigned>(o & 7);
  const unsigned hi = q >= 0 && q < n ? src[q] : 0u;
  const unsigned lo = q + 1 >= 0 && q + 1 < n ? src[q + 1] : 0u;
  return (((hi << 8) | lo) << r >> 8) & 0xFFu;
}

// Writes glyph ink onto page pixels [x0, x1) of one row: `dst` is the page
// row, `src` the glyph row of `n` bytes whose first bit lies at page x `left`.
void WriteSpan(BYTE* dst, const BYTE* src, long long n, long long left, LONG x0, LONG x1, bool set) {
  const LONG firstByte = x0 >> 3, lastByte = (x1 - 1) >> 3;
  for (LONG b = firstByte; b <= lastByte; ++b) {
    unsigned mask = 0xFFu;
    if (b == firstByte) mask &= 0xFFu >> (x0 & 7);
    if (b == lastByte) mask &= (0xFF00u >> (((x1 - 1) & 7) + 1)) & 0xFFu;
    const unsigned ink = SourceByte(src, n, static_cast<long long>(b) * 8 - left) & mask;
    if (!ink) continue;
    dst[b] = static_cast<BYTE>(set ? (dst[b] | ink) : (dst[b] & ~ink));
  }
}

}  // namespace

void SetDirectGlyphsEnabled(bool on) { g_directEnabled.store(on, std::memory_order_relaxed); }
bool DirectGlyphsEnabled() { return g_directEnabled.load(std::memory_order_relaxed); }

bool PrepareDirectGlyphs(const SURFOBJ* pso, CLIPOBJ* pco, const BRUSHOBJ* pboFore, BYTE rop3, DirectGlyphs* out) {
  if (!DirectGlyphsEnabled() || !pso || !out) return false;
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0 || pso->iBitmapFormat != BMF_1BPP) return false;
  if (pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) return false;
  const int p = UniformBrushBit(pboFore);
  if (p < 0) return false;
  // Where the glyph has no ink the page must be kept; where it has ink the
  // result must not depend on the page, or leave it as it is.
  auto bit = [&](int s, int d) { return (rop3 >> (p * 4 + s * 2 + d)) & 1; };
  if (bit(0, 0) != 0 || bit(0, 1) != 1) return false;
  const int ink0 = bit(1, 0), ink1 = bit(1, 1);
  if (ink0 == ink1)
    out->ink = ink0 ? DirectGlyphs::Ink::kSet : DirectGlyphs::Ink::kClear;
  else if (ink0 == 0 && ink1 == 1)
    out->ink = DirectGlyphs::Ink::kKeep;
  else
    return false;  // inverting ink: left to the general transfer
  const RECTL page{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  auto clipped = [](const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  };
  out->rects.clear();
  if (!pco || pco->iDComplexity == DC_TRIVIAL) {
    out->rects.push_back(page);
    return true;
  }
  // The clip's own rectangles, read in place so that a driver's enumeration
  // of the same clip object is left where it was. Overlapping rectangles
  // are harmless: setting or clearing a bit twice gives the same page.
  const RECTL bounds = clipped(page, pco->rclBounds);
  for (const RECTL& r : AsEngineClip(pco)->rects) {
    const RECTL v = clipped(bounds, r);
    if (v.left < v.right && v.top < v.bottom) out->rects.push_back(v);
  }
  return true;
}

void DrawGlyphDirect(SURFOBJ* pso, const GLYPHBITS* gb, const POINTL& at, const DirectGlyphs& how) {
  if (how.ink == DirectGlyphs::Ink::kKeep) return;
  const LONG cx = gb->sizlBitmap.cx, cy = gb->sizlBitmap.cy;
  if (cx <= 0 || cy <= 0) return;
  const long long left = static_cast<long long>(at.x) + gb->ptlOrigin.x;
  const long long top = static_cast<long long>(at.y) + gb->ptlOrigin.y;
  const long long right = left + cx, bottom = top + cy;
  const long long rowBytes = (static_cast<long long>(cx) + 7) / 8;
  const bool set = how.ink == DirectGlyphs::Ink::kSet;
  for (const RECTL& r : how.rects) {
    // The rectangles lie within the page, so these fit in a LONG.
    const LONG x0 = static_cast<LONG>(std::max<long long>(left, r.left));
    const LONG x1 = static_cast<LONG>(std::min<long long>(right, r.right));
    const LONG y0 = static_cast<LONG>(std::max<long long>(top, r.top));
    const LONG y1 = static_cast<LONG>(std::min<long long>(bottom, r.bottom));
    if (x0 >= x1 || y0 >= y1) continue;
    for (LONG y = y0; y < y1; ++y) {
      BYTE* dst = static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
      const BYTE* src = gb->aj + static_cast<std::ptrdiff_t>((y - top) * rowBytes);
      WriteSpan(dst, src, rowBytes, left, x0, x1, set);
    }
  }
}

}  // namespace mfp::ddi
