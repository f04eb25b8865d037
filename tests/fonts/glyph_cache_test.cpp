// The glyph cache the font objects of one realization share: every object and
// every realization answers its own glyphs, and small bounds that drop
// cached glyphs free nothing a font object or a string still holds.
#include <cstdlib>
#include <thread>

#include "font_internal.h"
#include "fonts_fixture.h"

namespace {

using mfp::ddi::GlyphCacheBytes;

// Sets the cache bounds for one test and puts the engine's back after it.
class CacheLimits {
 public:
  CacheLimits(std::size_t perRealization, std::size_t total) {
    mfp::ddi::GetGlyphCacheLimits(&perRealization_, &total_);
    mfp::ddi::SetGlyphCacheLimits(perRealization, total);
  }
  ~CacheLimits() { mfp::ddi::SetGlyphCacheLimits(perRealization_, total_); }
  CacheLimits(const CacheLimits&) = delete;
  CacheLimits& operator=(const CacheLimits&) = delete;

 private:
  std::size_t perRealization_ = 0, total_ = 0;
};

constexpr long kWrongShape = -1;

// The pixels of `gb` that differ from glyph `hg` as FreeType renders it on
// its own, upright at `ppem` pixels per em; kWrongShape when the size or
// origin differ or FreeType fails.
long Mismatch(FT_Face face, FT_UInt ppem, HGLYPH hg, const GLYPHBITS* gb) {
  if (!gb || FT_Set_Pixel_Sizes(face, 0, ppem) != 0 ||
      FT_Load_Glyph(face, hg, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
    return kWrongShape;
  const FT_Bitmap& want = face->glyph->bitmap;
  if (gb->sizlBitmap.cx != static_cast<LONG>(want.width) || gb->sizlBitmap.cy != static_cast<LONG>(want.rows) ||
      gb->ptlOrigin.x != face->glyph->bitmap_left || gb->ptlOrigin.y != -face->glyph->bitmap_top)
    return kWrongShape;
  long differ = 0;
  for (unsigned y = 0; y < want.rows; ++y)
    for (unsigned x = 0; x < want.width; ++x)
      differ += Ink(gb, x, y) != (((want.buffer[y * want.pitch + x / 8] >> (7 - x % 8)) & 1) != 0);
  return differ;
}

// As Mismatch, for a whole record: its glyph and advance must be the
// FreeType glyph's too.
long Mismatch(FT_Face face, FT_UInt ppem, HGLYPH hg, const GLYPHDATA* gd) {
  if (!gd) return kWrongShape;
  const long differ = Mismatch(face, ppem, hg, gd->gdf.pgb);
  if (differ != 0) return differ;
  const long advance = std::lround(face->glyph->linearHoriAdvance / 65536.0 * 16);
  return gd->hg == hg && std::abs(gd->fxD - advance) <= 1 ? 0 : kWrongShape;
}

TEST(GlyphCache, ObjectsOfOneRealizationShareGlyphsAndOtherSizesKeepTheirOwn) {
  FreeTypeFace ft(kDejaVuSans);
  ASSERT_TRUE(ft.get());
  FontPtr a = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr b = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr small = MakeFont(kDejaVuSans, EmXform(60));
  ASSERT_TRUE(a && b && small);
  ASSERT_EQ(a->iUniq, b->iUniq);
  ASSERT_NE(a->iUniq, small->iUniq);
  for (FT_ULong c : {FT_ULong{'H'}, FT_ULong{'g'}, FT_ULong{'@'}}) {
    SCOPED_TRACE(static_cast<char>(c));
    const HGLYPH hg = ft.Index(c);
    const GLYPHDATA* fromA = Glyph(a.get(), hg);
    EXPECT_EQ(Mismatch(ft.get(), 100, hg, fromA), 0);
    EXPECT_EQ(Mismatch(ft.get(), 60, hg, Glyph(small.get(), hg)), 0);
    const GLYPHDATA* fromB = Glyph(b.get(), hg);
    EXPECT_EQ(Mismatch(ft.get(), 100, hg, fromB), 0);
    // One bitmap, but a record of each object's own, which calls on the
    // other objects leave as it was.
    ASSERT_TRUE(fromA && fromB);
    EXPECT_EQ(fromA->gdf.pgb, fromB->gdf.pgb);
    EXPECT_NE(fromA, fromB);
    EXPECT_EQ(Mismatch(ft.get(), 100, hg, fromA), 0);
  }

  // A string of the other size, made after the larger glyphs are cached,
  // carries its own size's bits.
  const WCHAR text[] = u"Hg@";
  const POINTL at[] = {{0, 100}, {60, 100}, {120, 100}};
  StringPtr s(mfp::ddi::CreateString(small.get(), text, 3, at, 0, TRUE));
  ASSERT_TRUE(s);
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(s.get());
  STROBJ_bEnum(s.get(), &count, &gp);
  ASSERT_EQ(count, 3u);
  for (ULONG i = 0; i < count; ++i) {
    ASSERT_NE(gp[i].pgdf, nullptr);
    EXPECT_EQ(Mismatch(ft.get(), 60, gp[i].hg, gp[i].pgdf->pgb), 0) << "character " << i;
  }

  // The realization's glyphs outlive its font objects.
  const ULONG uniq = a->iUniq;
  a.reset();
  b.reset();
  FontPtr later = MakeFont(kDejaVuSans, EmXform(100));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->iUniq, uniq);
  EXPECT_EQ(Mismatch(ft.get(), 100, ft.Index('g'), Glyph(later.get(), ft.Index('g'))), 0);
}

TEST(GlyphCache, SmallBoundsDropGlyphsButNothingStillHeld) {
  FreeTypeFace ft(kDejaVuSans);
  ASSERT_TRUE(ft.get());
  // A glyph at these sizes takes from about 300 to 1500 bytes: a realization
  // keeps only a few, and all of them together little more.
  constexpr std::size_t kPerRealization = 2048, kTotal = 6144;
  CacheLimits limits(kPerRealization, kTotal);
  FontPtr held = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr same = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr smaller = MakeFont(kDejaVuSans, EmXform(80));
  FontPtr larger = MakeFont(kDejaVuSans, EmXform(120));
  FontPtr huge = MakeFont(kDejaVuSans, EmXform(300));
  ASSERT_TRUE(held && same && smaller && larger && huge);

  const HGLYPH h = ft.Index('H');
  const GLYPHDATA* kept = Glyph(held.get(), h);
  ASSERT_EQ(Mismatch(ft.get(), 100, h, kept), 0);
  const WCHAR word[] = u"Quiz";
  const POINTL at[] = {{0, 100}, {80, 100}, {140, 100}, {170, 100}};
  StringPtr s(mfp::ddi::CreateString(same.get(), word, 4, at, 0, TRUE));
  ASSERT_TRUE(s);

  struct Use {
    FONTOBJ* font;
    FT_UInt ppem;
  };
  const Use uses[] = {{same.get(), 100}, {smaller.get(), 80}, {larger.get(), 120}};
  const char letters[] = "Thequickbrownfoxjumpsoverthelazydog@W";
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; letters[i]; ++i) {
      const Use& use = uses[i % 3];
      const HGLYPH hg = ft.Index(static_cast<unsigned char>(letters[i]));
      ASSERT_EQ(Mismatch(ft.get(), use.ppem, hg, Glyph(use.font, hg)), 0) << letters[i] << " at " << use.ppem;
      EXPECT_LE(GlyphCacheBytes(), kTotal);
    }
  }
  // A capital at 300 pixels per em is larger than a realization's bound: it
  // is answered and not kept.
  const HGLYPH w = ft.Index('W');
  EXPECT_EQ(Mismatch(ft.get(), 300, w, Glyph(huge.get(), w)), 0);
  EXPECT_LE(GlyphCacheBytes(), kTotal);

