// LZ expansion: files compressed by the mscompress tool expand byte for
// byte, through CopyLZFile and through LZRead/LZSeek; hand-made streams pin
// the format's corners; damaged files fail with an LZ error and never yield
// more than the header's length.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "win/file.h"
#include "win/lz.h"
#include "win/windir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Walks each colon-separated PATH entry and answers true at the first one holding an executable
// named `tool`. With PATH unset it searches /usr/bin and /bin. Empty entries are skipped rather
// than read as the current directory. The `<=` bound lets a trailing colon yield one last empty
// entry, which is skipped before the npos check ends the loop.
bool ToolInPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find(':', start);
    const std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

void WriteFileBytes(const std::string& path, const Bytes& data) {
  // Truncating means a path reused between cases never keeps bytes of a longer earlier file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A compressed file's bytes: the header and then the coded stream.
Bytes Szdd(char missing, DWORD length, const Bytes& stream, BYTE method = 'A') {
  // Builds the 14-byte header: eight signature bytes, the method byte, the character that
  // GetExpandedNameA puts back in place of the trailing underscore (0 for none), and the expanded
  // length. The truncation test relies on this 14-byte size.
  Bytes out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, method, static_cast<unsigned char>(missing)};
  // The length goes out little-endian: 1000000 (0x000F4240) becomes 40 42 0F 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(length >> (8 * i)));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

class LzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets its own directory named after it, cleared first so files from an aborted
    // earlier run cannot change the outcome.
    dir_ = mfp::WindowsRoot() + "/lz-" + info->name();
    std::filesystem::remove_all(dir_);
    ASSERT_TRUE(mfp::MakeDirs(dir_));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Compresses `data` with mscompress as `name`; answers the compressed
  // file's path ("<name>_").
  std::string Compress(const std::string& name, const Bytes& data) {
    WriteFileBytes(Path(name), data);
    const pid_t pid = fork();
    if (pid == 0) {
      execlp("mscompress", "mscompress", Path(name).c_str(), static_cast<char*>(nullptr));
      // _exit rather than exit, so the child runs none of the parent's exit handlers or stdio
      // flushes; 127 makes a failed exec show up as a nonzero status below.
      _exit(127);
    }
    int status = 0;
    // Blocking until the tool ends means the compressed file is complete before Expand reads it.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "mscompress " << name;
    return Path(name) + "_";
  }

  // Expands `source` through LZOpenFileA and CopyLZFile into a new file;
  // answers CopyLZFile's result (or LZOpenFileA's error) and the bytes that
  // reached the destination.
  LONG Expand(const std::string& source, Bytes* written) {
    OFSTRUCT in{}, out{};
    std::string from = source, to = source + ".out";
    const INT src = LZOpenFileA(from.data(), &in, OF_READ);
    // An open failure returns at once, leaves *written as the caller set it and makes no .out
    // file.
    if (src < 0) return src;
    const INT dst = LZOpenFileA(to.data(), &out, OF_CREATE);
    EXPECT_GE(dst, 0);
    const LONG result = CopyLZFile(src, dst);
    // Both handles are closed before the destination, always the source path plus ".out", is read
    // back.
    LZClose(src);
    LZClose(dst);
    *written = ReadFileBytes(to);
    return result;
  }

  // Per-test scratch directory; every file a test writes lives here and is removed in TearDown.
  std::string dir_;
};

