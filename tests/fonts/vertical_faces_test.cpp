// Vertical ("@") faces: full-width glyphs turned a quarter turn so that they
// stand upright when the baseline runs down the page, advanced by the em
// (or the face's vertical advance), with em-box cells; everything else as in
// the horizontal face.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fonts_fixture.h"

namespace {

constexpr double kEm = 100;

// WenQuanYi Micro Hei: 2048 units per em, Windows ascent 1918 and descent
// 483, so its em box runs from (1918 - 483 + 2048) / 2 above the baseline.
double EmTopPixels(FT_Face ft, double em) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  return (static_cast<double>(os2->usWinAscent) - os2->usWinDescent + ft->units_per_EM) / 2 * em / ft->units_per_EM;
}

struct Bits {
  POINTL origin{};
  SIZEL size{};
  std::vector<bool> ink;
  bool At(LONG x, LONG y) const {  // device pixel, relative to the character origin
    x -= origin.x;
    y -= origin.y;
    return x >= 0 && y >= 0 && x < size.cx && y < size.cy && ink[y * size.cx + x];
  }
  LONG Count() const { return static_cast<LONG>(std::count(ink.begin(), ink.end(), true)); }
};

Bits Copy(const GLYPHBITS* gb) {
  Bits b{gb->ptlOrigin, gb->sizlBitmap, std::vector<bool>(gb->sizlBitmap.cx * gb->sizlBitmap.cy)};
  for (LONG y = 0; y < b.size.cy; ++y)
    for (LONG x = 0; x < b.size.cx; ++x) b.ink[y * b.size.cx + x] = Ink(gb, x, y);
  return b;
}

// `b` turned a quarter turn counter-clockwise on the page about the
// character origin, then moved by (dx, dy): pixel (x, y) goes to
// (y + dx, -1 - x + dy).
Bits Turned(const Bits& b, LONG dx, LONG dy) {
  Bits t{{b.origin.y + dx, -b.origin.x - b.size.cx + dy}, {b.size.cy, b.size.cx},
         std::vector<bool>(b.ink.size())};
  for (LONG y = 0; y < b.size.cy; ++y)
    for (LONG x = 0; x < b.size.cx; ++x)
      t.ink[(b.size.cx - 1 - x) * t.size.cx + y] = b.ink[y * b.size.cx + x];
  return t;
}

