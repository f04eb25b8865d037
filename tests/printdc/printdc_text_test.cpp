// Text on a printer DC: fonts realized on their face files reach the PCL XL
// driver as downloaded fonts and Text operators placed by the DC's
// alignment, current position, advances and escapement; metrics and extents
// agree with the face as FreeType reads it; raster pages get the glyphs'
// ink; escapes reach the driver.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "printdc_fixture.h"
#include "win/error.h"

namespace {

using pxl::Attr;
using pxl::Op;

constexpr const char* kMonoFile = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
constexpr const char* kCjkFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool Installed(const char* path) { return access(path, R_OK) == 0; }

// What FreeType reads in a face: units per em, the Windows ascent and
// descent, and one glyph's advance.
struct FaceFacts {
  double upem = 0, ascent = 0, descent = 0, advance = 0;
};

FaceFacts ReadFace(const char* path, char32_t c) {
  FaceFacts f;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return f;
  if (FT_New_Face(lib, path, 0, &face) == 0) {
    f.upem = face->units_per_EM;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      f.ascent = os2->usWinAscent;
      f.descent = os2->usWinDescent;
    }
    if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE) == 0) f.advance = face->glyph->advance.x;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return f;
}

HFONT Font(const char16_t* face, int height, int escapement = 0, int weight = FW_NORMAL, bool italic = false,
           int width = 0) {
  return CreateFontW(height, width, escapement, escapement, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

int Len(const char16_t* s) { return static_cast<int>(std::char_traits<char16_t>::length(s)); }

class PrintTextTest : public PrintDcTest {
 protected:
  // A printer DC whose settings send TrueType text as outlines (1) or as
  // bitmap characters (0).
  HDC BeginText(WORD renderMode, BYTE textMode) {
    PXLDEVMODE dm = DrawRecord(renderMode);
    dm.priv.bTextMode = textMode;
    return Begin(dm);
  }
  // Selects a font for the rest of the test; the DC is deleted first.
  void Use(HFONT font) {
    ASSERT_NE(font, nullptr);
    fonts_.push_back(font);
    SelectObject(hdc_, font);
  }
  void TearDown() override {
    PrintDcTest::TearDown();
    for (HFONT f : fonts_) DeleteObject(f);
  }
  static std::vector<double> Point(const pxldump::Operator* op) { return op->Find(Attr::Point)->value.numbers; }
  static std::vector<double> Numbers(const pxldump::Operator* op, Attr a) {
    const auto* attr = op->Find(a);
    return attr ? attr->value.numbers : std::vector<double>{};
  }
  // The SetCursor that places each Text operator of `ops`.
  static Ops TextCursors(const Ops& ops) {
    Ops out;
    const pxldump::Operator* cursor = nullptr;
    for (const auto* op : ops) {
      if (op->info->tag == Op::SetCursor) cursor = op;
      if (op->info->tag == Op::Text) out.push_back(cursor);
    }
    return out;
  }
  std::vector<HFONT> fonts_;
};

TEST_F(PrintTextTest, MetricsAndExtentsComeFromTheFace) {
  if (!Installed(kMonoFile)) GTEST_SKIP() << "Liberation fonts are not installed";
  HDC dc = BeginText(0, 1);
  Use(Font(u"Courier New", -83));
  const FaceFacts f = ReadFace(kMonoFile, 'a');
  const double s = 83.0 / f.upem;
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NEAR(tm.tmAscent, f.ascent * s, 1);
  EXPECT_NEAR(tm.tmDescent, f.descent * s, 1);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmDigitizedAspectY, 600);
  EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);  // fixed pitch
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcdefghij", 10, &size));
  EXPECT_NEAR(size.cx, 10 * f.advance * s, 1);
  EXPECT_EQ(size.cy, tm.tmHeight);
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "abcdefghij", 10, &size));
  EXPECT_NEAR(size.cx, 10 * f.advance * s, 1);
  WCHAR face[LF_FACESIZE] = {};
  EXPECT_EQ(GetTextFaceW(dc, LF_FACESIZE, face), Len(u"Liberation Mono"));
  EXPECT_EQ(std::u16string(face), u"Liberation Mono");
  // DrawText lays lines out with the printer's font, not the screen face.
  RECT box{0, 0, 100000, 0};
  EXPECT_EQ(DrawTextW(dc, u"abcdefghij", 10, &box, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(box.right, size.cx);
  // A positive height is the cell: ascent and descent together.
  Use(Font(u"Courier New", 200));
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NEAR(tm.tmHeight, 200, 1);
  // lfWidth stretches the characters: twice the average width.
  Use(Font(u"Courier New", -83));
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  Use(Font(u"Courier New", -83, 0, FW_NORMAL, false, 2 * tm.tmAveCharWidth));
  SIZE wide{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcdefghij", 10, &wide));
  EXPECT_NEAR(wide.cx, 2 * 10 * f.advance * s, 10);
  // Character spacing adds to every character.
  EXPECT_EQ(SetTextCharacterExtra(dc, 7), 0);
  SIZE spaced{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcdefghij", 10, &spaced));
  EXPECT_EQ(spaced.cx, wide.cx + 70);
  EXPECT_EQ(GetTextCharacterExtra(dc), 7);
  Finish();
}

TEST_F(PrintTextTest, FacesAreChosenByNameWeightAndSlant) {
  if (!Installed(kMonoFile)) GTEST_SKIP() << "Liberation fonts are not installed";
  HDC dc = BeginText(0, 1);
  const struct {
    const char16_t* name;
    int weight;
    bool italic;
    const char16_t* face;
  } cases[] = {
      {u"Arial", FW_NORMAL, false, u"Liberation Sans"},       {u"Helvetica", FW_BOLD, false, u"Liberation Sans"},
      {u"Times New Roman", FW_NORMAL, true, u"Liberation Serif"}, {u"Times", FW_BOLD, true, u"Liberation Serif"},
      {u"Courier", FW_NORMAL, false, u"Liberation Mono"},     {u"DejaVu Sans Mono", FW_NORMAL, false, u"DejaVu Sans Mono"},
      {u"DejaVu Serif", FW_BOLD, false, u"DejaVu Serif"},     {u"No Such Face", FW_NORMAL, false, u"DejaVu Sans"},
      {u"@Arial", FW_NORMAL, false, u"@Liberation Sans"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + Len(c.name)));
    Use(Font(c.name, -100, 0, c.weight, c.italic));
    WCHAR face[LF_FACESIZE] = {};
    ASSERT_GT(GetTextFaceW(dc, LF_FACESIZE, face), 0);
    EXPECT_EQ(std::u16string(face), c.face);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmItalic != 0, c.italic);
    EXPECT_EQ(tm.tmWeight >= FW_BOLD, c.weight >= FW_BOLD);
  }
  // A short buffer gets what fits, terminated; none gives the size needed.
  WCHAR small[4];
  EXPECT_EQ(GetTextFaceW(dc, 4, small), 3);
  EXPECT_EQ(std::u16string(small), u"@Li");
  EXPECT_EQ(GetTextFaceW(dc, 0, nullptr), Len(u"@Liberation Sans") + 1);
  Finish();
}

// The same word twice downloads its letters once and sends two Text
// operators, the glyphs as TrueType characters of one font.
TEST_F(PrintTextTest, TextReachesTheDriverAsAFontDownloadAndText) {
  if (!Installed(kMonoFile)) GTEST_SKIP() << "Liberation fonts are not installed";
  HDC dc = BeginText(0, 1);
  Use(Font(u"Arial", -100));
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc, 300, 400, u"Hello", 5));
  ASSERT_TRUE(TextOutA(dc, 300, 600, "Hello", 5));
  Finish();
  const Ops page = Page(0);
  ASSERT_EQ(Only(page, Op::BeginFontHeader).size(), 1u);
  const Ops chars = Only(page, Op::ReadChar);
  EXPECT_EQ(chars.size(), 4u);  // H, e, l, o
  const Ops texts = Only(page, Op::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->Text(Attr::TextData), "Hello");
  EXPECT_EQ(texts[1]->Text(Attr::TextData), "Hello");
  const Ops cursors = TextCursors(page);
  EXPECT_EQ(Point(cursors[0]), (std::vector<double>{300, 400}));
  EXPECT_EQ(Point(cursors[1]), (std::vector<double>{300, 600}));
  const Ops fonts = Only(page, Op::SetFont);
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts[0]->Text(Attr::FontName).rfind("Liberation Sans:", 0), 0u) << fonts[0]->Text(Attr::FontName);
  EXPECT_EQ(fonts[0]->Number(Attr::CharSize), 100);
}

