// String objects (glyphs, positions, batches, background box) and the
// engine's text drawing into 1-bit pages.
#include <cmath>
#include <cstring>
#include <functional>


#include "fonts_fixture.h"
#include "win/error.h"

namespace {

// Places count points on one horizontal line, step apart; for example Row({10, 300}, 60, 3) gives
// x 10, 70 and 130 at y 300.
std::vector<POINTL> Row(POINTL start, LONG step, std::size_t count) {
  std::vector<POINTL> at;
  for (std::size_t i = 0; i < count; ++i) at.push_back({start.x + static_cast<LONG>(i) * step, start.y});
  return at;
}

// One STROBJ_bEnum call's glyph count and whether it reported that more were to come.
struct Batch {
  ULONG count;
  BOOL more;
};

// Restarts enumeration, then calls STROBJ_bEnum until it reports no more, recording each batch and
// appending its positions to all. The guard of 100 calls makes an enumeration that never ends fail
// the test instead of hanging.
std::vector<Batch> Enumerate(STROBJ* pstro, std::vector<GLYPHPOS>* all) {
  std::vector<Batch> batches;
  STROBJ_vEnumStart(pstro);
  for (int guard = 0; guard < 100; ++guard) {
    ULONG c = 0;
    GLYPHPOS* gp = nullptr;
    const BOOL more = STROBJ_bEnum(pstro, &c, &gp);
    batches.push_back({c, more});
    // A batch may hand back no pointer, and then nothing is appended.
    if (gp) all->insert(all->end(), gp, gp + c);
    if (!more) break;
  }
  return batches;
}

TEST(StringObjects, BatchesHandOutEveryGlyphOnce) {
  FreeTypeFace ft(kDejaVuSans);
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  ASSERT_TRUE(font);
  WCHAR text[] = u"Fonts!!";
  const std::vector<POINTL> at = Row({10, 300}, 60, 7);
  struct Case {
    ULONG batch;
    std::vector<ULONG> counts;
  };
  // Expected batch sizes for seven glyphs. A batch size of 3 gives 3, 3, 1; 0, 7 and 10 each give
  // a single batch of 7; 1 gives seven batches of one.
  for (const Case& c : {Case{3, {3, 3, 1}}, Case{0, {7}}, Case{7, {7}}, Case{10, {7}}, Case{1, {1, 1, 1, 1, 1, 1, 1}},
                        Case{2, {2, 2, 2, 1}}}) {
    SCOPED_TRACE(testing::Message() << "batch " << c.batch);
    StringPtr s(mfp::ddi::CreateString(font.get(), text, 7, at.data(), SO_FLAG_DEFAULT_PLACEMENT, FALSE, c.batch));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cGlyphs, 7u);
    // pgp stays null, so positions reach a caller only through enumeration.
    EXPECT_EQ(s->pgp, nullptr);
    EXPECT_EQ(s->flAccel, FLONG{SO_FLAG_DEFAULT_PLACEMENT});
    EXPECT_EQ(STROBJ_dwGetCodePage(s.get()), 1252u);
    std::vector<GLYPHPOS> all;
    const std::vector<Batch> batches = Enumerate(s.get(), &all);
    ASSERT_EQ(batches.size(), c.counts.size());
    for (std::size_t i = 0; i < batches.size(); ++i) {
      EXPECT_EQ(batches[i].count, c.counts[i]);
      // Every batch but the last reports more; the last reports FALSE.
      EXPECT_EQ(batches[i].more, i + 1 < batches.size());
    }
    ASSERT_EQ(all.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(all[i].hg, ft.Index(text[i]));
      EXPECT_EQ(all[i].ptl.x, at[i].x);
      EXPECT_EQ(all[i].ptl.y, at[i].y);
      // Without glyph bits requested, each position's pgdf is null.
      EXPECT_EQ(all[i].pgdf, nullptr);
    }
    // Past the end nothing more comes; starting again gives the same glyphs.
    ULONG n = 99;
    // n and gp start non-empty so the test sees an exhausted enumeration reset n to 0.
    GLYPHPOS* gp = all.data();
    EXPECT_FALSE(STROBJ_bEnum(s.get(), &n, &gp));
    EXPECT_EQ(n, 0u);
    std::vector<GLYPHPOS> again;
    Enumerate(s.get(), &again);
    EXPECT_EQ(again.size(), 7u);
  }
}