  // What the object and the string were handed is still theirs.
  EXPECT_EQ(Mismatch(ft.get(), 100, h, kept), 0);
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(s.get());
  STROBJ_bEnum(s.get(), &count, &gp);
  ASSERT_EQ(count, 4u);
  for (ULONG i = 0; i < count; ++i)
    EXPECT_EQ(Mismatch(ft.get(), 100, gp[i].hg, gp[i].pgdf->pgb), 0) << "character " << i;

  // Nothing kept at all: every glyph is rendered for its caller.
  mfp::ddi::SetGlyphCacheLimits(0, 0);
  EXPECT_EQ(GlyphCacheBytes(), 0u);
  EXPECT_EQ(Mismatch(ft.get(), 80, h, Glyph(smaller.get(), h)), 0);
  EXPECT_EQ(GlyphCacheBytes(), 0u);
}

TEST(GlyphCache, ThreadsOfTwoFacesTrimEachOthersCaches) {
  // Room for a few glyphs in all: the threads' calls keep dropping each
  // other's caches, under the other face's lock.
  CacheLimits limits(4096, 4096);
  auto run = [](const char* path, double em, long* wrong) {
    FreeTypeFace ft(path);
    FontPtr font = MakeFont(path, EmXform(em));
    if (!ft.get() || !font) {
      *wrong = kWrongShape;
      return;
    }
    const char letters[] = "Sphinxofblackquartzjudgemyvow";
    for (int round = 0; round < 20; ++round)
      for (std::size_t i = 0; letters[i]; ++i) {
        const HGLYPH hg = ft.Index(static_cast<unsigned char>(letters[i]));
        const long differ = Mismatch(ft.get(), static_cast<FT_UInt>(em), hg, Glyph(font.get(), hg));
        if (differ != 0) *wrong += differ == kWrongShape ? 1 : differ;
      }
  };
  long wrongSans = 0, wrongLiberation = 0;
  std::thread sans(run, kDejaVuSans, 90.0, &wrongSans);
  std::thread liberation(run, kLiberationSans, 110.0, &wrongLiberation);
  sans.join();
  liberation.join();
  EXPECT_EQ(wrongSans, 0);
  EXPECT_EQ(wrongLiberation, 0);
  EXPECT_LE(GlyphCacheBytes(), 4096u);
}

}  // namespace
