// Pictures taller than one band: every band is its own image, the bands
// cover the fitted rectangle row after row without gap or overlap, and the
// gray levels the printer receives are those of the picture's pixels, for
// raw PNM (one- and two-byte samples), PNG and interlaced PNG.
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>

#include "pxlprint_run.h"

namespace {

using pxl::Attr;
using pxl::Op;

// Pixel (x, y) of the test pictures.
int GrayAt(int x, int y) { return (x * 3 + y * 7) & 0xFF; }
// Color test pixel: red is x + y, green 2x and blue 5y, each wrapped to 0..255; at (10, 20) it is
// (30, 20, 100).
void ColorAt(int x, int y, int* r, int* g, int* b) {
  *r = (x + y) & 0xFF;
  *g = (x * 2) & 0xFF;
  *b = (y * 5) & 0xFF;
}
// Gray level the printer should receive for a color pixel: red, green and blue weighted 30/59/11
// with integer division, so (30, 20, 100) at (10, 20) gives 3180 / 100 = 31.
int ColorGray(int x, int y) {
  int r, g, b;
  ColorAt(x, y, &r, &g, &b);
  return (r * 30 + g * 59 + b * 11) / 100;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // caller prints it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Binary graymap with maxval 255: one byte per pixel, rows top to bottom, no row padding.
std::string GrayPgm(int w, int h) {
  std::string s = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.push_back(static_cast<char>(GrayAt(x, y)));
  return s;
}

// Two-byte samples: the high byte carries the level.
std::string WidePpm(int w, int h) {
  // Maxval 65535 makes every sample two bytes, high byte first.
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n65535\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c[3];
      ColorAt(x, y, &c[0], &c[1], &c[2]);
      for (int v : c) {
        // Both bytes hold v, so the sample is v * 257 (200 becomes 51400) and comes back to v when
        // only the high byte is kept.
        s.push_back(static_cast<char>(v));
        s.push_back(static_cast<char>(v));
      }
    }
  return s;
}

void WritePng(const std::string& path, int w, int h, bool color, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT_NE can be used because the function returns void; on failure it returns before libpng
  // is touched.
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // Eight bits per sample, three samples per pixel for RGB or one for gray, and Adam7 only when
  // interlaced is set.
  png_set_IHDR(png, info, w, h, 8, color ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One buffer for the whole picture; each entry of rows points at its line in it.
  std::vector<png_byte> pixels(static_cast<std::size_t>(w) * h * (color ? 3 : 1));
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) {
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * (color ? 3 : 1);
    for (int x = 0; x < w; ++x) {
      if (color) {
        int r, g, b;
        ColorAt(x, y, &r, &g, &b);
        rows[y][3 * x] = static_cast<png_byte>(r);
        rows[y][3 * x + 1] = static_cast<png_byte>(g);
        rows[y][3 * x + 2] = static_cast<png_byte>(b);
      } else {
        rows[y][x] = static_cast<png_byte>(GrayAt(x, y));
      }
    }
  }
  // png_write_image takes every row at once and runs the Adam7 passes itself, so the same row
  // array serves interlaced and plain pictures.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Unpacks one PackBits-coded row of `n` bytes from `in`; the bytes used.
std::size_t Unpack(const std::uint8_t* in, std::size_t avail, std::size_t n, std::vector<std::uint8_t>* out) {
  std::size_t i = 0;
  // Stops once out holds n bytes or the input is used up.
  while (out->size() < n && i < avail) {
    // The header is read signed: 0..127 copies the next head + 1 bytes as they are, -127..-1
    // repeats the next byte 1 - head times (-3 gives four copies), and -128 is passed over.
    const int head = static_cast<std::int8_t>(in[i++]);
    if (head >= 0) {
      out->insert(out->end(), in + i, in + i + head + 1);
      i += head + 1;
    } else if (head != -128) {
      out->insert(out->end(), static_cast<std::size_t>(1 - head), in[i++]);
    }
  }
  // The count of bytes consumed lets the caller start the next row right after this one.
  return i;
}

// One BeginImage: top is the cursor y in force when it began, width and height its size on the
// page, sourceWidth and sourceHeight its size in pixels, and rows the decoded rows of the
// ReadImage blocks that follow it.
struct Band {
  double top = 0, width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
  std::vector<std::vector<std::uint8_t>> rows;
};

// Prints with the given arguments onto letter paper, parses the output and makes one Band per
// BeginImage; SetCursor moves the running y, and each ReadImage adds its rows to the latest band.
std::vector<Band> Bands(const std::string& args) {
  const std::string out = TempPath("bands.prn");
  // Removing the old output keeps a file from an earlier run from being parsed if this print
  // writes nothing.
  std::remove(out.c_str());
  const CmdRun r = Print(args + " --paper letter -o " + out);
  EXPECT_EQ(r.status, 0) << r.err;
  const Bytes bytes = ReadFileBytes(out);
  const pxldump::Job job = MustParse(bytes);
  std::vector<Band> bands;
  double cursorY = 0;
  for (const auto& o : job.ops) {
    // numbers[1] is the y of the cursor point.
    if (o.info->tag == Op::SetCursor) cursorY = o.Find(Attr::Point)->value.numbers[1];
    if (o.info->tag == Op::BeginImage) {
      Band b;
      b.top = cursorY;
      b.width = o.Find(Attr::DestinationSize)->value.numbers[0];
      b.height = o.Find(Attr::DestinationSize)->value.numbers[1];
      b.sourceWidth = o.Number(Attr::SourceWidth);
      b.sourceHeight = o.Number(Attr::SourceHeight);
      bands.push_back(b);
    }
    // Image data that comes before any BeginImage is ignored.
    if (o.info->tag == Op::ReadImage && !bands.empty()) {
      // Rows are padded to a multiple of four bytes: a width of 301 gives 304, while 600 stays
      // 600.
      const std::size_t rowBytes = (static_cast<std::size_t>(bands.back().sourceWidth) + 3) & ~std::size_t{3};
      const std::uint8_t* data = bytes.data() + o.dataOffset;
      std::size_t at = 0;
      for (int k = 0; k < o.Number(Attr::BlockHeight); ++k) {
        std::vector<std::uint8_t> row;
        // Mode 1 rows are PackBits-coded and decoded one at a time; any other mode is read as raw
        // padded rows.
        if (o.Number(Attr::CompressMode) == 1) {
          // The rest of the block bounds each decode, and the returned count moves at to the next
          // row.
          at += Unpack(data + at, o.dataSize - at, rowBytes, &row);
        } else {
          row.assign(data + at, data + at + rowBytes);
          at += rowBytes;
        }
        bands.back().rows.push_back(row);
      }
    }
  }
  return bands;
}

TEST(PictureBands, TallPicturesGoOutAsBandsThatTileThePicture) {
  const struct {
    const char* name;
    int w, h;
    std::function<void(const std::string&)> write;
    std::function<int(int, int)> gray;
  } cases[] = {
      {"gray.pgm", 600, 3000, [](const std::string& p) { WriteBytes(p, GrayPgm(600, 3000)); }, GrayAt},
      {"wide.ppm", 300, 1500, [](const std::string& p) { WriteBytes(p, WidePpm(300, 1500)); }, ColorGray},
      {"color.png", 500, 1600, [](const std::string& p) { WritePng(p, 500, 1600, true, false); }, ColorGray},
      {"interlaced.png", 700, 2000, [](const std::string& p) { WritePng(p, 700, 2000, false, true); }, GrayAt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    // Each case writes its picture file, prints it and must come out as more than one band.
    c.write(path);
    const std::vector<Band> bands = Bands("--image " + path);
    ASSERT_GT(bands.size(), 1u);
    // Letter's printable area is 4900 x 6400; the picture is fitted to it.
    const double fitted = std::min(6400.0, std::floor(4900.0 * c.h / c.w));
    const double fittedWidth = fitted == 6400.0 ? std::floor(6400.0 * c.w / c.h) : 4900.0;
    double top = bands.front().top, rows = 0;
    // The fitted picture is centered vertically; with a fitted height of 6400 the first band
    // starts at 0.
    EXPECT_NEAR(top, (6400 - fitted) / 2, 1);
    for (const Band& b : bands) {
      EXPECT_EQ(b.top, top);  // each band starts where the last one ended
      EXPECT_EQ(b.width, fittedWidth);
      EXPECT_EQ(b.sourceWidth, c.w);
      ASSERT_EQ(b.rows.size(), b.sourceHeight);
      for (std::size_t k = 0; k < b.rows.size(); ++k) {
        // y is the row in the whole picture, since rows counts the source rows of earlier bands.
        const int y = static_cast<int>(rows + k);
        // A row may be longer than the picture width because of padding.
        ASSERT_GE(b.rows[k].size(), static_cast<std::size_t>(c.w));
        // Every 37th column and then the last one are compared, so each row is checked at both
        // edges without testing every pixel.
        for (int x = 0; x < c.w; x += 37) ASSERT_EQ(b.rows[k][x], c.gray(x, y)) << "x " << x << " y " << y;
        ASSERT_EQ(b.rows[k][c.w - 1], c.gray(c.w - 1, y)) << " y " << y;
      }
      // The next band must start exactly where this one ends.
      top += b.height;
      rows += b.sourceHeight;
    }
    // Together the bands hold every picture row once and cover exactly the fitted height.
    EXPECT_EQ(rows, c.h);
    EXPECT_EQ(top - bands.front().top, fitted);
  }
}

// The print command never holds the picture whole: printing a picture of
// 96 MB of pixels needs far less memory than that.
TEST(PictureBands, MemoryStaysBelowTheDecodedPicture) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "peak memory is not the program's own under AddressSanitizer (shadow memory and quarantine)";
#endif
  // 4000 x 8000 pixels at three bytes each are 96 000 000 bytes once decoded.
  const int w = 4000, h = 8000;
  const std::string path = TempPath("big.ppm");
  {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    // One row buffer is refilled for each line, so writing the picture never holds it whole
    // either.
    std::string row(static_cast<std::size_t>(w) * 3, '\0');
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w * 3; ++x) row[x] = static_cast<char>((x + y) & 0xFF);
      out << row;
    }
  }
  const std::string out = TempPath("big.prn");
  // The print runs in a child so that wait4 reports that child's own peak resident size, apart
  // from the test's.
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string bin = std::string(MFP_BIN_DIR) + "/pxlprint";
    execl(bin.c_str(), bin.c_str(), "--image", path.c_str(), "--paper", "letter", "-o", out.c_str(),
          static_cast<char*>(nullptr));
    // _exit keeps the child from running the test process's exit handlers when exec fails, and 127
    // makes the status check fail.
    _exit(127);
  }
  int status = 0;
  struct rusage use{};
  // The bound checked below is a third of the decoded size, 32 000 KB.
  ASSERT_EQ(wait4(pid, &status, 0, &use), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::remove(path.c_str());
  std::remove(out.c_str());
  // ru_maxrss is in kilobytes; the decoded picture is 96 000 KB.
  EXPECT_LT(use.ru_maxrss, 96000 / 3);
}

}  // namespace
