// The renderer's own tables and codecs, called directly: the gray curves,
// PackBits and the gray map of image sources.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw.h"

namespace {

// One table build: contrast picks BuildContrastTable over BuildBrightnessTable, value is the
// setting, and each in index must map to the out entry at the same position.
struct CurveCase {
  bool contrast;
  LONG value;
  std::vector<int> in;
  std::vector<int> out;
};

// At setting 60 brightness lifts index 128 to 174 and 40 drops it to 98; contrast 60 spreads 64
// and 192 to 51 and 206, while 40 pulls them in to 90 and 167.
TEST(GrayCurves, KnownPoints) {
  const CurveCase cases[] = {
      {false, 60, {64, 128, 192}, {119, 174, 218}},
      {false, 40, {64, 128, 192}, {37, 98, 172}},
      {true, 60, {32, 64, 96, 160, 192, 224}, {21, 51, 88, 170, 206, 236}},
      {true, 40, {32, 64, 96, 160, 192, 224}, {63, 90, 111, 146, 167, 194}},
  };
  for (const auto& c : cases) {
    BYTE t[256];
    c.contrast ? BuildContrastTable(t, c.value) : BuildBrightnessTable(t, c.value);
    for (std::size_t i = 0; i < c.in.size(); ++i)
      EXPECT_EQ(t[c.in[i]], c.out[i]) << (c.contrast ? "contrast " : "brightness ") << c.value << " at " << c.in[i];
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
  }
}

TEST(GrayCurves, NeutralAndExtremes) {
  BYTE b[256], c[256];
  for (LONG v : {50, 51}) {
    BuildBrightnessTable(b, v);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b[i], i);
  }
  BuildContrastTable(c, 50);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i);
  BuildContrastTable(c, 100);
  // At 100 contrast becomes a hard threshold at 128, and the low side lands on 1, not 0.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i < 128 ? 1 : 255) << i;
  BuildBrightnessTable(b, 100);
  // At full brightness index 1 already maps to 255 while 0 stays 0; setting 1 mirrors it, with 254
  // already at 0 and only 255 white.
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 255);
  BuildBrightnessTable(b, 1);
  EXPECT_EQ(b[254], 0);
  EXPECT_EQ(b[255], 255);
  // Out-of-range settings are clamped, never read past a table.
  BuildBrightnessTable(b, 0);
  // Setting 0 gives the same dark result as 1, and 1000 the same bright one as 100.
  EXPECT_EQ(b[200], 0);
  BuildBrightnessTable(b, 1000);
  EXPECT_EQ(b[1], 255);
}

std::vector<BYTE> Pack(const std::vector<BYTE>& in) {
  std::vector<BYTE> out(PackBitsBound(static_cast<ULONG>(in.size())) + 1);
  const ULONG n = PackBits(in.data(), static_cast<ULONG>(in.size()), out.data(), static_cast<ULONG>(out.size()));
  EXPECT_LE(n, out.size());
  out.resize(n);
  return out;
}

// Decodes PackBits, to check that what was packed comes back.
std::vector<BYTE> Unpack(const std::vector<BYTE>& in) {
  std::vector<BYTE> out;
  for (std::size_t i = 0; i < in.size();) {
    // The header is read as a signed byte: 0 to 127 means h + 1 literal bytes follow, and a
    // negative value repeats the next byte 1 - h times, so 0x81 (-127) gives 128 copies.
    const int h = static_cast<signed char>(in[i++]);
    if (h >= 0) {
      out.insert(out.end(), in.begin() + i, in.begin() + i + h + 1);
      i += h + 1;
    } else {
      out.insert(out.end(), 1 - h, in[i++]);
    }
  }
  return out;
}

TEST(PackBits, Examples) {
  struct Case {
    std::vector<BYTE> in, out;
  };
  std::vector<BYTE> run130(130, 0x41);
  std::vector<BYTE> out130 = {0x81, 0x41, 0x01, 0x41, 0x41};
  // A run of 130 splits into 128 copies (0x81) and a literal of the two left over (header 0x01);
  // 300 sevens end with 0xD5, which is -43, so 44 copies.
  const Case cases[] = {
      {{0x41, 0x41, 0x42}, {0x02, 0x41, 0x41, 0x42}},
      {{0x41, 0x41, 0x41, 0x42}, {0xFE, 0x41, 0x00, 0x42}},
      {run130, out130},
      {std::vector<BYTE>(300, 7), {0x81, 7, 0x81, 7, 0xD5, 7}},  // 128, 128, 44
      {{1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},                         // a pair stays literal
      {{5}, {0x00, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pack(c.in), c.out);
    EXPECT_EQ(Unpack(c.out), c.in);
  }
}

TEST(PackBits, LongLiteralsSplitAt128AndRoundTrip) {
  std::mt19937 rng(7);
  std::vector<BYTE> in(1000);
  for (auto& b : in) b = static_cast<BYTE>(rng());
  in[500] = in[501] = in[502] = in[503] = 9;
  const auto packed = Pack(in);
  EXPECT_EQ(Unpack(packed), in);
  EXPECT_LE(packed.size(), PackBitsBound(1000));
  // Too small a buffer is reported, never overrun.
  std::vector<BYTE> small(20);
  EXPECT_GT(PackBits(in.data(), 1000, small.data(), 20), 20u);
}

TEST(GrayMap, DefaultsAndPalettes) {
  // With no translation the map is a default ramp: one-bit gives 0 and 255, and four-bit steps by
  // 255 / 15 = 17.
  BYTE t[256];
  EXPECT_TRUE(BuildGrayMap(nullptr, t, BMF_1BPP));
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 255);
  EXPECT_TRUE(BuildGrayMap(nullptr, t, BMF_4BPP));
  EXPECT_EQ(t[1], 17);
  EXPECT_EQ(t[15], 255);
  ULONG colors[2] = {0x0000FF, 0xFFFFFF};  // red, white
  XLATEOBJ* x = mfp::ddi::CreateXlate(colors, 2);
  // A real palette returns FALSE and maps through it: red becomes 76, about 0.299 of 255, and
  // white 255.
  EXPECT_FALSE(BuildGrayMap(x, t, BMF_1BPP));
  EXPECT_EQ(t[0], 76);
  EXPECT_EQ(t[1], 255);
  // Direct-colour sources keep the identity whatever the translation says.
  EXPECT_TRUE(BuildGrayMap(x, t, BMF_24BPP));
  EXPECT_EQ(t[7], 7);
  mfp::ddi::DeleteXlate(x);
  std::vector<ULONG> many(300, 0);
  x = mfp::ddi::CreateXlate(many.data(), 300);
  // A 300-entry palette, more than an 8-bit index can reach, leaves the identity in place and
  // returns TRUE.
  EXPECT_TRUE(BuildGrayMap(x, t, BMF_8BPP));
  EXPECT_EQ(t[200], 200);
  mfp::ddi::DeleteXlate(x);
}

TEST(Rop2, Table) {
  // Binary mix codes map to ROP3: copy pen to pattern copy 0xF0, white to 0xFF, black to 0x00,
  // no-op to destination 0xAA.
  EXPECT_EQ(Rop2ToRop3(0x0D), 0xF0);
  EXPECT_EQ(Rop2ToRop3(0x10), 0xFF);
  EXPECT_EQ(Rop2ToRop3(0x01), 0x00);
  EXPECT_EQ(Rop2ToRop3(0x0B), 0xAA);
}

}  // namespace