// The reference point is the top, baseline or bottom of the text and its
// left, centre or right end; the text colour is the brush.
TEST_F(PrintTextTest, AlignmentPlacesTheBaselineOrigin) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Arial", -120));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Align", 5, &size));
  const struct {
    UINT align;
    double dx, dy;
  } cases[] = {
      {TA_LEFT | TA_TOP, 0, static_cast<double>(tm.tmAscent)},
      {TA_LEFT | TA_BASELINE, 0, 0},
      {TA_LEFT | TA_BOTTOM, 0, -static_cast<double>(tm.tmDescent)},
      {TA_CENTER | TA_BASELINE, -size.cx / 2.0, 0},
      {TA_RIGHT | TA_BASELINE, -static_cast<double>(size.cx), 0},
      {TA_RIGHT | TA_TOP, -static_cast<double>(size.cx), static_cast<double>(tm.tmAscent)},
  };
  SetTextColor(dc, RGB(128, 128, 128));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SetTextAlign(dc, cases[i].align);
    ASSERT_TRUE(TextOutW(dc, 2000, 500 + 300 * static_cast<int>(i), u"Align", 5));
  }
  Finish();
  const Ops cursors = TextCursors(Page(0));
  ASSERT_EQ(cursors.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto p = Point(cursors[i]);
    EXPECT_NEAR(p[0], 2000 + cases[i].dx, 1);
    EXPECT_NEAR(p[1], 500 + 300 * static_cast<double>(i) + cases[i].dy, 1);
  }
  bool gray = false;
  for (const auto* op : Only(Page(0), Op::SetBrushSource)) gray = gray || op->Number(Attr::GrayLevel) == 128;
  EXPECT_TRUE(gray);
}

