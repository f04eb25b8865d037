// Decoding packed bitmaps: every depth, both row orders, and refusal of
// anything malformed before a byte of pixels is read.
#include <gtest/gtest.h>

#include <vector>

#include "win/image.h"
#include "win/resource_file.h"

namespace {

namespace rf = mfp::resfile;

// Builds a packed bitmap: 40-byte header, `colours` palette entries (grey
// ramp), then the given bits.
std::vector<unsigned char> Dib(int width, int height, int bpp, std::uint32_t colours,
                               const std::vector<unsigned char>& bits, std::uint32_t compression = 0) {
  // The palette starts right after the 40-byte header at 4 bytes an entry, and the bits follow it,
  // so with 4 colours the bits begin at byte 56.
  std::vector<unsigned char> d(40 + 4 * colours);
  rf::Put32(&d[0], 40);
  rf::Put32(&d[4], static_cast<std::uint32_t>(width));
  // A negative height keeps its two's-complement bit pattern through the cast, which is how the
  // top-down cases mark their row order.
  rf::Put32(&d[8], static_cast<std::uint32_t>(height));
  rf::Put16(&d[12], 1);
  rf::Put16(&d[14], static_cast<std::uint16_t>(bpp));
  rf::Put32(&d[16], compression);
  // Offset 32 is the used-colour count; the image size, resolution and important-colour fields
  // stay zero because the vector starts zero-filled.
  rf::Put32(&d[32], colours);
  for (std::uint32_t i = 0; i < colours; ++i) {
    // Entry i is blue i*10, green i*20 and red i*30, so a test recovers index 7 from red 210.
    d[40 + 4 * i] = static_cast<unsigned char>(i * 10);       // blue
    d[40 + 4 * i + 1] = static_cast<unsigned char>(i * 20);   // green
    d[40 + 4 * i + 2] = static_cast<unsigned char>(i * 30);   // red
  }
  d.insert(d.end(), bits.begin(), bits.end());
  return d;
}

// Rows are padded to 4 bytes. At 1 bit the bottom row's byte 0x20 sets bit 5, the third pixel, and
// the top row's byte 0x80 sets the first, so index 1 sits at both checked corners. At 24 bits each
// row is 9 bytes of pixels plus 3 of padding, with blue 0xAA starting the bottom row's third pixel
// and 0x11 starting the top row's first.
TEST(Dib, DecodesEveryDepthBottomUpAndTopDown) {
  struct Case {
    int bpp;
    std::uint32_t colours;
    std::vector<unsigned char> bits;  // two rows of 3 pixels, stored bottom row first
    unsigned topLeft, bottomRight;    // palette index or blue byte
  } cases[] = {
      {1, 2, {0x20, 0, 0, 0, 0x80, 0, 0, 0}, 1, 1},                    // top row 1 0 0, bottom row 0 0 1
      {4, 16, {0x00, 0x50, 0, 0, 0x70, 0x00, 0, 0}, 7, 5},
      {8, 256, {0, 0, 6, 0, 3, 0, 0, 0}, 3, 6},
      {24, 0, {0, 0, 0, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x11, 0xAA},
  };
  for (const Case& c : cases) {
    for (bool topDown : {false, true}) {
      std::vector<unsigned char> bits = c.bits;
      if (topDown) {
        const std::size_t half = bits.size() / 2;
        // Both rows have the same padded size, so rotating by half swaps them and puts the top row
        // first, matching the negative height passed below.
        std::rotate(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(half), bits.end());
      }
      const auto dib = Dib(3, topDown ? -2 : 2, c.bpp, c.colours, bits);
      mfp::Image image;
      ASSERT_TRUE(mfp::DecodePackedDib(dib.data(), dib.size(), &image)) << c.bpp;
      EXPECT_EQ(image.width, 3);
      // Height comes back positive in both row orders, and PixelColor treats row 0 as the top row
      // either way.
      EXPECT_EQ(image.height, 2);
      EXPECT_EQ(image.bitsPerPixel, c.bpp);
      // Depth 24 passes zero colours and expects an empty palette.
      EXPECT_EQ(image.palette.size(), c.colours);
      const mfp::RgbQuad tl = mfp::PixelColor(image, 0, 0);
      const mfp::RgbQuad br = mfp::PixelColor(image, 2, 1);
      if (c.bpp <= 8) {
        EXPECT_EQ(tl.red, c.topLeft * 30) << c.bpp << (topDown ? " top-down" : "");
        EXPECT_EQ(br.red, c.bottomRight * 30) << c.bpp << (topDown ? " top-down" : "");
      } else {
        EXPECT_EQ(tl.blue, c.topLeft) << topDown;
        EXPECT_EQ(br.blue, c.bottomRight) << topDown;
      }
    }
  }
}

TEST(Dib, UsedColourCountShortensThePalette) {
  // Two 8-bit pixels fill 2 bytes padded to 4; a used count of 3 keeps the palette at 3 entries,
  // so index 2 reads green 40 while index 7 lies past the table.
  const auto dib = Dib(2, 1, 8, 3, {2, 7, 0, 0});
  mfp::Image image;
  ASSERT_TRUE(mfp::DecodePackedDib(dib.data(), dib.size(), &image));
  EXPECT_EQ(image.palette.size(), 3u);
  EXPECT_EQ(image.colorsUsed, 3u);
  EXPECT_EQ(mfp::PixelColor(image, 0, 0).green, 40);
  // An index past the palette reads as black rather than past the table.
  EXPECT_EQ(mfp::PixelColor(image, 1, 0).green, 0);
  // Column 5 lies beyond the 2-pixel width and also reads green 0.
  EXPECT_EQ(mfp::PixelColor(image, 5, 0).green, 0);
}

TEST(Dib, ThirtyTwoBitsKeepAlpha) {
  // The four bytes are blue, green, red, then alpha 0x80.
  const auto dib = Dib(1, 1, 32, 0, {1, 2, 3, 0x80});
  mfp::Image image;
  ASSERT_TRUE(mfp::DecodePackedDib(dib.data(), dib.size(), &image));
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(mfp::PixelColor(image, 0, 0).reserved, 0x80);
  const auto opaque = Dib(1, 1, 32, 0, {1, 2, 3, 0});
  // Decoding again into the same Image replaces hasAlpha, and an all-zero alpha byte leaves it
  // false.
  ASSERT_TRUE(mfp::DecodePackedDib(opaque.data(), opaque.size(), &image));
  EXPECT_FALSE(image.hasAlpha);
}

TEST(Dib, RefusesMalformedHeadersAndShortBits) {
  // 3 pixels of 8 bits pad to a 4-byte row, so 2 rows take 8 bytes and the whole buffer is 40 + 16
  // + 8 = 64 bytes.
  const auto good = Dib(3, 2, 8, 4, std::vector<unsigned char>(8));
  ASSERT_TRUE(mfp::CheckPackedDib(good.data(), good.size()));
  struct Case {
    const char* what;
    std::vector<unsigned char> dib;
    std::size_t size;
  } cases[] = {
      {"bits one byte short", good, good.size() - 1},
      {"header only", good, 40},
      {"16 bits per pixel", Dib(3, 2, 16, 0, std::vector<unsigned char>(16)), 0},
      {"run-length compressed", Dib(3, 2, 8, 4, std::vector<unsigned char>(8), 1), 0},
      {"zero width", Dib(0, 2, 8, 4, std::vector<unsigned char>(8)), 0},
      {"negative width", Dib(-3, 2, 8, 4, std::vector<unsigned char>(8)), 0},
      {"zero height", Dib(3, 0, 8, 4, {}), 0},
      {"huge picture", Dib(30000, 30000, 1, 2, {}), 0},
      {"more colours than the depth allows", Dib(3, 2, 1, 3, std::vector<unsigned char>(8)), 0},
      {"palette past the end", Dib(3, 2, 8, 0, std::vector<unsigned char>(8)), 0},
  };
  for (const Case& c : cases) {
    // A size of zero in a case means the full buffer; the first two cases instead cut the good
    // buffer short.
    const std::size_t size = c.size ? c.size : c.dib.size();
    mfp::Image image;
    // The check and the decoder must refuse the same inputs.
    EXPECT_FALSE(mfp::CheckPackedDib(c.dib.data(), size)) << c.what;
    EXPECT_FALSE(mfp::DecodePackedDib(c.dib.data(), size, &image)) << c.what;
  }
  std::vector<unsigned char> planes = good;
  // Offset 12 is the plane count, and a count of 2 is refused.
  rf::Put16(&planes[12], 2);
  EXPECT_FALSE(mfp::CheckPackedDib(planes.data(), planes.size()));
  std::vector<unsigned char> header = good;
  // A header-size field of 12 instead of 40 is refused even though the rest of the buffer is
  // unchanged.
  rf::Put32(&header[0], 12);
  EXPECT_FALSE(mfp::CheckPackedDib(header.data(), header.size()));
}

TEST(Dib, HandlesLiveUntilReleased) {
  // Each 6-byte row of two 24-bit pixels pads to 8 bytes, so two rows need 16.
  const auto dib = Dib(2, 2, 24, 0, std::vector<unsigned char>(16));
  mfp::Image image;
  ASSERT_TRUE(mfp::DecodePackedDib(dib.data(), dib.size(), &image));
  HBITMAP bitmap = mfp::NewBitmapHandle(image);
  HICON icon = mfp::NewIconHandle(image);
  ASSERT_NE(mfp::BitmapOf(bitmap), nullptr);
  EXPECT_EQ(mfp::BitmapOf(bitmap)->width, 2);
  // Handles carry their kind: looking a bitmap handle up as an icon yields null.
  EXPECT_EQ(mfp::IconOf(reinterpret_cast<HICON>(bitmap)), nullptr) << "a bitmap is not an icon";
  EXPECT_TRUE(mfp::ReleaseBitmap(bitmap));
  // A second release of the same handle fails, and the handle no longer resolves.
  EXPECT_FALSE(mfp::ReleaseBitmap(bitmap));
  EXPECT_EQ(mfp::BitmapOf(bitmap), nullptr);
  // The icon made from the same Image is released on its own and is still live after the bitmap's
  // release.
  EXPECT_TRUE(mfp::ReleaseIcon(icon));
}

}  // namespace
