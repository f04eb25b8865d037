/*
 * Checks the code page conversions MultiByteToWideChar and WideCharToMultiByte for the
 * Windows-1252 code page, which CP_ACP is expected to match, and for UTF-8. The two helpers run
 * the size query and then the conversion, the way callers do. The tests cover replacement of
 * unmappable or ill-formed input, the strict flags that turn such input into
 * ERROR_NO_UNICODE_TRANSLATION, the -1 length that includes the terminator, too-small buffers, and
 * the argument and flag checks with their own last-error codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/codepage.h"
#include "win/error.h"

namespace {

// Asks for the length first with a null buffer, then converts into exactly that many units. A zero
// from the first call becomes the marker <fail>, so a test can compare a failure like any other
// result. Because an explicit length is passed, no terminator is counted or written.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0) return u"<fail>";
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

// Runs the same two calls in the other direction. Both calls get the default character and the
// used-default flag, so the second call sets the flag as a caller would see it.
std::string ToBytes(UINT cp, const std::u16string& text, DWORD flags = 0, LPCSTR defaultChar = nullptr,
                    BOOL* usedDefault = nullptr) {
  const int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar,
                                    usedDefault);
  if (n == 0) return "<fail>";
  std::string out(static_cast<std::size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                usedDefault),
            n);
  return out;
}

TEST(CodePage1252, EveryByteRoundTripsAndTheHighRangeIsWindows1252) {
  std::string all;
  // Holds bytes 1 to 255, so byte b lands at index b - 1 of the result.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  for (UINT cp : {static_cast<UINT>(CP_ACP), 1252u}) {
    const std::u16string wide = ToWide(cp, all);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0x8A - 1], u'\u0160');
    EXPECT_EQ(wide[0x9F - 1], u'\u0178');
    EXPECT_EQ(wide[0x81 - 1], u'\u0081');  // undefined byte keeps its C1 value
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    // The flag starts TRUE, so the check below proves the call cleared it.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToBytes(cp, wide, 0, nullptr, &usedDefault), all);
    EXPECT_FALSE(usedDefault);
  }
}

TEST(CodePage1252, UnmappableCharactersTakeTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  EXPECT_EQ(ToBytes(1252, u"A\u0100B\U0001F600C", 0, nullptr, &usedDefault), "A?B?C");  // a pair is one character
  EXPECT_TRUE(usedDefault);
  // When a default character is given, the unmappable character takes it instead of ?.
  EXPECT_EQ(ToBytes(CP_ACP, u"x\u4E2D", WC_NO_BEST_FIT_CHARS, "*", &usedDefault), "x*");
  EXPECT_EQ(ToBytes(CP_ACP, u"\xD800z"), "?z");  // lone surrogate
}

TEST(CodePageUtf8, DecodesAndReplacesIllFormedInput) {
  EXPECT_EQ(ToWide(CP_UTF8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong lead byte
      {"\xE2\x82", u"\uFFFD"},                // truncated sequence: one replacement
      {"\xE2\x82x", u"\uFFFDx"},              // the byte that breaks it is kept
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80z", u"\uFFFDz"},
  };
  // Each ill-formed input decodes with U+FFFD replacements by default. With MB_ERR_INVALID_CHARS
  // the same input fails and sets ERROR_NO_UNICODE_TRANSLATION; the last error is cleared first so
  // a stale value cannot pass the check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.expected);
    SetLastError(0);
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes, MB_ERR_INVALID_CHARS), u"<fail>");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
}

TEST(CodePageUtf8, EncodesPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(ToBytes(CP_UTF8, u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A lone low surrogate is replaced in the output rather than failing the call, unless
  // WC_ERR_INVALID_CHARS is given as below.
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xDC00!"), "\xEF\xBF\xBD!");
  SetLastError(0);
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xD800", WC_ERR_INVALID_CHARS), "<fail>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, SizeProtocolAndTerminator) {
  // -1 counts and converts the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  WCHAR wide[8];
  for (WCHAR& c : wide) c = u'#';
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // The call writes four units including the terminator and nothing after them.
  EXPECT_EQ(wide[4], u'#');

  for (WCHAR& c : wide) c = u'#';
  SetLastError(0);
  // A buffer one unit short fails with ERROR_INSUFFICIENT_BUFFER and writes nothing, not even a
  // partial result.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(wide[0], u'#');  // nothing written

  char narrow[8] = "#######";
  // U+20AC takes three UTF-8 bytes plus the terminator, hence 4, so 3 bytes of room are not
  // enough.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, narrow, 4, nullptr, nullptr), 4);
  EXPECT_STREQ(narrow, "\xE2\x82\xAC");
}

TEST(CodePage, BadArgumentsFail) {
  WCHAR wide[4];
  char narrow[4];
  BOOL used = FALSE;
  struct Case {
    int result;
    DWORD error;
  };
  // run clears the last error, makes the call and reads the error at once, so each case keeps its
  // own code before the next call overwrites it.
  auto run = [](auto call) {
    SetLastError(0);
    const int r = call();
    return Case{r, GetLastError()};
  };
  // The cases in order are an unsupported code page, a zero length, a null source, a null
  // destination with a nonzero size, a length below -1, a used-default flag or a default character
  // with UTF-8, and a zero wide length.
  const Case cases[] = {
      run([&] { return MultiByteToWideChar(437, 0, "a", 1, wide, 4); }),
      run([&] { return MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4); }),
      run([&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4); }),
      run([&] { return MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 4); }),
      run([&] { return MultiByteToWideChar(CP_ACP, 0, "a", -2, wide, 4); }),
      run([&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used); }),
      run([&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "?", nullptr); }),
      run([&] { return WideCharToMultiByte(CP_ACP, 0, u"a", 0, narrow, 4, nullptr, nullptr); }),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SetLastError(0);
  // Flags that do not belong to the code page fail with ERROR_INVALID_FLAGS: MB_PRECOMPOSED with
  // UTF-8, and WC_ERR_INVALID_CHARS with CP_ACP.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

}  // namespace
