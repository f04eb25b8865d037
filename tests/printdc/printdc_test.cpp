// GDI drawing on a printer DC reaches the driver as the engine's calls: the
// PCL XL operators of paths, fills, clips, patterns and images in vector
// mode, and the page bitmap in raster mode; bad input never overruns.
#include <cstring>

#include "printdc_fixture.h"
#include "win/error.h"

namespace {

using pxl::Attr;
using pxl::Op;

// A packed device-independent bitmap: header, colour table and rows.
struct Dib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// A picture of w x h at `bpp` whose row y is filled with `fill(y)`, with a
// gray colour table for the indexed formats.
Dib MakeDib(int w, int h, int bpp, uint8_t (*fill)(int) = [](int y) { return static_cast<uint8_t>(y * 16); }) {
  Dib d;
  const std::size_t colors = bpp <= 8 ? (1u << bpp) : 0;
  d.info.resize(sizeof(BITMAPINFOHEADER) + colors * 4);
  BITMAPINFOHEADER h0{};
  h0.biSize = sizeof(BITMAPINFOHEADER);
  h0.biWidth = w;
  h0.biHeight = -h;  // top-down
  h0.biPlanes = 1;
  h0.biBitCount = static_cast<WORD>(bpp);
  std::memcpy(d.info.data(), &h0, sizeof h0);
  for (std::size_t i = 0; i < colors; ++i) {
    const uint8_t g = static_cast<uint8_t>(i * 255 / (colors - 1));
    uint8_t* q = d.info.data() + sizeof h0 + 4 * i;
    q[0] = q[1] = q[2] = g;
  }
  const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
  d.bits.resize(stride * h);
  for (int y = 0; y < h; ++y) std::memset(d.bits.data() + y * stride, fill(y), stride);
  return d;
}

TEST_F(PrintDcTest, ReportsThePrintersPage) {
  HDC dc = Begin(0);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  // A4 at 600 dpi, less the unprintable margins.
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), 4700);
  EXPECT_GT(GetDeviceCaps(dc, VERTRES), 6700);
  EXPECT_LE(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH));
  Finish();
  EXPECT_EQ(PageCount(), 1u);
}

TEST_F(PrintDcTest, ShapesBecomeFilledAndStrokedPaths) {
  HDC dc = Begin(0);
  HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
  HPEN wide = CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
  SelectObject(dc, gray);
  SelectObject(dc, wide);
  ASSERT_TRUE(Rectangle(dc, 100, 100, 300, 200));
  ASSERT_TRUE(Ellipse(dc, 400, 100, 600, 300));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const POINT tri[3] = {{700, 100}, {800, 300}, {600, 300}};
  ASSERT_TRUE(Polygon(dc, tri, 3));
  const POINT zig[4] = {{100, 500}, {200, 600}, {300, 500}, {400, 600}};
  ASSERT_TRUE(Polyline(dc, zig, 4));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(gray);
  DeleteObject(wide);
  Finish();
  const Ops page = Page(0);
  // Rectangle, ellipse and polygon fill and stroke; the polyline strokes.
  EXPECT_EQ(Only(page, Op::PaintPath).size(), 7u);
  // The ellipse is four curves for its fill and four for its frame.
  std::size_t curves = 0;
  for (const auto* op : Only(page, Op::BezierPath)) curves += op->Find(Attr::EndPoint) ? 1 : 4;
  EXPECT_GE(curves, 8u);
  // The wide pen goes out as width 10; the gray brush as 128.
  const Ops widths = Only(page, Op::SetPenWidth);
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front()->Number(Attr::PenWidth), 10);
  const Ops brushes = Only(page, Op::SetBrushSource);
  bool gray128 = false;
  for (const auto* op : brushes) gray128 = gray128 || op->Number(Attr::GrayLevel) == 128;
  EXPECT_TRUE(gray128);
  // The rectangle's fill starts at its corner.
  const Ops cursors = Only(page, Op::SetCursor);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(cursors.front()->Find(Attr::Point)->value.numbers, (std::vector<double>{100, 100}));
}

