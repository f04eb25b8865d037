#include "win/codepage.h"

#include <cstring>
#include <string>

#include "win/error.h"
#include "win/utf8.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == 1252; }

char16_t Cp1252ToUnicode(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// The Windows-1252 byte for a UTF-16 unit, or -1 when the code page has none.
int UnicodeToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

std::size_t WideLength(const char16_t* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Copies a finished conversion into the caller's buffer under the size protocol.
template <typename Char, typename Text>
int Deliver(const Text& text, Char* dest, int destSize) {
  if (text.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(text.size());
  if (destSize == 0) return needed;
  if (destSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dest, text.data(), text.size() * sizeof(Char));
  return needed;
}

// The checks both conversions share: a code page they know, a source of
// -1 (zero-ended) or a positive length, and a destination size of 0 (a size
// query) or a buffer that is not the source itself.
bool ValidRequest(UINT codePage, const void* source, int sourceLength, const void* dest, int destSize) {
  return (codePage == CP_UTF8 || IsAnsi(codePage)) && source != nullptr && sourceLength != 0 && sourceLength >= -1 &&
         destSize >= 0 && (destSize == 0 || (dest != nullptr && dest != source));
}

}  // namespace

extern "C" int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                   LPWSTR lpWideCharStr, int cchWideChar) {
  if (!ValidRequest(codePage, lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool utf8 = codePage == CP_UTF8;
  const DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
  if (dwFlags & ~allowed) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
  const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  std::u16string text;
  text.reserve(n);
  if (utf8) {
    if (!mfp::win::DecodeUtf8(std::string_view(lpMultiByteStr, n), text, (dwFlags & MB_ERR_INVALID_CHARS) != 0)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) text += Cp1252ToUnicode(bytes[i]);
  }
  return Deliver(text, lpWideCharStr, cchWideChar);
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                   LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                   LPBOOL lpUsedDefaultChar) {
  if (!ValidRequest(codePage, lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool utf8 = codePage == CP_UTF8;
  // UTF-8 can hold every character, so it takes no default character.
  if (utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~allowed) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t n = cchWideChar == -1 ? WideLength(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
  std::string text;
  text.reserve(n);
  if (utf8) {
    if (!mfp::win::EncodeUtf8(std::u16string_view(lpWideCharStr, n), text, (dwFlags & WC_ERR_INVALID_CHARS) != 0)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    const char fallback = lpDefaultChar ? lpDefaultChar[0] : '?';
    bool usedDefault = false;
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = lpWideCharStr[i];
      // A surrogate pair is one character and takes one default character.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 && lpWideCharStr[i + 1] <= 0xDFFF) ++i;
      const int b = UnicodeToCp1252(c);
      if (b < 0) {
        text += fallback;
        usedDefault = true;
      } else {
        text += static_cast<char>(b);
      }
    }
    // Reported even on a size query, so a caller learns it before converting.
    if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  }
  return Deliver(text, lpMultiByteStr, cbMultiByte);
}

extern "C" UINT GetACP(void) { return 1252; }
