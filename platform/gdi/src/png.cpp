// Writing pixels to PNG files, for tests and scripts that look at what a
// window or bitmap shows.
#include "gdi_internal.h"

namespace mfp::gdi {

// Only image surfaces are accepted. The area is clamped to the surface: on an 80-pixel-wide
// surface, {-5, 0, 100, 50} becomes {0, 0, 80, 50}. If nothing is left after clamping, the call
// returns false.
bool WriteSurfacePng(cairo_surface_t* surface, RECT area, const char* path) {
  if (!surface || !path || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (area.left < 0) area.left = 0;
  if (area.top < 0) area.top = 0;
  if (area.right > w) area.right = w;
  if (area.bottom > h) area.bottom = h;
  if (area.right <= area.left || area.bottom <= area.top) return false;
  // The RGB24 copy drops alpha. The SOURCE operator copies pixels rather than blending them with
  // the new surface, and the negative offset moves the area's top-left corner to the origin.
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.right - area.left, area.bottom - area.top);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, surface, -area.left, -area.top);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(out, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok;
}

bool WriteBitmapPng(HBITMAP bitmap, const char* path) {
  Image* image = BitmapOf(bitmap);
  if (!image) return false;
  // ToDeviceFormat runs on the bitmap's stored Image itself. Its bits are then wrapped as RGB24
  // rows without copying, so destroying the wrapper leaves them in place.
  ToDeviceFormat(image);
  cairo_surface_t* s = cairo_image_surface_create_for_data(image->bits.data(), CAIRO_FORMAT_RGB24, image->width,
                                                           image->height, static_cast<int>(image->stride));
  const bool ok = WriteSurfacePng(s, RECT{0, 0, image->width, image->height}, path);
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace mfp::gdi