TEST(StringObjects, CharactersAreCopiedAndGlyphIndicesKept) {
  FreeTypeFace ft(kDejaVuSans);
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  WCHAR text[] = u"ab";
  const std::vector<POINTL> at = Row({0, 100}, 50, 2);
  StringPtr chars(mfp::ddi::CreateString(font.get(), text, 2, at.data(), 0, FALSE));
  // Glyph index 5 is kept as given because SO_GLYPHINDEX_TEXTOUT skips the character lookup.
  WCHAR indices[] = {static_cast<WCHAR>(ft.Index('x')), 5};
  StringPtr glyphs(mfp::ddi::CreateString(font.get(), indices, 2, at.data(), SO_GLYPHINDEX_TEXTOUT, FALSE));
  ASSERT_TRUE(chars && glyphs);
  // Changing the caller's buffer after creation leaves pwszOrg as "ab", which shows the characters
  // were copied.
  text[0] = u'z';
  EXPECT_EQ(std::u16string(chars->pwszOrg), u"ab");
  std::vector<GLYPHPOS> all;
  Enumerate(glyphs.get(), &all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].hg, ft.Index('x'));
  EXPECT_EQ(all[1].hg, 5u);
  EXPECT_EQ(glyphs->pwszOrg[0], indices[0]);
  EXPECT_EQ(glyphs->flAccel, FLONG{SO_GLYPHINDEX_TEXTOUT});

  // Null text with a count of 0, no positions, bits wanted and a batch size of 3 still makes a
  // string, with zero glyphs and an enumeration that yields nothing.
  StringPtr empty(mfp::ddi::CreateString(font.get(), nullptr, 0, nullptr, 0, TRUE, 3));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->cGlyphs, 0u);
  ULONG n = 7;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(empty.get());
  EXPECT_FALSE(STROBJ_bEnum(empty.get(), &n, &gp));
  EXPECT_EQ(n, 0u);

  // Null text with a nonzero count fails with ERROR_INVALID_PARAMETER, and text without positions
  // also fails.
  SetLastError(0);
  EXPECT_EQ(mfp::ddi::CreateString(font.get(), nullptr, 2, at.data(), 0, FALSE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(mfp::ddi::CreateString(font.get(), text, 2, nullptr, 0, FALSE), nullptr);
  // A zero-filled STROBJ that CreateString did not make is rejected by STROBJ_bEnum.
  STROBJ foreign{};
  EXPECT_FALSE(STROBJ_bEnum(&foreign, &n, &gp));
  mfp::ddi::DeleteString(&foreign);  // not ours: left alone
}

TEST(StringObjects, GlyphBitsAreTheFontsAndSharedBetweenRepeats) {
  FreeTypeFace ft(kDejaVuSans);
  FontPtr font = MakeFont(kDejaVuSans, EmXform(80, 30));
  const WCHAR text[] = u"aha ";
  const std::vector<POINTL> at = Row({100, 100}, 40, 4);
  // TRUE puts glyph bits in the string; the last argument makes batches of 2.
  StringPtr s(mfp::ddi::CreateString(font.get(), text, 4, at.data(), 0, TRUE, 2));
  ASSERT_TRUE(s);
  std::vector<GLYPHPOS> all;
  Enumerate(s.get(), &all);
  ASSERT_EQ(all.size(), 4u);
  for (const GLYPHPOS& gp : all) {
    ASSERT_NE(gp.pgdf, nullptr);
    const GLYPHBITS* got = gp.pgdf->pgb;
    const GLYPHBITS* want = Glyph(font.get(), gp.hg)->gdf.pgb;
    ASSERT_EQ(got->sizlBitmap.cx, want->sizlBitmap.cx);
    ASSERT_EQ(got->sizlBitmap.cy, want->sizlBitmap.cy);
    EXPECT_EQ(got->ptlOrigin.x, want->ptlOrigin.x);
    EXPECT_EQ(got->ptlOrigin.y, want->ptlOrigin.y);
    // Rows are padded to whole bytes, (cx + 7) / 8 each; for example cx 13 gives 2 bytes per row.
    const std::size_t bytes = (want->sizlBitmap.cx + 7) / 8 * static_cast<std::size_t>(want->sizlBitmap.cy);
    EXPECT_EQ(std::memcmp(got->aj, want->aj, bytes), 0);
  }
  // The two a glyphs share one GLYPHDEF pointer rather than separate copies.
  EXPECT_EQ(all[0].pgdf, all[2].pgdf);
  EXPECT_EQ(all[3].pgdf->pgb->sizlBitmap.cx, 0);  // the space
}

TEST(StringObjects, BackgroundIsTheUnionOfTheCharacterCells) {
  FreeTypeFace ft(kDejaVuSans);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  FT_Fixed design = 0;
  ASSERT_EQ(FT_Get_Advance(ft.get(), ft.Index('H'), FT_LOAD_NO_SCALE, &design), 0);
  // Advance, ascent and descent in pixels at 100 per em, from design units over 2048; ascent and
  // descent come from the OS/2 table's Win metrics.
  const double em = 100, advance = design * em / 2048;
  const double ascent = os2->usWinAscent * em / 2048, descent = os2->usWinDescent * em / 2048;
  const WCHAR text[] = u"HH";

  FontPtr upright = MakeFont(kDejaVuSans, EmXform(em));
  // The second H starts at the first H's advance truncated to whole pixels.
  const POINTL across[] = {{100, 200}, {100 + static_cast<LONG>(advance), 200}};
  StringPtr a(mfp::ddi::CreateString(upright.get(), text, 2, across, 0, FALSE));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->rclBkGround.left, 100);
  // The box runs from the first origin to the second origin plus a full advance, with fractions
  // rounded outward. Top is floor(baseline - ascent) and bottom is ceil(baseline + descent).
  EXPECT_EQ(a->rclBkGround.right, static_cast<LONG>(std::ceil(100 + static_cast<LONG>(advance) + advance)));
  EXPECT_EQ(a->rclBkGround.top, static_cast<LONG>(std::floor(200 - ascent)));
  EXPECT_EQ(a->rclBkGround.bottom, static_cast<LONG>(std::ceil(200 + descent)));

  // Reading upward, the ascent lies to the left of the baseline.
  FontPtr left = MakeFont(kDejaVuSans, EmXform(em, 90));
  // Turned a quarter, the second glyph sits one truncated advance above the first, because y grows
  // downward.
  const POINTL up[] = {{300, 500}, {300, 500 - static_cast<LONG>(advance)}};
  StringPtr b(mfp::ddi::CreateString(left.get(), text, 2, up, 0, FALSE));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rclBkGround.left, static_cast<LONG>(std::floor(300 - ascent)));
  EXPECT_EQ(b->rclBkGround.right, static_cast<LONG>(std::ceil(300 + descent)));
  // Upward the box ends at floor(500 - truncated advance - advance) and starts at the first
  // baseline point, 500.
  EXPECT_EQ(b->rclBkGround.top, static_cast<LONG>(std::floor(500 - static_cast<LONG>(advance) - advance)));
  EXPECT_EQ(b->rclBkGround.bottom, 500);
}

