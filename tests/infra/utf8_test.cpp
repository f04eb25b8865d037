// The one UTF-8 pair of the platform, against the well-formedness table of
// the Unicode standard: what each ill-formed sequence becomes, that strict
// conversions refuse exactly those, and that every scalar value goes through
// both directions unchanged.
#include "win/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mfp::win::DecodeUtf8;
using mfp::win::EncodeUtf8;

// One byte sequence, with its lenient decoding and whether strict decoding must accept it.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string expected;  // lenient result
  bool wellFormed;
};

TEST(Utf8, DecodesWellFormedAndReplacesEachMaximalIllFormedPart) {
  const DecodeCase cases[] = {
      {"ascii", "Az~", u"Az~", true},
      {"two bytes", "\xC3\xA4", u"\u00E4", true},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC", true},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
      {"overlong two", "\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"overlong three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"stray continuation", "a\x80z", u"a\uFFFDz", false},
      {"cut three-byte", "\xE2\x82z", u"\uFFFDz", false},
      {"cut at the end", "\xF0\x9F\x98", u"\uFFFD", false},
      {"never a lead", "\xFF", u"\uFFFD", false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string lenient;
    // Lenient decoding succeeds even on ill-formed input. A cut sequence yields one U+FFFD ("cut
    // three-byte" gives U+FFFD then z), while in the overlong and out-of-range cases each byte is
    // replaced on its own.
    EXPECT_TRUE(DecodeUtf8(c.bytes, lenient));
    EXPECT_EQ(lenient, c.expected);
    std::u16string strict;
    // With the third argument true, decoding must fail for exactly the cases marked not
    // well-formed.
    EXPECT_EQ(DecodeUtf8(c.bytes, strict, true), c.wellFormed);
  }
}

TEST(Utf8, LoneSurrogatesBecomeReplacementsOrAreRefused) {
  // One unpaired lead surrogate between letters and one unpaired trail surrogate alone, so both
  // kinds of lone half are covered.
  const std::u16string high = u"a" + std::u16string(1, char16_t(0xD800)) + u"b";
  const std::u16string low = std::u16string(1, char16_t(0xDC00));
  for (const std::u16string& text : {high, low}) {
    std::string out;
    EXPECT_TRUE(EncodeUtf8(text, out));
    EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos);
    std::string strict;
    EXPECT_FALSE(EncodeUtf8(text, strict, true));
  }
}

TEST(Utf8, EveryScalarValueGoesThereAndBack) {
  // Every value below 0x800 is tried, then every 97th, which samples the rest of the range in
  // about 11,500 steps.
  for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
    // Surrogate code points are not scalar values, and strict encoding refuses them, as the
    // previous test shows.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string text;
    // Above U+FFFF the value becomes a surrogate pair. For U+1F600, 0xF600 >> 10 is 0x3D, giving
    // 0xD83D, and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
    if (cp >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(cp);
    }
    std::string bytes;
    ASSERT_TRUE(EncodeUtf8(text, bytes, true)) << std::hex << static_cast<unsigned>(cp);
    // The length must follow the UTF-8 ranges, so for example U+07FF takes 2 bytes and U+0800
    // takes 3.
    ASSERT_EQ(bytes.size(), cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u) << std::hex << static_cast<unsigned>(cp);
    std::u16string back;
    ASSERT_TRUE(DecodeUtf8(bytes, back, true)) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(back, text) << std::hex << static_cast<unsigned>(cp);
  }
}

}  // namespace
