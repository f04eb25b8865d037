// Drawing in vector mode through the engine stand-in: brushes and patterns,
// paths, line attributes, clipping and images as PCL XL operators.
#include "draw_fixture.h"
#include <random>

#include "win/error.h"

namespace {

using mfp::ddi::Fix;
using pxl::Attr;
using pxl::Op;

// Palette for the one-bit hatch patterns: index 0 black, index 1 white, written as colours with
// red in the low byte.
constexpr ULONG kBlackWhite[2] = {0x000000, 0xFFFFFF};

// Brushes and translations made by the helpers are collected in brushes_ and xlates_ and released
// in TearDown, brushes before the translations they were realized with.
class VectorTest : public DrawTest {
 protected:
  SURFOBJ* Start(WORD brightness = 50) {
    // Only brightness is changed from the recorded settings; the default 50 is the neutral point
    // of the brightness curve.
    PXLDEVMODE dm = DrawRecord(0);
    dm.priv.wBrightness = brightness;
    return Begin(dm);
  }
  BOOL Fill(SURFOBJ* so, const RECTL& rc, BRUSHOBJ* brush, CLIPOBJ* clip = nullptr, POINTL* org = nullptr) {
    PATHOBJ* path = mfp::ddi::CreatePath();
    mfp::ddi::PathAddRect(path, rc);
    // Each fill is a single rectangle path with mix 0x0D0D and alternate fill mode; the path is
    // deleted whether or not the driver succeeded.
    const BOOL ok = Entry<PFN_FillPath>(INDEX_DrvFillPath)(so, path, clip, brush, org, 0x0D0D, FP_ALTERNATEMODE);
    EngDeletePath(path);
    return ok;
  }
  // An 8 x 8 one-bit pattern brush with rows `rows`.
  BRUSHOBJ* Hatch(SURFOBJ* so, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> padded;
    // Each row byte is followed by three zero bytes, so the 8 one-bit pixels sit in the first byte
    // of a 4-byte row.
    for (uint8_t r : rows) padded.insert(padded.end(), {r, 0, 0, 0});
    SURFOBJ* pat = Bitmap(8, 8, BMF_1BPP, padded);
    xlates_.push_back(mfp::ddi::CreateXlate(kBlackWhite, 2));
    BRUSHOBJ* b = mfp::ddi::CreatePatternBrush(device_, so, pat, xlates_.back(), 0);
    brushes_.push_back(b);
    return b;
  }
  void TearDown() override {
    for (auto* b : brushes_) mfp::ddi::DeleteBrush(b);
    for (auto* x : xlates_) mfp::ddi::DeleteXlate(x);
    DrawTest::TearDown();
  }
  std::vector<BRUSHOBJ*> brushes_;
  std::vector<XLATEOBJ*> xlates_;
};

// At neutral brightness a solid brush reaches the printer as its gray, red as 76 and white as 255,
// with one PaintPath per fill.
TEST_F(VectorTest, SolidBrushesBecomeAdjustedGray) {
  SURFOBJ* so = Start();
  BRUSHOBJ* red = mfp::ddi::CreateSolidBrush(0x0000FF);
  BRUSHOBJ* white = mfp::ddi::CreateSolidBrush(0xFFFFFF);
  ASSERT_TRUE(Fill(so, {10, 10, 100, 100}, red));
  ASSERT_TRUE(Fill(so, {10, 10, 100, 100}, white));
  mfp::ddi::DeleteBrush(red);
  mfp::ddi::DeleteBrush(white);
  Finish();
  const Ops brushes = Only(Page(0), Op::SetBrushSource);
  std::vector<double> grays;
  for (const auto* op : brushes)
    if (op->Find(Attr::GrayLevel)) grays.push_back(op->Number(Attr::GrayLevel));
  EXPECT_EQ(grays, (std::vector<double>{76, 255}));
  const Ops paths = Only(Page(0), Op::PaintPath);
  EXPECT_EQ(paths.size(), 2u);
}

// The same hatch used twice on a page is defined once, under the first pattern id 512, and defined
// afresh after the page break.
TEST_F(VectorTest, HatchIsDownloadedOncePerPage) {
  SURFOBJ* so = Start();
  BRUSHOBJ* h = Hatch(so, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01});
  ASSERT_TRUE(Fill(so, {0, 0, 50, 50}, h));
  ASSERT_TRUE(Fill(so, {60, 0, 90, 50}, h));
  NextPage();
  ASSERT_TRUE(Fill(so, {0, 0, 50, 50}, h));
  Finish();
  for (std::size_t page : {0u, 1u}) {
    const Ops defs = Only(Page(page), Op::BeginRastPattern);
    ASSERT_EQ(defs.size(), 1u) << "page " << page;
    EXPECT_EQ(defs[0]->Number(Attr::PatternDefineID), 512);
    EXPECT_EQ(defs[0]->Number(Attr::ColorMapping), 1);
    // An 8 by 8 pattern is sent with a destination size of 32 by 32.
    EXPECT_EQ(Numbers(defs[0], Attr::DestinationSize), (std::vector<double>{32, 32}));
    const Ops reads = Only(Page(page), Op::ReadRastPattern);
    ASSERT_EQ(reads.size(), 1u);
    const auto data = Data(reads[0]);
    ASSERT_EQ(data.size(), 32u);  // rows padded to 4 bytes
    // Row 0 starts at byte 0 and row 1 at byte 4, matching the 4-byte padding.
    EXPECT_EQ(data[0], 0x80);
    EXPECT_EQ(data[4], 0x40);
    const Ops selects = Only(Page(page), Op::SetBrushSource);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back()->Number(Attr::PatternSelectID), 512);
  }
}

