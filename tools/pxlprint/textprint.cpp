// Text documents on a printer device context: the font chosen by name or
// brought along as a file, the page frame inside the margins, and the lines
// drawn top to bottom.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "drawing.h"
#include "gdi/printdc.h"
#include "textdoc.h"
#include "win/utf8.h"

namespace pxlprint {

namespace {

constexpr char16_t kDefaultFont[] = u"Courier New";
// Characters measured at once, so that the advance is exact to the engine's
// sixteenth of a pixel.
constexpr int kMeasureRun = 16;

bool IsFontFile(const std::string& name) {
  if (name.find('/') != std::string::npos) return true;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* ext : {".ttf", ".otf", ".ttc"})
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0) return true;
  return false;
}

// The family name of the first face of a font file.
bool FamilyOf(const std::string& path, std::string* family) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool ok = FT_New_Face(library, path.c_str(), 0, &face) == 0;
  if (ok) {
    ok = face->family_name && *face->family_name;
    if (ok) *family = face->family_name;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ok;
}

std::u16string Utf16(const std::string& s) { return DecodeUtf8(s); }

std::string Utf8(const std::u16string& s) {
  std::string out;
  mfp::win::EncodeUtf8(s, out);
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Characters that print as nothing, for which an empty glyph is right.
bool IsBlank(char16_t c) {
  static constexpr char16_t kBlanks[] = {0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                         0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x200B, 0x200C,
                                         0x200D, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};
  return std::find(std::begin(kBlanks), std::end(kBlanks), c) != std::end(kBlanks);
}

// The characters of the pages that a font file maps to a glyph it cannot
// draw: one that fails to load, or an empty one for a character that is not
// blank (damaged glyph locations). The printer would leave them out.
std::string DamagedCharacters(const std::string& path, const std::vector<std::vector<std::u16string>>& pages) {
  std::set<char16_t> used;
  for (const auto& page : pages)
    for (const std::u16string& line : page) used.insert(line.begin(), line.end());
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  FT_Face face = nullptr;
  std::string damaged;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    for (char16_t c : used) {
      const FT_UInt glyph = FT_Get_Char_Index(face, c);
      if (glyph == 0 || IsBlank(c)) continue;
      const bool drawable = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
                            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0;
      if (drawable) continue;
      if (!damaged.empty()) damaged += ", ";
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      damaged += code;
      if (c >= 0x21 && c < 0x7F) damaged += std::string(" '") + static_cast<char>(c) + "'";
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return damaged;
}

// The face name of the font request; registers a font file first.
bool FaceName(const std::string& font, std::u16string* face, std::string* error) {
  if (font.empty()) {
    *face = kDefaultFont;
    return true;
  }
  if (!IsFontFile(font)) {
    *face = Utf16(font);
    return true;
  }
  std::string family;
  const std::u16string path = Utf16(font);
  if (!FamilyOf(font, &family) || AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) == 0) {
    *error = "cannot read the font file " + font;
    return false;
  }
  *face = Utf16(family);
  return true;
}

// ---- Characters the font lacks ----

// The characters of the pages that print something. The replacement
// character that stands for undecodable bytes is left to the document's font.
std::set<char16_t> PrintedCharacters(const std::vector<std::vector<std::u16string>>& pages) {
  std::set<char16_t> used;
  for (const auto& page : pages)
    for (const std::u16string& line : page)
      for (char16_t c : line)
        if (c >= 0x20 && !IsBlank(c) && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFD) used.insert(c);
  return used;
}

// The font file fontconfig gives for a family, as desktop applications find
// it; empty when the family is not installed under that name.
std::string FamilyFile(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file;
  FcChar8* found = nullptr;
  FcChar8* foundFamily = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &found) == FcResultMatch &&
      FcPatternGetString(match, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
      Lower(reinterpret_cast<const char*>(foundFamily)) == Lower(family)) {
    file = reinterpret_cast<const char*>(found);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// The installed font fontconfig prefers for `c` after `family`: the first
// of the family's fallback list whose characters include it. Empty when none has it.
std::string FallbackFile(FcConfig* config, const std::string& family, char16_t c) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  std::string file;
  for (int i = 0; sorted && i < sorted->nfont && file.empty(); ++i) {
    FcCharSet* chars = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, c) &&
        FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) == FcResultMatch) {
      const std::string candidate = reinterpret_cast<const char*>(path);
      // Only TrueType and OpenType files (and collections) reach the printer.
      if (IsFontFile(candidate)) file = candidate;
    }
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return file;
}

