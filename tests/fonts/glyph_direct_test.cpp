// The direct glyph path of the engine's text drawing on 1-bit pages gives
// the page the general bit-block transfer gives, byte for byte: the same
// strings are drawn both ways and the whole bitmaps (padding included) are
// compared.
#include <cstring>
#include <string>

#include "fonts_fixture.h"
#include "glyphblt.h"

namespace {

// Turns the direct path off for its lifetime.
class GeneralPathOnly {
 public:
  GeneralPathOnly() { mfp::ddi::SetDirectGlyphsEnabled(false); }
  ~GeneralPathOnly() { mfp::ddi::SetDirectGlyphsEnabled(true); }
  GeneralPathOnly(const GeneralPathOnly&) = delete;
  GeneralPathOnly& operator=(const GeneralPathOnly&) = delete;
};

enum class Background { kWhite, kBlack, kNoise };

// An odd-sized page, top-down or bottom-up, every byte set from `bg`.
class FilledPage {
 public:
  FilledPage(LONG cx, LONG cy, bool topDown, Background bg) {
    bitmap_ = EngCreateBitmap({cx, cy}, 0, BMF_1BPP, topDown ? BMF_TOPDOWN : 0, nullptr);
    so_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
    if (!so_) return;
    BYTE* bits = static_cast<BYTE*>(so_->pvBits);
    unsigned seed = 12345;
    for (ULONG i = 0; i < so_->cjBits; ++i) {
      seed = seed * 1103515245u + 12345u;
      bits[i] = bg == Background::kWhite ? 0xFF : bg == Background::kBlack ? 0x00 : static_cast<BYTE>(seed >> 16);
    }
  }
  ~FilledPage() { EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_)); }
  FilledPage(const FilledPage&) = delete;
  FilledPage& operator=(const FilledPage&) = delete;
  SURFOBJ* so() const { return so_; }
  std::string Bytes() const { return std::string(static_cast<const char*>(so_->pvBits), so_->cjBits); }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

constexpr LONG kCx = 203, kCy = 157;

struct Drawing {
  FONTOBJ* font;
  STROBJ* text;
  CLIPOBJ* clip;
  BRUSHOBJ* fore;
  MIX mix;
  bool topDown;
  Background bg;
};

// The page drawn through the general transfer, and through the direct path;
// also whether the drawing changed the page at all.
void DrawBothWays(const Drawing& d, std::string* general, std::string* direct, bool* changed) {
  FilledPage a(kCx, kCy, d.topDown, d.bg), b(kCx, kCy, d.topDown, d.bg);
  ASSERT_TRUE(a.so() && b.so());
  const std::string before = a.Bytes();
  {
    GeneralPathOnly off;
    ASSERT_TRUE(EngTextOut(a.so(), d.text, d.font, d.clip, nullptr, nullptr, d.fore, nullptr, nullptr, d.mix));
  }
  ASSERT_TRUE(EngTextOut(b.so(), d.text, d.font, d.clip, nullptr, nullptr, d.fore, nullptr, nullptr, d.mix));
  *general = a.Bytes();
  *direct = b.Bytes();
  *changed = *general != before;
}

// The offset of the first byte where two pages differ; -1 when they are the same.
long FirstDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return -1;
}

// Glyph origins that put glyphs across every edge of the page and inside it.
std::vector<POINTL> Origins(std::size_t count) {
  static const POINTL spots[] = {{-17, 40}, {60, 9},   {97, 81},  {kCx - 11, 70}, {120, kCy + 6},
                                 {33, 150}, {150, -4}, {-3, -2},  {kCx - 5, kCy - 3}, {71, 113}};
  std::vector<POINTL> at;
  for (std::size_t i = 0; i < count; ++i) at.push_back(spots[i % std::size(spots)]);
  return at;
}

class GlyphDirect : public testing::Test {
 protected:
  void SetUp() override {
    const RECTL one{13, 7, 171, 131};
    rect_ = mfp::ddi::CreateRectClip(one);
    // Odd bit offsets, rectangles that overlap, one empty, one past the page.
    const RECTL bands[] = {{3, 5, 29, 61}, {21, 17, 94, 40}, {50, 50, 50, 90}, {101, 33, 250, 71},
                           {-9, 99, 77, 180}, {127, 120, 131, 157}};
    region_ = mfp::ddi::CreateRegionClip(bands, static_cast<ULONG>(std::size(bands)));
    trivial_ = mfp::ddi::CreateTrivialClip({0, 0, kCx, kCy});
    black_ = mfp::ddi::CreateSolidBrush(0x000000);
    white_ = mfp::ddi::CreateSolidBrush(0xFFFFFF);
  }
  void TearDown() override {
    mfp::ddi::DeleteClip(rect_);
    mfp::ddi::DeleteClip(region_);
    mfp::ddi::DeleteClip(trivial_);
    mfp::ddi::DeleteBrush(black_);
    mfp::ddi::DeleteBrush(white_);
  }