// With TA_UPDATECP the text starts at the current position and moves it to
// its far end: right for left-aligned text, left for right-aligned.
TEST_F(PrintTextTest, CurrentPositionMovesAlongTheText) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Courier New", -100));
  SIZE ab{}, abcd{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ab", 2, &ab));
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcd", 4, &abcd));
  SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
  MoveToEx(dc, 100, 300, nullptr);
  ASSERT_TRUE(TextOutW(dc, 9999, 9999, u"ab", 2));  // the coordinates are ignored
  ASSERT_TRUE(TextOutW(dc, 0, 0, u"cd", 2));
  POINT cp{};
  MoveToEx(dc, 3000, 500, &cp);
  EXPECT_NEAR(cp.x, 100 + abcd.cx, 1);
  EXPECT_EQ(cp.y, 300);
  SetTextAlign(dc, TA_UPDATECP | TA_RIGHT | TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc, 0, 0, u"ab", 2));
  MoveToEx(dc, 0, 0, &cp);
  EXPECT_NEAR(cp.x, 3000 - ab.cx, 1);
  Finish();
  const Ops cursors = TextCursors(Page(0));
  ASSERT_EQ(cursors.size(), 3u);
  EXPECT_EQ(Point(cursors[0]), (std::vector<double>{100, 300}));
  EXPECT_NEAR(Point(cursors[1])[0], 100 + ab.cx, 1);
  EXPECT_NEAR(Point(cursors[2])[0], 3000 - ab.cx, 1);
}