// Ids run from 512 to 543, 32 slots; the 33rd distinct pattern is defined again in slot 512 rather
// than taking a new id.
TEST_F(VectorTest, ThirtyThirdPatternReusesFirstSlot) {
  SURFOBJ* so = Start();
  for (int i = 0; i < 33; ++i) {
    // Putting i + 1 in the first row makes every pattern distinct.
    BRUSHOBJ* h = Hatch(so, {static_cast<uint8_t>(i + 1), 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, h));
  }
  Finish();
  const Ops defs = Only(Page(0), Op::BeginRastPattern);
  ASSERT_EQ(defs.size(), 33u);
  EXPECT_EQ(defs[31]->Number(Attr::PatternDefineID), 543);
  EXPECT_EQ(defs[32]->Number(Attr::PatternDefineID), 512);
}

TEST_F(VectorTest, BrushOriginRotatesRowsAndUniformPatternsAreGray) {
  SURFOBJ* so = Start();
  BRUSHOBJ* h = Hatch(so, {0x80, 0xC0, 0, 0, 0, 0, 0, 0});
  POINTL org = {3, 0};
  // The hatch is filled with brush origin (3, 0), so its rows come out shifted.
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, h, nullptr, &org));
  BRUSHOBJ* black = Hatch(so, std::vector<uint8_t>(8, 0));
  BRUSHOBJ* white = Hatch(so, std::vector<uint8_t>(8, 0xFF));
  // Filled after the shifted hatch, these two are expected only as plain gray levels 0 and 255.
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, black));
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, white));
  Finish();
  const Ops reads = Only(Page(0), Op::ReadRastPattern);
  ASSERT_EQ(reads.size(), 1u);  // the uniform ones need no download
  const auto data = Data(reads[0]);
  // Seen from column 3, pixel 0 of row 0 lands at column 5.
  EXPECT_EQ(data[0], 0x04);
  // Row 1 is 0xC0, pixels 0 and 1, which land at columns 5 and 6, bits 0x04 and 0x02.
  EXPECT_EQ(data[4], 0x06);
  std::vector<double> grays;
  for (const auto* op : Only(Page(0), Op::SetBrushSource))
    if (op->Find(Attr::GrayLevel)) grays.push_back(op->Number(Attr::GrayLevel));
  EXPECT_EQ(grays, (std::vector<double>{0, 255}));
}

