// Test images for the line encoder: one bit per pixel, MSB first, whole
// bytes per line, 1 = black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestImage {
  std::uint32_t width = 0;  // pixels, a multiple of 8
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bits;  // height lines of width / 8 bytes

  std::uint32_t LineBytes() const { return width / 8; }
  const std::uint8_t* Line(std::uint32_t y) const { return bits.data() + std::size_t{y} * LineBytes(); }
};

enum class Pattern { White, Black, Random, Sparse, Text, Halftone };

const char* PatternName(Pattern p);

// Builds a page of the given kind; the same arguments give the same page.
TestImage MakeImage(Pattern p, std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1);
