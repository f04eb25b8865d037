// Raster mode: the engine draws into the 1-bit page bitmap and the page goes
// out at its end as images of the non-white rows.
#include "draw_fixture.h"

namespace {

using mfp::ddi::Fix;
using pxl::Attr;
using pxl::Op;

// Raster checks read the page surface bit by bit, where a 0 bit is black and a 1 bit is white.
class RasterTest : public DrawTest {
 protected:
  // Bits run most significant first within each byte: x = 10 reads byte 1 and shifts by 7 - 2 = 5.
  // lDelta steps from one row to the next.
  static int Pixel(const SURFOBJ* so, LONG x, LONG y) {
    const auto* row = static_cast<const uint8_t*>(so->pvScan0) + y * so->lDelta;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  // The rectangle is half-open, so right and bottom are excluded: {0, 299, 64, 311} covers 64 x 12
  // pixels.
  static int CountBlack(const SURFOBJ* so, const RECTL& r) {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += Pixel(so, x, y) == 0;
    return n;
  }
};

TEST_F(RasterTest, WhitePageSendsNoImage) {
  Begin(DrawRecord(1));
  Finish();
  EXPECT_TRUE(Only(Page(0), Op::BeginImage).empty());
}

TEST_F(RasterTest, BlackBandIsOneImageAtItsFirstRow) {
  SURFOBJ* so = Begin(DrawRecord(1));
  ASSERT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
  // This band covers rows 300 to 309 across the full page width.
  RECTL band = {0, 300, so->sizlBitmap.cx, 310};
  ASSERT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &band, nullptr, nullptr, nullptr, nullptr, 0x0000));
  // The count rows include 299 and 310 on either side of the band, yet only 640 = 64 x 10 pixels
  // are black, so the band's edges are exact.
  EXPECT_EQ(CountBlack(so, {0, 299, 64, 311}), 64 * 10);
  Finish();
  const Ops page = Page(0);
  const Ops begins = Only(page, Op::BeginImage);
  ASSERT_EQ(begins.size(), 1u);
  // One image is sent, 10 rows high, and the cursor before it stands at (0, 300), the band's first
  // row.
  EXPECT_EQ(begins[0]->Number(Attr::SourceHeight), 10);
  EXPECT_EQ(begins[0]->Number(Attr::ColorMapping), 1);
  EXPECT_EQ(begins[0]->Number(Attr::ColorDepth), 0);
  const Ops cursors = Only(page, Op::SetCursor);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(Numbers(cursors.back(), Attr::Point), (std::vector<double>{0, 300}));
  const Ops reads = Only(page, Op::ReadImage);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0]->Number(Attr::CompressMode), 1);
  EXPECT_EQ(Only(page, Op::SetROP).back()->Number(Attr::ROP3), 136);
}