// Advance arrays, vertical advances and character spacing reach the Text
// operator's spacing; glyph indices go out as given.
TEST_F(PrintTextTest, AdvancesSpacingAndGlyphIndices) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Arial", -100));
  SetTextAlign(dc, TA_BASELINE);
  const INT dx[4] = {70, 80, 90, 100};
  ASSERT_TRUE(ExtTextOutW(dc, 100, 300, 0, nullptr, u"abcd", 4, dx));
  const INT pdy[6] = {60, 10, 60, -20, 60, 0};
  ASSERT_TRUE(ExtTextOutW(dc, 100, 600, ETO_PDY, nullptr, u"abc", 3, pdy));
  SIZE plain{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"b", 1, &plain));
  SetTextCharacterExtra(dc, 25);
  ASSERT_TRUE(TextOutW(dc, 100, 900, u"bb", 2));
  SetTextCharacterExtra(dc, 0);
  const WCHAR glyphs[2] = {36, 37};
  ASSERT_TRUE(ExtTextOutW(dc, 100, 1200, ETO_GLYPH_INDEX, nullptr, glyphs, 2, nullptr));
  ASSERT_TRUE(ExtTextOutA(dc, 100, 1500, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCSTR>(glyphs), 2, nullptr));
  Finish();
  const Ops texts = Only(Page(0), Op::Text);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(Numbers(texts[0], Attr::XSpacingData), (std::vector<double>{70, 80, 90, 0}));
  EXPECT_EQ(Numbers(texts[1], Attr::XSpacingData), (std::vector<double>{60, 60, 0}));
  // Up along the font is up the page: y decreases.
  EXPECT_EQ(Numbers(texts[1], Attr::YSpacingData), (std::vector<double>{-10, 20, 0}));
  // Spacing widens the advance to the next character (the last has none).
  EXPECT_NEAR(Numbers(texts[2], Attr::XSpacingData)[0], plain.cx + 25, 1);
  EXPECT_EQ(Numbers(texts[3], Attr::TextData), (std::vector<double>{36, 37}));
  EXPECT_EQ(Numbers(texts[4], Attr::TextData), (std::vector<double>{36, 37}));
}

// The escapement turns the text: the printer font's angle, and the second
// character placed along the turned baseline.
TEST_F(PrintTextTest, EscapementTurnsTheText) {
  HDC dc = BeginText(0, 1);
  const struct {
    int escapement;
    double angle;
  } cases[] = {{0, 0}, {300, 30}, {900, 90}, {1800, 180}, {2700, 270}};
  SetTextAlign(dc, TA_BASELINE);
  for (const auto& c : cases) {
    Use(Font(u"Courier New", -100, c.escapement));
    const INT dx[2] = {60, 60};
    ASSERT_TRUE(ExtTextOutW(dc, 2000, 3000, 0, nullptr, u"xx", 2, dx));
  }
  Finish();
  const Ops page = Page(0);
  const Ops angles = Only(page, Op::SetCharAngle);
  const Ops texts = Only(page, Op::Text);
  ASSERT_EQ(texts.size(), std::size(cases));
  std::vector<double> sent;
  for (const auto* op : angles) sent.push_back(op->Number(Attr::CharAngle));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].escapement);
    // The driver truncates the angle it measures, so 30 may come out as 29.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](double v) { return std::abs(v - cases[i].angle) <= 1; }));
    const double a = cases[i].angle * 3.14159265358979 / 180;
    // A spacing array the driver leaves out is all zeros.
    const auto xs = Numbers(texts[i], Attr::XSpacingData);
    const auto ys = Numbers(texts[i], Attr::YSpacingData);
    EXPECT_NEAR(xs.empty() ? 0 : xs[0], 60 * std::cos(a), 1);
    EXPECT_NEAR(ys.empty() ? 0 : ys[0], -60 * std::sin(a), 1);
  }
}

