// The pixels of a PNG written by RenderToPng.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "user/user.h"

// Owns one cairo surface loaded from a PNG; copying is deleted so the destructor is the only place
// it is freed.
struct Picture {
  cairo_surface_t* surface = nullptr;
  explicit Picture(const std::string& path) { surface = cairo_image_surface_create_from_png(path.c_str()); }
  ~Picture() { cairo_surface_destroy(surface); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  COLORREF At(int x, int y) const {
    // Flushing first makes any pending drawing visible in the raw pixel data.
    cairo_surface_flush(surface);
    // Rows are stride bytes apart and pixels four bytes each; x and y must lie inside the image.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const auto pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
    // Alpha is dropped: the word 0xFF804020 gives RGB(0x80, 0x40, 0x20).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // How many pixels of `r` have `color`.
  int Count(const RECT& r, COLORREF color) const {
    int n = 0;
    // The right and bottom edges are excluded, so RECT{0, 0, 2, 2} checks four pixels.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == color;
    return n;
  }
};
