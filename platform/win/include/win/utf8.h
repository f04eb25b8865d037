// UTF-8 and UTF-16: the one pair of conversions every part of the platform
// uses, so that file names, profile and registry texts, window texts and
// drawn text all treat ill-formed input the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mfp::win {

inline constexpr char16_t kReplacementChar = 0xFFFD;

// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Appends UTF-16 `text` to `out` as UTF-8. A lone surrogate becomes U+FFFD,
// or, when `strict`, ends the conversion with false (what was appended
// before it stays).
bool EncodeUtf8(std::u16string_view text, std::string& out, bool strict = false);

// Appends UTF-8 `text` to `out` as UTF-16. Each maximal ill-formed
// subsequence (overlong forms, encoded surrogates, values above U+10FFFF,
// stray or missing continuation bytes) becomes one U+FFFD, or, when
// `strict`, ends the conversion with false.
bool DecodeUtf8(std::string_view text, std::u16string& out, bool strict = false);

}  // namespace mfp::win