// Faces without a bold or italic member are simulated; a face name with "@"
// is a vertical face, always sent as bitmap characters.
TEST_F(PrintTextTest, SimulatedStylesAndVerticalFaces) {
  if (!Installed(kCjkFile)) GTEST_SKIP() << "WenQuanYi Micro Hei is not installed";
  HDC dc = BeginText(0, 1);
  Use(Font(u"WenQuanYi Micro Hei", -100, 0, FW_BOLD, true));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmItalic, 1);
  ASSERT_TRUE(TextOutW(dc, 100, 300, u"Bold", 4));
  Use(Font(u"@WenQuanYi Micro Hei", -100, 2700));
  ASSERT_TRUE(TextOutW(dc, 2000, 300, u"\u7AD6\u6392", 2));
  Finish();
  const Ops page = Page(0);
  bool bold = false, sheared = false;
  for (const auto* op : Only(page, Op::SetCharBoldValue)) bold = bold || op->Number(Attr::CharBoldValue) > 0;
  for (const auto* op : Only(page, Op::SetCharShear)) sheared = sheared || op->Number(Attr::CharShear) != 0;
  EXPECT_TRUE(bold);
  EXPECT_TRUE(sheared);
  const Ops fonts = Only(page, Op::SetFont);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1]->Text(Attr::FontName).rfind("@WenQuanYi Micro Hei:", 0), 0u);
  EXPECT_EQ(fonts[1]->Number(Attr::SymbolSet), 309);  // bitmap characters
}

// OPAQUE mode paints the text's box in the background colour, ETO_OPAQUE
// its rectangle; TRANSPARENT paints nothing. ETO_CLIPPED clips to the
// rectangle.
TEST_F(PrintTextTest, BackgroundBoxesAndClipping) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Arial", -100));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Box", 3, &size));
  SetTextAlign(dc, TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc, 100, 100, u"Box", 3));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(192, 192, 192));
  ASSERT_TRUE(TextOutW(dc, 100, 400, u"Box", 3));
  SetBkMode(dc, TRANSPARENT);
  const RECT r{1000, 1000, 1500, 1100};
  ASSERT_TRUE(ExtTextOutW(dc, 1000, 1000, ETO_OPAQUE | ETO_CLIPPED, &r, u"Box", 3, nullptr));
  // Nothing but the opaque rectangle.
  const RECT empty{2000, 2000, 2100, 2050};
  ASSERT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &empty, nullptr, 0, nullptr));
  Finish();
  const Ops page = Page(0);
  const Ops boxes = Only(page, Op::Rectangle);
  ASSERT_EQ(boxes.size(), 2u);
  const auto box0 = Numbers(boxes[0], Attr::BoundingBox);
  ASSERT_EQ(box0.size(), 4u);
  EXPECT_NEAR(box0[0], 100, 1);
  EXPECT_NEAR(box0[1], 400, 1);
  EXPECT_NEAR(box0[2], 100 + size.cx, 2);
  EXPECT_NEAR(box0[3], 400 + tm.tmHeight, 2);
  const auto box1 = Numbers(boxes[1], Attr::BoundingBox);
  ASSERT_EQ(box1.size(), 4u);
  EXPECT_NEAR(box1[0], 1000, 1);
  EXPECT_NEAR(box1[2], 1500, 1);
  bool clipped = false;
  for (const auto* op : Only(page, Op::SetClipRectangle)) {
    const auto b = Numbers(op, Attr::BoundingBox);
    clipped = clipped || (b.size() == 4 && b[0] == 1000 && b[1] == 1000 && b[2] == 1500 && b[3] == 1100);
  }
  EXPECT_TRUE(clipped);
  bool lightGray = false;
  for (const auto* op : Only(page, Op::SetBrushSource)) lightGray = lightGray || op->Number(Attr::GrayLevel) == 192;
  EXPECT_TRUE(lightGray);
  EXPECT_EQ(Only(page, Op::PaintPath).size(), 1u);  // the empty text's rectangle
}

