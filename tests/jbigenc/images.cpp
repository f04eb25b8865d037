/*
 * Builds repeatable one-bit test pages for the encoder tests. MakeImage allocates a zeroed bitmap
 * of width / 8 bytes per line and fills it according to the pattern. It seeds one mt19937 from the
 * seed, so the same arguments always give the same bits. The text and sparse patterns draw through
 * SetPixel, which drops points off the page, while the halftone thresholds a smooth tone against a
 * 4x4 ordered-dither matrix. PatternName gives each pattern a printable name for test output.
 */
#include "images.h"

#include <cmath>
#include <random>

namespace {

// Sets a pixel black, most significant bit first within its byte. Points outside the page are
// ignored, so the drawing code may run past the edges; for example, x = 10 sets bit 0x20 of byte 1
// of line y.
void SetPixel(TestImage& img, std::uint32_t x, std::uint32_t y) {
  if (x < img.width && y < img.height)
    img.bits[std::size_t{y} * img.LineBytes() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// Lines of "words": short runs of glyph-sized blocks filled with strokes,
// the way a page of text looks to the coder.
void DrawText(TestImage& img, std::mt19937& rng) {
  const std::uint32_t lineHeight = 24, glyph = 12;
  // Text lines start 8 rows down and step by 24, and a line is drawn only if it fits whole, so a
  // page shorter than 32 rows stays white.
  for (std::uint32_t top = 8; top + lineHeight <= img.height; top += lineHeight) {
    std::uint32_t x = 16;
    while (x + glyph < img.width) {
      const std::uint32_t letters = 2 + rng() % 8;
      for (std::uint32_t l = 0; l < letters && x + glyph < img.width; ++l, x += glyph) {
        const std::uint32_t strokes = 2 + rng() % 3;
        for (std::uint32_t s = 0; s < strokes; ++s) {
          const bool vertical = rng() % 2;
          // pos stays below the glyph width minus the two-pixel stroke; a vertical stroke runs 4
          // to 19 rows, and a horizontal one sits pos rows below the line top.
          const std::uint32_t pos = rng() % (glyph - 2), len = 4 + rng() % (lineHeight - 8);
          for (std::uint32_t t = 0; t < (vertical ? len : glyph - 2); ++t)
            for (std::uint32_t w = 0; w < 2; ++w)
              vertical ? SetPixel(img, x + pos + w, top + t) : SetPixel(img, x + t, top + pos % 16 + w);
        }
      }
      x += glyph;  // space between words
    }
  }
}

// Ordered dither of a smooth two-dimensional tone, as a scanned photo.
void DrawHalftone(TestImage& img) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      // The tone ranges from 0.05 to 0.95; times 16 it is compared with thresholds of 0.5 to 15.5,
      // so a darker tone sets more of each 4x4 cell.
      const double tone = 0.5 + 0.45 * std::sin(x / 97.0) * std::cos(y / 53.0);
      if (tone * 16 > kBayer[y % 4][x % 4] + 0.5) SetPixel(img, x, y);
    }
}

}  // namespace

const char* PatternName(Pattern p) {
  switch (p) {
    case Pattern::White: return "white";
    case Pattern::Black: return "black";
    case Pattern::Random: return "random";
    case Pattern::Sparse: return "sparse";
    case Pattern::Text: return "text";
    case Pattern::Halftone: return "halftone";
  }
  return "?";
}

TestImage MakeImage(Pattern p, std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  TestImage img;
  img.width = width;
  img.height = height;
  img.bits.assign(std::size_t{width / 8} * height, 0);
  std::mt19937 rng(seed);
  switch (p) {
    case Pattern::White: break;
    case Pattern::Black:
      for (auto& b : img.bits) b = 0xFF;
      break;
    case Pattern::Random:
      for (auto& b : img.bits) b = static_cast<std::uint8_t>(rng());
      break;
    case Pattern::Sparse:
      // Sets about one pixel in fifty; repeated draws can land on the same pixel, so fewer may end
      // up set.
      for (std::uint32_t i = 0; i < width * height / 50; ++i) SetPixel(img, rng() % width, rng() % height);
      break;
    case Pattern::Text: DrawText(img, rng); break;
    case Pattern::Halftone: DrawHalftone(img); break;
  }
  return img;
}
