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

}  // namespace mfp::ddi