LONG Mismatches(const Bits& a, const Bits& b) {
  const LONG left = std::min(a.origin.x, b.origin.x), top = std::min(a.origin.y, b.origin.y);
  const LONG right = std::max(a.origin.x + a.size.cx, b.origin.x + b.size.cx);
  const LONG bottom = std::max(a.origin.y + a.size.cy, b.origin.y + b.size.cy);
  LONG n = 0;
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

TEST(VerticalFaces, FullWidthGlyphsAreTheHorizontalOnesTurned) {
  FreeTypeFace ft(kMicroHei);
  ASSERT_TRUE(ft.get());
  const double upem = ft->units_per_EM;
  FontPtr horizontal = MakeFont(kMicroHei, EmXform(kEm, 0, upem));
  FontPtr vertical = MakeFont(kMicroHei, EmXform(kEm, 0, upem), FO_VERT_FACE);
  ASSERT_TRUE(horizontal && vertical);
  // The turn takes the em box's top-left corner to the character origin and
  // centres the em box across the baseline.
  const LONG dx = std::lround(EmTopPixels(ft.get(), kEm)), dy = std::lround(kEm / 2);
  for (FT_ULong c : {0x4E2Dul, 0x7AD6ul, 0x3042ul, 0x30ABul, 0xAC00ul, 0xFF21ul, 0x3001ul, 0x3010ul}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c);
    const HGLYPH hg = ft.Index(c);
    ASSERT_NE(hg, 0u);
    const GLYPHDATA h = *Glyph(horizontal.get(), hg);
    const Bits flat = Copy(h.gdf.pgb);
    GLYPHDATA* v = Glyph(vertical.get(), hg);
    ASSERT_NE(v, nullptr);
    const Bits upright = Copy(v->gdf.pgb);
    ASSERT_GT(flat.Count(), 20);
    EXPECT_NEAR(upright.size.cx, flat.size.cy, 1);
    EXPECT_NEAR(upright.size.cy, flat.size.cx, 1);
    EXPECT_NEAR(upright.Count(), flat.Count(), flat.Count() / 25 + 2);
    // The horizontal bitmap turned by the test matches within a pixel of
    // rounding of where the em box lands.
    LONG best = upright.Count() + flat.Count();
    for (LONG sx = -1; sx <= 1; ++sx)
      for (LONG sy = -1; sy <= 1; ++sy) best = std::min(best, Mismatches(upright, Turned(flat, dx + sx, dy + sy)));
    EXPECT_LE(best, flat.Count() / 25 + 2);
    // The em box: from the origin one em along the baseline, half an em to
    // either side of it.
    EXPECT_GE(upright.origin.x, -1);
    EXPECT_LE(upright.origin.x + upright.size.cx, kEm + 1);
    EXPECT_GE(upright.origin.y, -kEm / 2 - 1);
    EXPECT_LE(upright.origin.y + upright.size.cy, kEm / 2 + 1);
    EXPECT_EQ(v->rclInk.left, upright.origin.x);
    EXPECT_EQ(v->rclInk.bottom, upright.origin.y + upright.size.cy);
    EXPECT_NEAR(v->fxA / 16.0, upright.origin.x, 1);
    EXPECT_NEAR(v->fxAB / 16.0, upright.origin.x + upright.size.cx, 1);
    EXPECT_NEAR(v->fxInkTop / 16.0, -upright.origin.y, 1);
    EXPECT_NEAR(v->fxInkBottom / 16.0, -(upright.origin.y + upright.size.cy), 1);
    // Advanced by the em (the face's own vertical advance of these glyphs).
    EXPECT_EQ(v->fxD, std::lround(kEm * 16));
    EXPECT_NEAR(static_cast<double>(v->ptqD.x) / 4294967296.0, kEm, 1e-6);
    EXPECT_EQ(v->ptqD.y, 0);
  }
}

TEST(VerticalFaces, HalfWidthGlyphsStayAsInTheHorizontalFace) {
  FreeTypeFace ft(kMicroHei);
  const double upem = ft->units_per_EM;
  for (double degrees : {0.0, 270.0}) {
    FontPtr horizontal = MakeFont(kMicroHei, EmXform(kEm, degrees, upem));
    FontPtr vertical = MakeFont(kMicroHei, EmXform(kEm, degrees, upem), FO_VERT_FACE);
    ASSERT_TRUE(horizontal && vertical);
    // Latin letters and digits, a Latin-1 letter, and half-width katakana.
    for (FT_ULong c : {FT_ULong{'A'}, FT_ULong{'g'}, FT_ULong{'7'}, FT_ULong{0xE9}, FT_ULong{0xFF76}}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, U+" << std::hex << c);
      const HGLYPH hg = ft.Index(c);
      ASSERT_NE(hg, 0u);
      const GLYPHDATA h = *Glyph(horizontal.get(), hg);
      const std::vector<BYTE> want(h.gdf.pgb->aj,
                                   h.gdf.pgb->aj + (h.gdf.pgb->sizlBitmap.cx + 7) / 8 * h.gdf.pgb->sizlBitmap.cy);
      const GLYPHDATA* v = Glyph(vertical.get(), hg);
      ASSERT_NE(v, nullptr);
      ASSERT_GT(want.size(), 0u);
      EXPECT_EQ(v->gdf.pgb->ptlOrigin.x, h.gdf.pgb->ptlOrigin.x);
      EXPECT_EQ(v->gdf.pgb->ptlOrigin.y, h.gdf.pgb->ptlOrigin.y);
      ASSERT_EQ(v->gdf.pgb->sizlBitmap.cx, h.gdf.pgb->sizlBitmap.cx);
      ASSERT_EQ(v->gdf.pgb->sizlBitmap.cy, h.gdf.pgb->sizlBitmap.cy);
      EXPECT_EQ(std::memcmp(v->gdf.pgb->aj, want.data(), want.size()), 0);
      EXPECT_EQ(v->fxD, h.fxD);
      EXPECT_EQ(v->ptqD.x, h.ptqD.x);
      EXPECT_EQ(v->ptqD.y, h.ptqD.y);
      EXPECT_EQ(v->fxInkTop, h.fxInkTop);
    }
  }
}