// Whether a font file maps `c` to a glyph.
bool FileHasCharacter(FT_Face face, char16_t c) { return face && FT_Get_Char_Index(face, c) != 0; }

// Finds, for every printed character that the document's font file lacks, an
// installed font that has it, registers that font with the printer DC and
// makes a font of the same size from it. A character no installed font has
// stays with the document's font.
void AddFallbacks(HDC hdc, const std::string& fontFile, const std::string& family, const LOGFONTW& base,
                  TextDocument* doc) {
  if (fontFile.empty()) return;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) face = nullptr;
  std::vector<std::string> files;
  for (char16_t c : PrintedCharacters(doc->pages)) {
    if (face == nullptr || FileHasCharacter(face, c)) continue;
    const std::string file = FallbackFile(config, family, c);
    if (file.empty() || file == fontFile) continue;
    auto at = std::find(files.begin(), files.end(), file);
    if (at == files.end()) {
      std::string fallbackFamily;
      const std::u16string path = Utf16(file);
      if (!FamilyOf(file, &fallbackFamily) || AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) == 0) continue;
      LOGFONTW lf = base;
      std::u16string name = Utf16(fallbackFamily);
      name.resize(std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
      std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
      std::copy(name.begin(), name.end(), lf.lfFaceName);
      HFONT font = CreateFontIndirectW(&lf);
      if (font == nullptr) continue;
      files.push_back(file);
      doc->fallbacks.push_back(font);
      at = files.end() - 1;
    }
    doc->fallbackOf.emplace_back(c, static_cast<int>(at - files.begin()));
  }
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
  FcConfigDestroy(config);
  (void)hdc;
}

// The font that draws `c`: a fallback's, or the document's.
HFONT FontFor(const TextDocument& doc, char16_t c) {
  const auto at = std::lower_bound(doc.fallbackOf.begin(), doc.fallbackOf.end(), std::make_pair(c, -1));
  return at != doc.fallbackOf.end() && at->first == c ? doc.fallbacks[static_cast<std::size_t>(at->second)]
                                                      : doc.font;
}

}  // namespace

TextDocument::~TextDocument() {
  if (font) DeleteObject(font);
  for (HFONT f : fallbacks) DeleteObject(f);
}

