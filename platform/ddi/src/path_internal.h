// The engine's own records behind the drawing objects it hands to drivers.
// Each public record is the first member, so a driver's pointer leads back to
// the whole object.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ddi/host.h"
#include "ddi/objects.h"

namespace mfp::ddi {

struct PathRecord {
  FLONG flags;
  std::vector<POINTFIX> points;
};

struct EnginePath {
  PATHOBJ obj{};
  std::vector<PathRecord> records;
  std::size_t next = 0;
};
EnginePath* AsEnginePath(PATHOBJ* ppo);

struct EngineClip {
  CLIPOBJ obj{};
  std::vector<RECTL> rects;  // the region; empty for a trivial clip
  std::size_t next = 0;
};
inline EngineClip* AsEngineClip(CLIPOBJ* pco) { return reinterpret_cast<EngineClip*>(pco); }

struct EngineBrush {
  BRUSHOBJ obj{};
  std::unique_ptr<BYTE[]> realized;  // the driver's realized record
  Device* device = nullptr;
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  ULONG hatch = 0;
};
inline EngineBrush* AsEngineBrush(BRUSHOBJ* pbo) { return reinterpret_cast<EngineBrush*>(pbo); }

struct EngineXlate {
  XLATEOBJ obj{};
  std::vector<ULONG> table;
};

struct EngineXform {
  XFORMOBJ obj{};
  XFORML m{};
};

// Gray level (0 black, 255 white) of a device colour, red in the low byte.
inline BYTE GrayOfRgb(ULONG rgb) {
  const ULONG r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return static_cast<BYTE>((r * 30 + g * 59 + b * 11) / 100);
}

// The 1-bit halftone of every Eng drawing routine: Bayer's 8 x 8 ordered
// dither, a pixel white when its gray exceeds the threshold at its place.
constexpr BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
constexpr int HalftoneThreshold(int level) { return level * 4 + 2; }

// 1 (white) or 0 (black) for gray `g` at device pixel (x, y).
inline int Halftone(int g, LONG x, LONG y) { return g > HalftoneThreshold(kBayer[y & 7][x & 7]) ? 1 : 0; }

// The bit gray `g` gives at every pixel, or -1 when its halftone is a pattern.
constexpr int UniformHalftoneBit(int g) {
  if (g > HalftoneThreshold(63)) return 1;
  if (g <= HalftoneThreshold(0)) return 0;
  return -1;
}
static_assert(UniformHalftoneBit(255) == 1 && UniformHalftoneBit(254) == -1 && UniformHalftoneBit(3) == -1 &&
              UniformHalftoneBit(2) == 0);

}  // namespace mfp::ddi