TEST(VerticalFaces, AdvancesAlongADownwardBaseline) {
  FreeTypeFace ft(kMicroHei);
  const double upem = ft->units_per_EM;
  FontPtr horizontal = MakeFont(kMicroHei, EmXform(kEm, 270, upem));
  FontPtr vertical = MakeFont(kMicroHei, EmXform(kEm, 270, upem), FO_VERT_FACE);
  FontPtr bold = MakeFont(kMicroHei, EmXform(kEm, 270, upem), FO_VERT_FACE | FO_SIM_BOLD);
  ASSERT_TRUE(horizontal && vertical && bold);
  // An ideograph, a Latin letter, the ideographic space, a hiragana, a
  // half-width katakana.
  const WCHAR text[] = u"\u4E2DA\u3000\u3042\uFF76";
  constexpr ULONG kCount = 5;
  const bool turned[kCount] = {true, false, true, true, false};
  POINTFIX h[kCount], v[kCount], b[kCount], byIndex[kCount];
  ASSERT_TRUE(mfp::ddi::GetAdvances(horizontal.get(), text, kCount, FALSE, h));
  ASSERT_TRUE(mfp::ddi::GetAdvances(vertical.get(), text, kCount, FALSE, v));
  ASSERT_TRUE(mfp::ddi::GetAdvances(bold.get(), text, kCount, FALSE, b));
  WCHAR indices[kCount];
  for (ULONG i = 0; i < kCount; ++i) indices[i] = static_cast<WCHAR>(ft.Index(text[i]));
  ASSERT_TRUE(mfp::ddi::GetAdvances(vertical.get(), indices, kCount, TRUE, byIndex));
  const LONG em = std::lround(kEm * 16), boldExtra = std::lround(kEm / 32 * 16);
  for (ULONG i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    // The baseline runs down the page: every advance points straight down.
    EXPECT_EQ(v[i].x, 0);
    EXPECT_EQ(v[i].y, turned[i] ? em : h[i].y);
    EXPECT_EQ(b[i].y, v[i].y + boldExtra);
    EXPECT_EQ(byIndex[i].x, v[i].x);
    EXPECT_EQ(byIndex[i].y, v[i].y);
    EXPECT_EQ(Glyph(vertical.get(), indices[i])->fxD, v[i].y);
  }
  EXPECT_LT(h[1].y, em);  // the letter is narrower than the em it would take turned
  EXPECT_GE(vertical->cxMax, static_cast<ULONG>(kEm));
}

