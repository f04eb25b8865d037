// Text documents on a printer device context: the font chosen by name or
// brought along as a file, the page frame inside the margins, and the lines
// drawn top to bottom.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "drawing.h"
#include "gdi/printdc.h"
#include "textdoc.h"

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

}  // namespace

TextDocument::~TextDocument() {
  if (font) DeleteObject(font);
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
  doc->pages = LayOutText(DecodeUtf8(bytes), frame);
  return true;
}

bool DrawTextPage(HDC hdc, const TextDocument& doc, std::size_t page, std::string* error) {
  if (page >= doc.pages.size()) return true;
  const HGDIOBJ old = SelectObject(hdc, doc.font);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  int y = doc.top;
  bool ok = true;
  for (const std::u16string& line : doc.pages[page]) {
    // Trailing spaces print nothing.
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == u' ') --n;
    if (n > 0 && !TextOutW(hdc, doc.left, y, line.c_str(), static_cast<int>(n))) {
      *error = "the printer did not take the text";
      ok = false;
      break;
    }
    y += doc.lineHeight;
  }
  if (old) SelectObject(hdc, old);
  return ok;
}

}  // namespace pxlprint
