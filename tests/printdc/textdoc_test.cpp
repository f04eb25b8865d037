// The print command's text documents: UTF-8 decoding with replacement of
// every invalid sequence, and the layout into wrapped lines and pages.
#include <gtest/gtest.h>

#include "textdoc.h"

namespace {

using pxlprint::DecodeUtf8;
using pxlprint::LayOutText;
using pxlprint::TextFrame;
using Pages = std::vector<std::vector<std::u16string>>;

// Invalid lead bytes, overlong forms, surrogates and values beyond U+10FFFF each turn every byte
// into its own U+FFFD. A sequence cut short becomes a single U+FFFD: E2 80 followed by 'z' gives
// U+FFFD then 'z'. A valid four-byte character also gives one U+FFFD, because the output holds
// only 16-bit codes.
TEST(TextDocument, DecodesUtf8AndReplacesWhatIsNot) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"ascii", "abc", u"abc"},
      {"two, three bytes", "\xC3\xA4\xE2\x80\x93", u"\u00E4\u2013"},
      {"byte order mark dropped", "\xEF\xBB\xBFx", u"x"},
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"bad lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short in the middle", "\xE2\x80z", u"\uFFFDz"},
      {"cut short at the end", "z\xF0\x9F\x98", u"z\uFFFD"},
      {"beyond the 16-bit codes", "\xF0\x9F\x98\x80!", u"\uFFFD!"},
      {"nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
  }
}

// Every character is one unit wide: a frame of `width` columns.
TextFrame Columns(double width, std::size_t lines) {
  // The measure returns 1.0 for every character, so `width` is simply a count of columns.
  return TextFrame{width, lines, [](char16_t) { return 1.0; }};
}

// Each frame has 100 lines, so every case must fit on one page. Example: "one two three" at width
// 8 keeps "one two" (7 columns), because adding " three" would make it 13.
TEST(TextDocument, WrapsAtSpacesAndBreaksLongWords) {
  const struct {
    const char* name;
    std::u16string text;
    double width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"fits", u"one two", 7, {u"one two"}},
      {"wraps after the last space that fits", u"one two three", 8, {u"one two", u"three"}},
      {"spaces at the wrap are dropped", u"one   two", 4, {u"one", u"two"}},
      {"a word wider than the line is broken", u"abcdefghij xy", 4, {u"abcd", u"efgh", u"ij", u"xy"}},
      {"indentation is kept", u"  ab cd", 5, {u"  ab", u"cd"}},
      {"indented long word", u"  abcdefg", 4, {u"  ab", u"cdef", u"g"}},
      {"tabs stop every 8 columns", u"a\tb\tc", 40, {u"a       b       c"}},
      {"empty lines stay", u"a\n\nb", 10, {u"a", u"", u"b"}},
      {"CR LF and CR end lines", u"a\r\nb\rc", 10, {u"a", u"b", u"c"}},
      {"controls are dropped", u"a\x01\x1B" u"b\x7F\x85", 10, {u"ab"}},
      {"a final line end adds no line", u"a\n", 10, {u"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pages pages = LayOutText(c.text, Columns(c.width, 100));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], c.lines);
  }
}

// Every case uses a frame 5 wide and 3 lines high. In "wrapped lines count", "aaaa bbbb" would
// need 9 columns, so each word takes its own line, giving a full page of three and a second page
// of one. An empty document still gives one empty page.
TEST(TextDocument, PagesBreakWhenFullAndAtFormFeeds) {
  const struct {
    const char* name;
    std::u16string text;
    Pages pages;
  } cases[] = {
      {"empty document", u"", {{}}},
      {"exactly full", u"1\n2\n3", {{u"1", u"2", u"3"}}},
      {"one line more", u"1\n2\n3\n4", {{u"1", u"2", u"3"}, {u"4"}}},
      {"wrapped lines count", u"aaaa bbbb cccc dddd", {{u"aaaa", u"bbbb", u"cccc"}, {u"dddd"}}},
      {"form feed", u"1\f2", {{u"1"}, {u"2"}}},
      {"form feed after a line end", u"1\n\f2\n", {{u"1"}, {u"2"}}},
      {"form feed on a full page", u"1\n2\n3\n\f4", {{u"1", u"2", u"3"}, {u"4"}}},
      {"two form feeds make a blank page", u"1\f\f2", {{u"1"}, {}, {u"2"}}},
      {"a final form feed adds no page", u"1\n\f", {{u"1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayOutText(c.text, Columns(5, 3)), c.pages);
  }
}

// Wrapping follows the measured widths: narrow characters fit more.
TEST(TextDocument, WrapsByMeasuredWidth) {
  // 'i' measures 1, space measures 2 and anything else measures 4, in a frame 10 wide. "iiii iiii"
  // is 4+2+4 = 10 and fits exactly, while "mm mm" would be 8+2+8 = 18, so each "mm" goes on a line
  // of its own.
  const TextFrame frame{10, 100, [](char16_t c) { return c == u'i' ? 1.0 : c == u' ' ? 2.0 : 4.0; }};
  const Pages pages = LayOutText(u"iiii iiii mm mm", frame);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (std::vector<std::u16string>{u"iiii iiii", u"mm", u"mm"}));
}

}  // namespace