// WenQuanYi's first member rewritten as a face of its own whose 'vmtx'
// table gives every glyph the vertical advance `advance`; without a 'vmtx'
// table when `advance` is 0.
std::string FaceWithVerticalAdvance(USHORT advance) {
  std::ifstream in(kMicroHei, std::ios::binary);
  const std::vector<BYTE> ttc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto big16 = [&](std::size_t at) { return static_cast<ULONG>((ttc.at(at) << 8) | ttc.at(at + 1)); };
  auto big32 = [&](std::size_t at) { return (big16(at) << 16) | big16(at + 2); };
  struct Table {
    std::string tag;
    std::vector<BYTE> data;
  };
  std::vector<Table> tables;
  const std::size_t member = big32(12);
  for (ULONG i = 0, n = big16(member + 4); i < n; ++i) {
    const std::size_t r = member + 12 + 16 * i;
    const std::size_t at = big32(r + 8), length = big32(r + 12);
    tables.push_back({std::string(ttc.begin() + r, ttc.begin() + r + 4),
                      std::vector<BYTE>(ttc.begin() + at, ttc.begin() + at + length)});
  }
  auto vhea = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == "vhea"; });
  if (vhea == tables.end() || vhea->data.size() < 36) return "";
  vhea->data[34] = 0;  // one long vertical metric, shared by every glyph
  vhea->data[35] = 1;
  tables.erase(std::remove_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == "vmtx"; }),
               tables.end());
  if (advance != 0) tables.push_back({"vmtx", {static_cast<BYTE>(advance >> 8), static_cast<BYTE>(advance), 0, 0}});
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

  std::vector<BYTE> out(12 + 16 * tables.size());
  auto put = [&](std::size_t at, ULONG v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * (bytes - 1 - i)));
  };
  std::copy(ttc.begin() + member, ttc.begin() + member + 12, out.begin());
  put(4, static_cast<ULONG>(tables.size()), 2);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::size_t r = 12 + 16 * i;
    std::copy(tables[i].tag.begin(), tables[i].tag.end(), out.begin() + r);
    put(r + 8, static_cast<ULONG>(out.size()), 4);
    put(r + 12, static_cast<ULONG>(tables[i].data.size()), 4);
    out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
    out.resize((out.size() + 3) / 4 * 4);
  }
  const std::string path = ScratchDir() + "/vertical_metrics_" + std::to_string(advance) + ".ttf";
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return file ? path : "";
}

TEST(VerticalFaces, VerticalMetricsOfTheFaceGiveTheAdvance) {
  // The face's own vertical advance, else its ascent and descent together.
  for (USHORT advance : {USHORT{2200}, USHORT{0}}) {
    SCOPED_TRACE(advance);
    const std::string path = FaceWithVerticalAdvance(advance);
    ASSERT_FALSE(path.empty());
    FreeTypeFace ft(path.c_str());
    ASSERT_TRUE(ft.get());
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const double upem = ft->units_per_EM;
    const double want = advance ? advance : os2->usWinAscent + os2->usWinDescent;
    ASSERT_NE(want, upem);
    FontPtr horizontal = MakeFont(path.c_str(), EmXform(kEm, 0, upem));
    FontPtr vertical = MakeFont(path.c_str(), EmXform(kEm, 0, upem), FO_VERT_FACE);
    ASSERT_TRUE(horizontal && vertical);
    const WCHAR text[] = u"\u7AD6A";
    POINTFIX h[2], v[2];
    ASSERT_TRUE(mfp::ddi::GetAdvances(horizontal.get(), text, 2, FALSE, h));
    ASSERT_TRUE(mfp::ddi::GetAdvances(vertical.get(), text, 2, FALSE, v));
    EXPECT_EQ(h[0].x, std::lround(kEm * 16));
    EXPECT_EQ(v[0].x, std::lround(want * kEm / upem * 16));
    EXPECT_EQ(v[1].x, h[1].x);
    EXPECT_EQ(Glyph(vertical.get(), ft.Index(0x7AD6))->fxD, v[0].x);
    EXPECT_GE(vertical->cxMax, static_cast<ULONG>(want * kEm / upem));
  }
}

// Draws `text` down the page from `start` in `pfo`, each character where
// the one before it advanced to (`at`).
bool DrawDown(FONTOBJ* pfo, const std::u16string& text, POINTL start, Page* page, StringPtr* made,
              std::vector<POINTL>* at) {
  std::vector<POINTFIX> advances(text.size());
  const auto* chars = reinterpret_cast<const WCHAR*>(text.c_str());
  if (!mfp::ddi::GetAdvances(pfo, chars, static_cast<ULONG>(text.size()), FALSE, advances.data())) return false;
  at->clear();
  POINTL p = start;
  for (const POINTFIX& a : advances) {
    at->push_back(p);
    p.y += a.y / 16;
  }
  made->reset(mfp::ddi::CreateString(pfo, chars, static_cast<ULONG>(text.size()), at->data(), 0, FALSE));
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  const bool drawn = *made && EngTextOut(page->so(), made->get(), pfo, nullptr, nullptr, nullptr, black, nullptr,
                                         nullptr, R2_COPYPEN);
  mfp::ddi::DeleteBrush(black);
  return drawn;
}

