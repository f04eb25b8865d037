// Hostile input to mfprc and to the module loader: every refusal is a
// "file:line: error" message and exit status 1 (never a crash, an escaped
// exception or a hang), and a truncated code module never reaches the
// system loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"
#include "win/error.h"
#include "win/image.h"
#include "win/module.h"
#include "win/resource_file.h"

namespace {

using restest::ReadAll;
using restest::Scratch;
using restest::Wide;
using restest::WriteAll;
using restest::WriteText;
namespace rf = mfp::resfile;

// The result of one mfprc run, filled in by Compile.
struct Outcome {
  int exitCode = -1;   // -1 when mfprc died of a signal
  std::string errors;  // what it wrote to stderr
};

// Runs mfprc on `script` (written to a scratch file) with a time limit;
// an earlier output is removed first unless `keepOutput`.
Outcome Compile(const std::string& script, const std::string& out, bool keepOutput = false) {
  // Script and error file use fixed scratch names, so each run replaces the last one's files.
  const std::string in = Scratch() + "/hostile.rc";
  const std::string err = Scratch() + "/hostile.err";
  WriteText(in, script);
  // keepOutput lets a test pass an existing FIFO or link as the output without it being deleted
  // first.
  if (!keepOutput) std::remove(out.c_str());
  // timeout sends SIGKILL after 60 seconds, so a hanging mfprc ends the run instead of the test.
  const std::string cmd = std::string("timeout -s KILL 60 '") + MFPRC_PATH + "' -o '" + out + "' '" + in + "' 2>'" +
                          err + "'";
  const int status = std::system(cmd.c_str());
  Outcome o;
  // The shell reports a death by signal as 128 plus the signal number, so a killed run (137) keeps
  // exitCode at -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) < 128) o.exitCode = WEXITSTATUS(status);
  const std::vector<unsigned char> text = ReadAll(err);
  o.errors.assign(text.begin(), text.end());
  return o;
}

// The script is refused on its first line with the given message, exit status 1 and no output
// bytes.
void ExpectRefused(const std::string& script, const std::string& message, const std::string& what) {
  const std::string out = Scratch() + "/hostile.dat";
  const Outcome o = Compile(script, out);
  EXPECT_EQ(o.exitCode, 1) << what << "\n" << o.errors;
  EXPECT_NE(o.errors.find("hostile.rc:1: error: "), std::string::npos) << what << "\n" << o.errors;
  EXPECT_NE(o.errors.find(message), std::string::npos) << what << "\n" << o.errors;
  EXPECT_TRUE(ReadAll(out).empty()) << what;
}

// Tens of thousands of nesting levels must be refused with a message, not by exhausting the stack.
// The message reads "nests" for #define and "nested" for statements.
TEST(HostileScript, DeepNestingIsRefusedNotAStackOverflow) {
  const std::string parens(50000, '('), closes(50000, ')'), tildes(100000, '~'), minus(100000, '-');
  ExpectRefused("#define X " + parens + "1" + closes, "nests more than 256 levels", "parentheses in #define");
  ExpectRefused("#define X " + tildes + "1", "nests more than 256 levels", "~ in #define");
  ExpectRefused("10 DIALOG " + minus + "1, 0, 10, 10 BEGIN END", "nested more than 256 levels", "- in a statement");
  ExpectRefused("10 DIALOG 0, 0, 10, 10 STYLE " + parens + "1" + closes + " BEGIN END", "nested more than 256 levels",
                "parentheses in a style");
  std::string nots;
  // 20,000 NOTs in a row, each one a further nesting level.
  for (int i = 0; i < 20000; ++i) nots += "NOT ";
  ExpectRefused("10 DIALOG 0, 0, 10, 10 STYLE " + nots + "1 BEGIN END", "nested more than 256 levels", "NOT chain");
}

// 200 levels stays under the limit of 256.
TEST(HostileScript, NestingUpToTheLimitAndLongSumsStillCompute) {
  // 200 levels is legal; a define built on defines keeps to 32 bits
  // instead of overflowing.
  const std::string out = Scratch() + "/nested.dat";
  // A is 4 × 0xFFFFFFFF, which becomes 0xFFFFFFFC in 32 bits, and E multiplies it by 16⁴; E & 0 is
  // 0 whatever E is, so the second id is 8.
  const Outcome o = Compile("#define X " + std::string(200, '(') + "7" + std::string(200, ')') + "\n" +
                                "#define A 0xFFFFFFFF+0xFFFFFFFF+0xFFFFFFFF+0xFFFFFFFF\n"
                                "#define B A+A+A+A+A+A+A+A+A+A+A+A+A+A+A+A\n"
                                "#define C B+B+B+B+B+B+B+B+B+B+B+B+B+B+B+B\n"
                                "#define D C+C+C+C+C+C+C+C+C+C+C+C+C+C+C+C\n"
                                "#define E D+D+D+D+D+D+D+D+D+D+D+D+D+D+D+D\n"
                                "STRINGTABLE BEGIN X, \"seven\" (E & 0) + 8, \"eight\" END\n",
                            out);
  ASSERT_EQ(o.exitCode, 0) << o.errors;
  HMODULE m = LoadLibraryW(Wide(out).c_str());
  ASSERT_NE(m, nullptr) << GetLastError();
  WCHAR text[16] = {};
  // Both calls return the length of the loaded string, 5.
  EXPECT_EQ(LoadStringW(m, 7, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"seven");
  EXPECT_EQ(LoadStringW(m, 8, text, 16), 5);
  FreeLibrary(m);
}

TEST(HostileScript, FilesThatAreNotRegularAreRefusedWithTheLine) {
  const std::string folder = Scratch() + "/a-folder";
  // The result is ignored, so a folder left by an earlier run is also accepted.
  mkdir(folder.c_str(), 0700);
  const std::string fifo = Scratch() + "/a-fifo";
  // Any old FIFO is removed so mkfifo can succeed.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string script, message;
  } cases[] = {
      {"1 BITMAP \"a-folder\"", "it is a folder"},
      {"1 ICON \"a-folder\"", "it is a folder"},
      {"1 RCDATA \"a-folder\"", "it is a folder"},
      {"1 RCDATA \"\"", "it is a folder"},
      {"#include \"a-folder\"", "it is a folder"},
      {"#include \"/dev/zero\"", "not a regular file"},
      {"1 RCDATA \"/dev/zero\"", "not a regular file"},
      {"1 BITMAP \"/dev/zero\"", "not a regular file"},
      {"#include \"a-fifo\"", "not a regular file"},  // would block in open
      {"1 RCDATA \"a-fifo\"", "not a regular file"},
  };
  for (const auto& c : cases) ExpectRefused(c.script, c.message, c.script);
  std::remove(fifo.c_str());
}

TEST(HostileScript, OversizedFilesAreRefused) {
  // Sparse files, so the test costs no disk space.
  const std::string data = Scratch() + "/huge.bin";
  const std::string header = Scratch() + "/huge.h";
  WriteText(data, "");
  WriteText(header, "");
  // Each file is one byte over its limit: 64 MiB is 67,108,864 bytes, 8 MiB is 8,388,608.
  ASSERT_EQ(truncate(data.c_str(), (64 << 20) + 1), 0);
  ASSERT_EQ(truncate(header.c_str(), (8 << 20) + 1), 0);
  ExpectRefused("1 RCDATA \"huge.bin\"\n", "larger than 64 MiB", "data file");
  ExpectRefused("1 BITMAP \"huge.bin\"\n", "larger than 64 MiB", "picture");
  ExpectRefused("#include \"huge.h\"\n", "larger than 8 MiB", "header");
  std::remove(data.c_str());
  std::remove(header.c_str());
}

TEST(HostileScript, IncludesThatMultiplyStopAtTheFileLimit) {
  // Four headers each including the next sixteen times would read 65,536
  // files; the limit on files read ends it with a message.
  for (int level = 0; level < 4; ++level) {
    std::string text;
    for (int k = 0; k < 16; ++k) text += "#include \"fan" + std::to_string(level + 1) + ".h\"\n";
    WriteText(Scratch() + "/fan" + std::to_string(level) + ".h", text);
  }
  WriteText(Scratch() + "/fan4.h", "#define X 1\n");
  // fanN.h includes fan(N+1).h sixteen times, so fan4.h would be read 16⁴ = 65,536 times.
  const Outcome o = Compile("#include \"fan0.h\"\n", Scratch() + "/fan.dat");
  EXPECT_EQ(o.exitCode, 1) << o.errors;
  EXPECT_NE(o.errors.find("error: cannot read"), std::string::npos) << o.errors;
  EXPECT_NE(o.errors.find("script files read in all"), std::string::npos) << o.errors;
}

TEST(HostileScript, OnlyARegularModuleFileIsReplaced) {
  const std::string script = "STRINGTABLE BEGIN 1, \"one\" END\n";
  // A FIFO as the output would block a plain open and be replaced by a
  // rename; it is refused and left as it was.
  const std::string fifo = Scratch() + "/out-fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // keepOutput keeps Compile from deleting the FIFO before the run.
  Outcome o = Compile(script, fifo, true);
  EXPECT_EQ(o.exitCode, 1) << o.errors;
  EXPECT_NE(o.errors.find("not a regular file"), std::string::npos) << o.errors;
  struct stat st {};
  // lstat, so the checks look at the path itself and not at what a link points to.
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::remove(fifo.c_str());

  // A link is written through: the link stays, its target holds the module.
  const std::string target = Scratch() + "/linked.dat";
  const std::string link = Scratch() + "/link.dat";
  WriteText(target, "old");
  std::remove(link.c_str());
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  o = Compile(script, link, true);
  ASSERT_EQ(o.exitCode, 0) << o.errors;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::vector<unsigned char> module = ReadAll(target);
  ASSERT_GE(module.size(), sizeof rf::kMagic);
  // The target now starts with the module magic, so the module went through the link into the file
  // it points to.
  EXPECT_TRUE(std::equal(rf::kMagic, rf::kMagic + sizeof rf::kMagic, module.begin()));
  std::remove(link.c_str());
}

// A bottom-up 24-bit BMP file of 2 x 2 pixels: bottom row blue, top row red.
std::vector<unsigned char> Bmp2x2() {
  // A 14-byte file header, a 40-byte info header and 16 pixel bytes: each row is 2 × 3 = 6 bytes
  // padded to 8.
  std::vector<unsigned char> f(14 + 40 + 16, 0);
  f[0] = 'B';
  f[1] = 'M';
  rf::Put32(&f[2], static_cast<std::uint32_t>(f.size()));
  // Pixels start right after both headers, at 14 + 40 = 54.
  rf::Put32(&f[10], 54);
  rf::Put32(&f[14], 40);
  // Width 2 at 18 and height 2 at 22; a positive height makes the rows bottom-up. Planes at 26 and
  // bits per pixel at 28 follow; compression at 30 stays zero.
  rf::Put32(&f[18], 2);
  rf::Put32(&f[22], 2);
  rf::Put16(&f[26], 1);
  rf::Put16(&f[28], 24);
  // Bytes are blue, green, red: the first stored row is two blue pixels plus 2 padding bytes, the
  // second two red pixels plus padding.
  const unsigned char rows[16] = {0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
  std::copy(rows, rows + 16, f.begin() + 54);
  return f;
}

TEST(HostileScript, DamagedBmpFilesAreRefusedWithAReason) {
  const std::string bmp = Scratch() + "/hostile.bmp";
  WriteAll(bmp, Bmp2x2());
  const std::string out = Scratch() + "/bmp.dat";
  const Outcome good = Compile("1 BITMAP \"hostile.bmp\"\n", out);
  ASSERT_EQ(good.exitCode, 0) << good.errors;
  HMODULE m = LoadLibraryW(Wide(out).c_str());
  ASSERT_NE(m, nullptr) << GetLastError();
  HBITMAP b = LoadBitmapW(m, MAKEINTRESOURCEW(1));
  const mfp::Image* image = mfp::BitmapOf(b);
  ASSERT_NE(image, nullptr);
  // PixelColor counts rows from the top, so row 0 is the red row stored last.
  EXPECT_EQ(mfp::PixelColor(*image, 0, 0).red, 0xFF);   // the top row
  EXPECT_EQ(mfp::PixelColor(*image, 1, 1).blue, 0xFF);  // the bottom row
  mfp::ReleaseBitmap(b);
  FreeLibrary(m);

  using Bytes = std::vector<unsigned char>;
  // Each helper returns an edit to apply to a fresh copy of the 2 × 2 file.
  auto set32 = [](std::size_t at, std::uint32_t v) { return [=](Bytes& f) { rf::Put32(&f[at], v); }; };
  auto set16 = [](std::size_t at, std::uint16_t v) { return [=](Bytes& f) { rf::Put16(&f[at], v); }; };
  auto cut = [](std::size_t size) { return [=](Bytes& f) { f.resize(size); }; };
  // Each damaged file must be refused with its message both as a BITMAP and as an ICON.
  const struct {
    const char* what;
    std::function<void(Bytes&)> edit;
    const char* message;
  } cases[] = {
      {"100000 x 100000 with no pixels",
       [&](Bytes& f) { set32(18, 100000)(f); set32(22, 100000)(f); cut(54)(f); }, "larger than 32768"},
      {"8192 x 8193 (too many pixels)", [&](Bytes& f) { set32(18, 8192)(f); set32(22, 8193)(f); }, "pixels"},
      {"pixels cut short", cut(60), "truncated pixel data"},
      {"no pixels at all", cut(54), "truncated pixel data"},
      {"negative height", set32(22, 0xFFFFFFFEu), "negative height"},
      {"height of minus 2^31", set32(22, 0x80000000u), "negative height"},
      {"zero width", set32(18, 0), "no pixels"},
      {"two planes", set16(26, 2), "one plane"},
      {"pixels past the end", set32(10, 1000), "outside the file"},
      {"pixels inside the header", set32(10, 20), "outside the file"},
      {"run-length compressed", set32(30, 1), "compressed"},
      {"twelve bits", set16(28, 12), "bit depth"},
      {"huge header", set32(14, 0xFFFFFFFFu), "header"},
      {"cut inside the header", cut(40), "not a BMP"},
  };
  for (const auto& c : cases) {
    Bytes f = Bmp2x2();
    c.edit(f);
    WriteAll(bmp, f);
    ExpectRefused("1 BITMAP \"hostile.bmp\"\n", c.message, c.what);
    ExpectRefused("1 ICON \"hostile.bmp\"\n", c.message, c.what);
  }
}

// A copy of the test code module cut to `size` bytes.
std::string TruncatedModule(std::size_t size) {
  std::vector<unsigned char> bytes = ReadAll(MFP_CODEMOD_PATH);
  // A size at or above the file's length keeps the whole file.
  if (bytes.size() > size) bytes.resize(size);
  // The size is part of the name, so each cut gets its own path.
  const std::string path = Scratch() + "/libtruncated" + std::to_string(size) + ".so";
  WriteAll(path, bytes);
  return path;
}

TEST(HostileModule, TruncatedCodeModuleIsRefusedBeforeTheSystemLoader) {
  const std::size_t full = ReadAll(MFP_CODEMOD_PATH).size();
  // Over 8192 bytes, so the fixed cut points up to 6000 all lie inside the file.
  ASSERT_GT(full, 8192u);
  // Cut inside the header, inside the program headers, inside the loaded
  // segments (the system loader would map pages past the end of the file
  // and fault on first touch), and one byte short of the end.
  for (std::size_t size : {std::size_t{20}, std::size_t{64}, std::size_t{200}, std::size_t{1000}, std::size_t{4096},
                           std::size_t{6000}, full / 2, full - 1}) {
    // Cleared so the error checked below belongs to this load.
    SetLastError(0);
    HMODULE m = LoadLibraryW(Wide(TruncatedModule(size)).c_str());
    EXPECT_EQ(m, nullptr) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << size;
    if (m) FreeLibrary(m);
  }
  // The whole file still loads.
  HMODULE m = LoadLibraryW(Wide(TruncatedModule(full)).c_str());
  EXPECT_NE(m, nullptr) << GetLastError();
  if (m) FreeLibrary(m);
}

TEST(HostileModule, RundllReportsATruncatedModule) {
  const std::string path = TruncatedModule(4096);
  const std::string err = Scratch() + "/rundll.err";
  // The argument names the module and, after the comma, an entry point; stderr is captured to
  // check the message.
  const std::string cmd = std::string("timeout -s KILL 60 '") + RUNDLL_PATH + "' '" + path + ",Entry' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<unsigned char> text = ReadAll(err);
  EXPECT_NE(std::string(text.begin(), text.end()).find("not a loadable module"), std::string::npos);
}

// Offsets follow the 64-bit ELF header: class byte at 4, program header offset at 32, section
// header offset at 40, program header entry size at 54 and count at 56.
TEST(HostileModule, ElfHeadersClaimingTablesPastTheEndAreRefused) {
  const std::vector<unsigned char> good = ReadAll(MFP_CODEMOD_PATH);
  ASSERT_GT(good.size(), 64u);
  ASSERT_EQ(good[4], 2);  // a 64-bit little-endian object
  const struct {
    const char* what;
    std::size_t at, width;
    std::uint64_t value;
  } cases[] = {
      {"program headers past the end", 32, 8, good.size() - 8},
      {"section headers past the end", 40, 8, good.size() - 8},
      {"program header offset overflowing", 32, 8, ~std::uint64_t{0} - 16},
      {"program headers too many", 56, 2, 0xFFFF},
      {"program header entries too small", 54, 2, 8},
      {"no program headers", 56, 2, 0},
      {"unknown class", 4, 1, 7},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = good;
    // The value is written little-endian, one byte at a time over its field's width.
    for (std::size_t b = 0; b < c.width; ++b) bytes[c.at + b] = static_cast<unsigned char>(c.value >> (8 * b));
    // Every case writes the same path, so each replaces the previous one.
    const std::string path = Scratch() + "/libbadelf.so";
    WriteAll(path, bytes);
    SetLastError(0);
    HMODULE m = LoadLibraryW(Wide(path).c_str());
    EXPECT_EQ(m, nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
    if (m) FreeLibrary(m);
  }
}

}  // namespace
