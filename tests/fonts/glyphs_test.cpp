// Glyph bitmaps and advances of realized fonts, against FreeType rendering
// the same face on its own.
#include <cmath>

#include "fonts_fixture.h"

namespace {

struct Box {
  LONG cx, cy;
};

// Counts the pixels for which Ink reports true over every row and column of a glyph bitmap; a 0 by
// 0 bitmap gives 0. Turned, slanted and bold glyphs are checked by this count, not pixel by pixel.
LONG InkCount(const GLYPHBITS* gb) {
  LONG n = 0;
  for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) n += Ink(gb, x, y);
  return n;
}

// Renders each character with FreeType alone at 100 pixels per em, unhinted and in 1-bit mono
// mode, and requires the realized glyph to match it exactly. The sizes must be equal, the origin
// must be (bitmap_left, -bitmap_top), and every pixel must agree. The y sign flips because
// FreeType measures bitmap_top upward from the baseline, while the glyph origin's y grows
// downward.
TEST(FontGlyphs, UprightBitmapIsWhatFreeTypeRenders) {
  FreeTypeFace ft(kDejaVuSans);
  ASSERT_TRUE(ft.get());
  // A width of 0 makes FreeType use the height for both, giving 100 pixels per em each way, the
  // same scale as EmXform(100).
  ASSERT_EQ(FT_Set_Pixel_Sizes(ft.get(), 0, 100), 0);
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));  // 12 points at 600 dpi
  ASSERT_TRUE(font);
  for (FT_ULong c : {FT_ULong{'H'}, FT_ULong{'g'}, FT_ULong{'@'}, FT_ULong{0x00E9}}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c);
    const HGLYPH hg = ft.Index(c);
    ASSERT_NE(hg, 0u);
    // Loading without hinting and without embedded bitmaps makes FreeType draw the bare outline,
    // which is what the realized font is compared against.
    ASSERT_EQ(FT_Load_Glyph(ft.get(), hg, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO), 0);
    const FT_Bitmap& want = ft->glyph->bitmap;

    GLYPHDATA* gd = Glyph(font.get(), hg);
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(gd->hg, hg);
    const GLYPHBITS* gb = gd->gdf.pgb;
    ASSERT_EQ(gb->sizlBitmap.cx, static_cast<LONG>(want.width));
    ASSERT_EQ(gb->sizlBitmap.cy, static_cast<LONG>(want.rows));
    EXPECT_EQ(gb->ptlOrigin.x, ft->glyph->bitmap_left);
    EXPECT_EQ(gb->ptlOrigin.y, -ft->glyph->bitmap_top);
    for (unsigned y = 0; y < want.rows; ++y)
      for (unsigned x = 0; x < want.width; ++x)
        ASSERT_EQ(Ink(gb, x, y), ((want.buffer[y * want.pitch + x / 8] >> (7 - x % 8)) & 1) != 0)
            << "pixel " << x << "," << y;
    // The ink box starts at the bitmap's left edge and ends one row past its last row.
    EXPECT_EQ(gd->rclInk.left, gb->ptlOrigin.x);
    EXPECT_EQ(gd->rclInk.bottom, gb->ptlOrigin.y + gb->sizlBitmap.cy);
    // The advance is the design advance scaled to 100 pixels per em.
    EXPECT_EQ(gd->fxD, std::lround(ft->glyph->linearHoriAdvance / 65536.0 * 16));
    // ptqD keeps 32 fraction bits and linearHoriAdvance 16, so both are brought to pixels and must
    // agree within a thousandth. fxD is the same pixel value times 16, rounded.
    EXPECT_NEAR(static_cast<double>(gd->ptqD.x) / 4294967296.0, ft->glyph->linearHoriAdvance / 65536.0, 1e-3);
    EXPECT_EQ(gd->ptqD.y, 0);
    // fxInkTop and fxInkBottom are measured upward from the baseline, so the top is the larger of
    // the two.
    EXPECT_LE(gd->fxA, gd->fxAB);
    EXPECT_GT(gd->fxInkTop, gd->fxInkBottom);
  }
}