TEST(VerticalFaces, TextDownThePageStandsIdeographsUpright) {
  FreeTypeFace ft(kMicroHei);
  const double upem = ft->units_per_EM;
  const LONG em = 96;  // a whole number of pixels for every advance of the face's em
  FontPtr vertical = MakeFont(kMicroHei, EmXform(em, 270, upem), FO_VERT_FACE);
  FontPtr horizontal = MakeFont(kMicroHei, EmXform(em, 270, upem));
  FontPtr level = MakeFont(kMicroHei, EmXform(em, 0, upem));
  ASSERT_TRUE(vertical && horizontal && level);
  // U+4E2D and U+76EE are taller than wide; the letter sits between them.
  const std::u16string text = u"\u4E2DH\u76EE";
  const POINTL start{160, 20};
  Page page(320, 360), flat(320, 360);
  StringPtr s, f;
  std::vector<POINTL> at, flatAt;
  ASSERT_TRUE(DrawDown(vertical.get(), text, start, &page, &s, &at));
  ASSERT_TRUE(DrawDown(horizontal.get(), text, start, &flat, &f, &flatAt));
  ASSERT_EQ(at[1].y, start.y + em);  // the ideograph advances by the em
  ASSERT_EQ(at[2].y, flatAt[2].y + at[1].y - flatAt[1].y);  // the letter as in the horizontal face

  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    const RECTL ink = page.InkBox(at[i].y, at[i].y + em);
    const RECTL lying = flat.InkBox(flatAt[i].y, flatAt[i].y + em);
    ASSERT_LT(ink.left, ink.right);
    ASSERT_LT(lying.left, lying.right);
    // Upright: taller than wide, where the horizontal face lays it on its side.
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left + em / 20);
    EXPECT_GT(lying.right - lying.left, lying.bottom - lying.top + em / 20);
    // Within its em box: one em down from its origin, centred on the
    // baseline.
    EXPECT_GE(ink.left, start.x - em / 2 - 1);
    EXPECT_LE(ink.right, start.x + em / 2 + 1);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, start.x, em / 10.0);
    // The picture of the ideograph on a level baseline.
    const GLYPHBITS* upright = Glyph(level.get(), ft.Index(text[i]))->gdf.pgb;
    EXPECT_NEAR(ink.right - ink.left, upright->sizlBitmap.cx, 1);
    EXPECT_NEAR(ink.bottom - ink.top, upright->sizlBitmap.cy, 1);
  }
  // The letter lies on its side exactly as in the horizontal face.
  const LONG shift = at[1].y - flatAt[1].y;
  for (LONG y = at[1].y; y < at[2].y; ++y)
    for (LONG x = 0; x < 320; ++x) ASSERT_EQ(page.Black(x, y), flat.Black(x, y - shift)) << "pixel " << x << "," << y;
  const RECTL letter = page.InkBox(at[1].y, at[2].y);
  EXPECT_GT(letter.right - letter.left, letter.bottom - letter.top);

  // The background box holds the ideographs' em boxes (half an em to the
  // left of the baseline) and the letter's cell (its ascent to the right).
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
  EXPECT_EQ(s->rclBkGround.left, start.x - em / 2);
  EXPECT_EQ(s->rclBkGround.right, static_cast<LONG>(std::ceil(start.x + os2->usWinAscent * em / upem)));
  EXPECT_EQ(s->rclBkGround.top, start.y);
  EXPECT_EQ(s->rclBkGround.bottom, at[2].y + em);
}

}  // namespace
