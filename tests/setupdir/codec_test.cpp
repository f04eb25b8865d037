// The record codecs, digit packing and machine characters.
#include <cstring>
#include <vector>

#include "fixture.h"
#include "setupdir/codec.h"
#include "setupdir/dial_text.h"
#include "setupdir/edit.h"
#include "setuplink/tables.h"

namespace {

using Bytes = std::vector<BYTE>;

// Sizes the buffer at (n + 1) / 2 packed bytes plus one byte preset to 0xEE, so any write past the
// packed length shows up in the comparison; "12*" (n = 3) gives 2 + 1 = 3 bytes.
Bytes Packed(const char* text) {
  const int n = static_cast<int>(std::strlen(text));
  Bytes out(static_cast<size_t>((n + 1) / 2) + 1, 0xEE);  // one guard byte
  PackDigits(out.data(), text, n);
  return out;
}

// Two characters go in each byte, the first in the low nibble: "0123456789" starts 0x10. An odd
// length leaves the last high nibble 0 ("12*" ends 0x0A). An empty text writes nothing, so only
// the guard byte remains.
TEST(DialDigits, PackExamplesAndUnpackBack) {
  struct Case {
    const char* text;
    Bytes packed;
  };
  const Case cases[] = {
      {"0123456789", {0x10, 0x32, 0x54, 0x76, 0x98, 0xEE}},
      {"12*", {0x21, 0x0A, 0xEE}},
      {"P+", {0xEC, 0xEE}},
      {"#- ", {0xFB, 0x0D, 0xEE}},
      {"", {0xEE}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Packed(c.text), c.packed) << c.text;
    char back[40];
    // Unpacks exactly as many characters as the text had; EXPECT_STREQ relies on UnpackDigits
    // ending the string with a NUL.
    UnpackDigits(back, c.packed.data(), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(back, c.text);
  }
  // Characters outside the alphabet count as 0.
  EXPECT_EQ(Packed("1x"), (Bytes{0x01, 0xEE}));
}

// ToMachineText and FromMachineText convert in place through one table. Because 0x80 is itself a
// machine code, a byte that was left alone on the way in is still converted on the way back, so
// the pair is not an identity for every byte.
TEST(MachineText, ConvertsTheTableBothWaysAndNothingElse) {
  char text[] = "\xFC\xE9\x60\xDF" "Az~\x80\xFF";  // ü é ` ß, then untouched bytes
  ToMachineText(text);
  EXPECT_STREQ(text, "\x81\x82\xB3\xE0" "Az~\x80\xFF");
  FromMachineText(text);
  // 0x80 is the machine's ç, so it comes back as ç (0xE7).
  EXPECT_STREQ(text, "\xFC\xE9\x60\xDF" "Az~\xE7\xFF");
  // In double-byte mode ToMachineText leaves the text alone. The flag is global, so it is reset
  // below to keep it from leaking into later tests.
  g_doubleByteMode = true;
  char untouched[] = "\xFC\x60";
  ToMachineText(untouched);
  EXPECT_STREQ(untouched, "\xFC\x60");
  g_doubleByteMode = false;
}

using Codec = DirectoryTest;

TEST_F(Codec, RegistrationDateFromTheFormula) {
  EXPECT_EQ(RegistrationDate(2024, 5, 17), kTestDate);
  EXPECT_EQ(RegistrationDate(2000, 1, 1), (1 << 5) | 1);
  EXPECT_EQ(RegistrationDate(2127, 12, 31), (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(RegistrationDate(2128, 1, 1), (1 << 5) | 1);  // the year wraps at 128
}

TEST_F(Codec, OneTouchFaxRoundTripsByteForByte) {
  PutOneTouchFax(3, "SALES \xFC", "0312-345 67P#", 0x42);
  BYTE* r = OneTouch(3);
  // The little-endian word at r[2..3] is (hour * 64 + minute) * 32: (22 * 64 + 30) * 32 = 46016 =
  // 0xB3C0, so the low byte is 0xC0 and the high byte is 0xB3.
  r[2] = 0xC0;  // batch time 22:30 = (22 * 64 + 30) * 32
  r[3] = 0xB3;
  // A SID length byte at 4 is followed by packed digits from 5; the SUB length at 15 is followed
  // by digits from 16.
  r[4] = 3;     // SID "123"
  PackDigits(r + 5, "123", 3);
  r[15] = 2;    // SUB "*9"
  PackDigits(r + 16, "*9", 2);
  // The name's characters start at offset 27, so this is the seventh one. It is stored in machine
  // text and comes back decoded as 0xFC.
  r[27 + 6] = static_cast<BYTE>(0x81);  // the machine's ü
  const Bytes before(r, r + 150);
  DialEntry e;
  DecodeOneTouch(&e, g_oneTouchTable, 3);
  EXPECT_EQ(e.index, 3);
  EXPECT_EQ(e.registered, 1);
  EXPECT_EQ(e.type, kTypeOneTouch);
  EXPECT_EQ(e.kind, kKindFax);
  EXPECT_STREQ(e.name, "SALES \xFC");
  EXPECT_STREQ(e.phone, "0312-345 67P#");
  EXPECT_STREQ(e.batchHour, "22");
  EXPECT_STREQ(e.batchMinute, "30");
  EXPECT_STREQ(e.sid, "123");
  EXPECT_STREQ(e.sub, "*9");
  EXPECT_EQ(e.speed, kSpeed33600);
  EXPECT_EQ(e.date, kTestDate);
  // Filling the record with 0xFF first means that any byte EncodeOneTouch leaves unwritten would
  // differ from the saved copy.
  std::memset(r, 0xFF, 150);
  EncodeOneTouch(g_oneTouchTable, &e, 3);
  EXPECT_EQ(Bytes(r, r + 150), before);
}

// The speed byte at offset 45 of a Speed Dial record: codes 0 and 1 both decode as 33600, and
// encoding writes 4. Such records are therefore not byte-stable.
TEST_F(Codec, SpeedCodesZeroAndOneShowAs336AndGoBackAsFour) {
  for (BYTE code : {0, 1}) {
    PutSpeedDialFax(7, "X", "1");
    SpeedDial(7)[45] = code;
    DialEntry e;
    DecodeSpeedDial(&e, g_speedDialTable, 7);
    EXPECT_EQ(e.speed, kSpeed33600);
    EncodeSpeedDial(g_speedDialTable, &e, 7);
    EXPECT_EQ(SpeedDial(7)[45], 4);
  }
}

// With an hour but no minute the encoder leaves the batch flag out of byte 1 but still writes the
// word, 7 * 64 * 32 = 14336. Decoding checks the flag and so returns both fields empty.
TEST_F(Codec, BatchTimeWithOnlyTheHourIsStoredWithoutItsFlag) {
  DialEntry e{};
  e.registered = 1;
  e.type = kTypeOneTouch;
  std::strcpy(e.phone, "123");
  std::strcpy(e.batchHour, "7");
  EncodeOneTouch(g_oneTouchTable, &e, 0);
  EXPECT_EQ(OneTouch(0)[1], 0x40);
  EXPECT_EQ(OneTouch(0)[2] | (OneTouch(0)[3] << 8), 7 * 64 * 32);  // the word is written anyway
  DialEntry back;
  DecodeOneTouch(&back, g_oneTouchTable, 0);
  EXPECT_STREQ(back.batchHour, "");
  EXPECT_STREQ(back.batchMinute, "");
}

// Without a SUB the SID length byte is zeroed but its packed digits ("4321" gives 0x34 first) are
// left in place. The entry's own sid is cleared too, so EncodeSpeedDial changes its input.
TEST_F(Codec, SidIsKeptOnlyWithASub) {
  DialEntry e{};
  e.registered = 1;
  e.type = kTypeSpeedDial;
  std::strcpy(e.phone, "55");
  std::strcpy(e.sid, "4321");
  EncodeSpeedDial(g_speedDialTable, &e, 0);
  EXPECT_EQ(SpeedDial(0)[2], 0);     // no SID length
  EXPECT_EQ(SpeedDial(0)[3], 0x34);  // the packed bytes stay
  EXPECT_STREQ(e.sid, "");
}

// E-mail records round-trip byte for byte in both tables: 150-byte One Touch records and 90-byte
// Speed Dial records.
TEST_F(Codec, EmailRecordsOfBothTables) {
  PutOneTouchEmail(2, "SUPPORT", "support@example.com");
  PutSpeedDialEmail(1, "ACCOUNTS", "acc@example.com");
  const Bytes ot(OneTouch(2), OneTouch(2) + 150), sd(SpeedDial(1), SpeedDial(1) + 90);
  DialEntry a, b;
  DecodeOneTouch(&a, g_oneTouchTable, 2);
  DecodeSpeedDial(&b, g_speedDialTable, 1);
  EXPECT_EQ(a.kind, kKindEmail);
  EXPECT_STREQ(a.address, "support@example.com");
  EXPECT_STREQ(a.name, "SUPPORT");
  EXPECT_EQ(a.encodeMethod, 2);
  EXPECT_EQ(b.type, kTypeSpeedDial);
  EXPECT_STREQ(b.address, "acc@example.com");
  EXPECT_EQ(b.encodeMethod, 1);
  EncodeOneTouch(g_oneTouchTable, &a, 2);
  EncodeSpeedDial(g_speedDialTable, &b, 1);
  EXPECT_EQ(Bytes(OneTouch(2), OneTouch(2) + 150), ot);
  EXPECT_EQ(Bytes(SpeedDial(1), SpeedDial(1) + 90), sd);
}

// Each case writes one length byte past its limit (phone 30, name, SUB and SID 20). The decoder
// reports the record as unregistered and leaves the table bytes as they were.
TEST_F(Codec, RecordsBreakingALimitDecodeEmptyAndStayInTheTable) {
  struct Case {
    const char* what;
    int offset;
    BYTE value;
  };
  const Case oneTouch[] = {{"phone 31", 0, 31}, {"name 21", 26, 21}, {"SUB 21", 15, 21}, {"SID 21", 4, 21}};
  for (const Case& c : oneTouch) {
    PutOneTouchFax(5, "NAME", "123");
    OneTouch(5)[c.offset] = c.value;
    const Bytes before(OneTouch(5), OneTouch(5) + 150);
    DialEntry e;
    DecodeOneTouch(&e, g_oneTouchTable, 5);
    EXPECT_EQ(e.registered, 0) << c.what;
    EXPECT_EQ(Bytes(OneTouch(5), OneTouch(5) + 150), before) << c.what;
  }
  PutOneTouchEmail(6, "N", "a@b.c");
  OneTouch(6)[0] = 65;
  DialEntry e;
  DecodeOneTouch(&e, g_oneTouchTable, 6);
  EXPECT_EQ(e.registered, 0);
  // A Group member count of 51 is refused both by DecodeGroup and by DecodeOneTouch reading the
  // same record.
  PutGroup(7, "G", std::vector<WORD>(3, 0x4001));
  OneTouch(7)[0] = 51;
  DecodeGroup(&e, g_oneTouchTable, 7);
  EXPECT_EQ(e.registered, 0);
  DecodeOneTouch(&e, g_oneTouchTable, 7);
  EXPECT_EQ(e.registered, 0);
  PutGroup(8, "G", {0x4001});
  OneTouch(8)[26] = 200;  // a name length past its field
  DecodeOneTouch(&e, g_oneTouchTable, 8);
  EXPECT_EQ(e.registered, 0);
  PutSpeedDialFax(9, "N", "1");
  // A Speed Dial length byte at offset 13 set past its limit is refused in the same way.
  SpeedDial(9)[13] = 21;
  DecodeSpeedDial(&e, g_speedDialTable, 9);
  EXPECT_EQ(e.registered, 0);
  // Outside the tables nothing is read or written.
  DecodeOneTouch(&e, g_oneTouchTable, 27);
  EXPECT_EQ(e.registered, 0);
  DecodeSpeedDial(&e, g_speedDialTable, -1);
  EXPECT_EQ(e.registered, 0);
}

// Unlike the limit cases above, a zero byte inside the e-mail address makes the decoder zero the
// whole record in the table.
TEST_F(Codec, EmailAddressWithAZeroByteErasesTheRecord) {
  PutOneTouchEmail(4, "N", "ab@cd.e");
  OneTouch(4)[28 + 2] = 0;
  DialEntry e;
  DecodeOneTouch(&e, g_oneTouchTable, 4);
  EXPECT_EQ(e.registered, 0);
  EXPECT_EQ(Bytes(OneTouch(4), OneTouch(4) + 150), Bytes(150, 0));
  PutSpeedDialEmail(4, "N", "ab@cd.e");
  SpeedDial(4)[26 + 1] = 0;
  DecodeSpeedDial(&e, g_speedDialTable, 4);
  EXPECT_EQ(Bytes(SpeedDial(4), SpeedDial(4) + 90), Bytes(90, 0));
}

// Flag 0x48 marks a program-dial record. Decoding fills only the index, type and flag, and
// encoding leaves all 150 bytes, including byte 120, as they were.
TEST_F(Codec, ProgramDialSurvivesEncodingButNotDelete) {
  PutOneTouchFax(9, "MACHINE", "999", 0x48);
  OneTouch(9)[120] = 0x5A;  // bytes the PC knows nothing about
  const Bytes before(OneTouch(9), OneTouch(9) + 150);
  DialEntry e;
  DecodeOneTouch(&e, g_oneTouchTable, 9);
  EXPECT_EQ(e.programDial, 1);
  EXPECT_EQ(e.type, kTypeOneTouch);
  EXPECT_EQ(e.index, 9);
  EXPECT_STREQ(e.name, "");  // nothing else is read
  EncodeOneTouch(g_oneTouchTable, &e, 9);
  EXPECT_EQ(Bytes(OneTouch(9), OneTouch(9) + 150), before);

  // Deleting it drops key 10 from Groups, never key 01.
  PutOneTouchFax(0, "FIRST", "1");
  // Member words keep the key number in the low byte, counted from 1: 0x4001 is key 01 (index 0)
  // and 0x400A is key 10 (index 9).
  PutGroup(20, "G", {0x4001, 0x400A});
  ASSERT_EQ(DeleteRecord(kListOneTouch, 9), 1);
  EXPECT_EQ(Bytes(OneTouch(9), OneTouch(9) + 150), Bytes(150, 0));
  DialEntry g;
  DecodeGroup(&g, g_oneTouchTable, 20);
  ASSERT_EQ(g.memberCount, 1);
  // The decoder turns the stored key number into an index by subtracting 1, so the surviving word
  // 0x4001 reads back as 0x4000.
  EXPECT_EQ(g.members[0], 0x4000);
}

// On the Speed Dial side a program-dial record still has its phone decoded. The flags byte 0xA8 is
// written back unchanged.
TEST_F(Codec, SpeedDialProgramDialAndGroupFlagsAreCarried) {
  PutSpeedDialFax(3, "PD", "77", 0x20 | 0x08 | 0x80);
  DialEntry e;
  DecodeSpeedDial(&e, g_speedDialTable, 3);
  EXPECT_EQ(e.programDial, 1);
  EXPECT_EQ(e.groupFlag, 1);
  EXPECT_STREQ(e.phone, "77");
  EncodeSpeedDial(g_speedDialTable, &e, 3);
  EXPECT_EQ(SpeedDial(3)[1], 0x20 | 0x08 | 0x80);
}

TEST_F(Codec, GroupDecodesWithItsMembersAndEncodesBack) {
  PutGroup(4, "ALL", {0x4001, 0x4103, 0x2001});
  const Bytes before(OneTouch(4), OneTouch(4) + 150);
  DialEntry g;
  DecodeGroup(&g, g_oneTouchTable, 4);
  EXPECT_EQ(g.type, kTypeGroup);
  EXPECT_EQ(g.memberCount, 3);
  // The stored word 0x4103 decodes as 0x4102 because the low byte drops by one.
  EXPECT_EQ(g.members[1], 0x4102);
  EXPECT_STREQ(g.name, "ALL");
  EncodeGroup(g_oneTouchTable, &g, 4);
  EXPECT_EQ(Bytes(OneTouch(4), OneTouch(4) + 150), before);
  // The One Touch list sees the Group by its name and nothing else.
  DialEntry asKey;
  DecodeOneTouch(&asKey, g_oneTouchTable, 4);
  EXPECT_EQ(asKey.type, kTypeGroup);
  EXPECT_STREQ(asKey.phone, "");
}

// The writer stores the count at 0, the flags 0x80 at 1, the name length at 26 and little-endian
// member words from 50. Key index 2, an e-mail entry, becomes 0x4103 and fax key 0 becomes 0x4001,
// so 0x0100 marks e-mail. Speed Dial index 5 gives 0x2106.
TEST_F(Codec, GroupWriterMarksEmailMembers) {
  PutOneTouchFax(0, "A", "1");
  PutOneTouchEmail(2, "B", "b@c.d");
  PutSpeedDialEmail(5, "C", "c@d.e");
  const GroupMember ot[] = {{0, 2}, {0, 0}};
  const GroupMember sd[] = {{1, 5}};
  ASSERT_EQ(WriteGroupRecord(g_oneTouchTable, g_speedDialTable, 10, "TEAM", kTestDate, ot, 2, sd, 1), 1);
  const BYTE* r = OneTouch(10);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 0x80);
  EXPECT_EQ(r[26], 4);
  EXPECT_EQ(Bytes(r + 50, r + 58), (Bytes{0x03, 0x41, 0x01, 0x40, 0x06, 0x21, 0, 0}));
  const GroupMember many[51] = {};
  // Writing is refused (0) for 51 One Touch members and for a Group with no members at all.
  EXPECT_EQ(WriteGroupRecord(g_oneTouchTable, g_speedDialTable, 11, "BIG", kTestDate, many, 51, sd, 0), 0);
  EXPECT_EQ(WriteGroupRecord(g_oneTouchTable, g_speedDialTable, 11, "NONE", kTestDate, ot, 0, sd, 0), 0);
}

// The Speed Dial table is larger than the 100 × 90 = 9000 bytes of records. Bytes 9000..9899 must
// survive encoding record 99, an out-of-range index 100, and delete.
TEST_F(Codec, SpeedDialTailIsNeverTouched) {
  for (int i = 9000; i < 9900; ++i) g_speedDialTable[i] = static_cast<BYTE>(i * 7 + 3);
  const Bytes tail(g_speedDialTable + 9000, g_speedDialTable + 9900);
  DialEntry e{};
  e.registered = 1;
  std::strcpy(e.phone, "1");
  EncodeSpeedDial(g_speedDialTable, &e, 99);
  EncodeSpeedDial(g_speedDialTable, &e, 100);  // outside the table: nothing
  DeleteRecord(kListSpeedDial, 99);
  EXPECT_EQ(Bytes(g_speedDialTable + 9000, g_speedDialTable + 9900), tail);
}

}  // namespace
