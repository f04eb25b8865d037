// Realizing logical fonts: a LOGFONT picks one of the installed DejaVu faces
// (sans, serif or monospaced; regular, bold, italic) through FreeType, at
// the pixel size the LOGFONT asks for.
#include "fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace mfp::gdi {
namespace {

struct LoadedFace {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

std::mutex g_lock;

std::string FontDir() {
  const char* dir = std::getenv("MFP_FONT_DIR");
  return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

// Faces are loaded once and kept for the life of the process.
const LoadedFace* LoadFace(const std::string& file) {
  static FT_Library library = nullptr;
  static auto* faces = new std::map<std::string, LoadedFace>;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = faces->find(file);
  if (it != faces->end()) return it->second.ft ? &it->second : nullptr;
  LoadedFace& f = (*faces)[file];
  if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
  const std::string path = FontDir() + "/" + file;
  if (FT_New_Face(library, path.c_str(), 0, &f.ft) != 0) {
    f.ft = nullptr;
    return nullptr;
  }
  f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
  return &f;
}

std::string Lower(const WCHAR* face) {
  std::string s;
  for (int i = 0; i < LF_FACESIZE && face[i]; ++i)
    s += face[i] < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(face[i]))) : '?';
  return s;
}

// The file of the face a LOGFONT asks for.
std::string FileFor(const LOGFONTW& lf, bool* fixed, bool* serif) {
  const std::string name = Lower(lf.lfFaceName);
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  *fixed = (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
           has("mono") || has("courier") || has("fixed") || has("console") || has("terminal");
  *serif = !*fixed && (((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN && name.empty()) || has("times") ||
                       has("roman") || has("georgia") || (has("serif") && !has("sans")));
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  std::string file = *fixed ? "DejaVuSansMono" : *serif ? "DejaVuSerif" : "DejaVuSans";
  if (bold && italic) file += *serif ? "-BoldItalic" : "-BoldOblique";
  else if (bold) file += "-Bold";
  else if (italic) file += *serif ? "-Italic" : "-Oblique";
  return file + ".ttf";
}

}  // namespace

bool Realize(const LOGFONTW& lf, RealFont* out) {
  bool fixed = false, serif = false;
  const LoadedFace* face = LoadFace(FileFor(lf, &fixed, &serif));
  if (!face) {
    // A missing style falls back to the regular face of the family.
    LOGFONTW plain = lf;
    plain.lfWeight = FW_NORMAL;
    plain.lfItalic = 0;
    face = LoadFace(FileFor(plain, &fixed, &serif));
    if (!face) return false;
  }
  FT_Face ft = face->ft;
  const double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
  double ascender = ft->ascender, descender = -ft->descender, average = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    average = os2->xAvgCharWidth;
  }
  double em = 0;
  if (lf.lfHeight < 0) em = -static_cast<double>(lf.lfHeight);
  else if (lf.lfHeight > 0) em = lf.lfHeight * upem / (ascender + descender);
  else em = 16 * upem / (ascender + descender);
  if (em > 4096) em = 4096;
  out->face = face->cairo;
  out->em = em;
  out->ascent = static_cast<int>(std::lround(ascender * em / upem));
  out->descent = static_cast<int>(std::lround(descender * em / upem));
  out->height = out->ascent + out->descent;
  out->internalLeading = out->height - static_cast<int>(std::lround(em));
  if (out->internalLeading < 0) out->internalLeading = 0;
  out->aveWidth = static_cast<int>(std::lround((average > 0 ? average : upem / 2) * em / upem));
  out->maxWidth = static_cast<int>(std::lround(ft->max_advance_width * em / upem));
  out->angle = lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
  out->fixedPitch = fixed;
  out->serif = serif;
  out->lf = lf;
  return true;
}

}  // namespace mfp::gdi
