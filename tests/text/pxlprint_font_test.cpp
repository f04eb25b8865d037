// The print command's text with fonts it cannot use as asked: a font file
// whose glyph locations are damaged refuses the job and names the
// characters; a family that is not installed is replaced and named.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pxl_support.h"

namespace {

// A system font path; the first test skips itself when the file is absent, so nothing below runs
// without it.
constexpr char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Reads the whole file in binary into a string; the result is empty when nothing could be read.
// Used both for font bytes and for the captured error stream.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int status;
  std::string err;
};

// Runs the program through the shell, dropping its output and sending its error stream to a
// temporary file that is read back afterwards. The status is the exit code when the process exited
// normally and -1 otherwise. Arguments are pasted in as they are, so the caller quotes any that
// hold spaces.
Outcome Print(const std::string& args) {
  const std::string err = TempPath("print.err");
  const int raw = std::system((std::string(MFP_BIN_DIR) + "/pxlprint " + args + " >/dev/null 2>" + err).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(err)};
}

// Big-endian read of four bytes; each byte goes through unsigned char first so bytes of 0x80 and
// up do not sign-extend. For example, bytes 00 00 01 0C give 268.
std::uint32_t Be32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<unsigned char>(b[at + 3]);
}

// The table count is the 16-bit value at bytes 4 and 5. Directory records are 16 bytes each from
// byte 12, with the tag first and the offset at +8, so record 1's offset is read at 36. The result
// is 0 when the tag is absent, which no real table can have.
std::size_t TableOffset(const std::string& font, const char* tag) {
  const unsigned tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (unsigned i = 0; i < tables; ++i) {
    if (font.compare(12 + 16 * i, 4, tag) == 0) return Be32(font, 12 + 16 * i + 8);
  }
  return 0;
}

// Returns 0 both when FreeType cannot open the face and when the character is unmapped, so callers
// treat 0 as failure.
unsigned GlyphOf(const char* path, char c) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  unsigned glyph = 0;
  if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path, 0, &face) == 0) {
    glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    FT_Done_Face(face);
  }
  if (library) FT_Done_FreeType(library);
  return glyph;
}

TEST(PxlPrintFonts, DamagedGlyphLocationsRefuseTheTextAndNameTheCharacters) {
  struct stat st{};
  if (stat(kMono, &st) != 0) GTEST_SKIP() << kMono << " is not installed";
  std::string font = Slurp(kMono);
  const unsigned a = GlyphOf(kMono, 'A');
  const std::size_t head = TableOffset(font, "head");
  const std::size_t loca = TableOffset(font, "loca");
  ASSERT_NE(a, 0u);
  ASSERT_NE(head, 0u);
  ASSERT_NE(loca, 0u);
  // 'A' ends where it starts: its glyph is empty.
  const bool longOffsets = font[head + 51] != 0;
  // In 'head', the location format is the 16-bit field at 50; its low byte is nonzero for 32-bit
  // 'loca' entries and 0 for 16-bit ones.
  const std::size_t width = longOffsets ? 4 : 2;
  // Entry a+1 marks where glyph a ends, so copying entry a over it leaves a zero length. With
  // 2-byte entries and a of 36, bytes 74–75 of 'loca' take the value of bytes 72–73.
  font.replace(loca + (a + 1) * width, width, font.substr(loca + a * width, width));
  const std::string damaged = TempPath("damaged-mono.ttf");
  std::ofstream(damaged, std::ios::binary) << font;
  std::ofstream(TempPath("text.txt")) << "A BAB\n";
  std::ofstream(TempPath("fine.txt")) << "B B\n";
  const std::string out = TempPath("damaged.prn");
  // Clears any earlier output so that the later existence check reflects this run only.
  std::remove(out.c_str());

  Outcome r = Print("--text " + TempPath("text.txt") + " --font " + damaged + " -o " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("U+0041 'A'"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("U+0042"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("page printed"), std::string::npos) << r.err;
  EXPECT_NE(stat(out.c_str(), &st), 0) << "no job is written";

  // The characters the font can draw print, and the job is sound.
  r = Print("--text " + TempPath("fine.txt") + " --font " + damaged + " -o " + out);
  // B's entries are untouched, so the same damaged file prints text without A.
  ASSERT_EQ(r.status, 0) << r.err;
  MustParse(ReadFileBytes(out));
}

TEST(PxlPrintFonts, AFamilyThatIsNotInstalledIsNamedWithItsReplacement) {
  std::ofstream(TempPath("fine.txt")) << "B B\n";
  const std::string out = TempPath("family.prn");
  Outcome r = Print("--text " + TempPath("fine.txt") + " --font \"No Such Family\" -o " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("no font \"No Such Family\" is installed; printing with \""), std::string::npos) << r.err;
  r = Print("--text " + TempPath("fine.txt") + " --font \"DejaVu Sans\" -o " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("no font"), std::string::npos) << r.err;
}

}  // namespace
