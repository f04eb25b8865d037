// A logical font realized on a face file, with its metrics in pixels.
#pragma once

#include <cairo.h>

#include "gdi/gdi.h"

namespace mfp::gdi {

struct RealFont {
  cairo_font_face_t* face = nullptr;  // kept for the life of the process
  double em = 0;                      // em size in pixels
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int internalLeading = 0;
  int aveWidth = 0;
  int maxWidth = 0;
  double angle = 0;  // escapement in radians, counter-clockwise
  bool fixedPitch = false;
  bool serif = false;
  LOGFONTW lf{};
};

// False when no face file can be opened.
bool Realize(const LOGFONTW& lf, RealFont* out);

}  // namespace mfp::gdi