// Checks where H lies rather than comparing it pixel by pixel: its height, its bottom row on the
// baseline, a plausible width, and sample pixels in the stems, the gap and the bar.
TEST(FontGlyphs, LetterHStandsOnTheBaselineWithTwoStems) {
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  FreeTypeFace ft(kDejaVuSans);
  GLYPHDATA* gd = Glyph(font.get(), ft.Index('H'));
  ASSERT_NE(gd, nullptr);
  const GLYPHBITS* gb = gd->gdf.pgb;
  // DejaVu's capitals are 1493 units tall: 73 pixels at 100 per em.
  EXPECT_NEAR(gb->sizlBitmap.cy, 1493 * 100 / 2048, 1);
  EXPECT_NEAR(gb->ptlOrigin.y + gb->sizlBitmap.cy, 0, 1);  // the bottom row sits on the baseline
  EXPECT_GT(gb->sizlBitmap.cx, 50);
  EXPECT_LT(gb->sizlBitmap.cx, 70);
  // Row 2 lies just below the top of the bitmap, where H has two stems and an open gap. Columns 2
  // and cx - 3 probe two pixels in from each side.
  const LONG top = 2, cx = gb->sizlBitmap.cx;
  EXPECT_TRUE(Ink(gb, 2, top));           // left stem
  EXPECT_TRUE(Ink(gb, cx - 3, top));      // right stem
  EXPECT_FALSE(Ink(gb, cx / 2, top));     // open between them
  EXPECT_TRUE(Ink(gb, cx / 2, gb->sizlBitmap.cy / 2 + 1));  // the bar
  EXPECT_NEAR(gd->fxInkTop, std::lround(1493 * 100 / 2048.0 * 16), 1);
  EXPECT_NEAR(gd->fxInkBottom, 0, 1);
}

TEST(FontGlyphs, RotationTurnsTheBitmapAndTheAdvance) {
  FreeTypeFace ft(kDejaVuSans);
  const HGLYPH hg = ft.Index('H');
  FontPtr upright = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr left = MakeFont(kDejaVuSans, EmXform(100, 90));
  FontPtr down = MakeFont(kDejaVuSans, EmXform(100, 180));
  FontPtr slanted = MakeFont(kDejaVuSans, EmXform(100, 45));
  ASSERT_TRUE(upright && left && down && slanted);
  // A copy of the upright glyph's data serves as the reference for the turned and slanted fonts.
  const GLYPHDATA g0 = *Glyph(upright.get(), hg);
  const Box b0{g0.gdf.pgb->sizlBitmap.cx, g0.gdf.pgb->sizlBitmap.cy};
  const LONG ink0 = InkCount(g0.gdf.pgb);

  GLYPHDATA* g90 = Glyph(left.get(), hg);
  ASSERT_NE(g90, nullptr);
  // A quarter turn swaps width and height, each within a pixel of rounding, and the ink count must
  // stay within 2 percent (ink0 / 50).
  EXPECT_NEAR(g90->gdf.pgb->sizlBitmap.cx, b0.cy, 1);
  EXPECT_NEAR(g90->gdf.pgb->sizlBitmap.cy, b0.cx, 1);
  EXPECT_NEAR(InkCount(g90->gdf.pgb), ink0, ink0 / 50);
  // Turned to read upward: the glyph stands to the right of the baseline,
  // which now runs up the page.
  EXPECT_GE(g90->gdf.pgb->ptlOrigin.x + g90->gdf.pgb->sizlBitmap.cx, 0);
  EXPECT_LE(g90->gdf.pgb->ptlOrigin.x, 1);
  EXPECT_LT(g90->gdf.pgb->ptlOrigin.y, -50);
  // The advance length fxD does not change with rotation. The vector ptqD turns to point up the
  // page, which is negative y. The tolerance of 1e5 in 32.32 units is about 2e-5 pixel.
  EXPECT_EQ(g90->fxD, g0.fxD);
  EXPECT_EQ(g90->ptqD.x, 0);
  EXPECT_NEAR(static_cast<double>(g90->ptqD.y), -static_cast<double>(g0.ptqD.x), 1e5);

  GLYPHDATA* g180 = Glyph(down.get(), hg);
  ASSERT_NE(g180, nullptr);
  // A half turn keeps the bitmap's size, puts the glyph below the baseline, and reverses the x
  // advance.
  EXPECT_NEAR(g180->gdf.pgb->sizlBitmap.cx, b0.cx, 1);
  EXPECT_NEAR(g180->gdf.pgb->sizlBitmap.cy, b0.cy, 1);
  EXPECT_GE(g180->gdf.pgb->ptlOrigin.y, -1);  // hangs below the baseline
  EXPECT_NEAR(static_cast<double>(g180->ptqD.x), -static_cast<double>(g0.ptqD.x), 1e5);

  GLYPHDATA* g45 = Glyph(slanted.get(), hg);
  ASSERT_NE(g45, nullptr);
  // At 45 degrees the box around H is wider than upright. The ink stays within 5 percent and the
  // advance length within one sixteenth of a pixel.
  EXPECT_GT(g45->gdf.pgb->sizlBitmap.cx, b0.cx);
  EXPECT_NEAR(InkCount(g45->gdf.pgb), ink0, ink0 / 20);
  EXPECT_NEAR(g45->fxD, g0.fxD, 1);
}

