// Block transfers with raster operations, flood fills and icons.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gdi_internal.h"
#include "printer_internal.h"

namespace mfp::gdi {
namespace {

// Evaluates a ternary raster operation on 32 bits at once: bit i of the
// operation's truth table is the result for pattern, source and destination
// bits (P << 2 | S << 1 | D) == i.
std::uint32_t Rop3(std::uint32_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Each set bit of the table ORs in the bits where P, S and D match that bit's index. For
  // example, 0xCC sets bits 2, 3, 6 and 7, which are exactly the indices with S set, so the result
  // is s.
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((table >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// Shifting by 2 pairs each index that has S set with the same index with S clear, and 0x33 keeps
// bits 0, 1, 4 and 5. Any differing pair means S matters: 0xCC gives 0x33 (true), and 0xF0 gives 0
// (false).
bool UsesSource(std::uint32_t table) { return (((table >> 2) ^ table) & 0x33) != 0; }
// Shifting by 4 pairs each index that has P set with its P-clear twin, and 0x0F masks the low
// half. 0xF0 gives 0x0F (uses the pattern) and 0xCC gives 0 (does not).
bool UsesPattern(std::uint32_t table) { return (((table >> 4) ^ table) & 0x0F) != 0; }

// Samples follow the destination rectangle row by row at index j * width + i. Combine leaves a
// destination pixel untouched wherever valid is false.
struct Sampled {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::vector<bool> valid;            // false where the source has no pixel
};

// Source pixels for a destination of w x h from the source rectangle, with
// mirroring for opposite signs and averaging when shrinking in halftone mode.
void Sample(Dc* src, int sx, int sy, int scx, int scy, int w, int h, bool flipX, bool flipY, bool average,
            Sampled* out) {
  out->width = w;
  out->height = h;
  // Everything starts invalid, so with no source surface or an off-surface source, Combine changes
  // nothing.
  out->pixels.assign(static_cast<std::size_t>(w) * h, 0);
  out->valid.assign(static_cast<std::size_t>(w) * h, false);
  if (!src || !src->surface) return;
  // Pending Cairo drawing must reach memory before pixels are read directly.
  cairo_surface_flush(src->surface);
  const int ox = src->origin.x + src->state.viewportOrg.x, oy = src->origin.y + src->state.viewportOrg.y;
  const int sw = cairo_image_surface_get_width(src->surface), sh = cairo_image_surface_get_height(src->surface);
  auto fetch = [&](int x, int y, std::uint32_t* p) {
    const int px = x + ox, py = y + oy;
    // Coordinates outside the surface give no sample, and the alpha byte is dropped.
    if (px < 0 || py < 0 || px >= sw || py >= sh) return false;
    *p = PixelRow(src->surface, py)[px] & 0x00FFFFFF;
    return true;
  };
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int ii = flipX ? w - 1 - i : i, jj = flipY ? h - 1 - j : j;
      // In averaging mode destination pixel ii covers source columns ii*scx/w up to (ii+1)*scx/w.
      // For example, scx=10 and w=4 at ii=1 averages columns 2 to 4.
      int x0 = static_cast<int>(static_cast<long long>(ii) * scx / w);
      int y0 = static_cast<int>(static_cast<long long>(jj) * scy / h);
      int x1 = average ? static_cast<int>(static_cast<long long>(ii + 1) * scx / w) : x0 + 1;
      int y1 = average ? static_cast<int>(static_cast<long long>(jj + 1) * scy / h) : y0 + 1;
      if (!average) {
        // Without averaging it takes the source pixel under the destination pixel's centre. With
        // scx=10, w=4, ii=1 that is 3*10/8 = column 3. Enlarging 2 to 4 maps ii=0..3 to columns 0,
        // 0, 1, 1.
        x0 = static_cast<int>((2LL * ii + 1) * scx / (2LL * w));
        y0 = static_cast<int>((2LL * jj + 1) * scy / (2LL * h));
        x1 = x0 + 1;
        y1 = y0 + 1;
      }
      // Averaging is chosen when either axis shrinks, so the other axis may be enlarging and give
      // an empty span (scy=2, h=4, jj=0 gives 0..0). Widen such a span to one pixel.
      if (x1 <= x0) x1 = x0 + 1;
      if (y1 <= y0) y1 = y0 + 1;
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          std::uint32_t p;
          if (!fetch(sx + x, sy + y, &p)) continue;
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
          ++n;
        }
      // If no pixel of the span lies on the source, the sample stays invalid.
      if (!n) continue;
      const std::size_t k = static_cast<std::size_t>(j) * w + i;
      // This is the truncating integer mean of each channel.
      out->pixels[k] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
      out->valid[k] = true;
    }
  }
}

// Combines source samples, the DC's brush and the destination with `rop`
// over the logical rectangle (x, y, w, h), honouring the clipping region.
bool Combine(Dc* dc, int x, int y, int w, int h, const Sampled* source, DWORD rop) {
  // The truth table is bits 16 to 23 of the raster operation.
  const std::uint32_t table = (rop >> 16) & 0xFF;
  // Pixels that are skipped stay at alpha 0, and painting with the default OVER operator leaves
  // the destination there unchanged.
  cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_t* pattern = nullptr;
  // The brush is painted into a w x h surface shifted by (-x, -y), so the tile phase matches the
  // brush at logical (x, y). If SetBrush draws nothing, the pattern stays at its zeroed pixels.
  if (UsesPattern(table)) {
    pattern = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* p = cairo_create(pattern);
    cairo_translate(p, -x, -y);
    if (SetBrush(p, dc, dc->state.brush)) cairo_paint(p);
    cairo_destroy(p);
    cairo_surface_flush(pattern);
  }
  cairo_surface_flush(dc->surface);
  const int ox = dc->origin.x + dc->state.viewportOrg.x, oy = dc->origin.y + dc->state.viewportOrg.y;
  const int dw = cairo_image_surface_get_width(dc->surface), dh = cairo_image_surface_get_height(dc->surface);
  for (int j = 0; j < h; ++j) {
    std::uint32_t* row = PixelRow(result, j);
    for (int i = 0; i < w; ++i) {
      row[i] = 0;
      const int px = x + i + ox, py = y + j + oy;
      // Pixels off the destination surface stay transparent.
      if (px < 0 || py < 0 || px >= dw || py >= dh) continue;
      const std::size_t k = static_cast<std::size_t>(j) * w + i;
      // Where the source had no pixel, the destination is kept.
      if (source && !source->valid[k]) continue;
      const std::uint32_t d = PixelRow(dc->surface, py)[px];
      const std::uint32_t s = source ? source->pixels[k] : 0;
      const std::uint32_t pat = pattern ? PixelRow(pattern, j)[i] : 0;
      // Only the low 24 bits come from the operation, and the pixel is forced opaque.
      row[i] = 0xFF000000u | (Rop3(table, pat, s, d) & 0x00FFFFFF);
    }
  }
  if (pattern) cairo_surface_destroy(pattern);
  cairo_surface_mark_dirty(result);
  {
    // Painting through Canvas applies the DC's bounds, its clipping region and the
    // logical-to-surface translation.
    Canvas c(dc);
    if (c.ok()) {
      cairo_set_source_surface(c.cr(), result, x, y);
      cairo_rectangle(c.cr(), x, y, w, h);
      cairo_fill(c.cr());
    }
  }
  cairo_surface_destroy(result);
  return true;
}

bool Stretch(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
  Dc* dc = DcOf(dest);
  if (!dc || !dc->surface) return false;
  const std::uint32_t table = (rop >> 16) & 0xFF;
  bool flipX = false, flipY = false;
  // A negative width mirrors the copy and moves x to the left edge. For example, x=10 and cx=-4
  // give x=7 and cx=4, covering 7 to 10.
  if (cx < 0) { x += cx + 1; cx = -cx; flipX = !flipX; }
  if (cy < 0) { y += cy + 1; cy = -cy; flipY = !flipY; }
  // An empty destination succeeds without drawing, while sizes above 32767 fail.
  if (cx == 0 || cy == 0 || cx > 32767 || cy > 32767) return cx == 0 || cy == 0;
  // Operations that ignore the source never look at src, so it may be null.
  if (!UsesSource(table)) return Combine(dc, x, y, cx, cy, nullptr, rop);
  Dc* s = DcOf(src);
  if (!s) return false;
  // A negative source size flips again, so negative sizes on both sides cancel out.
  if (scx < 0) { sx += scx + 1; scx = -scx; flipX = !flipX; }
  if (scy < 0) { sy += scy + 1; scy = -scy; flipY = !flipY; }
  // An empty source fails, unlike an empty destination.
  if (scx == 0 || scy == 0) return false;
  Sampled sampled;
  // Averaging is used only in HALFTONE mode when either axis shrinks. Otherwise the nearest centre
  // pixel is taken.
  const bool average = dc->state.stretchMode == HALFTONE && (scx > cx || scy > cy);
  Sample(s, sx, sy, scx, scy, cx, cy, flipX, flipY, average, &sampled);
  return Combine(dc, x, y, cx, cy, &sampled, rop);
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

extern "C" BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, DWORD rop) {
  // Negative sizes are refused here, although StretchBlt mirrors them.
  if (cx < 0 || cy < 0) return FALSE;
  return Stretch(dest, x, y, cx, cy, src, srcX, srcY, cx, cy, rop) ? TRUE : FALSE;
}

extern "C" BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, int srcCx,
                           int srcCy, DWORD rop) {
  return Stretch(dest, x, y, cx, cy, src, srcX, srcY, srcCx, srcCy, rop) ? TRUE : FALSE;
}

extern "C" BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  // Operations that need a source cannot run without one, so they fail here.
  if (UsesSource((rop >> 16) & 0xFF)) return FALSE;
  // Printer DCs take the rectangle and operation to the printer path instead of doing pixel work.
  if (Dc* dc = DcOf(hdc); dc && dc->kind == DcKind::kPrinter) return PrinterPatBlt(dc, RECT{x, y, cx, cy}, rop);
  return Stretch(hdc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
}

// FLOODFILLBORDER fills outward from (x, y) up to pixels of `color`;
// FLOODFILLSURFACE fills the connected pixels that have `color`. Both fill
// with the current brush, inside the clipping region only.
extern "C" BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  Dc* dc = DcOf(hdc);
  if (!dc || !dc->surface || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
  // The start point is converted to surface coordinates, the space used by InClip and the pixel
  // reads.
  const int ox = dc->origin.x + dc->state.viewportOrg.x, oy = dc->origin.y + dc->state.viewportOrg.y;
  const int sx = x + ox, sy = y + oy;
  if (!InClip(dc, sx, sy)) return FALSE;
  cairo_surface_flush(dc->surface);
  // Palette-index colours are resolved to RGB first, and the key uses the 0x00RRGGBB layout of a
  // pixel with its alpha masked off.
  const COLORREF c = Resolve(dc, color);
  const std::uint32_t key = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  auto fillable = [&](int px, int py) {
    const std::uint32_t p = PixelRow(dc->surface, py)[px] & 0x00FFFFFF;
    return type == FLOODFILLBORDER ? p != key : p == key;
  };
  // A start pixel that cannot be filled fails, for example a border fill starting on the border
  // colour.
  if (!fillable(sx, sy)) return FALSE;
  const int w = cairo_image_surface_get_width(dc->surface), h = cairo_image_surface_get_height(dc->surface);
  // The A8 mask starts zeroed, and each byte serves both as the visited mark and as the fill
  // coverage.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_flush(mask);
  unsigned char* m = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  // An explicit stack walks the four neighbours without recursion.
  std::vector<std::pair<int, int>> stack{{sx, sy}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    // InClip rejects points outside the bounds and the clipping region before the mask and pixels
    // are indexed.
    if (!InClip(dc, px, py) || m[py * stride + px] || !fillable(px, py)) continue;
    m[py * stride + px] = 0xFF;
    stack.push_back({px + 1, py});
    stack.push_back({px - 1, py});
    stack.push_back({px, py + 1});
    stack.push_back({px, py - 1});
  }
  cairo_surface_mark_dirty(mask);
  {
    Canvas cv(dc);
    // Canvas has translated by (ox, oy), so offsetting the mask by (-ox, -oy) lines it up with
    // surface pixels. A null brush paints nothing but still answers TRUE.
    if (cv.ok() && SetBrush(cv.cr(), dc, dc->state.brush)) cairo_mask_surface(cv.cr(), mask, -ox, -oy);
  }
  cairo_surface_destroy(mask);
  return TRUE;
}

extern "C" BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) {
  return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER);
}

