/*
 * Describes which bytes and bits of each settings block (A, B and C) the settings code uses. Each
 * OccupiedRange gives an inclusive offset range, a bit mask for the bytes in it and a read-only
 * flag. BlockOccupancy returns a block's table, and OccupiedBits and WritableBits give the used
 * bits at one offset, the second leaving out read-only ranges. Compile-time checks keep each table
 * ordered, free of overlaps and inside its block's size.
 */
#include "setupsettings/occupancy.h"

#include "machinelink/records.h"

namespace {

constexpr OccupiedRange kBlockARanges[] = {
    {4, 4, 0x08, false},   {6, 6, 0x50, false},   {45, 45, 0x0E, false}, {46, 46, 0x30, false},
    {47, 47, 0xF0, false}, {48, 48, 0x0F, false}, {60, 60, 0x0F, true},  {64, 64, 0xFF, false},
    {65, 65, 0xFF, false}, {66, 66, 0x81, false}, {68, 68, 0xFC, false}, {69, 69, 0xC0, false},
    {70, 70, 0x7F, false}, {71, 71, 0x03, false},
};

constexpr OccupiedRange kBlockBRanges[] = {
    {3, 3, 0xFF, true},       {21, 31, 0xFF, false},    {32, 34, 0xFF, false},   {35, 39, 0xFF, false},
    {40, 46, 0xFF, false},    {48, 53, 0xFF, false},    {54, 54, 0xFF, false},   {55, 55, 0xFF, false},
    {68, 79, 0xFF, false},    {80, 80, 0xFF, false},    {99, 104, 0xFF, true},   {111, 119, 0xFF, true},
    {186, 188, 0xFF, false},  {189, 249, 0xFF, false},  {258, 261, 0xFF, false}, {266, 305, 0xFF, false},
    {411, 411, 0xFF, false},
};

constexpr OccupiedRange kBlockCRanges[] = {
    {0, 3, 0xFF, true},         {4, 4, 0xFF, true},         {6, 6, 0xFF, true},         {8, 8, 0xFF, true},
    {73, 126, 0xFF, false},     {190, 193, 0xFF, false},    {197, 368, 0xFF, false},    {369, 531, 0xFF, false},
    {542, 556, 0xFF, false},    {557, 621, 0xFF, false},    {626, 635, 0xFF, false},    {670, 674, 0xFF, false},
    {679, 683, 0xFF, false},    {749, 749, 0xFF, false},    {751, 751, 0xFF, false},    {788, 788, 0x71, true},
    {1226, 1291, 0xFF, false},
};

// Every range is in offset order and ends inside its block.
template <size_t N>
constexpr bool RangesFit(const OccupiedRange (&ranges)[N], DWORD blockSize) {
  for (size_t i = 0; i < N; ++i) {
    // Example: {21, 31} followed by {32, 34} passes, but {21, 32} followed by {32, 34} fails
    // because 32 is not past 32.
    if (ranges[i].first > ranges[i].last || ranges[i].last >= blockSize) return false;
    if (i > 0 && ranges[i].first <= ranges[i - 1].last) return false;
  }
  return true;
}
static_assert(RangesFit(kBlockARanges, kSettingsASize));
static_assert(RangesFit(kBlockBRanges, kSettingsBSize));
static_assert(RangesFit(kBlockCRanges, kSettingsCSize));

template <size_t N>
constexpr OccupancyList ListOf(const OccupiedRange (&ranges)[N]) {
  // OccupancyList carries a pointer to the static table and its length as an int.
  return OccupancyList{ranges, static_cast<int>(N)};
}

BYTE Bits(SettingsBlockId block, int offset, bool writableOnly) {
  const OccupancyList list = BlockOccupancy(block);
  BYTE bits = 0;
  for (int i = 0; i < list.count; ++i) {
    const OccupiedRange& r = list.ranges[i];
    // Because ranges never overlap, at most one mask is taken. In block A, offset 60 gives 0x0F
    // for OccupiedBits and 0 for WritableBits (read-only), and offset 5 gives 0 for both.
    if (offset >= r.first && offset <= r.last && !(writableOnly && r.readOnly)) bits |= r.mask;
  }
  return bits;
}

}  // namespace

OccupancyList BlockOccupancy(SettingsBlockId block) {
  switch (block) {
    case kBlockA: return ListOf(kBlockARanges);
    case kBlockB: return ListOf(kBlockBRanges);
    case kBlockC: return ListOf(kBlockCRanges);
  }
  // Reached only for an id that is not one of the three blocks; the empty list makes Bits return
  // 0.
  return OccupancyList{nullptr, 0};
}

BYTE OccupiedBits(SettingsBlockId block, int offset) { return Bits(block, offset, false); }

BYTE WritableBits(SettingsBlockId block, int offset) { return Bits(block, offset, true); }
