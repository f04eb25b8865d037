// A logical font realized on a face file, with its metrics in pixels.
#pragma once

#include <cairo.h>

#include <string>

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

namespace mfp::gdi {

// The face file a LOGFONT picks on a printer, where the engine reads the
// face itself. `bold` and `italic` tell whether the file already carries the
// weight and slant; what it lacks is simulated.
struct FaceFile {
  std::string path;
  ULONG member = 0;  // face index inside a collection
  bool bold = false;
  bool italic = false;
};

// Picks the file: a face registered with AddFontResourceExW whose family is
// the face name, else the installed family the name stands for (Liberation
// for the common office names and WenQuanYi Micro Hei when installed,
// DejaVu otherwise), in the weight and slant asked for when that file
// exists. A leading "@" (a vertical face) is not part of the family. False
// when no file can be found.
bool ChooseFaceFile(const LOGFONTW& lf, FaceFile* out);

// Registers every face of a TrueType or OpenType file (or collection) under
// its family name for this process. Answers the number of faces added, 0
// when the file cannot be read as a face.
int AddPrivateFontFile(const std::string& path);

}  // namespace mfp::gdi