TEST_F(PrintDcTest, OnePixelLinesGoThroughLineTo) {
  HDC dc = Begin(0);
  MoveToEx(dc, 10, 10, nullptr);
  ASSERT_TRUE(LineTo(dc, 100, 10));
  Finish();
  const std::string names = Names(Page(0));
  EXPECT_NE(names.find("NewPath SetCursor LinePath PaintPath"), std::string::npos) << names;
  const Ops lines = Only(Page(0), Op::LinePath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Find(Attr::EndPoint)->value.numbers, (std::vector<double>{100, 10}));
}

// A frame lies inside its box: a one-pixel one along the outermost pixels,
// a wide one inset by half its width.
TEST_F(PrintDcTest, FramesLieInsideTheirBox) {
  HDC dc = Begin(0);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  ASSERT_TRUE(Rectangle(dc, 100, 100, 300, 200));
  HPEN wide = CreatePen(PS_SOLID, 10, 0);
  SelectObject(dc, wide);
  ASSERT_TRUE(Rectangle(dc, 100, 100, 300, 200));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
  Finish();
  const Ops cursors = Only(Page(0), Op::SetCursor);
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors[0]->Find(Attr::Point)->value.numbers, (std::vector<double>{100, 100}));
  EXPECT_EQ(cursors[1]->Find(Attr::Point)->value.numbers, (std::vector<double>{105, 105}));
  EXPECT_EQ(Only(Page(0), Op::PaintPath).size(), 2u);
}

TEST_F(PrintDcTest, DashesCapsAndJoinsOfGeometricPens) {
  HDC dc = Begin(0);
  const LOGBRUSH black{BS_SOLID, 0, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 4, &black, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  HGDIOBJ old = SelectObject(dc, pen);
  const POINT pts[3] = {{100, 100}, {400, 100}, {400, 400}};
  ASSERT_TRUE(Polyline(dc, pts, 3));
  HPEN cosmetic = CreatePen(PS_DASH, 1, 0);
  SelectObject(dc, cosmetic);
  ASSERT_TRUE(Polyline(dc, pts, 2));
  SelectObject(dc, old);
  DeleteObject(pen);
  DeleteObject(cosmetic);
  // Bad pens are refused.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &black, 0, nullptr), nullptr);
  const DWORD zeros[2] = {0, 0};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &black, 2, zeros), nullptr);
  Finish();
  const Ops page = Page(0);
  ASSERT_FALSE(Only(page, Op::SetLineCap).empty());
  EXPECT_EQ(Only(page, Op::SetLineCap)[0]->Number(Attr::LineCapStyle), 2);  // square
  EXPECT_EQ(Only(page, Op::SetLineJoin)[0]->Number(Attr::LineJoinStyle), 2);  // bevel
  const Ops dashes = Only(page, Op::SetLineDash);
  ASSERT_EQ(dashes.size(), 2u);
  // Geometric dashes in pen widths (3, 1) x 4; cosmetic ones in style units.
  EXPECT_EQ(dashes[0]->Find(Attr::LineDashStyle)->value.numbers, (std::vector<double>{12, 4}));
  EXPECT_EQ(dashes[1]->Find(Attr::LineDashStyle)->value.numbers, (std::vector<double>{36, 12}));
}

TEST_F(PrintDcTest, ClipRectanglesAndRegions) {
  HDC dc = Begin(0);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  IntersectClipRect(dc, 50, 50, 150, 150);
  const RECT r{0, 0, 200, 200};
  ASSERT_TRUE(FillRect(dc, &r, black));
  // Two rectangles make a complex region, sent as a clip path once for two
  // fills.
  HRGN a = CreateRectRgn(0, 0, 100, 100);
  HRGN b = CreateRectRgn(200, 200, 300, 300);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, black);
  ASSERT_TRUE(Rectangle(dc, 0, 0, 400, 400));
  ASSERT_TRUE(Rectangle(dc, 10, 10, 390, 390));
  // A region outside the page leaves nothing to draw.
  HRGN away = CreateRectRgn(-500, -500, -100, -100);
  SelectClipRgn(dc, away);
  ASSERT_TRUE(Rectangle(dc, 0, 0, 400, 400));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(away);
  Finish();
  const Ops page = Page(0);
  const Ops rects = Only(page, Op::SetClipRectangle);
  bool clipped = false;
  for (const auto* op : rects)
    clipped = clipped || op->Find(Attr::BoundingBox)->value.numbers == std::vector<double>{50, 50, 150, 150};
  EXPECT_TRUE(clipped);
  EXPECT_EQ(Only(page, Op::SetClipReplace).size(), 1u);
  EXPECT_EQ(Only(page, Op::PaintPath).size(), 3u);
}