bool PrepareText(HDC hdc, const TextRequest& request, TextDocument* doc, std::string* error) {
  std::string bytes;
  if (!ReadTextFile(request.path, &bytes, error)) return false;
  std::u16string face;
  if (!FaceName(request.font, &face, error)) return false;
  LOGFONTW lf{};
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  lf.lfHeight = -static_cast<LONG>(std::lround(request.points * dpi / 72.0));
  lf.lfWeight = FW_NORMAL;
  face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  doc->font = CreateFontIndirectW(&lf);
  TEXTMETRICW tm{};
  if (!doc->font || !SelectObject(hdc, doc->font) || !GetTextMetricsW(hdc, &tm)) {
    *error = "the printer cannot use the font " + (request.font.empty() ? std::string("Courier New") : request.font);
    return false;
  }
  // A family that is not installed is replaced by the nearest one: say which.
  WCHAR used[LF_FACESIZE] = {};
  if (!request.font.empty() && !IsFontFile(request.font) && GetTextFaceW(hdc, LF_FACESIZE, used) > 0 &&
      Lower(Utf8(used)) != Lower(Utf8(face))) {
    std::fprintf(stderr, "pxlprint: no font \"%s\" is installed; printing with \"%s\"\n", request.font.c_str(),
                 Utf8(used).c_str());
  }
  // The frame inside the margins, measured from the paper's edges and kept
  // within the printable area.
  const double margin = request.marginMm * GetDeviceCaps(hdc, LOGPIXELSX) / 25.4;
  const double marginY = request.marginMm * dpi / 25.4;
  const int offX = GetDeviceCaps(hdc, PHYSICALOFFSETX), offY = GetDeviceCaps(hdc, PHYSICALOFFSETY);
  const int paperW = GetDeviceCaps(hdc, PHYSICALWIDTH), paperH = GetDeviceCaps(hdc, PHYSICALHEIGHT);
  const int horz = GetDeviceCaps(hdc, HORZRES), vert = GetDeviceCaps(hdc, VERTRES);
  const int left = std::max(0, static_cast<int>(std::lround(margin)) - offX);
  const int top = std::max(0, static_cast<int>(std::lround(marginY)) - offY);
  const int right = std::min(horz, static_cast<int>(std::lround(paperW - margin)) - offX);
  const int bottom = std::min(vert, static_cast<int>(std::lround(paperH - marginY)) - offY);
  doc->left = left;
  doc->top = top;
  doc->lineHeight = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
  if (doc->lineHeight <= 0 || right - left < tm.tmMaxCharWidth || bottom - top < doc->lineHeight) {
    *error = "the margins leave no room for a line of text";
    return false;
  }
  std::unordered_map<char16_t, double> widths;
  TextFrame frame{static_cast<double>(right - left), static_cast<std::size_t>((bottom - top) / doc->lineHeight),
                  [&](char16_t c) {
                    auto [at, fresh] = widths.try_emplace(c, 0.0);
                    if (fresh) {
                      const std::u16string run(kMeasureRun, c);
                      SIZE size{};
                      if (GetTextExtentPoint32W(hdc, run.c_str(), kMeasureRun, &size))
                        at->second = static_cast<double>(size.cx) / kMeasureRun;
                    }
                    return at->second;
                  }};
  const std::u16string text = DecodeUtf8(bytes);
  doc->pages = LayOutText(text, frame);
  // Characters the font lacks come from installed fonts that have them, and
  // the text is laid out again with their widths.
  const std::string usedFamily = GetTextFaceW(hdc, LF_FACESIZE, used) > 0 ? Utf8(used) : Utf8(face);
  const std::string fontFile = IsFontFile(request.font) ? request.font : FamilyFile(nullptr, usedFamily);
  AddFallbacks(hdc, fontFile, usedFamily, lf, doc);
  if (!doc->fallbacks.empty()) {
    std::sort(doc->fallbackOf.begin(), doc->fallbackOf.end());
    widths.clear();
    TextFrame mixed = frame;
    mixed.advance = [&](char16_t c) {
      auto [at, fresh] = widths.try_emplace(c, 0.0);
      if (fresh) {
        const std::u16string run(kMeasureRun, c);
        SIZE size{};
        SelectObject(hdc, FontFor(*doc, c));
        if (GetTextExtentPoint32W(hdc, run.c_str(), kMeasureRun, &size))
          at->second = static_cast<double>(size.cx) / kMeasureRun;
        SelectObject(hdc, doc->font);
      }
      return at->second;
    };
    doc->pages = LayOutText(text, mixed);
  }
  doc->ascent = static_cast<int>(tm.tmAscent);
  if (IsFontFile(request.font)) {
    const std::string damaged = DamagedCharacters(request.font, doc->pages);
    if (!damaged.empty()) {
      *error = "the font file " + request.font + " cannot draw " + damaged +
               " (their glyphs are damaged or empty); nothing was printed";
      return false;
    }
  }
  return true;
}

bool DrawTextPage(HDC hdc, const TextDocument& doc, std::size_t page, std::string* error) {
  if (page >= doc.pages.size()) return true;
  const HGDIOBJ old = SelectObject(hdc, doc.font);
  SetTextAlign(hdc, doc.fallbacks.empty() ? TA_LEFT | TA_TOP : TA_LEFT | TA_BASELINE);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  int y = doc.top;
  bool ok = true;
  for (const std::u16string& line : doc.pages[page]) {
    // Trailing spaces print nothing.
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == u' ') --n;
    if (doc.fallbacks.empty()) {
      ok = n == 0 || TextOutW(hdc, doc.left, y, line.c_str(), static_cast<int>(n));
    } else {
      // Runs of one font each, on the document font's baseline.
      int x = doc.left;
      for (std::size_t start = 0; ok && start < n;) {
        const HFONT font = FontFor(doc, line[start]);
        std::size_t end = start + 1;
        while (end < n && FontFor(doc, line[end]) == font) ++end;
        SelectObject(hdc, font);
        const int count = static_cast<int>(end - start);
        SIZE size{};
        ok = TextOutW(hdc, x, y + doc.ascent, line.c_str() + start, count) &&
             GetTextExtentPoint32W(hdc, line.c_str() + start, count, &size);
        x += size.cx;
        start = end;
      }
      SelectObject(hdc, doc.font);
    }
    if (!ok) {
      *error = "the printer did not take the text";
      break;
    }
    y += doc.lineHeight;
  }
  if (old) SelectObject(hdc, old);
  return ok;
}

}  // namespace pxlprint
