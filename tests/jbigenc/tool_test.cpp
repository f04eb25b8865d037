// jbgline end to end: PBM in, .jbg out, read back by jbigkit's jbgtopbm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "images.h"
#include "peer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The tool is run from the build's binary folder; jbgtopbm is looked for at a fixed path, and the
// round-trip test skips when it is absent.
const std::string kTool = std::string(MFP_BIN_DIR) + "/jbgline";
const char* kJbgToPbm = "/usr/bin/jbgtopbm";

// Files of one test, removed when it ends.
struct TempFiles {
  std::vector<std::string> paths;
  ~TempFiles() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  // The test temp folder and the process id are added to each name, so parallel runs do not share
  // files; every path handed out is removed when the object goes out of scope.
  std::string operator()(const std::string& name) {
    paths.push_back(::testing::TempDir() + "jbgline_" + std::to_string(getpid()) + "_" + name);
    return paths.back();
  }
};

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Answers std::system's status, which is zero when the command ran and exited with 0; stderr is
// discarded.
int RunCommand(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// Writes a binary PBM whose header width is passed separately from the image; the comment line
// checks that the tool skips comments.
std::string P4(const TestImage& img, std::uint32_t width) {
  std::string s = "P4\n# page\n" + std::to_string(width) + " " + std::to_string(img.height) + "\n";
  s.append(img.bits.begin(), img.bits.end());
  return s;
}

// Reads jbgtopbm's P4 output back into an image.
bool ParseP4(const Bytes& file, TestImage& out) {
  std::string text(file.begin(), file.end());
  unsigned w = 0, h = 0;
  int used = 0;
  // %n records where the height ends; the pixel data starts one byte later, after the single
  // whitespace byte that ends the header.
  if (std::sscanf(text.c_str(), "P4 %u %u%n", &w, &h, &used) != 2) return false;
  out.width = w;
  out.height = h;
  const std::size_t size = std::size_t{(w + 7) / 8} * h;
  // Fails when the file is shorter than the header plus h lines of (w + 7) / 8 bytes.
  if (file.size() < used + 1 + size) return false;
  out.bits.assign(file.begin() + used + 1, file.begin() + used + 1 + size);
  return true;
}

TEST(JbigTool, P4PageRoundTripsThroughJbgtopbm) {
  TempFiles TempPath;
  if (access(kJbgToPbm, X_OK) != 0) GTEST_SKIP() << "jbgtopbm is not installed";
  const TestImage img = MakeImage(Pattern::Text, 1728, 300, 4);
  const std::string in = TempPath("page.pbm"), jbg = TempPath("page.jbg"), back = TempPath("back.pbm");
  WriteFile(in, P4(img, img.width));
  ASSERT_EQ(RunCommand(kTool + " " + in + " " + jbg), 0);
  const Bytes file = ReadFile(jbg);
  ASSERT_GT(file.size(), kHeaderBytes);
  // The first 20 bytes must equal the header built for single-layer, 128-line stripes with every
  // option off.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + kHeaderBytes), HeaderFor(img.width, img.height));
  ASSERT_EQ(RunCommand(std::string(kJbgToPbm) + " " + jbg + " " + back), 0);
  TestImage decoded;
  ASSERT_TRUE(ParseP4(ReadFile(back), decoded));
  EXPECT_EQ(decoded.width, img.width);
  EXPECT_EQ(decoded.height, img.height);
  EXPECT_TRUE(decoded.bits == img.bits);
}

TEST(JbigTool, PlainPbmWithOddWidthIsPaddedToWholeBytes) {
  TempFiles TempPath;
  const std::string in = TempPath("small.pbm"), jbg = TempPath("small.jbg");
  // Ten pixels per line are padded to 16: 1011000011 gives 0xB0 0xC0, and the second line, with
  // only its last pixel black, gives 0x00 0x40.
  WriteFile(in, "P1\n# two lines\n10 2\n1 0 1 1 0 0 0 0 1 1\n0 0 0 0 0 0 0 0 0 1\n");
  ASSERT_EQ(RunCommand(kTool + " " + in + " " + jbg), 0);
  TestImage decoded;
  ASSERT_TRUE(PeerDecode(ReadFile(jbg), decoded));
  EXPECT_EQ(decoded.width, 16u);
  EXPECT_EQ(decoded.bits, (Bytes{0xB0, 0xC0, 0x00, 0x40}));
}

TEST(JbigTool, RejectsBadInputWithAnError) {
  TempFiles TempPath;
  const std::string jbg = TempPath("bad.jbg");
  const struct {
    const char* name;
    std::string data;
  } kBad[] = {
      {"truncated", "P4\n16 4\n\x01\x02"},
      {"not pbm", "P5\n1 1\n255\n\x00"},
      {"too wide", "P4\n7200 1\n" + std::string(900, '\0')},
      {"bad pixel", "P1\n2 1\n1 2\n"},
      {"no size", "P1\n"},
  };
  // Every case must make the tool exit nonzero; the same input path is rewritten for each case.
  for (const auto& c : kBad) {
    const std::string in = TempPath("bad.pbm");
    WriteFile(in, c.data);
    EXPECT_NE(RunCommand(kTool + " " + in + " " + jbg), 0) << c.name;
  }
  // A missing input file and a run with no arguments must fail, while --help must succeed.
  EXPECT_NE(RunCommand(kTool + " " + TempPath("missing.pbm") + " " + jbg), 0);
  EXPECT_NE(RunCommand(kTool), 0);
  EXPECT_EQ(RunCommand(kTool + " --help >/dev/null"), 0);
}

}  // namespace
