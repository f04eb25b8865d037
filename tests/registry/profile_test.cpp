/*
 * Tests of the private profile functions on a fresh root. Each test writes test.ini with
 * WriteFile(Path("test.ini")) and reaches it through the bare name "test.ini", so that path is
 * where a bare profile name resolves. Reads are checked value by value; writes are checked against
 * the whole file text, which shows which lines, comments and line ends survive. The cases cover
 * trimming and quoting, numeric reads, double-zero lists and how they are cut to the buffer, and
 * the refusal of texts that would add lines of their own.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fresh_root.h"
#include "win/error.h"
#include "win/profile.h"

namespace {

class ProfileTest : public mfptest::FreshRoot {
 protected:
  // The texts of a list (zero-terminated texts closed by a second zero).
  static std::vector<std::string> Items(const char* buffer) {
    std::vector<std::string> items;
    // Each step moves past the text just added plus its terminator, and the loop stops on the
    // empty text of the closing second zero; "Main\0rename\0\0" gives {"Main", "rename"}. A buffer
    // without the second zero would be read past its end.
    for (const char* p = buffer; *p; p += items.back().size() + 1) items.emplace_back(p);
    return items;
  }
  // The call's return value is ignored here. The fallback defaults to "dflt" so that a missing key
  // can be told apart from a key whose value is empty.
  std::string Get(const char* section, const char* key, const char* fallback = "dflt") {
    char buffer[128];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, "test.ini");
    return buffer;
  }
};

// Holds spaces around a key and its value, double and single quotes, a number followed by letters,
// a negative number, an empty value, a comment and a blank line inside a section, and a section
// with one key repeated.
constexpr char kSample[] =
    "; leading comment\r\n"
    "[Main]\r\n"
    "  Name =  Linkway Port  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Number=42abc\r\n"
    "Negative=-7\r\n"
    "Empty=\r\n"
    "; a comment inside\r\n"
    "\r\n"
    "[rename]\r\n"
    "NUL=C:\\a.dll\r\n"
    "NUL=C:\\b.dll\r\n";

TEST_F(ProfileTest, ReadsValuesAsThePlatformDoes) {
  WriteFile(Path("test.ini"), kSample);
  // Section and key names match regardless of case, and the spaces around both the key and the
  // value are dropped.
  EXPECT_EQ(Get("main", "NAME"), "Linkway Port");
  // Surrounding double quotes are stripped while the spaces inside them are kept; single quotes
  // are stripped the same way.
  EXPECT_EQ(Get("Main", "Quoted"), "  padded  ");
  EXPECT_EQ(Get("Main", "Single"), "x");
  EXPECT_EQ(Get("Main", "Empty"), "");
  // Trailing spaces are dropped from the fallback as well, and a null fallback reads as empty.
  EXPECT_EQ(Get("Main", "Missing", "fallback   "), "fallback");
  EXPECT_EQ(Get("Main", "Missing", nullptr), "");
  EXPECT_EQ(Get("Nowhere", "Name"), "dflt");

  char cut[5];
  // Five bytes hold four characters and the terminator; the count returned leaves out the
  // terminator.
  EXPECT_EQ(GetPrivateProfileStringA("Main", "Name", "", cut, sizeof cut, "test.ini"), 4u);
  EXPECT_STREQ(cut, "Link");

  struct IntCase {
    const char* key;
    UINT expected;
  };
  // Leading digits are read and the rest is ignored, so "42abc" gives 42. -7 comes back as its
  // unsigned bit pattern. A value with no digits gives 0 rather than the default, while an empty
  // value and a missing key both give 9.
  for (const IntCase& c : {IntCase{"Number", 42}, IntCase{"Negative", static_cast<UINT>(-7)},
                           IntCase{"Name", 0}, IntCase{"Empty", 9}, IntCase{"Missing", 9}}) {
    EXPECT_EQ(GetPrivateProfileIntA("Main", c.key, 9, "test.ini"), c.expected) << c.key;
  }

  // A missing file reads as empty; a bare name lives in the Windows directory
  // and matches without regard to case.
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Number", 5, "other.ini"), 5u);
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Number", 5, "TEST.INI"), 42u);
}

TEST_F(ProfileTest, ListsEndWithADoubleZeroAndAreCutToTheBuffer) {
  WriteFile(Path("test.ini"), kSample);
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  // A null section and key list the section names. The 12 is "Main\0" (5) plus "rename\0" (7),
  // without the closing zero, which sits at buffer[n].
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, "test.ini");
  EXPECT_EQ(Items(buffer), (std::vector<std::string>{"Main", "rename"}));
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(buffer[n], 0);

  // A null key lists the keys of one section in file order, including a key whose value is empty.
  GetPrivateProfileStringA("Main", nullptr, "", buffer, sizeof buffer, "test.ini");
  EXPECT_EQ(Items(buffer),
            (std::vector<std::string>{"Name", "Quoted", "Single", "Number", "Negative", "Empty"}));

  // A section read returns whole "key=value" lines with repeated keys kept. Each entry is 12
  // characters plus a zero, so two of them make 26.
  n = GetPrivateProfileSectionA("rename", buffer, sizeof buffer, "test.ini");
  EXPECT_EQ(Items(buffer), (std::vector<std::string>{"NUL=C:\\a.dll", "NUL=C:\\b.dll"}));
  EXPECT_EQ(n, 26u);

  // Cut: size - 2 is returned, the buffer ends in two zeros and nothing is
  // written past it.
  for (DWORD size : {2u, 5u, 13u, 14u, 27u}) {
    // The four 'x' bytes past `size` are guards: any write beyond the stated size shows up in the
    // last check. 27 is one byte short of the 28 in which the whole section is shown to fit.
    std::vector<char> small(size + 4, 'x');
    n = GetPrivateProfileSectionA("rename", small.data(), size, "test.ini");
    EXPECT_EQ(n, size - 2) << size;
    EXPECT_EQ(small[size - 2], 0) << size;
    EXPECT_EQ(small[size - 1], 0) << size;
    EXPECT_EQ(std::string(small.data() + size, 4), "xxxx") << size;
  }
  n = GetPrivateProfileSectionA("rename", buffer, 28, "test.ini");
  EXPECT_EQ(n, 26u);  // fits exactly

  // A missing section returns 0 and still leaves both zeros of an empty list.
  n = GetPrivateProfileSectionA("missing", buffer, sizeof buffer, "test.ini");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(ProfileTest, WritingKeepsTheRestOfTheFile) {
  WriteFile(Path("test.ini"), kSample);
  // The line of a changed key is rewritten with the key spelled as in the call and without the old
  // spacing, giving "name=New".
  EXPECT_TRUE(WritePrivateProfileStringA("MAIN", "name", "New", "test.ini"));
  // A new key goes after the section's last non-blank line, so it lands after the comment and
  // before the blank line.
  EXPECT_TRUE(WritePrivateProfileStringA("Main", "Added", "1", "test.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Main", "Single", nullptr, "test.ini"));
  // A section that does not exist yet is added at the end of the file.
  EXPECT_TRUE(WritePrivateProfileStringA("Fresh", "k", "v", "test.ini"));
  // Deleting an absent key and a call with every argument null both succeed and leave the text
  // exactly as expected below.
  EXPECT_TRUE(WritePrivateProfileStringA("Main", "Absent", nullptr, "test.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "test.ini"));
  EXPECT_EQ(ReadFile(Path("test.ini")),
            "; leading comment\r\n"
            "[Main]\r\n"
            "name=New\r\n"
            "Quoted=\"  padded  \"\r\n"
            "Number=42abc\r\n"
            "Negative=-7\r\n"
            "Empty=\r\n"
            "; a comment inside\r\n"
            "Added=1\r\n"
            "\r\n"
            "[rename]\r\n"
            "NUL=C:\\a.dll\r\n"
            "NUL=C:\\b.dll\r\n"
            "[Fresh]\r\n"
            "k=v\r\n");

  // A null key removes the whole section, the comment inside it included, and leaves the other
  // sections as they were.
  EXPECT_TRUE(WritePrivateProfileStringA("main", nullptr, nullptr, "test.ini"));
  EXPECT_EQ(Get("Main", "Number"), "dflt");
  EXPECT_EQ(Get("Fresh", "k"), "v");
  EXPECT_EQ(ReadFile(Path("test.ini")).find("comment inside"), std::string::npos);

  // Texts that would add lines of their own are refused and change nothing.
  const std::string before = ReadFile(Path("test.ini"));
  // Line breaks in a value, '=' in a key, a line break inside a section entry and a key without a
  // section are each refused; the file text must match `before` afterwards.
  EXPECT_FALSE(WritePrivateProfileStringA("Fresh", "k", "v\r\n[Main]", "test.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileStringA("Fresh", "a=b", "v", "test.ini"));
  EXPECT_FALSE(WritePrivateProfileSectionA("Fresh", "x=1\n[Other]\0", "test.ini"));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", "test.ini"));
  EXPECT_EQ(ReadFile(Path("test.ini")), before);
}

TEST_F(ProfileTest, SectionsAreReplacedWholeAndKeepRepeatedKeys) {
  WriteFile(Path("test.ini"), "[a]\nx=1\n\n[rename]\nold=entry\n\n[z]\ny=2\n");
  // The section name matches regardless of case, but the header keeps its spelling in the file.
  // The new entries take the place of the old ones, repeated keys and all, and are written with
  // the file's own \n ends. A new section is added at the end.
  EXPECT_TRUE(WritePrivateProfileSectionA("RENAME", "NUL=/s\\p.dll\0NUL=/s\\q.dll\0", "test.ini"));
  EXPECT_TRUE(WritePrivateProfileSectionA("new", "k=v\0", "test.ini"));
  // The file's own line ends are kept.
  EXPECT_EQ(ReadFile(Path("test.ini")),
            "[a]\nx=1\n\n[rename]\nNUL=/s\\p.dll\nNUL=/s\\q.dll\n\n[z]\ny=2\n[new]\nk=v\n");

  // Null entries remove the section, its entries and one of the blank lines beside it.
  EXPECT_TRUE(WritePrivateProfileSectionA("rename", nullptr, "test.ini"));
  EXPECT_EQ(ReadFile(Path("test.ini")), "[a]\nx=1\n\n[z]\ny=2\n[new]\nk=v\n");
  // Deleting a section that is already gone still reports success.
  EXPECT_TRUE(WritePrivateProfileStringA("rename", nullptr, nullptr, "test.ini"));  // already gone
}

}  // namespace
