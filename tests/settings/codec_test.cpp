// The settings records against hand-made blocks: the conventions of the
// fields, their defaults for stored values out of range, and the edge
// cases of the paper priority, addresses, times, passwords and counters.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "setupsettings/codec.h"
#include "setupsettings/config.h"

namespace {

// Stores a 16-bit value low byte first, matching the word layout the codec reads.
void PutWord(BYTE* at, unsigned value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

std::vector<BYTE> Bytes(const BYTE* at, size_t count) { return std::vector<BYTE>(at, at + count); }

// Sets only the two fields the paper priority depends on in these tests; every other field is
// zero.
MachineConfiguration Config(BYTE optionTrays, BYTE multiBypass) {
  MachineConfiguration config{};
  config.optionTrays = optionTrays;
  config.multiBypass = multiBypass;
  return config;
}

class SettingsCodec : public ::testing::Test {
 protected:
  // The three blocks start zeroed. View passes pointers to them, so the encoders write into the
  // same arrays the tests check.
  SettingsBlocks View() { return {a_.data(), b_.data(), c_.data()}; }
  std::array<BYTE, 256> a_{};
  std::array<BYTE, 512> b_{};
  std::array<BYTE, 2048> c_{};
};

TEST_F(SettingsCodec, AutomaticResetOffIsSixAndRoundTrips) {
  // A stored 6 means off. Decoding it gives time 1, and encoding off writes 6 back over the 0.
  b_[35] = 6;
  MachineSetting m;
  DecodeMachineSetting(&m, View());
  EXPECT_EQ(m.autoResetOn, 0);
  EXPECT_EQ(m.autoResetTime, 1);
  b_[35] = 0;
  EncodeMachineSetting(View(), m);
  EXPECT_EQ(b_[35], 6);

  // A stored value above 6 is on with "1 min".
  b_[35] = 9;
  DecodeMachineSetting(&m, View());
  EXPECT_EQ(m.autoResetOn, 1);
  EXPECT_EQ(m.autoResetTime, 1);
}

TEST_F(SettingsCodec, AutoShutOffZeroIsOffAndOutOfRangeIsThirtyMinutes) {
  struct Case {
    BYTE stored;
    BYTE on;
    INT minutes;
    BYTE encoded;
  };
  // A stored 0 is off with a 30-minute default and encodes as 0. Values from 15 to 240 are kept.
  // Both 10 and 241 are out of range, so they turn on with 30 and encode as 30.
  for (const Case& k : {Case{0, 0, 30, 0}, Case{10, 1, 30, 30}, Case{15, 1, 15, 15}, Case{240, 1, 240, 240},
                        Case{241, 1, 30, 30}}) {
    SCOPED_TRACE(k.stored);
    b_[37] = k.stored;
    MachineSetting m;
    DecodeMachineSetting(&m, View());
    EXPECT_EQ(m.autoShutOffOn, k.on);
    EXPECT_EQ(m.autoShutOffTime, k.minutes);
    EncodeMachineSetting(View(), m);
    EXPECT_EQ(b_[37], k.encoded);
  }
}

TEST_F(SettingsCodec, OutOfRangeStoredValuesTakeTheirDefaults) {
  // Each of these is out of range. Energy saving B[36] = 0 becomes 15, B[38] = 2 becomes ADF
  // density mode 0, B[39] = 5 becomes print density 3, and B[80] = 20 becomes language 0.
  b_[36] = 0, b_[38] = 2, b_[39] = 5, b_[80] = 20;
  c_[0] = c_[1] = c_[2] = 0;
  c_[3] = 0x80;
  MachineSetting m;
  DecodeMachineSetting(&m, View());
  EXPECT_EQ(m.energySaving, 15u);
  EXPECT_EQ(m.adfDensityMode, 0);
  EXPECT_EQ(m.printDensity, 3);
  EXPECT_EQ(m.language, 0);
  EXPECT_EQ(m.languageMask, 1u);  // no language in C[0..2]: language 0 only

  // Each out-of-range byte takes its default: B[24] = 3 gives priority 0, B[25] = 3 gives level A
  // 1, B[26] = 0 gives level M 3, B[30] = 2 gives binding 1, and B[31] = 21 gives margin 10. The
  // erase widths 4 and 21 become 10, while 20 is kept.
  b_[24] = 3, b_[25] = 3, b_[26] = 0, b_[30] = 2, b_[31] = 21, b_[32] = 4, b_[33] = 21, b_[34] = 20;
  CopySetting1 c1;
  DecodeCopySetting1(&c1, b_.data(), 0, Config(0, 0));
  EXPECT_EQ(c1.densityPriority, 0);
  EXPECT_EQ(c1.densityLevelA, 1);
  EXPECT_EQ(c1.densityLevelM, 3);
  EXPECT_EQ(c1.bindingPosition, 1);
  EXPECT_EQ(c1.margin, 10);
  EXPECT_EQ((std::vector<int>{c1.eraseWidth[0], c1.eraseWidth[1], c1.eraseWidth[2]}), (std::vector<int>{10, 10, 20}));

  // A stored server timeout of 121 decodes as 5.
  c_[749] = 121;
  NetworkFax n;
  DecodeNetworkFax(&n, View());
  EXPECT_EQ(n.serverTimeout, 5);
}

TEST_F(SettingsCodec, PaperDefaultsFollowTheRegion) {
  // Tray unit 2, size mode 2 and paper type 3 are out of range. The custom size is outside its
  // limits on both axes.
  b_[40] = 2, b_[41] = 0, b_[42] = 1, b_[45] = 2, b_[46] = 3;
  PutWord(b_.data() + 258, 300);  // Y above 297
  PutWord(b_.data() + 260, 139);  // X below 140
  PaperSource p;
  // In region 1, the default custom size is 216 by 279.
  DecodePaperSource(&p, b_.data(), 1);
  EXPECT_EQ((std::vector<int>{p.trayUnit[0], p.trayUnit[1], p.trayUnit[2]}), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(p.mpSizeMode, 0);
  EXPECT_EQ(p.paperType, 0);
  EXPECT_EQ(p.customX, 216);
  EXPECT_EQ(p.customY, 279);
  // In region 3, the out-of-range tray unit becomes 1 and the custom size becomes 195 by 270.
  DecodePaperSource(&p, b_.data(), 3);
  EXPECT_EQ(p.trayUnit[0], 1);
  EXPECT_EQ(p.customX, 195);
  EXPECT_EQ(p.customY, 270);

  // Y is stored first, X second.
  p.customX = 0x1B0;
  p.customY = 0x0128;
  // 0x128 (296) is written before 0x1B0 (432), each value low byte first.
  EncodePaperSource(b_.data(), p);
  EXPECT_EQ(Bytes(b_.data() + 258, 4), (std::vector<BYTE>{0x28, 0x01, 0xB0, 0x01}));

  // B[3] holds the region. A stored 5 reads as region 0, and 4 is kept.
  ReadRegionCode((b_[3] = 5, b_.data()));
  EXPECT_EQ(g_regionCode, 0);
  ReadRegionCode((b_[3] = 4, b_.data()));
  EXPECT_EQ(g_regionCode, 4);
}

TEST_F(SettingsCodec, ApsBytesSplitIntoEnableAndMode) {
  const BYTE stored[6] = {0, 1, 2, 3, 0, 2};
  std::memcpy(b_.data() + 48, stored, 6);
  PaperSource p;
  // Stored byte 0 gives enable 1 and mode 0, 1 gives enable 0, and 2 gives mode 1. The
  // out-of-range 3 decodes like 0, so it is written back as 0.
  DecodePaperSource(&p, b_.data(), 0);
  EXPECT_EQ(Bytes(p.apsEnable, 6), (std::vector<BYTE>{1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(Bytes(p.apsMode, 6), (std::vector<BYTE>{0, 0, 1, 0, 0, 1}));
  EncodePaperSource(b_.data(), p);
  EXPECT_EQ(Bytes(b_.data() + 48, 6), (std::vector<BYTE>{0, 1, 2, 0, 0, 2}));
}

TEST_F(SettingsCodec, PaperPriorityDropsWhatIsNotInstalled) {
  struct Case {
    BYTE stored;
    BYTE region;
    BYTE optionTrays;
    BYTE multiBypass;
    BYTE decoded;
  };
  // The defaults are 6 in region 0 and 14 in region 1. The out-of-range value 22 also takes the
  // default.
  const Case cases[] = {
      {21, 0, 5, 0, 6},    // Multi-Bypass without the unit: the region's default
      {21, 1, 5, 0, 14},
      {21, 0, 0, 1, 21},   // kept when installed
      {20, 0, 4, 1, 6},    // Tray 5 with trays 2..4
      {19, 1, 4, 1, 19},   // Tray 4 with trays 2..4
      {19, 1, 3, 1, 14},
      {18, 0, 2, 0, 6},
      {17, 0, 2, 0, 17},
      {17, 0, 0, 0, 6},
      {16, 1, 0, 0, 16},   // the MP tray is always there
      {22, 1, 5, 1, 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.stored) << " trays " << int(k.optionTrays));
    b_[22] = k.stored;
    CopySetting1 c1;
    DecodeCopySetting1(&c1, b_.data(), k.region, Config(k.optionTrays, k.multiBypass));
    EXPECT_EQ(c1.paperPriority, k.decoded);
  }
}

TEST_F(SettingsCodec, MultiBypassListPositionIsWrittenAsItsOwnValue) {
  // With trays 2..4 the list holds 16 sizes, MP Tray, Tray 2..4, then
  // Multi-Bypass at position 20.
  EXPECT_EQ(MultiBypassListPosition(4), 20);
  // Four counts show the rule: 0 trays gives 17, 3 gives 19 (trays 2 and 3), 4 gives 20 (trays 2
  // to 4) and 5 gives 21 (trays 2 to 5).
  EXPECT_EQ(MultiBypassListPosition(0), 17);
  EXPECT_EQ(MultiBypassListPosition(3), 19);
  EXPECT_EQ(MultiBypassListPosition(5), 21);
  CopySetting1 c1{};
  c1.paperPriority = 20;
  c1.densityLevelM = 3;
  // With the Multi-Bypass unit and trays 2 to 4, list position 20 is Multi-Bypass, which is stored
  // as 21.
  EncodeCopySetting1(b_.data(), c1, Config(4, 1));
  EXPECT_EQ(b_[22], 21);
  // Without the unit position 20 is Tray 5 and goes as it stands.
  EncodeCopySetting1(b_.data(), c1, Config(5, 0));
  EXPECT_EQ(b_[22], 20);
}

TEST_F(SettingsCodec, AddressesKeepNetworkOrderAndTheirLengthBytes) {
  NetworkFax n{};
  // The address is stored as a length byte 4 at C[542], then its octets in network order.
  n.ipAddress = 0xC0A8010A;  // 192.168.1.10
  n.subnetMask = 0;
  n.gateway = 0xC0A80101;
  c_[547] = 4;
  EncodeNetworkFax(View(), n);
  EXPECT_EQ(Bytes(c_.data() + 542, 5), (std::vector<BYTE>{4, 192, 168, 1, 10}));
  // A zero subnet mask writes a length of 0 over the stored 4 and zeros all five bytes. The
  // gateway gets length 4 at C[552].
  EXPECT_EQ(Bytes(c_.data() + 547, 5), (std::vector<BYTE>{0, 0, 0, 0, 0}));
  EXPECT_EQ(c_[552], 4);
  c_[542] = 0;  // decode ignores the length byte
  NetworkFax back;
  DecodeNetworkFax(&back, View());
  EXPECT_EQ(back.ipAddress, 0xC0A8010Au);
  EXPECT_EQ(back.gateway, 0xC0A80101u);

  // The printer's addresses have no length bytes; DHCP is any mode but 2.
  NetworkPrinter p{1, 0x0A000001, 0xFFFFFF00, 0};
  EncodeNetworkPrinter(b_.data(), p);
  EXPECT_EQ(Bytes(b_.data() + 68, 8), (std::vector<BYTE>{10, 0, 0, 1, 255, 255, 255, 0}));
  EXPECT_EQ(b_[411], 2);
  p.addressMode = 0;
  EncodeNetworkPrinter(b_.data(), p);
  EXPECT_EQ(b_[411], 1);
  b_[411] = 7;
  DecodeNetworkPrinter(&p, b_.data());
  EXPECT_EQ(p.addressMode, 0);
}

TEST_F(SettingsCodec, TimesAreWordsOfHoursAndMinutes) {
  RxOperation rx{};
  ForwardDestination forward{};
  rx.onHour = 23, rx.onMinute = 59, rx.offHour = 0, rx.offMinute = 1, rx.forwardMode = 2, rx.rings = 1;
  rx.onTimeSet = 1;
  EncodeRxOperation(View(), rx, forward);
  // Each time is a word holding the hour in bits 15 to 11 and the minutes in bits 10 to 5. 23:59
  // is (23 << 11) | (59 << 5) = 0xBF60, stored 0x60, 0xBF; 00:01 is 0x0020. With only the on time
  // set, the flags byte is 0x40.
  EXPECT_EQ(Bytes(c_.data() + 632, 4), (std::vector<BYTE>{0x60, 0xBF, 0x20, 0x00}));
  EXPECT_EQ(c_[627], 0x40);
  RxOperation back;
  DecodeRxOperation(&back, &forward, View(), nullptr, nullptr);
  EXPECT_EQ(back.onHour, 23);
  EXPECT_EQ(back.onMinute, 59);
  EXPECT_EQ(back.onTimeSet, 1);
  EXPECT_EQ(back.offTimeSet, 0);
}

TEST_F(SettingsCodec, OnlyAFourDigitMemoryRxPasswordIsStored) {
  RxOperation rx{};
  ForwardDestination forward{};
  rx.forwardMode = 2;
  rx.offTimeSet = 1;
  std::strcpy(rx.password, "0427");
  c_[627] = 0x1F;  // the flags byte is rebuilt whole
  EncodeRxOperation(View(), rx, forward);
  // The password is stored as length 4, then a flags byte of 0xA0 with the off time set, then the
  // four digits.
  EXPECT_EQ(Bytes(c_.data() + 626, 6), (std::vector<BYTE>{4, 0xA0, '0', '4', '2', '7'}));
  RxOperation back;
  DecodeRxOperation(&back, &forward, View(), nullptr, nullptr);
  EXPECT_STREQ(back.password, "0427");
  EXPECT_EQ(back.passwordSet, 1);

  std::strcpy(rx.password, "123");
  rx.offTimeSet = 0;
  // A password of other than four digits writes length 0, a cleared flags byte and zeroed
  // characters.
  EncodeRxOperation(View(), rx, forward);
  EXPECT_EQ(Bytes(c_.data() + 626, 6), (std::vector<BYTE>{0, 0, 0, 0, 0, 0}));

  // Without the password bit the characters are not the password.
  std::memcpy(c_.data() + 626, "\x04\x00" "9999", 6);
  DecodeRxOperation(&back, &forward, View(), nullptr, nullptr);
  EXPECT_STREQ(back.password, "");
}

TEST_F(SettingsCodec, RxBitFieldsAndRings) {
  // Only bits 0 and 1 of A[71] hold the reduction. Encoding reduction 2 gives 0xFD, which keeps
  // the upper six bits set.
  a_[71] = 0xFE;  // reduction bits 10: CUT
  a_[48] = 0xFF;  // rings nibble 15: 16 rings
  a_[60] = 0x09;  // the machine takes at most 10
  a_[65] = 0x75;  // forward mode 3 (kept), trays 1, 3 and 5
  RxOperation rx;
  ForwardDestination forward;
  DecodeRxOperation(&rx, &forward, View(), nullptr, nullptr);
  EXPECT_EQ(rx.reductionRx, 1);
  // The rings nibble of 15 reads as 16, but the limit of 9 in A[60] caps it at 10 rings.
  EXPECT_EQ(rx.rings, 10);
  EXPECT_EQ(rx.forwardMode, 3);
  EXPECT_EQ(Bytes(rx.faxTray, 5), (std::vector<BYTE>{1, 0, 1, 0, 1}));
  rx.reductionRx = 2;
  rx.rings = 0;  // outside 1..16: nibble 1
  EncodeRxOperation(View(), rx, forward);
  EXPECT_EQ(a_[71], 0xFD);
  // A ring count of 0 is written as nibble 1, and the high nibble of A[48] stays 0xF.
  EXPECT_EQ(a_[48], 0xF1);
  EXPECT_EQ(a_[65], 0x75);
  EXPECT_EQ(a_[60], 0x09);
}

TEST_F(SettingsCodec, DialModeToneLeavesThe20PpsBit) {
  a_[4] = 0x08;
  a_[6] = 0x10;
  CommReport r;
  DecodeCommReport(&r, View());
  // A[4] bit 0x08 together with A[6] bit 0x10 clear decodes as dial mode 2.
  EXPECT_EQ(r.dialMode, 2);
  r.dialMode = 0;
  EncodeCommReport(View(), r);
  // Mode 0 clears A[6] bit 0x10 and leaves A[4] bit 0x08. Mode 1 sets A[6] bit 0x10 and clears
  // A[4] bit 0x08.
  EXPECT_EQ(a_[6], 0x00);
  EXPECT_EQ(a_[4], 0x08);
  r.dialMode = 1;
  EncodeCommReport(View(), r);
  EXPECT_EQ(a_[6], 0x10);
  EXPECT_EQ(a_[4], 0x00);

  // The prefix belongs to the record only with PBX.
  std::memcpy(c_.data() + 670, "\x02" "90xx", 5);
  DecodeCommReport(&r, View());
  EXPECT_STREQ(r.prefix, "");
  // Without PBX, encoding leaves the stored prefix bytes as they were. Once bit 0x40 of A[6] is
  // set, decoding reads "90".
  EncodeCommReport(View(), r);
  EXPECT_EQ(Bytes(c_.data() + 670, 5), Bytes(reinterpret_cast<const BYTE*>("\x02" "90xx"), 5));
  a_[6] |= 0x40;
  DecodeCommReport(&r, View());
  EXPECT_STREQ(r.prefix, "90");
}

TEST_F(SettingsCodec, ScannerAndTxBitPatterns) {
  struct Case {
    BYTE bits;  // A[70] bits 0..4
    BYTE resolution, format, coding;
  };
  // Bit 0x10 gives resolution 0 and 0x08 gives 2; both bits set fall back to 1. Coding bits 01
  // give coding 1 and 10 give 2; both set fall back to 0.
  for (const Case& k : {Case{0x10, 0, 0, 0}, Case{0x00, 1, 0, 0}, Case{0x08, 2, 0, 0}, Case{0x18, 1, 0, 0},
                        Case{0x05, 1, 1, 1}, Case{0x02, 1, 0, 2}, Case{0x03, 1, 0, 0}}) {
    SCOPED_TRACE(int(k.bits));
    a_[70] = static_cast<BYTE>(0x80 | k.bits);
    ScannerSetting s;
    DecodeScannerSetting(&s, a_.data());
    EXPECT_EQ(s.resolution, k.resolution);
    EXPECT_EQ(s.imageFormat, k.format);
    EXPECT_EQ(s.codingMethod, k.coding);
    EncodeScannerSetting(a_.data(), s);
    EXPECT_EQ(a_[70] & 0x80, 0x80);  // bit 7 is the machine's
  }
  // 0x3B holds contrast bits 7 and resolution 3; both are out of range and decode as contrast 2
  // and resolution 0.
  a_[64] = 0x3B;  // contrast bits 7, resolution 3
  TxOperation t;
  DecodeTxOperation(&t, a_.data());
  EXPECT_EQ(t.scanContrast, 2);
  EXPECT_EQ(t.resolution, 0);
}

TEST_F(SettingsCodec, AdminNumbersAndCounters) {
  // The admin password is a 3-byte little-endian number, 0x003039 = 12345. It decodes as six
  // digits with leading zeros.
  b_[186] = 0x39, b_[187] = 0x30, b_[188] = 0x00;  // 12345
  PutWord(b_.data() + 266, 7);
  // Access numbers are words at B[266], two bytes apart. 0 decodes as empty, and 7 decodes as
  // "007".
  PutWord(b_.data() + 266 + 2 * 19, 1000);  // beyond three digits, kept whole
  // Section counters are 3 bytes at B[189], three bytes apart, so all 0xFF reads as 0xFFFFFF.
  for (int i = 0; i < 3; ++i) b_[189 + 3 * 19 + i] = 0xFF;
  b_[249] = 0x55;
  b_[54] = 0;
  c_[190] = '1', c_[191] = '2';
  AdminSetting r;
  DecodeAdminSetting(&r, View());
  EXPECT_STREQ(r.adminPassword, "012345");
  EXPECT_STREQ(r.accessNumber[0], "007");
  EXPECT_STREQ(r.accessNumber[1], "");
  EXPECT_STREQ(r.accessNumber[19], "1000");
  EXPECT_EQ(r.sectionCounter[19], 0xFFFFFFu);
  EXPECT_EQ(r.autoShutMode, 1);
  EXPECT_STREQ(r.remotePassword, "12");

  std::strcpy(r.adminPassword, "000042");
  r.accessNumber[0][0] = '\0';
  r.sectionCounter[0] = 0x030201;
  r.remoteMonitor = 2;  // not Full: the remote password stays
  std::strcpy(r.remotePassword, "9876");
  EncodeAdminSetting(View(), r);
  // "000042" is encoded as 42, 0, 0. Counter 0x030201 follows at B[189] as 1, 2, 3, and the empty
  // access number is written as 0.
  EXPECT_EQ(Bytes(b_.data() + 186, 6), (std::vector<BYTE>{42, 0, 0, 1, 2, 3}));
  EXPECT_EQ(Bytes(b_.data() + 266, 2), (std::vector<BYTE>{0, 0}));
  EXPECT_EQ(Bytes(b_.data() + 266 + 38, 2), (std::vector<BYTE>{0xE8, 0x03}));
  EXPECT_EQ(b_[249], 0);
  // The remote password at C[190] is written only when remoteMonitor is 1.
  EXPECT_EQ(c_[190], '1');
  r.remoteMonitor = 1;
  EncodeAdminSetting(View(), r);
  EXPECT_EQ(Bytes(c_.data() + 190, 4), (std::vector<BYTE>{'9', '8', '7', '6'}));
}

TEST_F(SettingsCodec, TextsAreLengthPrefixedAndMachineNameIsConverted) {
  MachineInfo info{};
  std::strcpy(info.name, "B\xFCro");  // u-umlaut in the PC's code
  std::strcpy(info.telephone, "+44 1");
  EncodeMachineName(c_.data(), info);
  // C[94] holds the name length and C[95] the converted characters. 0xFC becomes 129 on the
  // machine, and a NUL follows. The telephone length is at C[73].
  EXPECT_EQ(c_[94], 4);
  EXPECT_EQ(Bytes(c_.data() + 95, 5), (std::vector<BYTE>{'B', 129, 'r', 'o', 0}));
  EXPECT_EQ(c_[73], 5);
  MachineInfo back{};
  DecodeMachineName(&back, c_.data());
  EXPECT_STREQ(back.name, "B\xFCro");
  EXPECT_STREQ(back.telephone, "+44 1");

  // A stored length beyond the buffer takes the whole buffer.
  c_[218] = 200;
  std::memset(c_.data() + 219, 'x', 64);
  EmailSetting1 e;
  DecodeEmailSetting1(&e, View());
  // The stored length 200 is larger than the 64-byte address, so decoding takes all 64 bytes and
  // encoding writes 64.
  EXPECT_EQ(std::string(e.emailAddress), std::string(64, 'x'));
  EncodeEmailSetting1(View(), e);
  EXPECT_EQ(c_[218], 64);
}

}  // namespace