  CLIPOBJ* rect_ = nullptr;
  CLIPOBJ* region_ = nullptr;
  CLIPOBJ* trivial_ = nullptr;
  BRUSHOBJ* black_ = nullptr;
  BRUSHOBJ* white_ = nullptr;
};

TEST_F(GlyphDirect, BlackAndWhiteTextMatchesTheGeneralTransfer) {
  const std::u16string text = u"Wg@lI%jQ&M";
  const std::vector<POINTL> at = Origins(text.size());
  struct Clip {
    const char* name;
    CLIPOBJ* pco;
  };
  const Clip clips[] = {{"no clip", nullptr}, {"trivial", trivial_}, {"rectangle", rect_}, {"region", region_}};
  for (double em : {9.0, 23.0, 61.0}) {
    for (double degrees : {0.0, 33.0, 90.0, 180.0}) {
      FontPtr font = MakeFont(kDejaVuSans, EmXform(em, degrees));
      ASSERT_TRUE(font);
      for (BOOL withBits : {FALSE, TRUE}) {
        StringPtr s(mfp::ddi::CreateString(font.get(), reinterpret_cast<const WCHAR*>(text.c_str()),
                                           static_cast<ULONG>(text.size()), at.data(), 0, withBits));
        ASSERT_TRUE(s);
        for (const Clip& clip : clips) {
          for (bool topDown : {true, false}) {
            for (Background bg : {Background::kWhite, Background::kBlack, Background::kNoise}) {
              for (BRUSHOBJ* fore : {black_, white_}) {
                SCOPED_TRACE(testing::Message() << "em " << em << ", " << degrees << " degrees, bits " << withBits
                                                << ", " << clip.name << (topDown ? ", top-down" : ", bottom-up")
                                                << ", background " << static_cast<int>(bg)
                                                << (fore == black_ ? ", black" : ", white") << " text");
                std::string general, direct;
                bool changed = false;
                ASSERT_NO_FATAL_FAILURE(DrawBothWays({font.get(), s.get(), clip.pco, fore, R2_COPYPEN, topDown, bg},
                                                     &general, &direct, &changed));
                ASSERT_EQ(FirstDifference(general, direct), -1);
                // Text of the page's own colour leaves a plain page as it was;
                // the other colour marks it.
                const bool plain = bg != Background::kNoise;
                const bool sameColour = (bg == Background::kWhite) == (fore == white_);
                if (plain && !sameColour && em > 9.0) {
                  EXPECT_TRUE(changed);
                }
              }
            }
          }
        }
      }
    }
  }
}

// Colours at the edges of pure black and pure white, and every kind of mix:
// the direct path takes those whose ink is one bit whatever the page holds,
// the general transfer the rest; the page is the same either way.
TEST_F(GlyphDirect, BrushesAndMixesAtTheEdgesMatchTheGeneralTransfer) {
  const std::u16string text = u"Bx#Ow";
  const std::vector<POINTL> at = Origins(text.size());
  FontPtr font = MakeFont(kDejaVuSans, EmXform(41, 15));
  ASSERT_TRUE(font);
  StringPtr s(mfp::ddi::CreateString(font.get(), reinterpret_cast<const WCHAR*>(text.c_str()),
                                     static_cast<ULONG>(text.size()), at.data(), 0, FALSE));
  ASSERT_TRUE(s);
  // Grays 2 and 3, 254 and 255 sit on either side of the halftone's lowest
  // and highest thresholds; pure red is a mid gray.
  const ULONG colours[] = {0x000000, 0x020202, 0x030303, 0xFEFEFE, 0xFFFFFF, 0x0000FF};
  // R2_BLACK, R2_NOTCOPYPEN, R2_NOT, R2_XORPEN, R2_MASKPEN, R2_NOP,
  // R2_COPYPEN, R2_MERGEPEN, R2_WHITE, and an unknown mix (drawn as
  // R2_COPYPEN).
  const MIX mixes[] = {1, 4, 6, 7, 9, 11, 13, 15, 16, 0};
  for (ULONG colour : colours) {
    BRUSHOBJ* fore = mfp::ddi::CreateSolidBrush(colour);
    ASSERT_TRUE(fore);
    for (MIX mix : mixes)
      for (CLIPOBJ* clip : {static_cast<CLIPOBJ*>(nullptr), region_})
        for (Background bg : {Background::kWhite, Background::kNoise}) {
          SCOPED_TRACE(testing::Message() << "colour " << std::hex << colour << std::dec << ", mix " << mix
                                          << (clip ? ", region" : ", no clip") << ", background "
                                          << static_cast<int>(bg));
          std::string general, direct;
          bool changed = false;
          ASSERT_NO_FATAL_FAILURE(
              DrawBothWays({font.get(), s.get(), clip, fore, mix, false, bg}, &general, &direct, &changed));
          ASSERT_EQ(FirstDifference(general, direct), -1);
        }
    mfp::ddi::DeleteBrush(fore);
  }
}

}  // namespace
