// Binary raster operations (SetROP2) for pens and brushes on raster DCs.
#pragma once

#include <cairo.h>

#include "gdi_internal.h"

namespace mfp::gdi {

// While alive, drawing on `cr` lands in a private layer; at the end the
// layer's covered pixels are combined with the DC's pixels under its
// binary raster operation (R2_NOT, R2_XORPEN ...). With R2_COPYPEN it does
// nothing and drawing lands directly. Declare it after the Canvas it
// works on, so that it finishes first.
class MixScope {
 public:
  MixScope(Dc* dc, cairo_t* cr);
  ~MixScope();
  MixScope(const MixScope&) = delete;
  MixScope& operator=(const MixScope&) = delete;

 private:
  Dc* dc_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// One channel of a binary raster operation: pen `p`, destination `d`.
std::uint8_t Rop2(int mode, std::uint8_t p, std::uint8_t d);

}  // namespace mfp::gdi
