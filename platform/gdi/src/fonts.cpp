// Realizing logical fonts: a LOGFONT picks one of the installed DejaVu faces
// (sans, serif or monospaced; regular, bold, italic) through FreeType, at
// the pixel size the LOGFONT asks for. Printers get the face file itself,
// chosen among privately registered files, the Liberation families and
// DejaVu.
#include "fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mfp::gdi {
namespace {

// Pairs a FreeType face with the cairo face built on it; an entry whose ft is null records a file
// that failed to load.
struct LoadedFace {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

// Guards the loaded-face map and the private-face list; LoadFace, ChoosePrivate and
// AddPrivateFontFile each hold it.
std::mutex g_lock;

// MFP_FONT_DIR wins when set and non-empty; otherwise the DejaVu directory.
std::string FontDir() {
  const char* dir = std::getenv("MFP_FONT_DIR");
  return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

// Faces are loaded once and kept for the life of the process.
const LoadedFace* LoadFace(const std::string& file) {
  static FT_Library library = nullptr;
  // Allocated once and never freed, and std::map nodes keep their addresses, so the pointers
  // LoadFace returns stay valid for the whole process.
  static auto* faces = new std::map<std::string, LoadedFace>;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = faces->find(file);
  // A cached failure answers nullptr at once, without trying the file again.
  if (it != faces->end()) return it->second.ft ? &it->second : nullptr;
  // The entry is made before loading so that a failure is remembered too.
  LoadedFace& f = (*faces)[file];
  if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
  // The cache is keyed by file name alone, so the directory is read only on a file's first load.
  const std::string path = FontDir() + "/" + file;
  if (FT_New_Face(library, path.c_str(), 0, &f.ft) != 0) {
    f.ft = nullptr;
    return nullptr;
  }
  f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
  return &f;
}

// Reads up to LF_FACESIZE characters or to the first NUL; each character at or above 0x80 becomes
// one '?', so "Arial" gives "arial".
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
  // Weights from FW_SEMIBOLD up count as bold: 700 is bold, 500 is not.
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  // For example, "Courier New" at weight 700 with lfItalic set is fixed-pitch and gives
  // DejaVuSansMono-BoldOblique.ttf; only the serif family uses "Italic", the sans faces "Oblique".
  std::string file = *fixed ? "DejaVuSansMono" : *serif ? "DejaVuSerif" : "DejaVuSans";
  if (bold && italic) file += *serif ? "-BoldItalic" : "-BoldOblique";
  else if (bold) file += "-Bold";
  else if (italic) file += *serif ? "-Italic" : "-Oblique";
  return file + ".ttf";
}

}  // namespace

bool Realize(const LOGFONTW& lf, RealFont* out) {
  bool fixed = false, serif = false;
  // FileFor also sets fixed and serif; the fallback call below sets them again from the same name
  // and pitch bits.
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
  // A zero units_per_EM is taken as 2048 so that the divisions below never divide by zero.
  const double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
  double ascender = ft->ascender, descender = -ft->descender, average = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    // The OS/2 Windows ascent and descent replace FreeType's values only when their sum is above
    // zero.
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    average = os2->xAvgCharWidth;
  }
  double em = 0;
  // A negative height is the em size itself; a positive one is the cell height (ascent plus
  // descent), so 16 with upem 2048 and ascender + descender 2400 gives em 16 * 2048 / 2400 ≈
  // 13.65; zero is read as a 16-pixel cell.
  if (lf.lfHeight < 0) em = -static_cast<double>(lf.lfHeight);
  else if (lf.lfHeight > 0) em = lf.lfHeight * upem / (ascender + descender);
  else em = 16 * upem / (ascender + descender);
  if (em > 4096) em = 4096;
  out->face = face->cairo;
  out->em = em;
  out->ascent = static_cast<int>(std::lround(ascender * em / upem));
  out->descent = static_cast<int>(std::lround(descender * em / upem));
  out->height = out->ascent + out->descent;
  // Internal leading is the rounded cell minus the rounded em, kept at 0 or more.
  out->internalLeading = out->height - static_cast<int>(std::lround(em));
  if (out->internalLeading < 0) out->internalLeading = 0;
  // Without an OS/2 average width the average is half an em.
  out->aveWidth = static_cast<int>(std::lround((average > 0 ? average : upem / 2) * em / upem));
  out->maxWidth = static_cast<int>(std::lround(ft->max_advance_width * em / upem));
  // lfEscapement is in tenths of a degree, so 900 gives pi / 2.
  out->angle = lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
  out->fixedPitch = fixed;
  out->serif = serif;
  out->lf = lf;
  return true;
}

}  // namespace mfp::gdi

