/*
 * Converts between UTF-16 and UTF-8. EncodeUtf8 joins surrogate pairs into code points for
 * AppendUtf8, and DecodeUtf8 checks lead and continuation bytes and splits code points above
 * U+FFFF back into pairs. Both append to out. In strict mode they stop at the first bad unit and
 * return false, keeping what was already appended; otherwise each bad unit or sequence becomes
 * kReplacementChar.
 */
#include "win/utf8.h"

namespace mfp::win {

// Picks 1 to 4 bytes by range: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool EncodeUtf8(std::u16string_view text, std::string& out, bool strict) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const bool pair = cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (pair) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        if (strict) return false;
        cp = kReplacementChar;
      }
    }
    AppendUtf8(out, cp);
  }
  return true;
}

bool DecodeUtf8(std::string_view text, std::u16string& out, bool strict) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    // C0, C1, F5–FF and stray continuation bytes have no valid length.
    if (length == 0) {
      if (strict) return false;
      out += kReplacementChar;
      ++i;
      continue;
    }
    // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t cp = b & (0x7F >> length);
    std::size_t k = 1;
    for (; k < static_cast<std::size_t>(length) && i + k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      const unsigned char lo = (k == 1) ? low : 0x80;
      const unsigned char hi = (k == 1) ? high : 0xBF;
      if (c < lo || c > hi) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    // A short or broken sequence gives one replacement and skips the lead plus the good
    // continuation bytes. The byte that stopped it is read again as a new lead.
    if (k < static_cast<std::size_t>(length)) {
      if (strict) return false;
      out += kReplacementChar;
      i += k;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace mfp::win