// A 16 by 16 eight-bit pattern is not cached: each fill defines it again under id 768, as 8-bit
// gray (ColorDepth 2).
TEST_F(VectorTest, LargePatternGoesOutAsGrayUnderId768EveryTime) {
  SURFOBJ* so = Start();
  std::vector<uint8_t> rows(16 * 16);
  // Pixel values cycle 0 to 6, so pixel 1 holds 1 and pixel 6 holds 6.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i % 7);
  SURFOBJ* pat = Bitmap(16, 16, BMF_8BPP, rows);
  std::vector<ULONG> colors(256);
  // Equal red, green and blue bytes make entry i the gray i.
  for (ULONG i = 0; i < 256; ++i) colors[i] = i * 0x010101u;  // a gray palette
  xlates_.push_back(mfp::ddi::CreateXlate(colors.data(), 256));
  BRUSHOBJ* b = mfp::ddi::CreatePatternBrush(device_, so, pat, xlates_.back(), 0);
  brushes_.push_back(b);
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, b));
  ASSERT_TRUE(Fill(so, {20, 0, 30, 10}, b));
  Finish();
  const Ops defs = Only(Page(0), Op::BeginRastPattern);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0]->Number(Attr::PatternDefineID), 768);
  EXPECT_EQ(defs[0]->Number(Attr::ColorDepth), 2);
  EXPECT_EQ(Numbers(defs[0], Attr::DestinationSize), (std::vector<double>{32, 32}));
  const auto data = Data(Only(Page(0), Op::ReadRastPattern)[0]);
  // One byte per pixel: 16 times 16 is 256.
  ASSERT_EQ(data.size(), 256u);
  // Palette index i is gray i; the pattern weights keep it (up to rounding).
  EXPECT_EQ(data[1], (1 * 74 + 1 * 155 + 1 * 27) / 256);
  EXPECT_EQ(data[6], (6 * 256) / 256);
}

TEST_F(VectorTest, DirectColourPatternsKeepTheirChannelOrder) {
  SURFOBJ* so = Start();
  // Pure red as a 24-bit pattern (blue, green, red bytes), and the same
  // bytes as 32-bit pixels 0x00FF0000, which a trivial translation hands on
  // as the device colour blue (red is the low byte of a device colour).
  std::vector<uint8_t> bgr;
  for (int i = 0; i < 64; ++i) bgr.insert(bgr.end(), {0, 0, 255});
  SURFOBJ* p24 = Bitmap(8, 8, BMF_24BPP, bgr);
  std::vector<uint8_t> rgbx;
  for (int i = 0; i < 64; ++i) rgbx.insert(rgbx.end(), {0, 0, 255, 0});
  SURFOBJ* p32 = Bitmap(8, 8, BMF_32BPP, rgbx);
  xlates_.push_back(mfp::ddi::CreateTrivialXlate());
  // The 24-bit brush is realized with no translation, the 32-bit one with the trivial translation.
  BRUSHOBJ* b24 = mfp::ddi::CreatePatternBrush(device_, so, p24, nullptr, 0);
  BRUSHOBJ* b32 = mfp::ddi::CreatePatternBrush(device_, so, p32, xlates_.back(), 0);
  brushes_.push_back(b24);
  brushes_.push_back(b32);
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, b24));
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, b32));
  Finish();
  const Ops reads = Only(Page(0), Op::ReadRastPattern);
  ASSERT_EQ(reads.size(), 2u);
  // Through the pattern weights: red 74, blue 27.
  EXPECT_EQ(Data(reads[0])[0], 255 * 74 / 256);
  EXPECT_EQ(Data(reads[1])[0], 255 * 27 / 256);
}

TEST_F(VectorTest, UnusablePatternLeavesNullBrush) {
  SURFOBJ* so = Start();
  // A pattern wider than the renderer takes is not realized.
  SURFOBJ* huge = Bitmap(5000, 1, BMF_8BPP);
  BRUSHOBJ* b = mfp::ddi::CreatePatternBrush(device_, so, huge, nullptr, 0);
  brushes_.push_back(b);
  // The fill still succeeds; the brush only selects a null brush and no pattern is defined.
  ASSERT_TRUE(Fill(so, {0, 0, 10, 10}, b));
  Finish();
  const Ops brushes = Only(Page(0), Op::SetBrushSource);
  ASSERT_FALSE(brushes.empty());
  EXPECT_NE(brushes.back()->Find(Attr::NullBrush), nullptr);
  EXPECT_TRUE(Only(Page(0), Op::BeginRastPattern).empty());
}