TEST_F(RasterTest, EngineDrawsFillsStrokesAndImagesIntoThePage) {
  SURFOBJ* so = Begin(DrawRecord(1));
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  BRUSHOBJ* gray = mfp::ddi::CreateSolidBrush(0x808080);
  PATHOBJ* path = mfp::ddi::CreatePath();
  mfp::ddi::PathAddRect(path, {100, 100, 200, 200});
  // The driver hands fills to the engine in raster mode.
  ASSERT_TRUE(Entry<PFN_FillPath>(INDEX_DrvFillPath)(so, path, nullptr, black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  // The half-open rectangle {100, 100, 200, 200} makes exactly 100 x 100 pixels black.
  EXPECT_EQ(CountBlack(so, {100, 100, 200, 200}), 100 * 100);
  EXPECT_EQ(CountBlack(so, {0, 0, 100, 100}), 0);
  // Gray is halftoned: about half of an 8 x 8 cell is black.
  PATHOBJ* second = mfp::ddi::CreatePath();
  mfp::ddi::PathAddRect(second, {400, 400, 480, 480});
  const RECTL clipRects[2] = {{400, 400, 440, 480}, {460, 400, 480, 480}};
  CLIPOBJ* clip = mfp::ddi::CreateRegionClip(clipRects, 2);
  ASSERT_TRUE(EngFillPath(so, second, clip, gray, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  const int inGray = CountBlack(so, {400, 400, 440, 480});
  // The left clip strip is 40 x 80 = 3200 pixels. The bounds 1280 and 1920 allow 40% to 60% of it
  // to be black.
  EXPECT_GT(inGray, 40 * 80 * 4 / 10);
  EXPECT_LT(inGray, 40 * 80 * 6 / 10);
  // Columns 440 to 459 lie between the two clip rectangles.
  EXPECT_EQ(CountBlack(so, {440, 400, 460, 480}), 0);  // outside the region
  // A stroke marks its line.
  PATHOBJ* line = mfp::ddi::CreatePath();
  mfp::ddi::PathMoveTo(line, Fix(600, 50));
  mfp::ddi::PathLineTo(line, Fix(700, 50));
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = 4.0f;
  ASSERT_TRUE(EngStrokePath(so, line, nullptr, nullptr, black, nullptr, &la, 0x0D0D));
  // A 4-wide line from x = 600 to 700 blackens about 400 pixels in rows 46 to 53; more than 300 is
  // required.
  EXPECT_GT(CountBlack(so, {600, 46, 700, 54}), 300);
  // An 8-bit black image stretched to twice its size.
  SURFOBJ* img = Bitmap(10, 10, BMF_8BPP, std::vector<uint8_t>(120, 0));
  RECTL dst = {1000, 1000, 1020, 1020}, src = {0, 0, 10, 10};
  ASSERT_TRUE(Entry<PFN_StretchBlt>(INDEX_DrvStretchBlt)(so, img, nullptr, nullptr, nullptr, nullptr, nullptr, &dst,
                                                          &src, nullptr, HALFTONE));
  // The 20 x 20 destination holds 400 pixels, and every one of them is black.
  EXPECT_EQ(CountBlack(so, {1000, 1000, 1020, 1020}), 400);
  // Bad input draws nothing and never reads outside the source.
  RECTL outside = {-50, -50, -10, -10};
  // A destination that lies wholly above and to the left of the page still returns TRUE.
  EXPECT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &outside, nullptr, nullptr, black, nullptr, 0xF0F0));
  RECTL big = {0, 0, 1 << 30, 5};
  POINTL far = {100000, 100000};
  // A destination 1 << 30 wide, with a source origin far beyond the 10 x 10 image, must also
  // succeed.
  EXPECT_TRUE(EngBitBlt(so, img, nullptr, nullptr, nullptr, &big, &far, nullptr, nullptr, nullptr, 0xCCCC));
  EngDeletePath(path);
  EngDeletePath(second);
  EngDeletePath(line);
  mfp::ddi::DeleteClip(clip);
  mfp::ddi::DeleteBrush(black);
  mfp::ddi::DeleteBrush(gray);
  Finish();
  // The drawn areas are separated by white rows, so the page sends at least three images.
  EXPECT_GE(Only(Page(0), Op::BeginImage).size(), 3u);
}

TEST_F(RasterTest, EngineRefusesMalformedPathsAndUnknownFormats) {
  SURFOBJ* so = Begin(DrawRecord(1));
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  PATHOBJ* path = mfp::ddi::CreatePath();
  const POINTFIX pts[3] = {Fix(0, 0), Fix(10, 10), Fix(20, 0)};
  // The path is a start point followed by a Bezier record of only two points, where a cubic
  // segment takes three.
  mfp::ddi::PathAddRecord(path, PD_BEGINSUBPATH, pts, 1);
  mfp::ddi::PathAddRecord(path, PD_BEZIERS, pts + 1, 2);
  EXPECT_FALSE(EngFillPath(so, path, nullptr, black, nullptr, 0x0D0D, 0));
  LINEATTRS la{};
  EXPECT_FALSE(EngStrokePath(so, path, nullptr, nullptr, black, nullptr, &la, 0x0D0D));
  EXPECT_EQ(CountBlack(so, {0, 0, 30, 30}), 0);
  // A source of a format the engine does not know draws nothing.
  SURFOBJ* img = Bitmap(4, 4, BMF_8BPP);
  const ULONG format = img->iBitmapFormat;
  // Format 9 is not one the engine knows. The real format is put back right after the call.
  img->iBitmapFormat = 9;
  RECTL dst = {0, 0, 4, 4};
  POINTL at = {0, 0};
  EXPECT_FALSE(EngCopyBits(so, img, nullptr, nullptr, &dst, &at));
  img->iBitmapFormat = format;
  EXPECT_EQ(CountBlack(so, {0, 0, 4, 4}), 0);
  EngDeletePath(path);
  mfp::ddi::DeleteBrush(black);
  Finish();
}

TEST_F(RasterTest, EnginePatternBrushTilesThePage) {
  SURFOBJ* so = Begin(DrawRecord(1));
  std::vector<uint8_t> rows;
  // Each row is 4 bytes long, starting with 0x0F: bits 0 to 3 are clear and bits 4 to 7 are set.
  for (int i = 0; i < 8; ++i) rows.insert(rows.end(), {static_cast<uint8_t>(0x0F), 0, 0, 0});
  SURFOBJ* pat = Bitmap(8, 8, BMF_1BPP, rows);
  // Source bit 0 maps to black (0) and bit 1 maps to white.
  ULONG bw[2] = {0, 0xFFFFFF};
  XLATEOBJ* x = mfp::ddi::CreateXlate(bw, 2);
  BRUSHOBJ* brush = mfp::ddi::CreatePatternBrush(device_, so, pat, x, 0);
  // A fill without a path fails, even with a valid brush.
  EXPECT_FALSE(EngFillPath(so, nullptr, nullptr, brush, nullptr, 0x0D0D, 0));
  PATHOBJ* path = mfp::ddi::CreatePath();
  mfp::ddi::PathAddRect(path, {0, 0, 64, 64});
  ASSERT_TRUE(EngFillPath(so, path, nullptr, brush, nullptr, 0x0D0D, 0));
  // Columns 0 to 3 of every 8 take palette entry 0 (black).
  EXPECT_EQ(CountBlack(so, {0, 0, 64, 64}), 64 * 32);
  EXPECT_EQ(Pixel(so, 0, 0), 0);
  EXPECT_EQ(Pixel(so, 4, 0), 1);
  EngDeletePath(path);
  mfp::ddi::DeleteBrush(brush);
  mfp::ddi::DeleteXlate(x);
  Finish();
}

}  // namespace
