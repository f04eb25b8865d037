// The engine's fills, strokes and block transfers on a 1-bit bitmap give,
// pixel for pixel, what the plain model gives: Cairo's antialias-free
// coverage of the shape within the clip, and at every covered pixel the ROP3
// of the halftoned brush (P), the halftoned source (S) and the page (D).
// Shapes, clips, brushes and raster operations are drawn from a seeded
// generator so that spans start and end at every bit position of a byte.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ddi/engine.h"
#include "ddi/objects.h"
#include "path_internal.h"

namespace {

using mfp::ddi::Halftone;

// 203 is not a multiple of 8 (25 bytes and 3 bits), so spans also end inside the last, partly used
// byte of each row.
constexpr LONG kW = 203, kH = 157;
// Indexed by the low four bits of a mix, so mix 16 lands at 0; each entry is a ROP3 whose bits for
// S=0 and S=1 agree, so it combines only P and D.
constexpr BYTE kRop2To3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// Owns a locked top-down bitmap; the destructor unlocks the surface before deleting its handle.
struct Surface {
  HSURF hs = nullptr;
  SURFOBJ* so = nullptr;
  Surface(LONG w, LONG h, ULONG format) {
    hs = reinterpret_cast<HSURF>(EngCreateBitmap({w, h}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(hs);
  }
  ~Surface() {
    EngUnlockSurface(so);
    EngDeleteSurface(hs);
  }
  // Rows are lDelta bytes apart, counted from the top because the bitmap is top-down.
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(so->pvScan0) + y * so->lDelta; }
  // The high bit is the leftmost pixel: x=10 reads byte 1 shifted right by 5.
  int Bit(LONG x, LONG y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// The model's page: one byte per pixel, 0 or 1.
using Page = std::vector<BYTE>;

// Unpacks one bit per pixel into one byte per pixel, so row padding past kW never enters a
// comparison.
Page Snapshot(const Surface& s) {
  Page p(kW * kH);
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) p[y * kW + x] = static_cast<BYTE>(s.Bit(x, y));
  return p;
}

// Coverage of the whole page: `shape` adds and fills or strokes a path.
template <typename ShapeFn>
std::vector<BYTE> Coverage(const std::vector<RECTL>& clip, ShapeFn shape) {
  // The A8 stride can exceed kW, so cov is indexed by stride and out by kW.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, kW);
  std::vector<BYTE> cov(stride * kH, 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(cov.data(), CAIRO_FORMAT_A8, kW, kH, stride);
  cairo_t* cr = cairo_create(s);
  // All rectangles go into one path under the default winding rule, so overlapping rectangles clip
  // to their union; an empty list leaves the page unclipped.
  if (!clip.empty()) {
    for (const RECTL& r : clip) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
  }
  // Without antialiasing each pixel is fully in or out; the clip rectangles lie on whole pixels,
  // so they need no antialiasing either.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  shape(cr);
  cairo_destroy(cr);
  // Pending drawing must reach cov before it is read below.
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  std::vector<BYTE> out(kW * kH);
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) out[y * kW + x] = cov[y * stride + x] >= 128;
  return out;
}

// For each covered pixel, bit P*4+S*2+D of rop3 is the new page bit; with 0xCC, P=0, S=1 and D=0
// select bit 2, which is 1, the source.
template <typename PFn, typename SFn>
void ModelApply(Page& page, const std::vector<BYTE>& cov, BYTE rop3, PFn p, SFn s) {
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) {
      if (!cov[y * kW + x]) continue;
      BYTE& d = page[y * kW + x];
      d = (rop3 >> (p(x, y) * 4 + s(x, y) * 2 + d)) & 1;
    }
}

// A fixed seed gives every run the same shapes, so a failing round number can be replayed.
struct Case {
  std::mt19937 rng;
  explicit Case(unsigned seed) : rng(seed) {}
  // Inclusive at both ends: Int(0, 3) yields 0 to 3.
  LONG Int(LONG lo, LONG hi) { return lo + static_cast<LONG>(rng() % static_cast<unsigned>(hi - lo + 1)); }
  // A clip: none, one rectangle, or overlapping rectangles.
  std::vector<RECTL> Clip() {
    std::vector<RECTL> rects;
    const int n = Int(0, 3);
    for (int i = 0; i < n; ++i) {
      // Rectangles may start 10 pixels above or left of the page and run past its far edges.
      const LONG l = Int(-10, kW), t = Int(-10, kH);
      rects.push_back({l, t, l + Int(1, 120), t + Int(1, 90)});
    }
    return rects;
  }
};

// No rectangles means a null clip, the same unclipped case that Coverage models.
CLIPOBJ* MakeClip(const std::vector<RECTL>& rects) {
  return rects.empty() ? nullptr : mfp::ddi::CreateRegionClip(rects.data(), static_cast<ULONG>(rects.size()));
}

TEST(EngineSpans, FillsAndStrokesMatchTheModel) {
  Surface page(kW, kH, BMF_1BPP);
  // The page, padding included, starts with every bit set.
  std::memset(page.so->pvScan0, 0xFF, static_cast<std::size_t>(page.so->lDelta) * kH);
  // An 8-bit 5 x 3 pattern of grays for the pattern brush.
  Surface pattern(5, 3, BMF_8BPP);
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 5; ++x) pattern.Row(y)[x] = static_cast<BYTE>(x * 60 + y * 20);
  // The model starts as a copy of the page, and both change each round.
  Page model = Snapshot(page);
  Case c(7);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const std::vector<RECTL> clipRects = c.Clip();
    CLIPOBJ* clip = MakeClip(clipRects);
    // Four grays with equal channels: 0, 0x555555, 0xAAAAAA and 0xFFFFFF.
    const ULONG color = static_cast<ULONG>(c.Int(0, 3)) * 0x555555u;
    // About one round in five uses the pattern brush.
    const bool usePattern = c.Int(0, 4) == 0;
    BRUSHOBJ* brush = usePattern ? mfp::ddi::CreatePatternBrush(nullptr, page.so, pattern.so, nullptr, 0)
                                 : mfp::ddi::CreateSolidBrush(color);
    POINTL org = {c.Int(-3, 9), c.Int(-3, 9)};
    // The model reads only the low four bits; 0x0D sits in the next byte.
    const MIX mix = static_cast<MIX>(c.Int(0, 15) | 0x0D00);
    PATHOBJ* path = mfp::ddi::CreatePath();
    std::vector<POINTFIX> pts;
    const int kind = c.Int(0, 3);
    if (kind == 0) {  // a rectangle on whole pixels
      const LONG l = c.Int(-20, kW), t = c.Int(-20, kH);
      mfp::ddi::PathAddRect(path, {l, t, l + c.Int(1, 90), t + c.Int(1, 70)});
    } else if (kind == 1) {  // a rectangle between pixels
      // Coordinates here are in sixteenths of a pixel; the smallest extent, 8, is half a pixel.
      const LONG l = c.Int(-20 * 16, kW * 16), t = c.Int(-20 * 16, kH * 16);
      const LONG r = l + c.Int(8, 90 * 16), b = t + c.Int(8, 70 * 16);
      mfp::ddi::PathMoveTo(path, {l, t});
      mfp::ddi::PathLineTo(path, {r, t});
      mfp::ddi::PathLineTo(path, {r, b});
      mfp::ddi::PathLineTo(path, {l, b});
      mfp::ddi::PathCloseFigure(path);
    } else {  // a polygon, with a curve for kind 3
      const int n = c.Int(3, 7);
      // Vertices reach up to 10 pixels (160 sixteenths) beyond each edge of the page.
      mfp::ddi::PathMoveTo(path, {c.Int(-160, kW * 16 + 160), c.Int(-160, kH * 16 + 160)});
      for (int i = 1; i < n; ++i)
        mfp::ddi::PathLineTo(path, {c.Int(-160, kW * 16 + 160), c.Int(-160, kH * 16 + 160)});
      if (kind == 3)
        mfp::ddi::PathBezierTo(path, {c.Int(0, kW * 16), c.Int(0, kH * 16)}, {c.Int(0, kW * 16), c.Int(0, kH * 16)},
                               {c.Int(0, kW * 16), c.Int(0, kH * 16)});
      mfp::ddi::PathCloseFigure(path);
    }
    const bool stroke = c.Int(0, 2) == 0;
    const bool winding = c.Int(0, 1) == 1;
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    // Pen widths run from 1 to 9 whole pixels.
    la.elWidth.e = static_cast<float>(c.Int(1, 9));
    la.iJoin = JOIN_ROUND;
    la.iEndCap = ENDCAP_ROUND;
    // The model's coverage, from the same path records.
    const std::vector<BYTE> cov = Coverage(clipRects, [&](cairo_t* cr) {
      // The model replays the engine's own path records, so both see the same points, curve
      // included.
      PATHOBJ_vEnumStart(path);
      PATHDATA pd;
      BOOL more;
      do {
        more = PATHOBJ_bEnum(path, &pd);
        ULONG i = 0;
        // A subpath's first point is a move; later points in the record continue from it.
        if (pd.flags & PD_BEGINSUBPATH) {
          cairo_move_to(cr, pd.pptfx[0].x / 16.0, pd.pptfx[0].y / 16.0);
          i = 1;
        }
        if (pd.flags & PD_BEZIERS) {
          // Bézier points come in threes: two control points, then an end point.
          for (; i + 2 < pd.count; i += 3)
            cairo_curve_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0, pd.pptfx[i + 1].x / 16.0,
                           pd.pptfx[i + 1].y / 16.0, pd.pptfx[i + 2].x / 16.0, pd.pptfx[i + 2].y / 16.0);
        } else {
          for (; i < pd.count; ++i) cairo_line_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0);
        }
        // A figure is closed only on the record that both ends the subpath and carries the close
        // flag.
        if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) cairo_close_path(cr);
      } while (more);
      if (stroke) {
        cairo_set_line_width(cr, la.elWidth.e);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
      } else {
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
      }
    });
    // The low byte serves as the gray because all three channels of each solid color are equal.
    const int gray = (color & 0xFF);
    ModelApply(
        model, cov, kRop2To3[mix & 15],
        [&](LONG x, LONG y) {
          if (!usePattern) return Halftone(gray, x, y);
          // Pattern tiling counts from the brush origin; the second modulo keeps the index
          // non-negative, e.g. x=0, org.x=9 gives -9 % 5 = -4, then (−4+5) % 5 = 1.
          const LONG px = ((x - org.x) % 5 + 5) % 5, py = ((y - org.y) % 3 + 3) % 3;
          return Halftone(pattern.Row(py)[px], x, y);
        },
        [](LONG, LONG) { return 0; });
    if (stroke) {
      ASSERT_TRUE(EngStrokePath(page.so, path, clip, nullptr, brush, &org, &la, mix));
    } else {
      ASSERT_TRUE(EngFillPath(page.so, path, clip, brush, &org, mix, winding ? FP_WINDINGMODE : FP_ALTERNATEMODE));
    }
    // The whole page is compared each round, so a stray write anywhere fails it.
    ASSERT_EQ(Snapshot(page), model);
    EngDeletePath(path);
    mfp::ddi::DeleteBrush(brush);
    if (clip) mfp::ddi::DeleteClip(clip);
  }
}

