// The forward destination in its four stored forms, and the machine
// configuration built from block C and the option status record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "image.h"
#include "setupsettings/codec.h"
#include "setupsettings/config.h"

namespace {

// Copies `count` bytes starting at `at`, so a region can be snapshotted before a call and compared
// with itself afterwards.
std::vector<BYTE> Bytes(const BYTE* at, size_t count) { return std::vector<BYTE>(at, at + count); }

// Gives each test zeroed blocks A, B and C plus the simulated machine's two directory tables, and
// decodes and encodes the forward destination through them.
class ForwardDestinationCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulated machine's directory: One Touch 04 is the fax
    // "WAREHOUSE" P0401234567, Speed Dial 002 the e-mail entry "ACCOUNTS".
    SimDefaultImage(&image_);
    // Both pointers point into image_ rather than owning a copy, so image_ must outlive every
    // Decode that uses them.
    oneTouch_ = SimMemoryAt(image_, 0xC01100);
    speedDial_ = SimMemoryAt(image_, 0xC020D2);
  }
  // Decode and encode work through this view, so every write lands in the fixture's own a_, b_ and
  // c_.
  SettingsBlocks View() { return {a_.data(), b_.data(), c_.data()}; }
  // The two tables are passed so that One Touch and Speed Dial references in block C can be
  // resolved to the entry they name.
  void Decode() { DecodeRxOperation(&rx_, &forward_, View(), oneTouch_, speedDial_); }

  SimImage image_;
  const BYTE* oneTouch_ = nullptr;
  const BYTE* speedDial_ = nullptr;
  std::array<BYTE, 256> a_{};
  std::array<BYTE, 512> b_{};
  std::array<BYTE, 2048> c_{};
  RxOperation rx_{};
  ForwardDestination forward_{};
};

TEST_F(ForwardDestinationCodec, OneTouchReferenceGoesBackAsADirectNumber) {
  // C[1226] holds the entry index here (One Touch 04), and the 0x40 in C[1227] marks the form as a
  // One Touch reference.
  c_[1226] = 4;
  c_[1227] = 0x40;
  // The snapshot covers 4050 bytes from the One Touch table's start.
  const std::vector<BYTE> directoryBefore = Bytes(oneTouch_, 4050);
  Decode();
  EXPECT_EQ(forward_.kind, 0);
  EXPECT_STREQ(forward_.number, "P0401234567");
  EXPECT_EQ(Bytes(oneTouch_, 4050), directoryBefore);  // reading never repairs the directory

  // Mode 0 lets encode write a destination; in the third test, mode 2 (OFF) writes nothing.
  rx_.forwardMode = 0;
  EncodeRxOperation(View(), rx_, forward_);
  // Encode stores the resolved number in the direct form (0x10) rather than the reference, and its
  // length counts digits: 11 for "P0401234567".
  EXPECT_EQ(c_[1227], 0x10);
  EXPECT_EQ(c_[1226], 11);
  // P = 12, 0, 4, 0, 1, 2, 3, 4, 5, 6, 7: two a byte, first in the low nibble.
  EXPECT_EQ(Bytes(c_.data() + 1228, 6), (std::vector<BYTE>{0x0C, 0x04, 0x21, 0x43, 0x65, 0x07}));
  ForwardDestination again;
  // No tables are passed: the direct form is decoded from block C alone, so this shows the number
  // itself was stored.
  DecodeRxOperation(&rx_, &again, View(), nullptr, nullptr);
  EXPECT_STREQ(again.number, "P0401234567");
}

// Speed Dial 002 is an e-mail entry, so the decoded kind is 1 and the address is kept; encoding it
// gives the direct e-mail form 0x11 with the length 20 and the 20 ASCII bytes unpacked from
// C[1228].
TEST_F(ForwardDestinationCodec, SpeedDialReferenceAndDirectEmail) {
  c_[1226] = 2;
  c_[1227] = 0x20;
  Decode();
  EXPECT_EQ(forward_.kind, 1);
  EXPECT_STREQ(forward_.email, "accounts@example.com");
  rx_.forwardMode = 1;
  EncodeRxOperation(View(), rx_, forward_);
  EXPECT_EQ(c_[1227], 0x11);
  EXPECT_EQ(c_[1226], 20);
  EXPECT_EQ(std::memcmp(c_.data() + 1228, "accounts@example.com", 20), 0);
  Decode();
  EXPECT_STREQ(forward_.email, "accounts@example.com");
}