constexpr LONG kPageCx = 320, kPageCy = 240;

// Which pixels of a page the glyphs of `text` at `at` cover with ink.
std::vector<bool> GlyphInk(FONTOBJ* pfo, const std::u16string& text, const std::vector<POINTL>& at) {
  // One flag per page pixel in row-major order, at index y * kPageCx + x.
  std::vector<bool> ink(kPageCx * kPageCy);
  FreeTypeFace ft(kDejaVuSans);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Indices come from DejaVu Sans's own character map, so pfo is taken to be a font of that
    // face.
    const GLYPHBITS* gb = Glyph(pfo, ft.Index(text[i]))->gdf.pgb;
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
        // A page pixel is the glyph position plus the bitmap origin plus the offset within the
        // bitmap; pixels off the page are dropped.
        const LONG px = at[i].x + gb->ptlOrigin.x + x, py = at[i].y + gb->ptlOrigin.y + y;
        if (px >= 0 && py >= 0 && px < kPageCx && py < kPageCy && Ink(gb, x, y)) ink[py * kPageCx + px] = true;
      }
  }
  return ink;
}

// Half-open: left and top are inside, right and bottom are not.
bool Inside(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST(EngineTextOut, InkFallsExactlyOnTheGlyphsWithinTheClip) {
  const std::u16string text = u"Hg@";
  // The two bands leave rows 90 to 129 unclipped by neither, where nothing may be drawn.
  const RECTL band1{0, 0, kPageCx, 90}, band2{0, 130, kPageCx, kPageCy};
  const RECTL bands[] = {band1, band2};
  struct Case {
    const char* what;
    double degrees;
    std::vector<POINTL> at;
    CLIPOBJ* clip;
    std::function<bool(LONG, LONG)> visible;
    BOOL withBits;
  };
  CLIPOBJ* rect = mfp::ddi::CreateRectClip({40, 60, 120, 200});
  CLIPOBJ* region = mfp::ddi::CreateRegionClip(bands, 2);
  CLIPOBJ* trivial = mfp::ddi::CreateTrivialClip({0, 0, kPageCx, kPageCy});
  auto all = [](LONG, LONG) { return true; };
  const Case cases[] = {
      {"no clip", 0, {{20, 120}, {90, 120}, {170, 120}}, nullptr, all, FALSE},
      {"trivial clip, bits in the string", 0, {{20, 120}, {90, 120}, {170, 120}}, trivial, all, TRUE},
      {"rectangle", 0, {{20, 120}, {90, 120}, {170, 120}}, rect, [](LONG x, LONG y) { return Inside({40, 60, 120, 200}, x, y); },
       FALSE},
      {"region", 0, {{20, 120}, {90, 120}, {170, 120}}, region,
       [&](LONG x, LONG y) { return Inside(band1, x, y) || Inside(band2, x, y); }, TRUE},
      {"turned and off the edges", 90, {{60, 40}, {200, 230}, {300, 120}}, nullptr, all, FALSE},
  };
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0x000000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontPtr font = MakeFont(kDejaVuSans, EmXform(90, c.degrees));
    StringPtr s(mfp::ddi::CreateString(font.get(), reinterpret_cast<const WCHAR*>(text.c_str()),
                                       static_cast<ULONG>(text.size()), c.at.data(), 0, c.withBits, 1));
    ASSERT_TRUE(font && s);
    Page page(kPageCx, kPageCy);
    ASSERT_TRUE(EngTextOut(page.so(), s.get(), font.get(), c.clip, nullptr, nullptr, black, nullptr, nullptr,
                           R2_COPYPEN));
    const std::vector<bool> ink = GlyphInk(font.get(), text, c.at);
    LONG marked = 0;
    for (LONG y = 0; y < kPageCy; ++y)
      for (LONG x = 0; x < kPageCx; ++x) {
        // Each pixel must be black exactly where glyph ink falls inside the visible area. At least
        // 500 such pixels are required, so a blank page cannot pass.
        const bool want = ink[y * kPageCx + x] && c.visible(x, y);
        ASSERT_EQ(page.Black(x, y), want) << "pixel " << x << "," << y;
        marked += want;
      }
    EXPECT_GT(marked, 500);
  }
  mfp::ddi::DeleteClip(rect);
  mfp::ddi::DeleteClip(region);
  mfp::ddi::DeleteClip(trivial);
  mfp::ddi::DeleteBrush(black);
}

