// The brightness and contrast curves every gray level passes through, and the
// binary raster operations as ROP3 codes.
#include <cmath>

#include "draw.h"

BYTE g_abBrightness[256];
BYTE g_abContrast[256];

namespace {

// Both curves are neutral until the first document sets them.
const bool kNeutralCurves = [] {
  for (int i = 0; i < 256; ++i) g_abBrightness[i] = g_abContrast[i] = static_cast<BYTE>(i);
  return true;
}();

void Identity(BYTE table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
}

// The curve exponent for setting `v` (neither the midpoint nor the one above
// it, both of which leave the table unchanged): above the middle a
// growing power of 20^0.02, below it a shrinking one of 5^0.02, the bases held
// in single precision.
double Exponent(LONG v) {
  const float up = std::pow(20.0f, 0.02f);
  const float down = std::pow(5.0f, 0.02f);
  if (v > PXL_LEVEL_MIDPOINT + 1) return std::pow(static_cast<double>(up), v - PXL_LEVEL_MIDPOINT);
  return 1.0 / std::pow(static_cast<double>(down), PXL_LEVEL_MIDPOINT - v);
}

LONG Clamp(LONG v) { return v < PXL_LEVEL_MIN ? PXL_LEVEL_MIN : (v > PXL_LEVEL_MAX ? PXL_LEVEL_MAX : v); }

bool LeavesUnchanged(LONG v) { return v == PXL_LEVEL_MIDPOINT || v == PXL_LEVEL_MIDPOINT + 1; }

}  // namespace

void BuildBrightnessTable(BYTE table[256], LONG value) {
  const LONG v = Clamp(value);
  if (LeavesUnchanged(v)) return Identity(table);
  if (v == PXL_LEVEL_MAX || v == PXL_LEVEL_MIN) {
    for (int i = 0; i < 256; ++i) table[i] = v == PXL_LEVEL_MAX ? 255 : 0;
    table[0] = 0;
    table[255] = 255;
    return;
  }
  const double a = Exponent(v);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(std::floor(255.0 * std::pow(i / 255.0, 1.0 / a)));
  table[0] = 0;
  table[255] = 255;
}

void BuildContrastTable(BYTE table[256], LONG value) {
  // The contrast curve runs the other way: mirror the setting.
  const LONG w = Clamp(PXL_LEVEL_MAX + 1 - value);
  if (LeavesUnchanged(w)) return Identity(table);
  if (w == PXL_LEVEL_MIN) {
    for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 1 : 255;
    return;
  }
  const double a = Exponent(w);
  for (int k = 0; k < 128; ++k)
    table[255 - k] = static_cast<BYTE>(255 - static_cast<int>(std::floor(128.0 * std::pow(k / 128.0, 1.0 / a))));
  for (int i = 0; i < 128; ++i) table[i] = static_cast<BYTE>((256 - table[255 - i]) % 256);
  table[0] = 0;
  table[255] = 255;
}

void BuildGrayTables(const DEVDATA* pdev) {
  BuildBrightnessTable(g_abBrightness, pdev->dm.priv.wBrightness);
  BuildContrastTable(g_abContrast, pdev->dm.priv.wContrast);
}

BYTE Rop2ToRop3(ULONG rop2) {
  static constexpr BYTE kTable[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                      0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
  return kTable[rop2 & 15];
}

DEVDATA* DrawingDevice(SURFOBJ* pso) {
  DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  return IsValidDevData(pdev) ? pdev : nullptr;
}
