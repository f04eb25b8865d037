// For random blocks, decoding every record and encoding it back changes no
// bit outside the occupancy index and no read-only bit, whether the encode
// goes back into the same blocks or, as in the upload merge, into other
// blocks fetched from the machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "setupsettings/model.h"
#include "setupsettings/occupancy.h"

namespace {

struct Blocks {
  std::array<BYTE, 256> a;
  std::array<BYTE, 512> b;
  std::array<BYTE, 2048> c;
  SettingsBlocks View() { return {a.data(), b.data(), c.data()}; }
};

struct Tables {
  std::array<BYTE, 27 * 150> oneTouch;
  std::array<BYTE, 9900> speedDial;
};

template <size_t N>
void Fill(std::array<BYTE, N>* bytes, std::mt19937* random) {
  for (BYTE& x : *bytes) x = static_cast<BYTE>((*random)());
}

void RandomBlocks(Blocks* blocks, std::mt19937* random) {
  Fill(&blocks->a, random);
  Fill(&blocks->b, random);
  Fill(&blocks->c, random);
  // Small values are the interesting ones for choices and lengths: give
  // every byte a good chance of being in range.
  for (BYTE& x : blocks->b)
    if ((*random)() % 2) x %= 8;
  for (BYTE& x : blocks->c)
    if ((*random)() % 3 == 0) x %= 70;
}

// Every bit that differs between `before` and `after` is one the index
// lets a record write; returns the first offending offset or -1.
template <size_t N>
int FirstForeignChange(SettingsBlockId id, const std::array<BYTE, N>& before, const std::array<BYTE, N>& after) {
  for (size_t i = 0; i < N; ++i)
    if ((before[i] ^ after[i]) & ~WritableBits(id, static_cast<int>(i))) return static_cast<int>(i);
  return -1;
}

MachineConfiguration ConfigFor(Blocks* blocks, const BYTE* options, int variant) {
  // Cover all four combinations of the ADF and the FNIC kit.
  blocks->c[788] = static_cast<BYTE>((blocks->c[788] & ~0x41) | (variant & 1) | ((variant & 2) << 5));
  BuildMachineConfiguration(blocks->c.data(), options);
  return g_machineConfig;
}

TEST(SettingsProperty, EncodingDecodedRecordsTouchesOnlyTheOccupancyIndexAndIsStable) {
  std::mt19937 random(20261215);
  static Tables tables;
  static SettingsModel model, again;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    Blocks blocks;
    RandomBlocks(&blocks, &random);
    Fill(&tables.oneTouch, &random);
    Fill(&tables.speedDial, &random);
    std::array<BYTE, 23> options;
    Fill(&options, &random);
    const MachineConfiguration config = ConfigFor(&blocks, options.data(), round % 4);
    const BYTE region = static_cast<BYTE>(random() % 6);
    const Blocks original = blocks;

    const SettingsSources from{blocks.View(), tables.oneTouch.data(), tables.speedDial.data()};
    DecodeSettingsModel(&model, from, region, config);
    EncodeSettingsModel(blocks.View(), model, config);
    EXPECT_EQ(FirstForeignChange(kBlockA, original.a, blocks.a), -1);
    EXPECT_EQ(FirstForeignChange(kBlockB, original.b, blocks.b), -1);
    EXPECT_EQ(FirstForeignChange(kBlockC, original.c, blocks.c), -1);

    // A second round trip changes nothing more: what encode writes decodes
    // to the same record.
    const Blocks once = blocks;
    DecodeSettingsModel(&again, from, region, config);
    EncodeSettingsModel(blocks.View(), again, config);
    EXPECT_EQ(blocks.a, once.a);
    EXPECT_EQ(blocks.b, once.b);
    EXPECT_EQ(blocks.c, once.c);
  }
}

TEST(SettingsProperty, MergingIntoOtherBlocksKeepsTheirUnownedBits) {
  std::mt19937 random(77);
  static Tables tables;
  static SettingsModel model;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    Blocks stored, fetched;
    RandomBlocks(&stored, &random);
    RandomBlocks(&fetched, &random);
    Fill(&tables.oneTouch, &random);
    Fill(&tables.speedDial, &random);
    std::array<BYTE, 23> options;
    Fill(&options, &random);
    const MachineConfiguration config = ConfigFor(&fetched, options.data(), round % 4);
    const Blocks machine = fetched;

    DecodeSettingsModel(&model, {stored.View(), tables.oneTouch.data(), tables.speedDial.data()},
                        static_cast<BYTE>(round % 5), config);
    EncodeSettingsModel(fetched.View(), model, config);
    EXPECT_EQ(FirstForeignChange(kBlockA, machine.a, fetched.a), -1);
    EXPECT_EQ(FirstForeignChange(kBlockB, machine.b, fetched.b), -1);
    EXPECT_EQ(FirstForeignChange(kBlockC, machine.c, fetched.c), -1);
  }
}

// The index itself: its named examples of unowned bits are unowned, and its
// read-only bytes are never writable.
TEST(SettingsProperty, OccupancyIndexMatchesItsExamples) {
  EXPECT_EQ(OccupiedBits(kBlockA, 70), 0x7F);  // bit 7 is the machine's
  for (int i = 0; i < 3; ++i) EXPECT_EQ(OccupiedBits(kBlockB, i), 0);
  EXPECT_EQ(OccupiedBits(kBlockB, 3), 0xFF);
  EXPECT_EQ(WritableBits(kBlockB, 3), 0);
  EXPECT_EQ(WritableBits(kBlockC, 788), 0);
  EXPECT_EQ(OccupiedBits(kBlockC, 788), 0x71);
  EXPECT_EQ(WritableBits(kBlockA, 60), 0);
  EXPECT_EQ(WritableBits(kBlockC, 1291), 0xFF);
  EXPECT_EQ(OccupiedBits(kBlockC, 1292), 0);
  EXPECT_EQ(OccupiedBits(kBlockB, 47), 0);
}

}  // namespace
