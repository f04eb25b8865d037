// Text conversions between the ANSI code page, UTF-8 and UTF-16.
#include "user_internal.h"
#include "win/codepage.h"

namespace mfp::user {

// Asks for the length first, then converts into a buffer of exactly that size. Empty input or a
// failed conversion gives an empty string.
std::u16string Widen(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// A null pointer gives an empty string.
std::u16string Widen(LPCSTR text) { return text ? Widen(std::string_view(text)) : std::u16string(); }

// Same two-pass conversion as Widen, in the other direction, to the ANSI code page. A failure
// gives an empty string.
std::string Narrow(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Same two-pass conversion as Narrow, but to UTF-8.
std::string ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Copies at most size - 1 units and always terminates. For example, "hello" into size 4 writes
// "hel" and answers 3. A null buffer or a size of 0 or less writes nothing and answers 0.
int CopyText(std::u16string_view text, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  const int n = static_cast<int>(text.size()) < size - 1 ? static_cast<int>(text.size()) : size - 1;
  for (int i = 0; i < n; ++i) out[i] = text[static_cast<std::size_t>(i)];
  out[n] = 0;
  return n;
}

// Narrows first, so the limit counts ANSI bytes, not UTF-16 units, and can cut a multibyte
// character.
int CopyText(std::u16string_view text, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  const std::string narrow = Narrow(text);
  const int n = static_cast<int>(narrow.size()) < size - 1 ? static_cast<int>(narrow.size()) : size - 1;
  for (int i = 0; i < n; ++i) out[i] = narrow[static_cast<std::size_t>(i)];
  out[n] = 0;
  return n;
}

// Only ASCII a–z and the Latin-1 lower-case range 0xE0–0xFE (skipping 0xF7, which is not a letter)
// are folded to upper case, by subtracting 32; for example 0xE9 becomes 0xC9. All other units must
// match exactly, and different lengths never match.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x >= 0xE0 && x <= 0xFE && x != 0xF7) x = static_cast<char16_t>(x - 32);
    if (y >= 0xE0 && y <= 0xFE && y != 0xF7) y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace mfp::user