Bytes Random(std::size_t size, unsigned seed) {
  // Seeded, so every run and every failure sees the same bytes; each byte is the low eight bits of
  // one generator draw.
  std::mt19937 gen(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<unsigned char>(gen());
  return out;
}

Bytes Text(std::size_t size) {
  static const char* const kWords[] = {"fax ", "scan ", "print ", "copier ", "the ", "machine ", "tray ",
                                       "paper ", "settings\n", "dial ", "one touch ", "group\n"};
  // Words are drawn with a fixed seed until at least `size` bytes exist, then trimmed, so the last
  // word may be cut; the result is repetitive and compresses well, unlike Random.
  std::mt19937 gen(7);
  Bytes out;
  while (out.size() < size) {
    const std::string word = kWords[gen() % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

// A block longer than the ring repeated, and runs that overlap themselves.
Bytes LongRuns() {
  // The total is 4 × 5000 + 3000 + 300 × 3 = 23900 bytes, a figure the seek cases rely on.
  Bytes block = Random(5000, 3);
  Bytes out;
  for (int i = 0; i < 4; ++i) out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), 3000, 'z');
  for (int i = 0; i < 300; ++i) out.insert(out.end(), {'a', 'b', 'c'});
  return out;
}

struct PeerCase {
  // Labels the trace and also names the file handed to the tool, so each case compresses to its
  // own path.
  const char* name;
  Bytes data;
};

TEST_F(LzTest, FilesFromTheCompressToolExpandByteForByte) {
  if (!ToolInPath("mscompress")) GTEST_SKIP() << "mscompress is not installed (scripts/bootstrap.sh installs it)";
  // The tool codes files shorter than 16 bytes wrongly (it emits a NUL
  // first), so short files are covered by hand-made streams below.
  const std::vector<PeerCase> cases = {
      {"s16", Random(16, 1)},         {"s4095", Random(4095, 2)},        {"s4096", Text(4096)},
      {"s4097", Random(4097, 4)},     {"allone", Bytes(100000, 0x41)},   {"zeros", Bytes(70000, 0)},
      {"runs", LongRuns()},           {"random", Random(200000, 5)},     {"text", Text(1 << 20)},
  };
  // Expand must report the input's length and the destination must match it byte for byte; 4095,
  // 4096 and 4097 straddle 4096.
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string compressed = Compress(c.name, c.data);
    Bytes written;
    EXPECT_EQ(Expand(compressed, &written), static_cast<LONG>(c.data.size()));
    EXPECT_TRUE(written == c.data);
  }
}

TEST_F(LzTest, EmptyFileFromTheToolExpandsToNothing) {
  if (!ToolInPath("mscompress")) GTEST_SKIP() << "mscompress is not installed (scripts/bootstrap.sh installs it)";
  // The tool writes a spare group after a zero length; the length rules.
  const std::string compressed = Compress("empty", {});
  // More than the 14-byte header proves the tool really wrote trailing stream bytes for the
  // expander to ignore.
  ASSERT_GT(ReadFileBytes(compressed).size(), 14u);
  // Seeded with one byte so an empty result shows the output file was read back and found empty.
  Bytes written = {1};
  EXPECT_EQ(Expand(compressed, &written), 0);
  EXPECT_TRUE(written.empty());
}

TEST_F(LzTest, ReadAndSeekFollowTheExpandedBytes) {
  if (!ToolInPath("mscompress")) GTEST_SKIP() << "mscompress is not installed (scripts/bootstrap.sh installs it)";
  const Bytes data = LongRuns();
  std::string compressed = Compress("runs", data);
  OFSTRUCT ofs{};
  const INT h = LZOpenFileA(compressed.data(), &ofs, OF_READ);
  ASSERT_GE(h, 0);
  EXPECT_EQ(ofs.nErrCode, 0);

  // Reads in odd pieces join up to the whole file.
  Bytes joined;
  unsigned char bytes[777];
  char* piece = reinterpret_cast<char*>(bytes);
  // With 23900 bytes and a 777-byte buffer this takes 30 full reads and one of 590, then a read of
  // 0 ends the loop.
  for (INT n; (n = LZRead(h, piece, sizeof bytes)) > 0;) joined.insert(joined.end(), bytes, bytes + n);
  EXPECT_TRUE(joined == data);
  EXPECT_EQ(LZRead(h, piece, sizeof bytes), 0);

  // Backwards, forwards and from the end.
  const struct {
    LONG offset;
    INT origin;
    LONG expect;
  } seeks[] = {{123, 0, 123}, {19000, 0, 19000}, {-50, 1, 19014}, {-10, 2, static_cast<LONG>(data.size() - 10)},
               {5, 0, 5}};
  // Each seek is checked by the position it returns and the bytes read after it, and that read
  // moves the position. After reading 64 at 19000 the position is 19064, so -50 from the current
  // point gives 19014. Then -10 from the end gives 23890, where only 10 bytes remain.
  for (const auto& s : seeks) {
    SCOPED_TRACE(s.expect);
    ASSERT_EQ(LZSeek(h, s.offset, s.origin), s.expect);
    const INT n = LZRead(h, piece, 64);
    ASSERT_EQ(n, std::min<INT>(64, static_cast<INT>(data.size()) - s.expect));
    EXPECT_TRUE(std::equal(bytes, bytes + n, data.begin() + s.expect));
  }
  // Refused: a position before the start, one byte past the end, and origin 3.
  EXPECT_EQ(LZSeek(h, -1, 0), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(h, 1, 2), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(h, 0, 3), LZERROR_BADVALUE);
  LZClose(h);
  // Once closed, the handle is no longer accepted.
  EXPECT_EQ(LZRead(h, piece, 1), LZERROR_BADINHANDLE);
}

struct StreamCase {
  const char* name;
  // Written to disk as is; `expanded` gives both the bytes Expand must produce and, by its size,
  // the result it must return.
  Bytes file;
  Bytes expanded;
};

TEST_F(LzTest, HandMadeStreamsAndPlainFiles) {
  const std::vector<StreamCase> cases = {
      {"one literal", Szdd('T', 1, {0x01, 'x'}), {'x'}},
      // A reference before any data copies the ring's initial spaces.
      {"prefilled spaces", Szdd(0, 5, {0x00, 0x00, 0x02}), Bytes(5, ' ')},
      // 'a' at position 0xFF0, then 18 bytes copied from 0xFF0 onwards,
      // overlapping the bytes the copy itself writes.
      {"overlapping copy", Szdd(0, 19, {0x01, 'a', 0xF0, 0xFF}), Bytes(19, 'a')},
      // Data past the header's length is not expanded.
      {"length cuts the stream", Szdd(0, 2, {0xFF, 'a', 'b', 'c', 'd'}), {'a', 'b'}},
      {"zero length", Szdd(0, 0, {}), {}},
      {"plain file", {'h', 'e', 'l', 'l', 'o'}, {'h', 'e', 'l', 'l', 'o'}},
      {"almost a header", {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x34, 'A', 0, 1, 0, 0, 0, 'q'},
       {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x34, 'A', 0, 1, 0, 0, 0, 'q'}},
      {"short plain file", {'S', 'Z'}, {'S', 'Z'}},
      {"empty plain file", {}, {}},
  };
  // Every case reuses one path, and the truncating write keeps cases apart. "almost a header"
  // differs from Szdd's signature only in its eighth byte (0x34), so it is copied unchanged, like
  // the files too short to hold a header.
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Path("case"), c.file);
    Bytes written;
    EXPECT_EQ(Expand(Path("case"), &written), static_cast<LONG>(c.expanded.size()));
    EXPECT_TRUE(written == c.expanded);
  }
}

