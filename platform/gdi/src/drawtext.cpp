// DrawText: lines, word wrapping, alignment in a rectangle, mnemonic
// prefixes, tab stops and end ellipses.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "text.h"

namespace mfp::gdi {
namespace {

// Removes mnemonic markers: "&x" shows x underlined, "&&" shows one
// ampersand. The positions (in the result) of the underlined characters go
// to `marks`.
std::u16string StripPrefixes(std::u16string_view text, std::vector<std::size_t>* marks) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') marks->push_back(out.size());
    } else if (text[i] == u'&') {
      continue;
    }
    out += text[i];
  }
  return out;
}

// One line of output: its text and where it starts in the whole text.
struct Line {
  std::u16string text;
  std::size_t offset = 0;
};

// Widths and line height of the DC's font. A printer DC measures with the
// font realized for the printer, so that lines wrap and centre as they print;
// other DCs measure with the screen face.
struct Measure {
  HDC hdc = nullptr;
  RealFont f;
  bool printer = false;
  int height = 0;
  int ascent = 0;
  int aveWidth = 0;
  int tabStop = 0;  // DT_EXPANDTABS: pixels between tab stops; 0: tabs are spaces

  bool Init(HDC dc) {
    hdc = dc;
    if (!FontOfDc(dc, &f)) return false;
    const Dc* d = DcOf(dc);
    printer = d && d->kind == DcKind::kPrinter;
    height = f.height;
    ascent = f.ascent;
    aveWidth = f.aveWidth;
    if (printer) {
      TEXTMETRICW tm{};
      if (!GetTextMetricsW(dc, &tm)) return false;
      height = tm.tmHeight;
      ascent = tm.tmAscent;
      aveWidth = tm.tmAveCharWidth;
    }
    return true;
  }
  // The width of a line; with tab stops, each tab moves to the next stop.
  int Width(std::u16string_view text) const {
    if (tabStop <= 0 || text.find(u'\t') == std::u16string_view::npos) return RawWidth(text);
    int x = 0;
    for (std::size_t start = 0;;) {
      const std::size_t tab = text.find(u'\t', start);
      x += RawWidth(text.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
      if (tab == std::u16string_view::npos) return x;
      x = (x / tabStop + 1) * tabStop;
      start = tab + 1;
    }
  }
  int RawWidth(std::u16string_view text) const {
    if (!printer) return Advance(f, text);
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size))
      return 0;
    return size.cx;
  }
};

// Splits a paragraph (starting at `offset` in the whole text) into lines no
// wider than `width`, breaking at spaces; a word wider than the line keeps a
// line of its own. The space a line breaks at belongs to neither line.
void Wrap(const Measure& m, const std::u16string& para, std::size_t offset, int width, std::vector<Line>* lines) {
  std::u16string line;
  std::size_t lineStart = 0;
  std::size_t i = 0;
  while (i < para.size()) {
    std::size_t end = para.find(u' ', i);
    if (end == std::u16string::npos) end = para.size();
    const std::u16string word = para.substr(i, end - i);
    const std::u16string candidate = (i == lineStart) ? word : line + u" " + word;
    if (i != lineStart && m.Width(candidate) > width) {
      lines->push_back(Line{line, offset + lineStart});
      line = word;
      lineStart = i;
    } else {
      line = candidate;
    }
    i = end + 1;
  }
  lines->push_back(Line{line, offset + lineStart});
}

std::u16string Ellipsize(const Measure& m, std::u16string line, int width) {
  if (m.Width(line) <= width) return line;
  while (!line.empty() && m.Width(line + u"...") > width) line.pop_back();
  return line + u"...";
}

// Draws one line with its left at x; with tab stops, each piece between
// tabs starts at the stop the tab moves to.
void DrawLine(HDC hdc, const Measure& m, int x, int y, UINT options, const RECT* rect, std::u16string_view text) {
  if (m.tabStop <= 0 || text.find(u'\t') == std::u16string_view::npos) {
    DrawString(hdc, x, y, TA_LEFT | TA_TOP, options, rect, text, nullptr);
    return;
  }
  int at = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = text.find(u'\t', start);
    const std::u16string_view piece =
        text.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start);
    if (!piece.empty()) DrawString(hdc, x + at, y, TA_LEFT | TA_TOP, options, rect, piece, nullptr);
    if (tab == std::u16string_view::npos) return;
    at = ((at + m.RawWidth(piece)) / m.tabStop + 1) * m.tabStop;
    start = tab + 1;
  }
}

// Underlines the marked characters of a line drawn at (x, y), one pixel
// below the baseline, in the text colour.
void Underline(HDC hdc, const Measure& m, const Line& line, const std::vector<std::size_t>& marks, int x, int y) {
  HBRUSH brush = nullptr;
  for (const std::size_t mark : marks) {
    if (mark < line.offset || mark >= line.offset + line.text.size()) continue;
    const std::size_t at = mark - line.offset;
    const int left = x + m.Width(std::u16string_view(line.text).substr(0, at));
    const int right = x + m.Width(std::u16string_view(line.text).substr(0, at + 1));
    if (!brush) brush = CreateSolidBrush(GetTextColor(hdc));
    const RECT bar{left, y + m.ascent + 1, right, y + m.ascent + 2};
    FillRect(hdc, &bar, brush);
  }
  if (brush) DeleteObject(brush);
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

// Answers the height of the text; with DT_VCENTER or DT_BOTTOM, the offset
// from the rectangle's top to the bottom of the text. Unless DT_NOPREFIX is
// given, "&x" draws x underlined (DT_HIDEPREFIX: not underlined;
// DT_PREFIXONLY: only the underline is drawn).
extern "C" int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  Measure m;
  if (!rect || !text || !m.Init(hdc)) return 0;
  std::u16string_view source = count < 0 ? std::u16string_view(text) : std::u16string_view(text, count);
  std::vector<std::size_t> marks;
  std::u16string s = (format & DT_NOPREFIX) ? std::u16string(source) : StripPrefixes(source, &marks);
  if (format & DT_HIDEPREFIX) marks.clear();
  // With DT_EXPANDTABS a tab moves to the next stop, every eight average
  // characters; otherwise it shows as a space.
  if (format & DT_EXPANDTABS) m.tabStop = 8 * std::max(1, m.aveWidth);
  else
    for (char16_t& c : s)
      if (c == u'\t') c = u' ';
  const int width = rect->right - rect->left;
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    for (char16_t& c : s)
      if (c == u'\r' || c == u'\n') c = u' ';
    lines.push_back(Line{s, 0});
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t nl = s.find(u'\n', start);
      std::u16string para = s.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
      if (!para.empty() && para.back() == u'\r') para.pop_back();
      if (format & DT_WORDBREAK) Wrap(m, para, start, width, &lines);
      else lines.push_back(Line{para, start});
      if (nl == std::u16string::npos) break;
      start = nl + 1;
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& line : lines) line.text = Ellipsize(m, line.text, width);
  const int total = m.height * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, m.Width(line.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - m.height) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect->bottom - m.height;
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const auto& line : lines) {
    const int lw = m.Width(line.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = rect->right - lw;
    if (!(format & DT_PREFIXONLY)) DrawLine(hdc, m, x, y, options, rect, line.text);
    if (!marks.empty()) Underline(hdc, m, line, marks, x, y);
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