TEST(FontGlyphs, SpaceIsEmptyButAdvances) {
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  FreeTypeFace ft(kDejaVuSans);
  const HGLYPH space = ft.Index(' ');
  GLYPHDATA* gd = Glyph(font.get(), space);
  ASSERT_NE(gd, nullptr);
  // The space has no ink, so its bitmap is 0 by 0 and its ink box is empty. Its fxD is still the
  // design advance times 100 / 2048 pixels times 16.
  EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cx, 0);
  EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cy, 0);
  EXPECT_EQ(gd->rclInk.right - gd->rclInk.left, 0);
  FT_Fixed design = 0;
  ASSERT_EQ(FT_Get_Advance(ft.get(), space, FT_LOAD_NO_SCALE, &design), 0);
  EXPECT_EQ(gd->fxD, std::lround(design * 100 / 2048.0 * 16));
  POINTFIX advance{};
  const WCHAR text[] = u" ";
  // With FALSE the text is taken as characters, and the advance GetAdvances gives for the space
  // equals the glyph's fxD along x.
  ASSERT_TRUE(mfp::ddi::GetAdvances(font.get(), text, 1, FALSE, &advance));
  EXPECT_EQ(advance.x, gd->fxD);
  EXPECT_EQ(advance.y, 0);
}

TEST(FontGlyphs, SimulatedBoldIsWiderAndItalicLeansRight) {
  FreeTypeFace ft(kDejaVuSans);
  const HGLYPH l = ft.Index('l');
  FontPtr regular = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr bold = MakeFont(kDejaVuSans, EmXform(100), FO_SIM_BOLD);
  FontPtr italic = MakeFont(kDejaVuSans, EmXform(100), FO_SIM_ITALIC);
  ASSERT_TRUE(regular && bold && italic);
  const GLYPHDATA g = *Glyph(regular.get(), l);
  const Box plain{g.gdf.pgb->sizlBitmap.cx, g.gdf.pgb->sizlBitmap.cy};
  const LONG plainInk = InkCount(g.gdf.pgb);

  GLYPHDATA* gb = Glyph(bold.get(), l);
  ASSERT_NE(gb, nullptr);
  // About 1/32 em thicker: 3 pixels at 100 per em, and as much more advance.
  EXPECT_GE(gb->gdf.pgb->sizlBitmap.cx, plain.cx + 2);
  EXPECT_LE(gb->gdf.pgb->sizlBitmap.cx, plain.cx + 4);
  EXPECT_GT(InkCount(gb->gdf.pgb), plainInk);
  EXPECT_EQ(gb->fxD, g.fxD + std::lround(100 / 32.0 * 16));

  GLYPHDATA* gi = Glyph(italic.get(), l);
  ASSERT_NE(gi, nullptr);
  const GLYPHBITS* bits = gi->gdf.pgb;
  // The italic keeps the height and shifts rows sideways by about 0.2 of the height, so the width
  // grows by roughly 0.2 * cy. The ink count stays within 5 percent and the advance is unchanged.
  EXPECT_EQ(bits->sizlBitmap.cy, plain.cy);
  EXPECT_NEAR(bits->sizlBitmap.cx, plain.cx + 0.2 * plain.cy, 2);
  EXPECT_NEAR(InkCount(bits), plainInk, plainInk / 20);
  EXPECT_EQ(gi->fxD, g.fxD);
  // The top row's ink lies to the right of the bottom row's.
  auto firstInk = [&](LONG y) {
    for (LONG x = 0; x < bits->sizlBitmap.cx; ++x)
      if (Ink(bits, x, y)) return x;
    return LONG{-1};
  };
  EXPECT_GT(firstInk(0), firstInk(bits->sizlBitmap.cy - 1) + 10);
}

