// The print command's drawn jobs: the test page and pictures in both render
// modes, read back by the dump's parser; bad pictures leave no output.
#include <cairo.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pxlprint_run.h"

namespace {

using pxl::Attr;
using pxl::Op;


// Success of `stat` is the whole test: the bad-picture cases use it to prove that no job file was
// left behind.
bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

// Binary mode keeps the NUL and high bytes of the PNM samples as they are. The temporary stream is
// flushed and closed at the end of the statement, before the command reads the file.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every operator is counted by the tag of its `info`, so each parsed operator must have `info`
// set.
std::size_t Count(const pxldump::Job& job, Op op) {
  std::size_t n = 0;
  for (const auto& o : job.ops) n += o.info->tag == op ? 1 : 0;
  return n;
}

// Returns the earliest match in job order, or nullptr when there is none. Callers `ASSERT_NE` the
// result before they dereference it.
const pxldump::Operator* First(const pxldump::Job& job, Op op) {
  for (const auto& o : job.ops)
    if (o.info->tag == op) return &o;
  return nullptr;
}

// Two A4 pages are asked for, so the exact counts (two `BeginPage`, 14 patterns, two images) come
// to the per-page figures doubled.
TEST(PxlPrintDrawn, TestPageInVectorModeUsesEveryKindOfOperator) {
  const pxldump::Job job = PrintAndParse("--test-page --paper a4 --pages 2");
  EXPECT_EQ(Count(job, Op::BeginPage), 2u);
  EXPECT_GT(Count(job, Op::PaintPath), 100u);
  EXPECT_GT(Count(job, Op::BezierPath), 0u);
  EXPECT_GT(Count(job, Op::SetLineDash), 0u);
  EXPECT_GT(Count(job, Op::SetLineCap), 0u);
  EXPECT_GT(Count(job, Op::SetLineJoin), 0u);
  EXPECT_GT(Count(job, Op::SetFillMode), 0u);
  // Six hatches and the brick pattern on each page.
  EXPECT_EQ(Count(job, Op::BeginRastPattern), 14u);
  // The clipped rings go out with a clip path.
  EXPECT_GT(Count(job, Op::SetClipReplace), 0u);
  // The gray ramp image, once a page.
  EXPECT_EQ(Count(job, Op::BeginImage), 2u);
}

// In raster mode the page is sent as bitmaps, so no path is painted at all. There are also several
// `BeginImage` operators, and the first of them must be one bit deep.
TEST(PxlPrintDrawn, TestPageInRasterModeIsThePageBitmap) {
  const pxldump::Job job = PrintAndParse("--test-page --render-mode raster");
  EXPECT_EQ(Count(job, Op::PaintPath), 0u);
  EXPECT_GT(Count(job, Op::BeginImage), 5u);
  const auto* image = First(job, Op::BeginImage);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Number(Attr::ColorDepth), 0);  // one bit per pixel
}

// One picture file: the name its temporary copy gets, its raw bytes, and the `ColorDepth` expected
// in vector mode.
struct PictureCase {
  const char* name;
  std::string bytes;
  double depth;  // ColorDepth of the image in vector mode
};