TEST(EngineTextOut, OpaqueRectangleIsPaintedUnderTheGlyphs) {
  const std::u16string text = u"Hi";
  const std::vector<POINTL> at = {{30, 150}, {110, 150}};
  const RECTL opaque{20, 60, 200, 180};
  FontPtr font = MakeFont(kDejaVuSans, EmXform(100));
  StringPtr s(mfp::ddi::CreateString(font.get(), reinterpret_cast<const WCHAR*>(text.c_str()), 2, at.data(), 0, FALSE));
  ASSERT_TRUE(font && s);
  BRUSHOBJ* white = mfp::ddi::CreateSolidBrush(0xFFFFFF);
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0x000000);
  RECTL box = opaque;
  Page page(kPageCx, kPageCy);
  // White foreground over a black opaque brush on box: the box is filled black and the glyphs are
  // drawn white onto it, so black is exactly the box minus the ink.
  ASSERT_TRUE(EngTextOut(page.so(), s.get(), font.get(), nullptr, nullptr, &box, white, black, nullptr, R2_COPYPEN));
  const std::vector<bool> ink = GlyphInk(font.get(), text, at);
  for (LONG y = 0; y < kPageCy; ++y)
    for (LONG x = 0; x < kPageCx; ++x)
      ASSERT_EQ(page.Black(x, y), Inside(opaque, x, y) && !ink[y * kPageCx + x]) << "pixel " << x << "," << y;
  mfp::ddi::DeleteBrush(white);
  mfp::ddi::DeleteBrush(black);
}

