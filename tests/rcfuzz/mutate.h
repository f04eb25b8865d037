// Deterministic mutations shared by the resource compiler's and the picture
// loader's fuzz targets, so that a replay finds the same inputs every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_random.h"

namespace rcfuzz {

using fuzz::Random;
using fuzz::ReadFile;

constexpr std::uint32_t kEdgeValues[] = {0, 1, 2, 3, 4, 8, 12, 16, 24, 32, 40, 0x7F, 0x80, 0xFF, 0x100,
                                         0x7FFF, 0x8000, 0xFFFF, 0x10000, 100000, 0x7FFFFFFF, 0x80000000u,
                                         0xFFFFFFFFu, 0xFFFFFFFEu};

// Sets a little-endian field of 1, 2 or 4 bytes at `at` to an edge value.
inline void PutEdge(std::vector<std::uint8_t>& f, std::size_t at, Random& r) {
  const std::uint32_t v = kEdgeValues[r.Below(sizeof kEdgeValues / sizeof kEdgeValues[0])];
  static constexpr std::uint32_t kWidths[] = {1, 2, 4};
  const std::uint32_t width = kWidths[r.Below(3)];
  for (std::uint32_t b = 0; b < width && at + b < f.size(); ++b) f[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// One to four edits: a flipped bit, a random byte or an edge value, mostly
// inside the spots [start, start + length) that matter for the format.
inline void MutateBytes(std::vector<std::uint8_t>& f, Random& r,
                        const std::vector<std::pair<std::size_t, std::size_t>>& spots) {
  const std::uint32_t edits = 1 + r.Below(4);
  for (std::uint32_t k = 0; k < edits && !f.empty(); ++k) {
    std::size_t at;
    if (!spots.empty() && r.Below(4) != 0) {
      const auto& [start, length] = spots[r.Below(spots.size())];
      at = start + r.Below(length ? length : 1);
    } else {
      at = r.Below(f.size());
    }
    if (at >= f.size()) continue;
    switch (r.Below(4)) {
      case 0: f[at] ^= static_cast<std::uint8_t>(1u << r.Below(8)); break;
      case 1: f[at] = static_cast<std::uint8_t>(r.Next()); break;
      default: PutEdge(f, at, r);
    }
  }
}

}  // namespace rcfuzz
