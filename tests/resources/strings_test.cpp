// Loading a compiled resource module and reading its strings.
#include <gtest/gtest.h>

#include <string>

#include "win/error.h"
#include "win/module.h"

namespace {

// The empty u"" prefix joins with the MFP_BIN_DIR macro text, so the whole path is one char16_t
// literal.
const std::u16string kSmall = u"" MFP_BIN_DIR "/test_resources_small.dat";

struct Small {
  // The module is loaded when a Small is built and freed when it goes out of scope. A failed load
  // leaves it null, which each test checks before use.
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(kSmall.c_str()));
  ~Small() {
    if (module) FreeLibrary(module);
  }
};

TEST(LoadString, CopiesStringsAcrossBlocks) {
  Small s;
  ASSERT_NE(s.module, nullptr) << GetLastError();
  struct Case {
    UINT id;
    // Ids 15 and 16 straddle a string block: resources are grouped sixteen ids to a block, so 15
    // ends the first block and 16 starts the second.
    const char16_t* text;
  } cases[] = {{0, u"zero"}, {15, u"end of block one"}, {16, u"start of block two"},
               {100, u"Hello, world"}, {101, u"Grüße € – ok"}};
  for (const Case& c : cases) {
    WCHAR buf[64];
    const int n = LoadStringW(s.module, c.id, buf, 64);
    EXPECT_EQ(std::u16string(buf), c.text) << c.id;
    // The returned count excludes the terminator.
    EXPECT_EQ(n, static_cast<int>(std::u16string(c.text).size())) << c.id;
  }
}

TEST(LoadString, MissingAndEmptyStringsGiveZeroAndEmptyBuffer) {
  Small s;
  ASSERT_NE(s.module, nullptr);
  for (UINT id : {1u, 14u, 17u, 102u, 99999u}) {
    // The buffer is pre-filled so the test can see that LoadStringW writes the terminator itself.
    WCHAR buf[8] = {u'x', u'x'};
    EXPECT_EQ(LoadStringW(s.module, id, buf, 8), 0) << id;
    EXPECT_EQ(buf[0], 0) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
  }
}

TEST(LoadString, TruncatesToBufferAndTerminates) {
  Small s;
  ASSERT_NE(s.module, nullptr);
  WCHAR buf[6];
  std::fill(std::begin(buf), std::end(buf), u'#');
  // A six-character buffer holds five characters plus the terminator, so "Hello, world" becomes
  // "Hello".
  EXPECT_EQ(LoadStringW(s.module, 100, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  // A size of one leaves room only for the terminator.
  EXPECT_EQ(LoadStringW(s.module, 100, buf, 1), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST(LoadString, SizeZeroGivesReadOnlyPointerToTheString) {
  Small s;
  ASSERT_NE(s.module, nullptr);
  LPCWSTR view = nullptr;
  // Size zero makes the buffer receive a pointer into the module's own string data. That string
  // has no terminator, so n bounds it.
  const int n = LoadStringW(s.module, 100, reinterpret_cast<LPWSTR>(&view), 0);
  ASSERT_EQ(n, 12);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::u16string(view, static_cast<std::size_t>(n)), u"Hello, world");
}

TEST(LoadString, AnsiFormUsesWindows1252) {
  Small s;
  ASSERT_NE(s.module, nullptr);
  char buf[32];
  const int n = LoadStringA(s.module, 101, buf, sizeof buf);
  // ü = FC, ß = DF, € = 80, en dash = 96.
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "Gr\xFC\xDF" "e \x80 \x96 ok");
  EXPECT_EQ(LoadStringA(s.module, 100, buf, 4), 3);
  EXPECT_STREQ(buf, "Hel");
  EXPECT_EQ(LoadStringA(s.module, 100, buf, 0), 0);
}

TEST(LoadString, UnknownModuleHandleFails) {
  int dummy = 0;
  WCHAR buf[8];
  // The address of a local int is not a loaded module.
  EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(&dummy), 100, buf, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
