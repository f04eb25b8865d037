// Text documents: UTF-8 decoding and the layout of a text file into lines
// and pages, independent of the device that measures the characters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pxlprint {

// The largest text file printed.
inline constexpr std::size_t kMaxTextBytes = std::size_t{64} << 20;

// Reads a whole file, or standard input for "-". FALSE with `error` set when
// it cannot be read or is larger than kMaxTextBytes.
bool ReadTextFile(const std::string& path, std::string* bytes, std::string* error);

// UTF-8 to UTF-16: every maximal invalid subsequence becomes one U+FFFD, as
// do characters beyond U+FFFF (the printer's fonts are addressed by 16-bit
// codes); a leading byte order mark is dropped.
std::u16string DecodeUtf8(std::string_view bytes);

struct TextFrame {
  double width;                             // the printable line width
  std::size_t linesPerPage;                 // at least 1
  std::function<double(char16_t)> advance;  // a character's advance, same unit as width
};

// The lines of each page. Lines end at LF, CR LF or CR; a form feed starts a
// new page; tabs stop every 8 columns; other control characters are
// dropped. A line wider than the frame is wrapped after the last space that
// lets it fit (spaces at the wrap are dropped), and a word wider than a line
// is broken. A document has at least one page; a form feed at its very end
// adds no blank page.
std::vector<std::vector<std::u16string>> LayOutText(std::u16string_view text, const TextFrame& frame);

}  // namespace pxlprint
