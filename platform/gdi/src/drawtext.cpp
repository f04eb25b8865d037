// DrawText: lines, word wrapping, alignment in a rectangle, mnemonic
// prefixes and end ellipses.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "text.h"

namespace mfp::gdi {
namespace {

// Removes mnemonic markers: "&x" shows x, "&&" shows one ampersand.
std::u16string StripPrefixes(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

// Widths and line height of the DC's font. A printer DC measures with the
// font realized for the printer, so that lines wrap and centre as they print;
// other DCs measure with the screen face.
struct Measure {
  HDC hdc = nullptr;
  RealFont f;
  bool printer = false;
  int height = 0;

  bool Init(HDC dc) {
    hdc = dc;
    if (!FontOfDc(dc, &f)) return false;
    const Dc* d = DcOf(dc);
    printer = d && d->kind == DcKind::kPrinter;
    height = f.height;
    if (printer) {
      TEXTMETRICW tm{};
      if (!GetTextMetricsW(dc, &tm)) return false;
      height = tm.tmHeight;
    }
    return true;
  }
  int Width(std::u16string_view text) const {
    if (!printer) return Advance(f, text);
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size))
      return 0;
    return size.cx;
  }
};

// Splits a paragraph into lines no wider than `width`, breaking at spaces;
// a word wider than the line keeps a line of its own.
void Wrap(const Measure& m, const std::u16string& para, int width, std::vector<std::u16string>* lines) {
  std::u16string line;
  std::size_t i = 0;
  while (i < para.size()) {
    std::size_t end = para.find(u' ', i);
    if (end == std::u16string::npos) end = para.size();
    const std::u16string word = para.substr(i, end - i);
    const std::u16string candidate = line.empty() ? word : line + u" " + word;
    if (!line.empty() && m.Width(candidate) > width) {
      lines->push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    i = end + 1;
  }
  lines->push_back(line);
}

std::u16string Ellipsize(const Measure& m, std::u16string line, int width) {
  if (m.Width(line) <= width) return line;
  while (!line.empty() && m.Width(line + u"...") > width) line.pop_back();
  return line + u"...";
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

// Answers the height of the text; with DT_VCENTER or DT_BOTTOM, the offset
// from the rectangle's top to the bottom of the text.
extern "C" int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  Measure m;
  if (!rect || !text || !m.Init(hdc)) return 0;
  std::u16string_view source = count < 0 ? std::u16string_view(text) : std::u16string_view(text, count);
  std::u16string s = (format & DT_NOPREFIX) ? std::u16string(source) : StripPrefixes(source);
  for (char16_t& c : s)
    if (c == u'\t') c = u' ';
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines;
  if (format & DT_SINGLELINE) {
    for (char16_t& c : s)
      if (c == u'\r' || c == u'\n') c = u' ';
    lines.push_back(s);
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t nl = s.find(u'\n', start);
      std::u16string para = s.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
      if (!para.empty() && para.back() == u'\r') para.pop_back();
      if (format & DT_WORDBREAK) Wrap(m, para, width, &lines);
      else lines.push_back(para);
      if (nl == std::u16string::npos) break;
      start = nl + 1;
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& line : lines) line = Ellipsize(m, line, width);
  const int total = m.height * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, m.Width(line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - m.height) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect->bottom - m.height;
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const auto& line : lines) {
    const int lw = m.Width(line);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = rect->right - lw;
    DrawString(hdc, x, y, TA_LEFT | TA_TOP, options, rect, line, nullptr);
    y += m.height;
  }
  if (format & (DT_VCENTER | DT_BOTTOM)) return y - rect->top;
  return total;
}

extern "C" int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!text) return 0;
  const std::u16string wide = Widen(text, count);
  return DrawTextW(hdc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}
