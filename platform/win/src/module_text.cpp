// Text conversions the module loader needs for file names (UTF-16 to and
// from the file system's UTF-8) and for the ANSI resource calls
// (Windows-1252).
#include <array>

#include "module_internal.h"
#include "win/utf8.h"

namespace mfp {
namespace {

// Windows-1252 bytes 0x80..0x9F; the others equal their code points. The
// five undefined bytes map to themselves, as the system's conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  if (text) win::EncodeUtf8(text, out);
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  win::DecodeUtf8(text, out);
  return out;
}

std::string Utf16ToAnsi(const char16_t* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t u = text[i];
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
      continue;
    }
    char c = '?';  // no Windows-1252 byte for it
    for (std::size_t k = 0; k < kHigh.size(); ++k)
      if (kHigh[k] == u) c = static_cast<char>(0x80 + k);
    out += c;
  }
  return out;
}

std::u16string AnsiToUtf16(const char* text) {
  std::u16string out;
  if (!text) return out;
  for (std::size_t i = 0; text[i]; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
  }
  return out;
}

}  // namespace mfp
