/*
 * Reads a text file's bytes, decodes them to UTF-16 and splits the text into pages of wrapped
 * lines, measuring characters only through the caller's TextFrame. LayOutText cuts the text into
 * paragraphs at line ends and form feeds; Wrap fills each line by summing the frame's advances,
 * and the lines are dealt onto pages of at most linesPerPage.
 */
#include "textdoc.h"
#include "win/utf8.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace pxlprint {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kTabColumns = 8;

// One paragraph into lines no wider than the frame.
void Wrap(std::u16string_view p, const TextFrame& frame, std::vector<std::u16string>* lines) {
  if (p.empty()) {
    lines->emplace_back();
    return;
  }
  std::size_t i = 0;
  while (i < p.size()) {
    double w = 0;
    std::size_t j = i;
    for (; j < p.size(); ++j) {
      const double a = frame.advance(p[j]);
      // The j > i test keeps at least one character on every line, even one wider than the frame.
      if (j > i && w + a > frame.width) break;
      w += a;
    }
    if (j == p.size()) {
      lines->emplace_back(p.substr(i));
      return;
    }
    // Break after the last space that leaves some text on the line;
    // otherwise the word itself is broken where the line is full.
    std::size_t end = j, next = j;
    // Scans back from the first character that did not fit: for "ab cd" with width 4 and advances
    // of 1, j is 4, the space at 2 is found, the line is "ab" and the next line starts at "cd".
    for (std::size_t k = j; k > i; --k) {
      if (p[k] != u' ') continue;
      std::size_t e = k;
      while (e > i && p[e - 1] == u' ') --e;
      if (e > i) {
        end = e;
        next = k;
      }
      break;
    }
    lines->emplace_back(p.substr(i, end - i));
    while (next < p.size() && p[next] == u' ') ++next;
    i = next;
  }
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string* bytes, std::string* error) {
  bytes->clear();
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open the text file " + path;
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    // Checked before appending, so `bytes` never passes kMaxTextBytes; a file of exactly that size
    // is accepted.
    if (bytes->size() + n > kMaxTextBytes) {
      *error = "the text file " + path + " is larger than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
      ok = false;
      break;
    }
    bytes->append(buffer, n);
    // A short read means end of file or an error; ferror tells them apart.
    if (n < sizeof buffer) {
      if (std::ferror(f)) {
        *error = "cannot read the text file " + path;
        ok = false;
      }
      break;
    }
  }
  if (f != stdin) std::fclose(f);
  return ok;
}

std::u16string DecodeUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::u16string decoded;
  decoded.reserve(bytes.size());
  mfp::win::DecodeUtf8(bytes, decoded);
  // The printer's text is 16-bit: a character beyond U+FFFF (a surrogate
  // pair here) prints as one replacement character.
  std::u16string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char16_t c = decoded[i];
    // Only a high surrogate followed by a low one is replaced; a lone surrogate is kept as it is.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.size() && decoded[i + 1] >= 0xDC00 && decoded[i + 1] <= 0xDFFF) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::vector<std::vector<std::u16string>> LayOutText(std::u16string_view text, const TextFrame& frame) {
  std::vector<std::vector<std::u16string>> pages(1);
  std::vector<std::u16string> lines;
  auto place = [&](const std::u16string& paragraph) {
    lines.clear();
    Wrap(paragraph, frame, &lines);
    for (auto& line : lines) {
      // A page is opened only when a line has to go on it, so a page filled exactly does not leave
      // an empty one behind.
      if (pages.back().size() >= frame.linesPerPage) pages.emplace_back();
      pages.back().push_back(std::move(line));
    }
  };
  std::u16string paragraph;
  bool open = false;  // characters (or a line break) wait to be placed
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n' || c == u'\r') {
      // CR LF counts as one line end, not two.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      place(paragraph);
      paragraph.clear();
      open = false;
    } else if (c == u'\f') {
      // A form feed right after a line end places nothing, so it adds no blank line.
      if (open) place(paragraph);
      paragraph.clear();
      open = false;
      pages.emplace_back();
    } else if (c == u'\t') {
      // Pads to the next multiple of eight: 5 characters get 3 spaces, 8 characters a full 8.
      paragraph.append(kTabColumns - paragraph.size() % kTabColumns, u' ');
      open = true;
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      continue;
    } else {
      paragraph.push_back(c);
      open = true;
    }
  }
  if (open) place(paragraph);
  // A form feed at the very end opened a page that stays empty; it is dropped, but the first page
  // always remains.
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace pxlprint