// A long string reaches the driver in the engine's batches of 256.
TEST_F(PrintTextTest, LongStringsArriveInBatches) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Courier New", -20));
  std::u16string text;
  for (int i = 0; i < 600; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  ASSERT_TRUE(TextOutW(dc, 50, 100, text.c_str(), static_cast<int>(text.size())));
  Finish();
  const Ops texts = Only(Page(0), Op::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(Numbers(texts[0], Attr::TextData).size(), 256u);
  EXPECT_EQ(Numbers(texts[1], Attr::TextData).size(), 256u);
  EXPECT_EQ(Numbers(texts[2], Attr::TextData).size(), 88u);
  // Each batch starts where the previous one ended: 256 advances on (the
  // batch's last character carries none of its own).
  const Ops cursors = TextCursors(Page(0));
  const double advance = Numbers(texts[0], Attr::XSpacingData)[0];
  EXPECT_NEAR(Point(cursors[1])[0], Point(cursors[0])[0] + 256 * advance, 4);
  EXPECT_NEAR(Point(cursors[2])[0] - Point(cursors[1])[0], Point(cursors[1])[0] - Point(cursors[0])[0], 1);
}

// In raster mode the engine draws the glyphs into the page bitmap: ink
// where the text is, nothing where it is clipped away.
TEST_F(PrintTextTest, RasterModeDrawsTheGlyphs) {
  HDC dc = BeginText(1, 1);
  Use(Font(u"Arial", -100));
  SetTextAlign(dc, TA_TOP);
  ASSERT_TRUE(TextOutW(dc, 200, 1000, u"Ink", 3));
  IntersectClipRect(dc, 0, 0, 100, 100);
  ASSERT_TRUE(TextOutW(dc, 200, 3000, u"Gone", 4));
  Finish();
  const Ops images = Only(Page(0), Op::BeginImage);
  ASSERT_GE(images.size(), 1u);
  const Ops cursors = Only(Page(0), Op::SetCursor);
  for (const auto* c : cursors) {
    const double y = Point(c)[1];
    EXPECT_GE(y, 1000);
    EXPECT_LT(y, 1130);
  }
  EXPECT_TRUE(Only(Page(0), Op::Text).empty());
}

TEST_F(PrintTextTest, EscapesReachTheDriver) {
  HDC dc = BeginText(0, 1);
  const struct {
    WORD asked;
    int answer;
  } queries[] = {{17, 999}, {8203, 1}, {20, 1}, {9999, 0}};
  for (const auto& q : queries) {
    SCOPED_TRACE(q.asked);
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof q.asked, reinterpret_cast<LPCSTR>(&q.asked), 0, nullptr),
              q.answer);
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof q.asked, reinterpret_cast<LPCSTR>(&q.asked), nullptr), q.answer);
  }
  char tech[8] = {};
  EXPECT_EQ(ExtEscape(dc, 20, 0, nullptr, sizeof tech, tech), 1);
  EXPECT_STREQ(tech, "PCL");
  // Negative sizes and other DCs answer 0; Escape offers nothing else.
  EXPECT_EQ(ExtEscape(dc, 20, 0, nullptr, -1, tech), 0);
  EXPECT_EQ(Escape(dc, 20, 0, nullptr, tech), 0);
  HDC memory = CreateCompatibleDC(nullptr);
  const WORD asked = 17;
  EXPECT_EQ(ExtEscape(memory, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&asked), 0, nullptr), 0);
  DeleteDC(memory);
  Finish();
}

TEST_F(PrintTextTest, BadTextCallsAreRefused) {
  HDC dc = BeginText(0, 1);
  Use(Font(u"Arial", -100));
  EXPECT_FALSE(TextOutW(dc, 2000000000, 0, u"far", 3));
  EXPECT_FALSE(TextOutW(dc, 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOutW(dc, 0, 0, u"x", -1));
  EXPECT_TRUE(TextOutW(dc, 0, 0, u"", 0));
  // Text outside the page is clipped away, not refused.
  EXPECT_TRUE(TextOutW(dc, -100000, -100000, u"off", 3));
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", 1, nullptr));
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"", 0, &size));
  EXPECT_EQ(size.cx, 0);
  // Enormous heights are held to the largest size realized.
  Use(Font(u"Arial", -2000000000));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_LT(tm.tmHeight, 40000);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_FALSE(TextOutW(dc, 100, 100, u"between pages", 13));
  EXPECT_GT(StartPage(dc), 0);
  Finish();
  EXPECT_TRUE(Only(Page(0), Op::Text).empty());
}

}  // namespace