TEST_F(PrintDcTest, HatchAndPatternBrushesDownloadPatterns) {
  HDC dc = Begin(0);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  SelectObject(dc, hatch);
  ASSERT_TRUE(Rectangle(dc, 0, 0, 100, 100));
  ASSERT_TRUE(Rectangle(dc, 200, 0, 300, 100));
  const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH pattern = CreatePatternBrush(bm);
  SelectObject(dc, pattern);
  ASSERT_TRUE(Rectangle(dc, 400, 0, 500, 100));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
  DeleteObject(pattern);
  DeleteObject(bm);
  Finish();
  const Ops page = Page(0);
  // The hatch twice is downloaded once; the checkerboard is a second pattern.
  const Ops defined = Only(page, Op::BeginRastPattern);
  ASSERT_EQ(defined.size(), 2u);
  EXPECT_EQ(defined[0]->Number(Attr::PatternDefineID), 512);
  EXPECT_EQ(defined[1]->Number(Attr::PatternDefineID), 513);
  // Each fill selects its pattern again (the frames in between set the null
  // brush); the second hatch reuses 512.
  std::vector<double> selected;
  for (const auto* op : Only(page, Op::SetBrushSource))
    if (op->Find(Attr::PatternSelectID)) selected.push_back(op->Number(Attr::PatternSelectID));
  EXPECT_EQ(selected, (std::vector<double>{512, 512, 513}));
}

struct ImageCase {
  int bpp;
  double mapping;  // ColorMapping sent
  double depth;    // ColorDepth sent
};

