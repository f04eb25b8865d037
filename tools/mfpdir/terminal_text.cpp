/*
 * Moves text between the terminal's UTF-8 and the utility's ANSI code page, converting in both
 * directions through UTF-16 with the code page calls. ToAnsi refuses input that is not exact:
 * invalid UTF-8, characters that only map to a replacement, and embedded zeros. Shown makes any
 * UTF-8 safe to print by escaping control characters and bytes that are not UTF-8, and FromAnsi
 * runs the converted ANSI text through it.
 */
#include "terminal_text.h"

#include <cstdio>
#include <vector>

#include "win/codepage.h"

bool ToAnsi(const std::string& utf8, std::string* ansi) {
  ansi->clear();
  if (utf8.empty()) return true;
  // Each conversion runs twice, first to size the buffer and then to fill it; MB_ERR_INVALID_CHARS
  // makes malformed UTF-8 fail instead of being replaced.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, 0);
  if (units <= 0) return false;
  std::vector<WCHAR> wide(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  BOOL usedDefault = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, nullptr,
                                        &usedDefault);
  if (bytes <= 0) return false;
  ansi->resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, ansi->data(), bytes, nullptr, &usedDefault);
  // WC_NO_BEST_FIT_CHARS with usedDefault refuses characters that have no exact ANSI byte, and a
  // zero byte is refused because it would cut off a C string field.
  return !usedDefault && ansi->find('\0') == std::string::npos;
}

namespace {

void Escape(unsigned code, bool character, std::string* out) {
  char text[12];
  std::snprintf(text, sizeof text, character ? "\\u%04X" : "\\x%02X", code);
  *out += text;
}

// The length of the UTF-8 sequence at `p` (at most `left` bytes), or 0 when
// it is not one.
size_t SequenceLength(const unsigned char* p, size_t left) {
  size_t n;
  if (p[0] < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would
  // go beyond U+10FFFF.
  if ((p[0] & 0xE0) == 0xC0 && p[0] >= 0xC2) n = 2;
  else if ((p[0] & 0xF0) == 0xE0) n = 3;
  else if ((p[0] & 0xF8) == 0xF0 && p[0] <= 0xF4) n = 4;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid, so its first byte is escaped and
  // the rest are examined one by one.
  if (n > left) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (n == 3 && p[0] == 0xE0 && p[1] < 0xA0) return 0;  // overlong
  if (n == 4 && p[0] == 0xF0 && p[1] < 0x90) return 0;
  return n;
}

}  // namespace

std::string Shown(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t n = SequenceLength(p + i, utf8.size() - i);
    if (n == 0) {
      Escape(p[i], false, &out);  // a byte that is not UTF-8
      ++i;
    } else if (n == 1 && (p[i] < 0x20 || p[i] == 0x7F)) {
      Escape(p[i], false, &out);
      ++i;
    } else if (n == 2 && p[i] == 0xC2 && p[i + 1] < 0xA0) {
      Escape(p[i + 1], true, &out);  // C1 controls, U+0080..U+009F
      i += 2;
    } else {
      out.append(utf8, i, n);
      i += n;
    }
  }
  return out;
}

std::string FromAnsi(const char* ansi) { return Shown(FromAnsiRaw(ansi)); }

// On any conversion failure the ANSI bytes are returned unchanged.
std::string FromAnsiRaw(const char* ansi) {
  const std::string text = ansi;
  if (text.empty()) return text;
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return text;
  std::vector<WCHAR> wide(static_cast<size_t>(units));
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}
