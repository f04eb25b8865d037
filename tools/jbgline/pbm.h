// Reading of portable bitmaps (PBM), plain (P1) and raw (P4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Bitmap {
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;
  std::uint32_t lineBytes = 0;   // (width + 7) / 8; unused low bits of a line's last byte are 0
  std::vector<std::uint8_t> bits;  // 1 = black, most significant bit first
};

// Parses the first image of a PBM file. Answers false with a message in
// `error` for a malformed or truncated file, or for dimensions over `maxSide`.
bool ReadPbm(const std::vector<std::uint8_t>& file, std::uint32_t maxSide, Bitmap& out, std::string& error);