class PrintDcImageTest : public PrintDcTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(PrintDcImageTest, StretchDIBitsSendsOneGrayImage) {
  const ImageCase c = GetParam();
  HDC dc = Begin(0);
  const Dib d = MakeDib(16, 8, c.bpp);
  // Scaled twice over: the printer scales.
  ASSERT_EQ(StretchDIBits(dc, 100, 200, 32, 16, 0, 0, 16, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 8);
  // The same size: a copy.
  ASSERT_EQ(StretchDIBits(dc, 300, 200, 16, 8, 0, 0, 16, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 8);
  Finish();
  const Ops images = Only(Page(0), Op::BeginImage);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->Number(Attr::ColorMapping), c.mapping);
  EXPECT_EQ(images[0]->Number(Attr::ColorDepth), c.depth);
  EXPECT_EQ(images[0]->Number(Attr::SourceWidth), 16);
  EXPECT_EQ(images[0]->Find(Attr::DestinationSize)->value.numbers, (std::vector<double>{32, 16}));
  EXPECT_EQ(images[1]->Find(Attr::DestinationSize)->value.numbers, (std::vector<double>{16, 8}));
  EXPECT_EQ(Only(Page(0), Op::ReadImage).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PrintDcImageTest,
                         ::testing::Values(ImageCase{1, 1, 0}, ImageCase{4, 1, 1}, ImageCase{8, 1, 2},
                                           ImageCase{16, 0, 2}, ImageCase{24, 0, 2}, ImageCase{32, 0, 2}));

TEST_F(PrintDcTest, RasterModeDrawsIntoThePageBitmap) {
  HDC dc = Begin(1);
  const RECT band{100, 1000, 400, 1010};
  ASSERT_TRUE(FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  const Dib d = MakeDib(16, 8, 8, [](int) { return uint8_t{0}; });
  ASSERT_EQ(StretchDIBits(dc, 100, 2000, 64, 32, 0, 0, 16, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 8);
  Finish();
  const Ops images = Only(Page(0), Op::BeginImage);
  ASSERT_EQ(images.size(), 2u);
  // Each black band is one image of the page's width at its first row.
  const Ops cursors = Only(Page(0), Op::SetCursor);
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors[0]->Find(Attr::Point)->value.numbers[1], 1000);
  EXPECT_EQ(images[0]->Number(Attr::SourceHeight), 10);
  EXPECT_EQ(cursors[1]->Find(Attr::Point)->value.numbers[1], 2000);
  EXPECT_EQ(images[1]->Number(Attr::SourceHeight), 32);
}

TEST_F(PrintDcTest, BadInputNeverOverruns) {
  HDC dc = Begin(0);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // Empty and inverted rectangles; inverted ones are normalised.
  EXPECT_TRUE(Rectangle(dc, 100, 100, 100, 300));
  EXPECT_TRUE(Rectangle(dc, 300, 300, 200, 200));
  const RECT inverted{300, 300, 200, 200};
  EXPECT_TRUE(FillRect(dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  // Coordinates beyond the engine's fixed point are refused.
  EXPECT_FALSE(Rectangle(dc, -2000000000, -2000000000, 2000000000, 2000000000));
  EXPECT_FALSE(Ellipse(dc, 0, 0, 2000000000, 10));
  // Huge but representable shapes are clipped by the page.
  EXPECT_TRUE(Rectangle(dc, -1000000, -1000000, 1000000, 1000000));
  // Pictures of unknown formats, compressions or sizes draw nothing.
  Dib d = MakeDib(8, 8, 8);
  for (WORD bpp : {0, 2, 7, 48}) {
    reinterpret_cast<BITMAPINFOHEADER*>(d.info.data())->biBitCount = bpp;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 8, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  }
  d = MakeDib(8, 8, 8);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(d.info.data());
  h->biCompression = 1;  // run-length coded
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 8, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  h->biCompression = BI_RGB;
  h->biWidth = 100000;
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 8, 8, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  h->biWidth = 8;
  // A source rectangle beyond the picture reads only the picture's rows.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 80, 80, -5, -5, 1000, 1000, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 8);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 80, 80, 50, 50, 10, 10, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 8);
  // A polygon of one point and a Bezier list of the wrong length.
  const POINT pts[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  EXPECT_FALSE(Polygon(dc, pts, 1));
  EXPECT_FALSE(PolyBezier(dc, pts, 5));
  Finish();
  const Ops images = Only(Page(0), Op::BeginImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->Number(Attr::SourceWidth), 8);
  EXPECT_EQ(images[0]->Number(Attr::SourceHeight), 8);
}

TEST_F(PrintDcTest, JobCallsOutOfOrderAreRefused) {
  const PXLDEVMODE dm = DrawRecord(0);
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  hdc_ = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(hdc_, nullptr);
  EXPECT_EQ(StartPage(hdc_), SP_ERROR);
  EXPECT_EQ(EndDoc(hdc_), SP_ERROR);
  // Drawing needs an open page.
  EXPECT_FALSE(Rectangle(hdc_, 0, 0, 10, 10));
  DOCINFOW info{sizeof(DOCINFOW), u"Order", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc_, &info), 0);
  EXPECT_EQ(StartDocW(hdc_, &info), SP_ERROR);
  EXPECT_EQ(EndPage(hdc_), SP_ERROR);
  ASSERT_GT(StartPage(hdc_), 0);
  EXPECT_EQ(ResetDCW(hdc_, &dm.dm), nullptr);  // not inside a page
  ASSERT_GT(EndPage(hdc_), 0);
  // New settings between pages: raster mode for the second page.
  const PXLDEVMODE raster = DrawRecord(1);
  ASSERT_EQ(ResetDCW(hdc_, &raster.dm), hdc_);
  ASSERT_GT(StartPage(hdc_), 0);
  SelectObject(hdc_, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(Rectangle(hdc_, 0, 100, 50, 110));
  Finish();
  EXPECT_EQ(PageCount(), 2u);
  EXPECT_EQ(Only(Page(1), Op::BeginImage).size(), 1u);
}

}  // namespace