struct DamageCase {
  const char* name;
  Bytes file;
  LONG openResult;  // 0: opens; else LZOpenFileA's error
  // Expected CopyLZFile result, looked at only when openResult is 0.
  LONG copyResult;
};

TEST_F(LzTest, DamagedFilesFailCleanly) {
  // Lengths of 1000000 and 0x80000000 over short streams, method 'B' and a bare header are refused
  // at open. The other streams open and fail only inside CopyLZFile.
  const std::vector<DamageCase> cases = {
      {"length beyond what the data can hold", Szdd(0, 1000000, {0xFF, 'a', 'b'}), LZERROR_READ, 0},
      {"length past the sign bit", Szdd(0, 0x80000000u, Bytes(100, 0)), LZERROR_READ, 0},
      {"unknown method", Szdd(0, 1, {0x01, 'x'}, 'B'), LZERROR_UNKNOWNALG, 0},
      {"stream shorter than the length", Szdd(0, 30, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}), 0,
       LZERROR_READ},
      {"reference cut in half", Szdd(0, 4, {0x01, 'a', 0xF0}), 0, LZERROR_READ},
      {"flags and nothing after", Szdd(0, 1, {0xFF}), 0, LZERROR_READ},
      {"header alone", Szdd(0, 1, {}), LZERROR_READ, 0},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Path("bad"), c.file);
    Bytes written;
    const LONG result = Expand(Path("bad"), &written);
    EXPECT_EQ(result, c.openResult ? c.openResult : c.copyResult);
    // The bound is nine times the damaged file's size.
    EXPECT_LE(written.size(), c.file.size() * 9);  // only what the data itself yielded
  }
  // What was expanded before the damage is kept; nothing more.
  WriteFileBytes(Path("bad"), Szdd(0, 30, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  Bytes written;
  EXPECT_EQ(Expand(Path("bad"), &written), LZERROR_READ);
  EXPECT_EQ(std::string(written.begin(), written.end()), "abcdefgh");
}

TEST_F(LzTest, EveryTruncationAndByteFlipStaysInBounds) {
  if (!ToolInPath("mscompress")) GTEST_SKIP() << "mscompress is not installed (scripts/bootstrap.sh installs it)";
  Bytes data = Text(3000);
  const Bytes noise = Random(1000, 9);
  // 3000 text bytes with 1000 random bytes spliced in at 1500 give 4000 bytes mixing compressible
  // and incompressible stretches.
  data.insert(data.begin() + 1500, noise.begin(), noise.end());
  const Bytes compressed = ReadFileBytes(Compress("mixed", data));
  ASSERT_GT(compressed.size(), 14u);

  // Every prefix of the compressed file is tried. Below 14 bytes no header fits, so the prefix is
  // a plain file copied whole. From 14 on the expansion must fail, and what was written must be a
  // leading part of the data.
  for (std::size_t cut = 0; cut < compressed.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes part(compressed.begin(), compressed.begin() + static_cast<long>(cut));
    WriteFileBytes(Path("cut"), part);
    Bytes written;
    const LONG result = Expand(Path("cut"), &written);
    if (cut < 14) {
      EXPECT_EQ(result, static_cast<LONG>(cut));  // no header: a plain file
      EXPECT_TRUE(written == part);
    } else {
      EXPECT_LT(result, 0);
      EXPECT_LE(written.size(), data.size());
      EXPECT_TRUE(std::equal(written.begin(), written.end(), data.begin()));
    }
  }
  for (std::size_t at = 0; at < compressed.size(); at += 3) {
    SCOPED_TRACE(at);
    Bytes flipped = compressed;
    // Every third byte is flipped by an amount that varies with its offset.
    flipped[at] ^= static_cast<unsigned char>(0x5A + at);
    WriteFileBytes(Path("flip"), flipped);
    Bytes written;
    const LONG result = Expand(Path("flip"), &written);
    // Header bytes go unchecked, since a flip there can change the signature or the length. Past
    // the header the result is the full length or LZERROR_READ, and never more than the data's
    // size is written.
    if (at >= 14) {
      EXPECT_TRUE(result == static_cast<LONG>(data.size()) || result == LZERROR_READ) << result;
      EXPECT_LE(written.size(), data.size());
    }
  }
}

TEST_F(LzTest, OpeningFindsTheCompressedNameAndRestoresIt) {
  // The header's character ('E', 'T' or 0) decides what GetExpandedNameA puts back; plain.dl_ has
  // no header at all.
  WriteFileBytes(Path("SETUP.EX_"), Szdd('E', 3, {0x07, 'M', 'Z', '!'}));
  WriteFileBytes(Path("notes.tx_"), Szdd('T', 1, {0x01, 'n'}));
  WriteFileBytes(Path("tool.bin_"), Szdd(0, 1, {0x01, 't'}));
  WriteFileBytes(Path("plain.dl_"), {'p'});

  // Asked for the expanded name, LZOpenFileA opens the compressed file.
  OFSTRUCT ofs{};
  std::string wanted = Path("SETUP.EXE");
  // SETUP.EXE does not exist; the open finds the name with its last character replaced by an
  // underscore and reports that path in szPathName.
  const INT h = LZOpenFileA(wanted.data(), &ofs, OF_READ);
  ASSERT_GE(h, 0);
  EXPECT_EQ(std::string(ofs.szPathName), Path("SETUP.EX_"));
  // Zero-filled so the three bytes read form a terminated string.
  char bytes[8] = {};
  EXPECT_EQ(LZRead(h, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes), "MZ!");
  LZClose(h);

  const struct {
    const char* name;
    const char* expanded;
  } names[] = {{"SETUP.EX_", "SETUP.EXE"}, {"notes.tx_", "notes.txt"}, {"tool.bin_", "tool.bin"},
               {"plain.dl_", "plain.dl_"}};
  // 'E' stays uppercase in SETUP.EXE while 'T' returns lowercase in notes.txt; 0 drops the
  // underscore, and a file without a header keeps its name.
  for (const auto& n : names) {
    std::string source = Path(n.name);
    char out[MAX_PATH] = {};
    EXPECT_EQ(GetExpandedNameA(source.data(), out), 1);
    EXPECT_EQ(std::string(out), Path(n.expanded));
  }
  std::string missing = Path("missing.ex_");
  char out[MAX_PATH];
  // A name that does not exist is reported as a bad input handle, here and by LZOpenFileA below,
  // which also fills nErrCode.
  EXPECT_EQ(GetExpandedNameA(missing.data(), out), LZERROR_BADINHANDLE);

  OFSTRUCT none{};
  EXPECT_EQ(LZOpenFileA(missing.data(), &none, OF_READ), LZERROR_BADINHANDLE);
  EXPECT_EQ(none.nErrCode, 2);
}

TEST_F(LzTest, HandlesAreCheckedAndWindowsPathsMap) {
  WriteFileBytes(Path("A.BI_"), Szdd('N', 4, {0x0F, 'd', 'a', 't', 'a'}));
  // LZInit takes over a file of the platform's file layer.
  HANDLE file = CreateFileA(Path("A.BI_").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file handle reaches LZInit narrowed to INT through LONG_PTR.
  const INT h = LZInit(static_cast<INT>(reinterpret_cast<LONG_PTR>(file)));
  ASSERT_GE(h, 0);
  char bytes[4];
  EXPECT_EQ(LZRead(h, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "data");

  // A destination opened for reading, or the source itself, is refused.
  EXPECT_EQ(LZCopy(h, h), LZERROR_BADOUTHANDLE);
  // 0x7FFF0000 is refused as output, as input and by LZInit; a negative count is refused by
  // LZRead.
  EXPECT_EQ(LZCopy(h, 0x7FFF0000), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(LZCopy(0x7FFF0000, h), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZInit(0x7FFF0000), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZRead(h, bytes, -1), LZERROR_BADVALUE);

  // A backslashed name reaches the same file; OF_CREATE makes the target.
  std::string windowsName = dir_ + "\\OUT.BIN";
  OFSTRUCT ofs{};
  const INT out = LZOpenFileA(windowsName.data(), &ofs, OF_CREATE);
  ASSERT_GE(out, 0);
  // The backslash form and Path("OUT.BIN") name the same file, as reading it back shows.
  EXPECT_EQ(CopyLZFile(h, out), 4);
  LZClose(out);
  LZClose(h);
  EXPECT_EQ(ReadFileBytes(Path("OUT.BIN")), (Bytes{'d', 'a', 't', 'a'}));

  // OF_EXIST and OF_DELETE answer 1 on success; after the delete the existence check fails.
  EXPECT_EQ(LZOpenFileA(windowsName.data(), &ofs, OF_EXIST), 1);
  EXPECT_EQ(LZOpenFileA(windowsName.data(), &ofs, OF_DELETE), 1);
  EXPECT_EQ(LZOpenFileA(windowsName.data(), &ofs, OF_EXIST), LZERROR_BADINHANDLE);
}

}  // namespace