// Icons with an alpha channel are blended; others are drawn opaque. A size
// of 0 draws the icon at its own size.
extern "C" BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  Dc* dc = DcOf(hdc);
  Image* image = IconOf(icon);
  // Only DI_NORMAL drawing is done, and without it the call fails.
  if (!dc || !image || !(flags & DI_NORMAL)) return FALSE;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image->width, image->height);
  cairo_surface_flush(s);
  // Only 32-bit images flagged with alpha are blended. Every other pixel gets alpha 255.
  const bool alpha = image->bitsPerPixel == 32 && image->hasAlpha;
  for (int j = 0; j < image->height; ++j) {
    std::uint32_t* row = PixelRow(s, j);
    for (int i = 0; i < image->width; ++i) {
      const RgbQuad q = PixelColor(*image, i, j);
      unsigned a = 0xFF;
      // Alpha is the fourth byte of each 4-byte pixel in the raw bits.
      if (alpha) a = image->bits[static_cast<std::size_t>(j) * image->stride + static_cast<std::size_t>(i) * 4 + 3];
      // Cairo's ARGB32 stores premultiplied colour. For example, red 200 at alpha 128 becomes
      // 200*128/255 = 100.
      row[i] = (a << 24) | ((q.red * a / 255) << 16) | ((q.green * a / 255) << 8) | (q.blue * a / 255);
    }
  }
  cairo_surface_mark_dirty(s);
  {
    Canvas c(dc);
    if (c.ok()) {
      // A width or height of 0 or less uses the icon's own size.
      const int w = cx > 0 ? cx : image->width, h = cy > 0 ? cy : image->height;
      cairo_translate(c.cr(), x, y);
      cairo_scale(c.cr(), static_cast<double>(w) / image->width, static_cast<double>(h) / image->height);
      cairo_set_source_surface(c.cr(), s, 0, 0);
      // Nearest filtering keeps scaled pixels as hard blocks.
      cairo_pattern_set_filter(cairo_get_source(c.cr()), CAIRO_FILTER_NEAREST);
      cairo_paint(c.cr());
    }
  }
  cairo_surface_destroy(s);
  return TRUE;
}

extern "C" BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