// Paints a whole surface one colour with cairo, writes it as PNG to a temporary file and reads
// that file back whole. RGB24 gives a PNG without alpha and ARGB32 one with alpha.
std::string PngBytes(int w, int h, cairo_format_t format) {
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  const std::string path = TempPath("picture.png");
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  std::ifstream in(path, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// Builds a binary P5 header, with a comment line, followed by w*h sample bytes. `i * 7` wraps
// modulo 256 when narrowed to char, so for example i = 37 gives 259, which becomes 3.
std::string Gray(int w, int h) {
  std::string s = "P5\n# gray\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h; ++i) s.push_back(static_cast<char>(i * 7));
  return s;
}

TEST(PxlPrintDrawn, PicturesAreFittedToThePageInBothModes) {
  // With a maxval of 65535 every sample takes two bytes, big-endian in PNM. The braces push
  // `(char)i` and then 0, giving 100*50*3 samples in 30000 bytes.
  std::string rgb = "P6\n100 50\n65535\n";
  for (int i = 0; i < 100 * 50 * 3; ++i) rgb += std::string{static_cast<char>(i), 0};
  // The cases cover plain and raw PBM, PGM and PPM, and PNG with and without alpha. The two bitmap
  // formats expect depth 0 and the rest expect 2.
  const PictureCase cases[] = {
      {"gray.pgm", Gray(100, 50), 2},
      {"color.ppm", rgb, 2},
      {"plain.pbm", "P1\n# bits\n4 2\n1010\n0101\n", 0},
      {"raw.pbm", std::string("P4\n8 4\n") + "\xF0\x0F\xAA\x55", 0},
      {"plain.ppm", "P3\n2 1\n15\n15 0 0  0 0 15\n", 2},
      {"picture.png", PngBytes(100, 50, CAIRO_FORMAT_RGB24), 2},
      {"alpha.png", PngBytes(100, 50, CAIRO_FORMAT_ARGB32), 2},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    WriteFile(path, c.bytes);
    const pxldump::Job vector = PrintAndParse("--image " + path + " --paper letter");
    const auto* image = First(vector, Op::BeginImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Number(Attr::ColorDepth), c.depth);
    // As wide as the printable area of Letter (4900 x 6400 at 600 dpi), the
    // proportions kept, centred.
    const auto size = image->Find(Attr::DestinationSize)->value.numbers;
    // Example: for a 100x50 picture, the expected height is 4900*50/100 = 2450 and the cursor y is
    // (6400-2450)/2 = 1975.
    const double w = image->Number(Attr::SourceWidth), h = image->Number(Attr::SourceHeight);
    EXPECT_EQ(size[0], 4900);
    EXPECT_NEAR(size[1], 4900 * h / w, 1);
    const auto* cursor = First(vector, Op::SetCursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_NEAR(cursor->Find(Attr::Point)->value.numbers[1], (6400 - size[1]) / 2, 1);
    // Raster mode is only checked for sending at least one image, since the picture is then part
    // of the page bitmap.
    const pxldump::Job raster = PrintAndParse("--image " + path + " --render-mode raster");
    EXPECT_GT(Count(raster, Op::BeginImage), 0u);
  }
}

TEST(PxlPrintDrawn, BadPicturesLeaveNoOutput) {
  const std::string png = PngBytes(100, 50, CAIRO_FORMAT_RGB24);
  // Each case must exit with status 1, put its message on standard error and leave no job file.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"text.txt", "hello", "not a PNM or PNG picture"},
      {"empty.pgm", "", "not a PNM or PNG picture"},
      {"short.pgm", "P5\n300 200\n255\n" + std::string(10, 'x'), "cut short"},
      {"huge.pgm", "P5\n40000 10\n255\n", "not supported"},
      {"zero.pgm", "P5\n0 10\n255\n", "not supported"},
      {"maxval.pgm", "P5\n2 2\n70000\n", "not supported"},
      {"header.ppm", "P6\n# only a comment", "damaged"},
      {"plain.pgm", "P2\n2 2\n255\n1 2 300 4\n", "damaged"},
      {"short.png", png.substr(0, png.size() / 2), "damaged"},
  };
  const std::string out = TempPath("bad.prn");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    WriteFile(path, c.bytes);
    // The output is removed before every case so that a file left by an earlier run cannot hide a
    // failure.
    std::remove(out.c_str());
    const CmdRun r = Print("--image " + path + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(out));
  }
  const CmdRun missing = Print("--image " + TempPath("missing.pgm") + " -o " + out);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  // Status 2 separates a refused option combination from the status 1 of a picture that cannot be
  // read.
  const CmdRun both = Print("--image x.pgm --test-page -o " + out);
  EXPECT_EQ(both.status, 2);
  EXPECT_FALSE(Exists(out));
}

}  // namespace