TEST_F(ForwardDestinationCodec, NothingIsWrittenForOffOrAnEmptyDestination) {
  // The two bytes after the reference are arbitrary filler, checked to show that encode doesn't
  // touch bytes past the form byte either.
  const BYTE stored[4] = {3, 0x40, 0xAA, 0xBB};  // One Touch 03
  std::memcpy(c_.data() + 1226, stored, 4);
  Decode();
  rx_.forwardMode = 2;  // OFF(4)
  EncodeRxOperation(View(), rx_, forward_);
  EXPECT_EQ(Bytes(c_.data() + 1226, 4), Bytes(stored, 4));
  rx_.forwardMode = 0;
  ForwardDestination empty{};
  // A destination with no number and no address writes nothing even though mode 0 would otherwise
  // write one.
  EncodeRxOperation(View(), rx_, empty);
  EXPECT_EQ(Bytes(c_.data() + 1226, 4), Bytes(stored, 4));

  // References outside their tables and direct lengths beyond the field
  // decode as no destination.
  for (const std::array<BYTE, 2> form : {std::array<BYTE, 2>{0, 0x40}, std::array<BYTE, 2>{28, 0x40},
                                         std::array<BYTE, 2>{101, 0x20}, std::array<BYTE, 2>{31, 0x00},
                                         std::array<BYTE, 2>{65, 0x01}}) {
    // Index 0 and index 28 fall outside the One Touch table, 101 falls outside Speed Dial, and
    // lengths 31 and 65 overrun the direct fields.
    c_[1226] = form[0];
    c_[1227] = form[1];
    Decode();
    EXPECT_STREQ(forward_.number, "");
    EXPECT_STREQ(forward_.email, "");
  }
}

// Feeds six option status records through one block C; g_machineConfig is global, so the cases run
// in order and the last one relies on the one before it.
TEST(MachineConfigurationBuild, OptionStatusAndKitBits) {
  struct Case {
    BYTE option1, option2, option5, option6;
    BYTE trays, bypass, separator, shift;
  };
  // Per this table, option5 0x08 gives a separator, 0x04 a shift and 0x0C both; option6 0x20 gives
  // a Multi-Bypass, 0x10 none.
  const Case cases[] = {
      {0x00, 0x40, 0x00, 0x20, 5, 1, 0, 0},
      {0x70, 0x00, 0x08, 0x10, 4, 0, 1, 0},
      {0x60, 0x00, 0x04, 0x20, 3, 1, 0, 1},
      {0x40, 0x00, 0x0C, 0x10, 2, 0, 1, 1},
      {0x80, 0x00, 0x00, 0x20, 0, 1, 0, 0},
      {0x00, 0x00, 0x00, 0x30, 0, 1, 0, 0},  // neither bypass state: as it was
  };
  std::array<BYTE, 2048> c{};
  // Together with the 0x20 used below, this shows 0x01 as ADF, 0x10 as the PCL6 kit, 0x20 as the
  // PCL NIC kit and 0x40 as the FNIC kit.
  c[788] = 0x51;  // ADF, PCL6 kit, FNIC kit
  // Per the checks below, C[4] is fax memory, C[6] PCL6 memory and C[8] copier memory.
  c[4] = 8, c[6] = 32, c[8] = 64;
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.option1));
    // The record is zeroed for every case, so only the four bytes set on the next line differ.
    std::array<BYTE, 23> options{};
    options[1] = k.option1, options[2] = k.option2, options[5] = k.option5, options[6] = k.option6;
    BuildMachineConfiguration(c.data(), options.data());
    EXPECT_EQ(g_machineConfig.optionTrays, k.trays);
    EXPECT_EQ(g_machineConfig.multiBypass, k.bypass);
    EXPECT_EQ(g_machineConfig.separator, k.separator);
    EXPECT_EQ(g_machineConfig.shift, k.shift);
  }
  // The kit bits come from C[788], which no case changes, so checking them once after the loop is
  // enough.
  EXPECT_EQ(g_machineConfig.adfInstalled, 1);
  EXPECT_EQ(g_machineConfig.pcl6Kit, 1);
  EXPECT_EQ(g_machineConfig.pclNicKit, 0);
  EXPECT_EQ(g_machineConfig.fnicKit, 1);
  EXPECT_EQ(g_machineConfig.pcl6Memory, 32u);
  EXPECT_EQ(g_machineConfig.faxMemory, 8u);
  EXPECT_EQ(g_machineConfig.copierMemory, 64u);
  c[788] = 0x20;
  BuildMachineConfiguration(c.data(), std::array<BYTE, 23>{}.data());
  // C[6] still holds 32, yet the build reports no PCL6 memory without the kit bit.
  EXPECT_EQ(g_machineConfig.pcl6Memory, 0u);  // no PCL6 kit, no PCL6 memory
  EXPECT_EQ(g_machineConfig.pclNicKit, 1);
}

}  // namespace