namespace mfp::gdi {
namespace {

// A face registered for this process with AddFontResourceExW.
struct PrivateFace {
  std::string family;  // lower case
  std::string path;
  // Face index passed to FreeType for a file holding several faces.
  ULONG member;
  bool bold;
  bool italic;
};

// Heap-allocated and never freed; every read or write happens under g_lock.
std::vector<PrivateFace>& PrivateFaces() {
  static auto* faces = new std::vector<PrivateFace>;
  return *faces;
}

constexpr const char* kLiberationDir = "/usr/share/fonts/truetype/liberation";

// Office face names and the Liberation family drawn with the same metrics.
struct Substitute {
  const char* name;
  const char* stem;
};
// The CJK face installed with the WenQuanYi package: a collection whose
// first member is proportional and second monospaced.
constexpr const char* kWenQuanYiFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr struct {
  const char* name;
  ULONG member;
} kWenQuanYi[] = {{"wenquanyi micro hei", 0}, {"wenquanyi micro hei mono", 1}};

// Matched exactly against the lower-cased face name, after any leading '@' is removed.
constexpr Substitute kLiberation[] = {
    {"arial", "LiberationSans"},          {"helvetica", "LiberationSans"},  {"liberation sans", "LiberationSans"},
    {"times new roman", "LiberationSerif"}, {"times", "LiberationSerif"},   {"liberation serif", "LiberationSerif"},
    {"courier new", "LiberationMono"},    {"courier", "LiberationMono"},    {"liberation mono", "LiberationMono"},
};

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// A UTF-8 family name in the form Lower gives face names: ASCII in lower
// case, any other character as one '?'.
std::string LowerAscii(const char* s) {
  std::string out;
  for (; s && *s; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    if (c < 0x80) out += static_cast<char>(std::tolower(c));
    else if (c >= 0xC0) out += '?';
  }
  return out;
}

bool ChoosePrivate(const std::string& name, bool bold, bool italic, FaceFile* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  const PrivateFace* best = nullptr;
  int bestScore = -1;
  for (const PrivateFace& f : PrivateFaces()) {
    // A LOGFONT holds the first LF_FACESIZE - 1 characters of a long name.
    if (f.family.substr(0, LF_FACESIZE - 1) != name) continue;
    // Weight counts twice as much as slant: for a bold italic request a Bold face (2) beats an
    // Italic face (1); with equal scores the first one registered stays.
    const int score = 2 * (f.bold == bold) + (f.italic == italic);
    if (score > bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  if (!best) return false;
  *out = FaceFile{best->path, best->member, best->bold, best->italic};
  return true;
}

bool ChooseLiberation(const std::string& name, bool bold, bool italic, FaceFile* out) {
  for (const Substitute& s : kLiberation) {
    if (name != s.name) continue;
    const std::string base = std::string(kLiberationDir) + "/" + s.stem;
    // If the styled file is missing, the regular file is used with both flags false, so weight and
    // slant are simulated.
    const char* style = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
    if (Readable(base + style + ".ttf")) {
      *out = FaceFile{base + style + ".ttf", 0, bold, italic};
      return true;
    }
    if (Readable(base + "-Regular.ttf")) {
      *out = FaceFile{base + "-Regular.ttf", 0, false, false};
      return true;
    }
    return false;
  }
  return false;
}

// The collection has one weight and no slant: those are simulated.
bool ChooseWenQuanYi(const std::string& name, FaceFile* out) {
  for (const auto& w : kWenQuanYi) {
    // Readability is checked only for a name that matches.
    if (name != w.name || !Readable(kWenQuanYiFile)) continue;
    *out = FaceFile{kWenQuanYiFile, w.member, false, false};
    return true;
  }
  return false;
}

}  // namespace

// Tries, in order, private faces, Liberation substitutes, WenQuanYi, the styled DejaVu file and
// then the regular DejaVu file; the first readable one is written to out.
bool ChooseFaceFile(const LOGFONTW& lf, FaceFile* out) {
  std::string name = Lower(lf.lfFaceName);
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  if (ChoosePrivate(name, bold, italic, out) || ChooseLiberation(name, bold, italic, out) ||
      ChooseWenQuanYi(name, out))
    return true;
  bool fixed = false, serif = false;
  const std::string styled = FontDir() + "/" + FileFor(lf, &fixed, &serif);
  if (Readable(styled)) {
    *out = FaceFile{styled, 0, bold, italic};
    return true;
  }
  LOGFONTW plain = lf;
  plain.lfWeight = FW_NORMAL;
  plain.lfItalic = 0;
  const std::string regular = FontDir() + "/" + FileFor(plain, &fixed, &serif);
  if (!Readable(regular)) return false;
  *out = FaceFile{regular, 0, false, false};
  return true;
}

int AddPrivateFontFile(const std::string& path) {
  // A FreeType library of its own, separate from the one LoadFace uses.
  static FT_Library library = nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  if (!library && FT_Init_FreeType(&library) != 0) return 0;
  FT_Face probe = nullptr;
  // Face index -1 opens the file only to learn how many faces it holds.
  if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) return 0;
  const FT_Long count = probe->num_faces;
  FT_Done_Face(probe);
  int added = 0;
  for (FT_Long i = 0; i < count; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), i, &face) != 0) continue;
    // Faces without a family name, or not in SFNT format, are skipped and not counted.
    if (face->family_name && FT_IS_SFNT(face)) {
      PrivateFace f{LowerAscii(face->family_name), path, static_cast<ULONG>(i),
                    (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
      bool known = false;
      // A path and member already registered is not added again, yet it still counts toward the
      // number returned.
      for (const PrivateFace& g : PrivateFaces()) known = known || (g.path == f.path && g.member == f.member);
      if (!known) PrivateFaces().push_back(f);
      ++added;
    }
    FT_Done_Face(face);
  }
  return added;
}

}  // namespace mfp::gdi