TEST(FontGlyphs, AdvancesFollowTheTransform) {
  FreeTypeFace ft(kDejaVuSans);
  const WCHAR text[] = u"AVi\u4E00";  // the last character is not in the face: glyph 0
  // Index 0 is what the missing character resolves to, so all four FreeType advances can be looked
  // up by index.
  const HGLYPH indices[] = {ft.Index('A'), ft.Index('V'), ft.Index('i'), 0};
  FontPtr upright = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr left = MakeFont(kDejaVuSans, EmXform(100, 90));
  // This matrix scales x by 200 and y by 100 over a 2048-unit em, so x advances double.
  FontPtr wide = MakeFont(kDejaVuSans, {200.0f / 2048, 0, 0, 100.0f / 2048, 0, 0});
  ASSERT_TRUE(upright && left && wide);
  POINTFIX a[4], b[4], c[4], byIndex[4];
  ASSERT_TRUE(mfp::ddi::GetAdvances(upright.get(), text, 4, FALSE, a));
  ASSERT_TRUE(mfp::ddi::GetAdvances(left.get(), text, 4, FALSE, b));
  ASSERT_TRUE(mfp::ddi::GetAdvances(wide.get(), text, 4, FALSE, c));
  WCHAR asIndices[4];
  for (int i = 0; i < 4; ++i) asIndices[i] = static_cast<WCHAR>(indices[i]);
  // The same glyphs passed as indices with TRUE must give the same advances as the character path.
  ASSERT_TRUE(mfp::ddi::GetAdvances(upright.get(), asIndices, 4, TRUE, byIndex));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    FT_Fixed design = 0;
    ASSERT_EQ(FT_Get_Advance(ft.get(), indices[i], FT_LOAD_NO_SCALE, &design), 0);
    // Upright advances are design units scaled to 28.4. Turned a quarter, each advance becomes (0,
    // -x), and the doubled-width font gives twice x within one unit.
    EXPECT_EQ(a[i].x, std::lround(design * 100 / 2048.0 * 16));
    EXPECT_EQ(a[i].y, 0);
    EXPECT_EQ(b[i].x, 0);
    EXPECT_EQ(b[i].y, -a[i].x);
    EXPECT_NEAR(c[i].x, 2 * a[i].x, 1);
    EXPECT_EQ(byIndex[i].x, a[i].x);
    EXPECT_EQ(Glyph(upright.get(), indices[i])->fxD, a[i].x);
  }
}

TEST(FontGlyphs, RefusedRequests) {
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  FreeTypeFace ft(kDejaVuSans);
  ASSERT_TRUE(font);
  // num_glyphs is one past the last valid index, so asking for it returns 0. So do HGLYPH_INVALID,
  // FO_PATHOBJ, a count of 0, a null index array and a null output pointer, while a valid single
  // request returns 1.
  HGLYPH hg = static_cast<HGLYPH>(ft->num_glyphs);
  PVOID out = nullptr;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, &out), 0u);
  hg = HGLYPH_INVALID;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, &out), 0u);
  hg = ft.Index('A');
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &hg, &out), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 0, &hg, &out), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, nullptr, &out), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, nullptr), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, &out), 1u);
  // The last glyph index of the face is still a glyph.
  hg = static_cast<HGLYPH>(ft->num_glyphs - 1);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, &out), 1u);
}