TEST_F(VectorTest, ComplexClipUsedTwiceIsSentOnce) {
  SURFOBJ* so = Start();
  const RECTL parts[2] = {{0, 0, 100, 100}, {200, 0, 300, 100}};
  CLIPOBJ* clip = mfp::ddi::CreateRegionClip(parts, 2);
  // Two disjoint rectangles make a complex region, which is sent with SetClipReplace.
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  ASSERT_TRUE(Fill(so, {0, 0, 300, 100}, black, clip));
  // Using the same region again sends no new clip.
  ASSERT_TRUE(Fill(so, {10, 10, 290, 90}, black, clip));
  // A rectangle clip in between makes the next complex clip go out again.
  CLIPOBJ* rect = mfp::ddi::CreateRectClip({0, 0, 50, 50});
  ASSERT_TRUE(Fill(so, {0, 0, 50, 50}, black, rect));
  ASSERT_TRUE(Fill(so, {0, 0, 300, 100}, black, clip));
  mfp::ddi::DeleteClip(clip);
  mfp::ddi::DeleteClip(rect);
  mfp::ddi::DeleteBrush(black);
  Finish();
  // Two sends of the region, one of the rectangle, and a paint for each of the four fills.
  EXPECT_EQ(Only(Page(0), Op::SetClipReplace).size(), 2u);
  EXPECT_EQ(Only(Page(0), Op::SetClipRectangle).size(), 1u);
  EXPECT_EQ(Only(Page(0), Op::PaintPath).size(), 4u);
}

TEST_F(VectorTest, LineAttributes) {
  SURFOBJ* so = Start();
  BRUSHOBJ* pen = mfp::ddi::CreateSolidBrush(0);
  PATHOBJ* path = mfp::ddi::CreatePath();
  // One horizontal segment, reused for every stroke below.
  mfp::ddi::PathMoveTo(path, Fix(10, 10));
  mfp::ddi::PathLineTo(path, Fix(200, 10));
  auto stroke = Entry<PFN_StrokePath>(INDEX_DrvStrokePath);

  FLOAT_LONG dash[2];
  // Dash of 3 on and 1 off; cstyle counts the entries of the style array.
  dash[0].l = 3;
  dash[1].l = 1;
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  cosmetic.cstyle = 2;
  cosmetic.pstyle = dash;
  ASSERT_TRUE(stroke(so, path, nullptr, nullptr, pen, nullptr, &cosmetic, 0x0D0D));
  ASSERT_TRUE(stroke(so, path, nullptr, nullptr, pen, nullptr, &cosmetic, 0x0D0D));  // dashes unchanged

  LINEATTRS geo{};
  geo.fl = LA_GEOMETRIC;
  geo.iJoin = JOIN_ROUND;
  geo.iEndCap = ENDCAP_SQUARE;
  geo.elWidth.e = 10.0f;
  geo.eMiterLimit = 0.5f;
  // A uniform 0.5 scale, so the 10-unit geometric width shrinks to 5.
  XFORMOBJ* half = mfp::ddi::CreateXform({0.5f, 0, 0, 0.5f, 0, 0});
  ASSERT_TRUE(stroke(so, path, nullptr, half, pen, nullptr, &geo, 0x0D0D));

  // A style count of 0 with an array, flags and state as cached, fails
  // before any path goes out.
  LINEATTRS bad = geo;
  bad.pstyle = dash;
  bad.cstyle = 0;
  EXPECT_FALSE(stroke(so, path, nullptr, half, pen, nullptr, &bad, 0x0D0D));
  mfp::ddi::DeleteXform(half);
  EngDeletePath(path);
  mfp::ddi::DeleteBrush(pen);
  Finish();

  const Ops page = Page(0);
  const Ops dashes = Only(page, Op::SetLineDash);
  ASSERT_EQ(dashes.size(), 2u);
  // The cosmetic dash {3, 1} comes out scaled by 12 as {36, 12}; the geometric stroke without a
  // style switches to a solid line.
  EXPECT_EQ(Numbers(dashes[0], Attr::LineDashStyle), (std::vector<double>{36, 12}));
  EXPECT_NE(dashes[1]->Find(Attr::SolidLine), nullptr);
  const Ops widths = Only(page, Op::SetPenWidth);
  // Three widths are expected, 1 for the cosmetic pen first and 5 for the scaled geometric pen
  // last.
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0]->Number(Attr::PenWidth), 1);
  EXPECT_EQ(widths[2]->Number(Attr::PenWidth), 5);
  const Ops miters = Only(page, Op::SetMiterLimit);
  ASSERT_EQ(miters.size(), 1u);
  // Miter limit 0.5 is expected as a miter length of 5.
  EXPECT_EQ(miters[0]->Number(Attr::MiterLength), 5);
  // Round join and square cap appear as 1 and 2, and only the three strokes that succeeded paint.
  EXPECT_EQ(Only(page, Op::SetLineJoin)[0]->Number(Attr::LineJoinStyle), 1);
  EXPECT_EQ(Only(page, Op::SetLineCap)[0]->Number(Attr::LineCapStyle), 2);
  EXPECT_EQ(Only(page, Op::PaintPath).size(), 3u);
}