TEST(EngineSpans, BlockTransfersMatchTheModel) {
  Surface page(kW, kH, BMF_1BPP);
  // Alternating bits make the page (D) differ from pixel to pixel.
  std::memset(page.so->pvScan0, 0x5A, static_cast<std::size_t>(page.so->lDelta) * kH);
  // Sources of every format, filled with a ramp so that gray varies.
  const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
  // Palettes: black and white, the two swapped, both black, and a gray.
  const ULONG palettes[4][4] = {{0x000000, 0xFFFFFF, 0x0000FF, 0x80FF00},
                                {0xFFFFFF, 0x000000, 0x0000FF, 0x80FF00},
                                {0x000000, 0x000000, 0xFFFFFF, 0x80FF00},
                                {0x808080, 0xFFFFFF, 0x000000, 0x80FF00}};
  XLATEOBJ* xlates[4];
  // One translation per palette, shared by all rounds and deleted after the loop.
  for (int i = 0; i < 4; ++i) xlates[i] = mfp::ddi::CreateXlate(palettes[i], 4);
  Page model = Snapshot(page);
  Case c(11);
  for (int round = 0; round < 240; ++round) {
    SCOPED_TRACE(round);
    const ULONG format = formats[c.Int(0, 5)];
    const LONG sw = c.Int(1, 40), sh = c.Int(1, 30);
    Surface src(sw, sh, format);
    const LONG bytes = src.so->lDelta;
    for (LONG y = 0; y < sh; ++y)
      for (LONG i = 0; i < bytes; ++i) src.Row(y)[i] = static_cast<BYTE>(c.rng());
    if (format == BMF_4BPP || format == BMF_8BPP)  // indices within the palette
      for (LONG y = 0; y < sh; ++y)
        for (LONG i = 0; i < bytes; ++i) src.Row(y)[i] &= format == BMF_4BPP ? 0x33 : 0x03;
    const int which = c.Int(0, 7);
    // A translation applies only to 8-bit or smaller sources and only when which is below 4;
    // otherwise the model takes the gray from the pixel value itself.
    XLATEOBJ* px = (format <= BMF_8BPP && which < 4) ? xlates[which] : nullptr;
    const ULONG* palette = palettes[which & 3];
    const std::vector<RECTL> clipRects = c.Clip();
    CLIPOBJ* clip = MakeClip(clipRects);
    BRUSHOBJ* brush = mfp::ddi::CreateSolidBrush(static_cast<ULONG>(c.Int(0, 4)) * 0x3F3F3Fu);
    const LONG l = c.Int(-20, kW - 10), t = c.Int(-20, kH - 10);
    RECTL dst = {l, t, l + c.Int(1, 100), t + c.Int(1, 80)};
    // The source rectangle may start 3 pixels before the source and reach 3 past it.
    RECTL srcRect = {c.Int(-3, sw - 1), c.Int(-3, sh - 1), 0, 0};
    srcRect.right = srcRect.left + c.Int(1, sw + 3);
    srcRect.bottom = srcRect.top + c.Int(1, sh + 3);
    const bool stretch = c.Int(0, 1) == 1;
    // A stretch always copies the source.
    const BYTE rop3 = stretch ? 0xCC : static_cast<BYTE>(c.Int(0, 255));
    // A transfer at the source's size: the target takes the source
    // rectangle's size, which may reach past the source.
    if (!stretch) dst = {l, t, l + (srcRect.right - srcRect.left), t + (srcRect.bottom - srcRect.top)};
    // The model: the source's visible part scaled onto the target.
    const RECTL s = {std::max<LONG>(srcRect.left, 0), std::max<LONG>(srcRect.top, 0),
                     std::min<LONG>(srcRect.right, sw), std::min<LONG>(srcRect.bottom, sh)};
    // Shifting by 2 lines up each S=1 bit with its S=0 bit; 0xF0 gives 0x30 on both sides (no
    // source), 0xCC gives 0x33 against 0x00 (needs source).
    const bool needSource = ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
    // When the source is needed but its visible part is empty, the model leaves the page
    // unchanged.
    if (!needSource || (s.left < s.right && s.top < s.bottom)) {
      const std::vector<BYTE> cov = Coverage(clipRects, [&](cairo_t* cr) {
        cairo_rectangle(cr, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
        cairo_fill(cr);
      });
      const int gray = mfp::ddi::GrayOfRgb(brush->iSolidColor);
      // Neither extent can be zero: both are at least 1.
      const int64_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
      ModelApply(
          model, cov, rop3, [&](LONG x, LONG y) { return Halftone(gray, x, y); },
          [&](LONG x, LONG y) {
            if (!needSource) return 0;
            // Nearest-neighbour mapping: with dw=100, a visible width of 40 and x−dst.left=57, the
            // column is s.left + 57*40/100 = s.left + 22.
            const LONG sx = static_cast<LONG>(s.left + (x - dst.left) * (s.right - s.left) / dw);
            const LONG sy = static_cast<LONG>(s.top + (y - dst.top) * (s.bottom - s.top) / dh);
            const BYTE* row = src.Row(sy);
            ULONG v = 0;
            int g = 0;
            switch (format) {
              case BMF_1BPP:
                v = (row[sx >> 3] >> (7 - (sx & 7))) & 1;
                // With a translation, -1 defers the gray to the palette lookup below.
                g = px ? -1 : static_cast<int>(v * 255);
                break;
              case BMF_4BPP:
                // The high nibble holds the left pixel of each pair.
                v = (row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 15;
                g = px ? -1 : static_cast<int>(v * 17);
                break;
              case BMF_8BPP:
                v = row[sx];
                g = px ? -1 : static_cast<int>(v);
                break;
              case BMF_16BPP: {
                // A little-endian 5-5-5 pixel is widened to 8 bits per channel with red in the low
                // byte: bits 10–14, 5–9 and 0–4 each land in the top five bits of their byte.
                const ULONG p = row[2 * sx] | (row[2 * sx + 1] << 8);
                g = mfp::ddi::GrayOfRgb(((p >> 7) & 0xF8) | (((p >> 2) & 0xF8) << 8) | (((p << 3) & 0xF8) << 16));
                break;
              }
              case BMF_24BPP:
                // File order is blue, green, red, so byte +2 is red and goes in the low byte.
                g = mfp::ddi::GrayOfRgb(row[3 * sx + 2] | (row[3 * sx + 1] << 8) | (row[3 * sx] << 16));
                break;
              default: g = mfp::ddi::GrayOfRgb(row[4 * sx + 2] | (row[4 * sx + 1] << 8) | (row[4 * sx] << 16));
            }
            // An index past the four entries reads as 0xFFFFFFFF.
            if (g < 0) g = mfp::ddi::GrayOfRgb(v < 4 ? palette[v] : 0xFFFFFFFFu);
            return Halftone(g, x, y);
          });
    }
    if (stretch) {
      ASSERT_TRUE(EngStretchBlt(page.so, src.so, nullptr, clip, px, nullptr, nullptr, &dst, &srcRect, nullptr, 4));
    } else {
      // The source point is the source rectangle's corner, which may be negative.
      POINTL at = {srcRect.left, srcRect.top};
      ASSERT_TRUE(EngBitBlt(page.so, src.so, nullptr, clip, px, &dst, &at, nullptr, brush, nullptr, rop3));
    }
    ASSERT_EQ(Snapshot(page), model);
    mfp::ddi::DeleteBrush(brush);
    if (clip) mfp::ddi::DeleteClip(clip);
  }
  for (XLATEOBJ* x : xlates) mfp::ddi::DeleteXlate(x);
}

}  // namespace