TEST(EngineTextOut, GrayTextIsHalftonedWithinTheGlyphs) {
  const std::u16string text = u"W";
  const std::vector<POINTL> at = {{40, 180}};
  FontPtr font = MakeFont(kDejaVuSans, EmXform(200));
  StringPtr s(mfp::ddi::CreateString(font.get(), reinterpret_cast<const WCHAR*>(text.c_str()), 1, at.data(), 0, FALSE));
  // A mid-gray foreground is halftoned, so only part of the glyph pixels turn black.
  BRUSHOBJ* gray = mfp::ddi::CreateSolidBrush(0x808080);
  Page page(kPageCx, kPageCy);
  ASSERT_TRUE(EngTextOut(page.so(), s.get(), font.get(), nullptr, nullptr, nullptr, gray, nullptr, nullptr, R2_COPYPEN));
  const std::vector<bool> ink = GlyphInk(font.get(), text, at);
  LONG inked = 0, black = 0;
  for (LONG y = 0; y < kPageCy; ++y)
    for (LONG x = 0; x < kPageCx; ++x) {
      inked += ink[y * kPageCx + x];
      if (page.Black(x, y)) {
        // Black may appear only under glyph ink, and must cover between 30 and 70 percent of those
        // pixels.
        ASSERT_TRUE(ink[y * kPageCx + x]) << "pixel " << x << "," << y;
        ++black;
      }
    }
  EXPECT_GT(black, inked * 3 / 10);
  EXPECT_LT(black, inked * 7 / 10);
  mfp::ddi::DeleteBrush(gray);
}

TEST(EngineTextOut, RefusesWhatItCannotDraw) {
  FontPtr font = MakeFont(kDejaVuSans, EmXform(50));
  const WCHAR text[] = u"A";
  const POINTL at{10, 60};
  StringPtr s(mfp::ddi::CreateString(font.get(), text, 1, &at, 0, FALSE));
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  Page page(100, 100);
  // An 8-bit page, which EngTextOut refuses.
  Page color(100, 100, BMF_8BPP);
  FONTOBJ foreignFont{};
  STROBJ foreignString{};
  struct Refusal {
    const char* what;
    SURFOBJ* pso;
    STROBJ* pstro;
    FONTOBJ* pfo;
    BRUSHOBJ* fore;
  };
  // Each case changes one argument of an otherwise valid call. Each must fail and set
  // ERROR_INVALID_PARAMETER.
  for (const Refusal& r : {Refusal{"no surface", nullptr, s.get(), font.get(), black},
                           Refusal{"foreign string", page.so(), &foreignString, font.get(), black},
                           Refusal{"foreign font", page.so(), s.get(), &foreignFont, black},
                           Refusal{"no brush", page.so(), s.get(), font.get(), nullptr},
                           Refusal{"8-bit surface", color.so(), s.get(), font.get(), black}}) {
    SCOPED_TRACE(r.what);
    SetLastError(0);
    EXPECT_FALSE(EngTextOut(r.pso, r.pstro, r.pfo, nullptr, nullptr, nullptr, r.fore, nullptr, nullptr, R2_COPYPEN));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
  // The 1-bit page shared by the refused calls has no black pixel afterward.
  for (LONG y = 0; y < 100; ++y)
    for (LONG x = 0; x < 100; ++x) ASSERT_FALSE(page.Black(x, y));
  mfp::ddi::DeleteBrush(black);
}

}  // namespace