TEST_F(VectorTest, LineToSendsOneSegment) {
  SURFOBJ* so = Start();
  BRUSHOBJ* pen = mfp::ddi::CreateSolidBrush(0);
  RECTL bounds = {10, 10, 101, 11};
  // The bounds cover the pixels from (10, 10) to (100, 10) inclusive; the call draws one segment
  // between them.
  ASSERT_TRUE(Entry<PFN_LineTo>(INDEX_DrvLineTo)(so, nullptr, pen, 10, 10, 100, 10, &bounds, 0x0D0D));
  mfp::ddi::DeleteBrush(pen);
  Finish();
  const Ops page = Page(0);
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < page.size() && page[i]->info->tag != Op::NewPath) ++i;
  for (; i < page.size() && names.size() < 4; ++i) names.emplace_back(page[i]->info->name);
  EXPECT_EQ(names, (std::vector<std::string>{"NewPath", "SetCursor", "LinePath", "PaintPath"}));
  EXPECT_EQ(Numbers(Only(page, Op::SetCursor).back(), Attr::Point), (std::vector<double>{10, 10}));
  EXPECT_EQ(Numbers(Only(page, Op::LinePath).back(), Attr::EndPoint), (std::vector<double>{100, 10}));
  EXPECT_EQ(Only(page, Op::SetPenWidth).back()->Number(Attr::PenWidth), 1);
}