TEST(FontGlyphs, CollapsedTransformDrawsNothingAndDoesNotAdvance) {
  FreeTypeFace ft(kDejaVuSans);
  // Both matrices have zero y scale, so glyphs have no area. With eM11 also 0 there is no advance;
  // with an x-only 0.05 scale the advance still equals fxD.
  for (const XFORML& m : {XFORML{0, 0, 0, 0, 0, 0}, XFORML{0.05f, 0, 0, 0, 0, 0}}) {
    FontPtr font = MakeFont(kDejaVuSans, m);
    ASSERT_TRUE(font);
    GLYPHDATA* gd = Glyph(font.get(), ft.Index('H'));
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cx * gd->gdf.pgb->sizlBitmap.cy, 0);
    // The advance starts at (1, 1) so the test sees GetAdvances write both parts.
    POINTFIX advance{1, 1};
    const WCHAR text[] = u"H";
    ASSERT_TRUE(mfp::ddi::GetAdvances(font.get(), text, 1, FALSE, &advance));
    EXPECT_EQ(advance.y, 0);
    EXPECT_EQ(advance.x, m.eM11 == 0 ? 0 : gd->fxD);
  }
}

TEST(FontGlyphs, HugeGlyphsAreRefusedWithoutExhaustingMemory) {
  FreeTypeFace ft(kDejaVuSans);
  // At 32768 pixels per em with simulated bold, an oversized glyph is refused with a null result
  // instead of being allocated.
  FontPtr huge = MakeFont(kDejaVuSans, EmXform(32768), FO_SIM_BOLD);
  ASSERT_TRUE(huge);
  // A capital at 32768 pixels per em needs over 100 megabytes: refused.
  EXPECT_EQ(Glyph(huge.get(), ft.Index('W')), nullptr);
  // A full stop at the same size fits.
  GLYPHDATA* dot = Glyph(huge.get(), ft.Index('.'));
  ASSERT_NE(dot, nullptr);
  // The full stop is still over 4000 pixels wide and over 16 million inked pixels, so large glyphs
  // are rendered when they fit.
  EXPECT_GT(dot->gdf.pgb->sizlBitmap.cx, 4000);
  EXPECT_GT(InkCount(dot->gdf.pgb), 4000L * 4000);
}

TEST(FontGlyphs, CollectionMemberRendersItsOwnGlyphs) {
  // Face index 1 of the collection is used both by FreeType and by MakeFont's last argument, so
  // both read the same member.
  FreeTypeFace ft(kMicroHei, 1);
  ASSERT_TRUE(ft.get());
  // EmXform is given the member's own units per em rather than 2048, and the font's fwdUnitsPerEm
  // must report that value.
  FontPtr font = MakeFont(kMicroHei, EmXform(100, 0, ft->units_per_EM), 0, 1);
  ASSERT_TRUE(font);
  EXPECT_EQ(FONTOBJ_pifi(font.get())->fwdUnitsPerEm, ft->units_per_EM);
  const HGLYPH ideograph = ft.Index(0x4E2D);
  ASSERT_NE(ideograph, 0u);
  GLYPHDATA* gd = Glyph(font.get(), ideograph);
  ASSERT_NE(gd, nullptr);
  EXPECT_GT(gd->gdf.pgb->sizlBitmap.cx, 50);
  EXPECT_GT(gd->gdf.pgb->sizlBitmap.cy, 50);
  EXPECT_GT(InkCount(gd->gdf.pgb), 500);
  POINTFIX advance{};
  const WCHAR text[] = u"\u4E2D";
  ASSERT_TRUE(mfp::ddi::GetAdvances(font.get(), text, 1, FALSE, &advance));
  EXPECT_EQ(advance.x, gd->fxD);
}

}  // namespace
