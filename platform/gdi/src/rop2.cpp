// Binary raster operations for raster DCs: a drawing is made in a layer,
// and its covered pixels are then combined with what lies under them.
#include "rop2.h"

#include <cstdint>

namespace mfp::gdi {

// The sixteen modes are the sixteen truth tables of (pen, destination):
// bit (2 * pen + destination) of (mode - 1) is the result, so R2_COPYPEN
// (13 = 1 + 0b1100) answers the pen and R2_NOT (6 = 1 + 0b0101) the
// destination inverted.
std::uint8_t Rop2(int mode, std::uint8_t p, std::uint8_t d) {
  const unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
  unsigned out = 0;
  if (table & 1) out |= ~p & ~d;
  if (table & 2) out |= ~p & d;
  if (table & 4) out |= p & ~d;
  if (table & 8) out |= p & d;
  return static_cast<std::uint8_t>(out);
}

MixScope::MixScope(Dc* dc, cairo_t* cr) {
  if (!dc || !cr || dc->state.rop2 == R2_COPYPEN || !dc->surface) return;
  dc_ = dc;
  cr_ = cr;
  cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
}

MixScope::~MixScope() {
  if (!cr_) return;
  cairo_pattern_t* layer = cairo_pop_group(cr_);
  cairo_surface_t* group = nullptr;
  if (cairo_pattern_get_surface(layer, &group) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(group) != CAIRO_FORMAT_ARGB32) {
    cairo_pattern_destroy(layer);
    return;
  }
  cairo_surface_flush(group);
  cairo_surface_flush(dc_->surface);
  double offX = 0, offY = 0;
  cairo_surface_get_device_offset(group, &offX, &offY);
  const int gw = cairo_image_surface_get_width(group), gh = cairo_image_surface_get_height(group);
  const int tw = cairo_image_surface_get_width(dc_->surface), th = cairo_image_surface_get_height(dc_->surface);
  const int mode = dc_->state.rop2;
  for (int gy = 0; gy < gh; ++gy) {
    const int y = gy - static_cast<int>(offY);
    if (y < 0 || y >= th) continue;
    const std::uint32_t* src = PixelRow(group, gy);
    std::uint32_t* dst = PixelRow(dc_->surface, y);
    for (int gx = 0; gx < gw; ++gx) {
      const std::uint32_t s = src[gx];
      // Drawing here is not anti-aliased: a pixel is covered or not.
      if ((s >> 24) < 0x80) continue;
      const int x = gx - static_cast<int>(offX);
      if (x < 0 || x >= tw) continue;
      const std::uint32_t d = dst[x];
      std::uint32_t out = d & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8)
        out |= static_cast<std::uint32_t>(Rop2(mode, static_cast<std::uint8_t>(s >> shift),
                                               static_cast<std::uint8_t>(d >> shift)))
               << shift;
      dst[x] = out;
    }
  }
  cairo_surface_mark_dirty(dc_->surface);
  cairo_pattern_destroy(layer);
}

}  // namespace mfp::gdi