TEST_F(VectorTest, MalformedBezierFailsThePrimitive) {
  SURFOBJ* so = Start();
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  PATHOBJ* path = mfp::ddi::CreatePath();
  const POINTFIX start[1] = {Fix(0, 0)};
  const POINTFIX two[2] = {Fix(5, 5), Fix(9, 9)};
  mfp::ddi::PathAddRecord(path, PD_BEGINSUBPATH, start, 1);
  // Two control points where a Bezier needs three per segment make the record malformed.
  mfp::ddi::PathAddRecord(path, PD_BEZIERS | PD_ENDSUBPATH, two, 2);
  // The last error is cleared first so the check sees a value set by this call.
  EngSetLastError(0);
  EXPECT_FALSE(Entry<PFN_FillPath>(INDEX_DrvFillPath)(so, path, nullptr, black, nullptr, 0x0D0D, 0));
  EXPECT_EQ(EngGetLastError(), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
  // A whole Bezier segment is fine.
  PATHOBJ* good = mfp::ddi::CreatePath();
  mfp::ddi::PathMoveTo(good, Fix(0, 0));
  mfp::ddi::PathBezierTo(good, Fix(5, 0), Fix(10, 5), Fix(10, 10));
  EXPECT_TRUE(Entry<PFN_FillPath>(INDEX_DrvFillPath)(so, good, nullptr, black, nullptr, 0x0D0D, 0));
  EngDeletePath(path);
  EngDeletePath(good);
  mfp::ddi::DeleteBrush(black);
  Finish();
  // The failed fill still started a path (two NewPath) but painted nothing; only the good one
  // produced PaintPath and BezierPath.
  EXPECT_EQ(Only(Page(0), Op::NewPath).size(), 2u);
  EXPECT_EQ(Only(Page(0), Op::PaintPath).size(), 1u);
  EXPECT_EQ(Only(Page(0), Op::BezierPath).size(), 1u);
}

TEST_F(VectorTest, PaintAndFillRectangles) {
  SURFOBJ* so = Start();
  BRUSHOBJ* gray = mfp::ddi::CreateSolidBrush(0x808080);
  // A null clip paints the whole surface with mix 0x0D0D, which shows up first as ROP3 0xF0.
  ASSERT_TRUE(Entry<PFN_Paint>(INDEX_DrvPaint)(so, nullptr, gray, nullptr, 0x0D0D));
  auto blt = Entry<PFN_BitBlt>(INDEX_DrvBitBlt);
  // Inverted and huge targets are normalised and cut, never overrun.
  RECTL inverted = {100, 100, 10, 10};
  ASSERT_TRUE(blt(so, nullptr, nullptr, nullptr, nullptr, &inverted, nullptr, nullptr, gray, nullptr, 0xF0F0));
  RECTL huge = {-2000000000, -2000000000, 2000000000, 2000000000};
  ASSERT_TRUE(blt(so, nullptr, nullptr, nullptr, nullptr, &huge, nullptr, nullptr, gray, nullptr, 0xF0F0));
  RECTL empty = {50, 50, 50, 80};
  // Zero width: the call reports success yet adds no rectangle, so three RectanglePath ops are
  // expected, for paint, inverted and huge.
  EXPECT_TRUE(blt(so, nullptr, nullptr, nullptr, nullptr, &empty, nullptr, nullptr, gray, nullptr, 0xF0F0));
  mfp::ddi::DeleteBrush(gray);
  Finish();
  const Ops page = Page(0);
  const Ops rops = Only(page, Op::SetROP);
  ASSERT_FALSE(rops.empty());
  EXPECT_EQ(rops[0]->Number(Attr::ROP3), 0xF0);
  const Ops rects = Only(page, Op::RectanglePath);
  ASSERT_EQ(rects.size(), 3u);
  // The inverted target {100, 100, 10, 10} is reordered into {10, 10, 100, 100}.
  EXPECT_EQ(Numbers(rects[1], Attr::BoundingBox), (std::vector<double>{10, 10, 100, 100}));
  const auto box = Numbers(rects[2], Attr::BoundingBox);
  ASSERT_EQ(box.size(), 4u);
  // The huge target is cut to start at 0, 0.
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
}

TEST_F(VectorTest, ImagesByFormat) {
  SURFOBJ* so = Start();
  auto stretch = Entry<PFN_StretchBlt>(INDEX_DrvStretchBlt);
  // A 24-bit source at neutral settings goes out as direct gray.
  SURFOBJ* rgb = Bitmap(4, 2, BMF_24BPP, std::vector<uint8_t>(24, 0x80));
  RECTL dst = {100, 100, 140, 120}, src = {0, 0, 4, 2};
  ASSERT_TRUE(stretch(so, rgb, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &src, nullptr, COLORONCOLOR));
  // A 1-bit source from x = 3: its first pixel becomes the top bit.
  SURFOBJ* mono = Bitmap(16, 1, BMF_1BPP, {0x10, 0x00, 0, 0});
  ULONG bw[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ* x = mfp::ddi::CreateXlate(bw, 2);
  RECTL dst2 = {0, 0, 8, 1};
  POINTL from = {3, 0};
  ASSERT_TRUE(Entry<PFN_CopyBits>(INDEX_DrvCopyBits)(so, mono, nullptr, x, &dst2, &from));
  // Rows of 3000 bytes go in blocks of 2 rows; random rows stay raw, white
  // rows are compressed.
  std::vector<uint8_t> rows(3000 * 4, 0xFF);
  std::mt19937 rng(3);
  // Only the first 6000 bytes, rows 0 and 1, are random; rows 2 and 3 stay 0xFF.
  for (std::size_t i = 0; i < 6000; ++i) rows[i] = static_cast<uint8_t>(rng());
  SURFOBJ* wide = Bitmap(3000, 4, BMF_8BPP, rows);
  RECTL dst3 = {0, 200, 3000, 204}, src3 = {0, 0, 3000, 4};
  ASSERT_TRUE(stretch(so, wide, nullptr, nullptr, nullptr, nullptr, nullptr, &dst3, &src3, nullptr, COLORONCOLOR));
  // A source rectangle reaching past the bitmap reads only what is there.
  RECTL past = {0, 0, 40, 20}, big = {100, 100, 500, 300};
  ASSERT_TRUE(stretch(so, rgb, nullptr, nullptr, nullptr, nullptr, nullptr, &big, &past, nullptr, COLORONCOLOR));
  mfp::ddi::DeleteXlate(x);
  Finish();
  const Ops page = Page(0);
  const Ops begins = Only(page, Op::BeginImage);
  // Four images: the 24-bit one, the one-bit copy, the wide one and the clipped one.
  ASSERT_EQ(begins.size(), 4u);
  // The 24-bit source is direct (ColorMapping 0) at 8 bits (ColorDepth 2); the one-bit source is
  // indexed at depth 0.
  EXPECT_EQ(begins[0]->Number(Attr::ColorMapping), 0);
  EXPECT_EQ(begins[0]->Number(Attr::ColorDepth), 2);
  EXPECT_EQ(Numbers(begins[0], Attr::DestinationSize), (std::vector<double>{40, 20}));
  EXPECT_EQ(begins[1]->Number(Attr::ColorMapping), 1);
  EXPECT_EQ(begins[1]->Number(Attr::ColorDepth), 0);
  // The 40 by 20 source is cut to the bitmap's 4 by 2, and the 400 by 200 target shrinks with it:
  // 400 * 4 / 40 = 40, 200 * 2 / 20 = 20.
  EXPECT_EQ(begins[3]->Number(Attr::SourceWidth), 4);
  EXPECT_EQ(Numbers(begins[3], Attr::DestinationSize), (std::vector<double>{40, 20}));
  const Ops reads = Only(page, Op::ReadImage);
  // Five reads: one each for the small images and two 2-row blocks for the wide one.
  ASSERT_EQ(reads.size(), 5u);
  auto monoData = Data(reads[1]);
  EXPECT_EQ(monoData[0], 0x80);
  EXPECT_EQ(reads[2]->Number(Attr::BlockHeight), 2);
  EXPECT_EQ(reads[2]->Number(Attr::CompressMode), 0);
  EXPECT_EQ(reads[3]->Number(Attr::StartLine), 2);
  EXPECT_EQ(reads[3]->Number(Attr::CompressMode), 1);
}

TEST_F(VectorTest, OutOfPoolMemoryImages) {
  SURFOBJ* so = Start();
  SURFOBJ* white = Bitmap(64, 4, BMF_8BPP, std::vector<uint8_t>(256, 0xFF));
  RECTL dst = {0, 0, 64, 4}, src = {0, 0, 64, 4};
  auto stretch = Entry<PFN_StretchBlt>(INDEX_DrvStretchBlt);
  mfp::ddi::FailAllocationAt(1);  // the band buffer: the image is skipped
  ASSERT_TRUE(stretch(so, white, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &src, nullptr, COLORONCOLOR));
  mfp::ddi::FailAllocationAt(2);  // the compression buffer: the block goes raw
  ASSERT_TRUE(stretch(so, white, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &src, nullptr, COLORONCOLOR));
  // 0 lets every allocation succeed, and this third image goes out compressed.
  mfp::ddi::FailAllocationAt(0);
  ASSERT_TRUE(stretch(so, white, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &src, nullptr, COLORONCOLOR));
  Finish();
  // The skipped first image leaves two images, the first sent as 256 raw bytes, 64 by 4 at one
  // byte each.
  ASSERT_EQ(Only(Page(0), Op::BeginImage).size(), 2u);
  const Ops reads = Only(Page(0), Op::ReadImage);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0]->Number(Attr::CompressMode), 0);
  EXPECT_EQ(reads[0]->dataSize, 256u);
  EXPECT_EQ(reads[1]->Number(Attr::CompressMode), 1);
}

TEST_F(VectorTest, BrightnessMakesImagesIndexed) {
  SURFOBJ* so = Start(60);
  SURFOBJ* rgb = Bitmap(4, 2, BMF_24BPP, std::vector<uint8_t>(24, 0x80));
  RECTL dst = {100, 100, 140, 120}, src = {0, 0, 4, 2};
  ASSERT_TRUE(Entry<PFN_StretchBlt>(INDEX_DrvStretchBlt)(so, rgb, nullptr, nullptr, nullptr, nullptr, nullptr, &dst,
                                                          &src, nullptr, COLORONCOLOR));
  Finish();
  const Ops page = Page(0);
  ASSERT_EQ(Only(page, Op::BeginImage).size(), 1u);
  // Off neutral, a 24-bit image is sent indexed through a 256-entry palette; entry 128 is 174, the
  // value the brightness 60 curve gives at 128.
  EXPECT_EQ(Only(page, Op::BeginImage)[0]->Number(Attr::ColorMapping), 1);
  const auto* cs = Only(page, Op::SetColorSpace).back();
  EXPECT_EQ(Numbers(cs, Attr::PaletteData).size(), 256u);
  EXPECT_EQ(Numbers(cs, Attr::PaletteData)[128], 174);
}

}  // namespace
