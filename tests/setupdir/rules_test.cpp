// Input filters, checks, registration and Group rules, and the edit
// commands.
#include <cstring>
#include <string>

#include "fixture.h"
#include "setupdir/codec.h"
#include "setupdir/dial_text.h"
#include "setupdir/edit.h"
#include "setupdir/filters.h"
#include "setupdir/groups.h"
#include "setupdir/list_rows.h"
#include "setupdir/registration.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"

namespace {

// One filter call's outcome: the text as the filter left it, the caret it reported and its return
// value, which is nonzero when it changed the text.
struct Typed {
  std::string text;
  int caret;
  int changed;
};

// Copies the literal into a writable 128-byte buffer, because the filters edit the text in place,
// then runs the filter once.
template <typename F>
Typed Type(F filter, const char* text) {
  char buffer[128];
  std::strcpy(buffer, text);
  // Starts at -1 so an unchanged text leaves the sentinel; the cases compare the caret only when
  // the filter reported a change.
  int caret = -1;
  const int changed = filter(buffer, &caret);
  return Typed{buffer, caret, changed};
}

using Rules = DirectoryTest;

TEST_F(Rules, FiltersRemoveTheFirstRefusedCharacterAndCutAtTheLimit) {
  auto phone = [](char* t, int* c) { return FilterDialString(t, c, kDialPhone); };
  auto subSid = [](char* t, int* c) { return FilterDialString(t, c, kDialSubSid); };
  auto name = [](char* t, int* c) { return FilterName(t, c); };
  struct Case {
    const char* what;
    Typed got;
    const char* text;
    int caret;
    int changed;
  };
  // Each call removes only the first refused character and sets the caret where it stood: "12a3"
  // loses the a at position 2, giving "123" with caret 2. A text that is too long is cut with the
  // caret at the limit: 20 for SUB and SID, 30 for a phone number, 2 for hour digits.
  const Case cases[] = {
      {"digit after plus", Type(phone, "0123+5"), "0123+", 5, 1},
      {"second plus", Type(phone, "1+"  "+"), "1+", 2, 1},
      {"phone alphabet", Type(phone, "0*#P -9+"), "0*#P -9+", -1, 0},
      {"letter in phone", Type(phone, "12a3"), "123", 2, 1},
      {"P in SUB", Type(subSid, "12P"), "12", 2, 1},
      {"space in SID", Type(subSid, "1 2"), "12", 1, 1},
      {"SUB limit", Type(subSid, "123456789012345678901"), "12345678901234567890", 20, 1},
      {"phone limit", Type(phone, "0123456789012345678901234567890"), "012345678901234567890123456789", 30, 1},
      {"hour digits", Type(FilterDigits, "1x"), "1", 1, 1},
      {"hour limit", Type(FilterDigits, "123"), "12", 2, 1},
      {"backslash in name", Type(name, "A\\B"), "AB", 1, 1},
      {"converted in name", Type(name, "\xFC\xE9\xB0"), "\xFC\xE9\xB0", -1, 0},
      {"other high byte in name", Type(name, "A\xA9"), "A", 1, 1},
      {"control in address", Type(FilterAddress, "a\tb@c.d"), "ab@c.d", 1, 1},
      {"telephone", Type(FilterTelephone, "+44 20-1x"), "+44 20-1", 8, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.text) << c.what;
    EXPECT_EQ(c.got.changed, c.changed) << c.what;
    if (c.changed) {
      EXPECT_EQ(c.got.caret, c.caret) << c.what;
    }
  }
  // FilterFully repeats the filter, so both letters of "1a2b" go, where one Type call would drop
  // only the a.
  char twice[] = "1a2b";
  EXPECT_EQ(FilterFully(FilterDigits, twice), 1);
  EXPECT_STREQ(twice, "12");
  // The third argument sets the length limit, so 36 characters are cut to 32.
  char machineName[40] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  int caret = 0;
  FilterName(machineName, &caret, 32);
  EXPECT_EQ(std::strlen(machineName), 32u);
}

TEST_F(Rules, DoubleByteModeChangesTheNameFilter) {
  // The mode is a global; TearDown sets it back to false so that later tests get the single-byte
  // rules again.
  g_doubleByteMode = true;
  auto name = [](char* t, int* c) { return FilterName(t, c); };
  EXPECT_EQ(Type(name, "AB\xB1").text, "AB\xB1");      // 161..223 allowed
  EXPECT_EQ(Type(name, "A\xFC" "B").text, "AB");        // converted characters are not
  EXPECT_EQ(Type(name, "AB\x81" "CD").text, "AB");      // 129 cuts the text there
  EXPECT_EQ(Type(name, "A\x83" "C").text, "A");
  EXPECT_EQ(Type(FilterAddress, "a\xFC").text, "a");
}

TEST_F(Rules, RangeCheckShowsTheMessageWithItsBounds) {
  // An empty text and a value equal to the upper bound both pass and show nothing; only the two
  // refusals below add messages, each naming its own bounds.
  EXPECT_EQ(CheckRange(nullptr, "", 0, 23, 46), 1);
  EXPECT_EQ(CheckRange(nullptr, "23", 0, 23, 46), 1);
  EXPECT_TRUE(g_shown.empty());
  EXPECT_EQ(CheckRange(nullptr, "24", 0, 23, 46), 0);
  EXPECT_EQ(CheckRange(nullptr, "60", 0, 59, 47), 0);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[0].text, "Invalid value : must be within 0 to 23 !");
  EXPECT_EQ(g_shown[0].caption, "Local Setup - RIMO");
  EXPECT_EQ(g_shown[1].text, "Invalid value : must be within 0 to 59 !");
}

// An address needs exactly one at sign and a stop; the stop may come before the at sign, as
// "first.last@host" shows.
TEST(EmailCheck, OneAtSignAndAStop) {
  struct Case {
    const char* address;
    int valid;
  };
  for (const Case& c : {Case{"a@b.c", 1}, Case{"first.last@host", 1}, Case{"a@bc", 0}, Case{"a@@b.c", 0},
                        Case{"a@b@c.d", 0}, Case{"", 0}, Case{"ab.c", 0}})
    EXPECT_EQ(CheckEmail(c.address), c.valid) << c.address;
}

TEST_F(Rules, EntryConfirmationChecksInTheDialogsOrder) {
  struct Case {
    const char* what;
    BYTE kind;
    const char* phone;
    const char* address;
    const char* hour;
    const char* minute;
    FormField focus;
    const char* message;
  };
  // Every case fails one check: ConfirmEntryForm returns the field to focus, exactly one message
  // is shown, and key 0 stays empty.
  const Case cases[] = {
      {"hour 24", kKindFax, "1", "", "24", "0", kFieldHour, "Invalid value : must be within 0 to 23 !"},
      {"minute 60", kKindFax, "1", "", "1", "60", kFieldMinute, "Invalid value : must be within 0 to 59 !"},
      {"no phone", kKindFax, "", "", "", "", kFieldPhone, "Phone number must be specified !"},
      {"no address", kKindEmail, "", "", "", "", kFieldAddress, "E-Mail address  must be specified !"},
      {"bad address", kKindEmail, "", "a@b", "", "", kFieldAddress, "E-Mail address is invalid !\n\n"},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    EntryForm form;
    OpenEntryForm(kListOneTouch, 0, &form);
    SetFormKind(&form, c.kind);
    SetFormPhone(&form, c.phone);
    std::strcpy(form.entry.address, c.address);
    std::strcpy(form.entry.batchHour, c.hour);
    std::strcpy(form.entry.batchMinute, c.minute);
    EXPECT_EQ(ConfirmEntryForm(nullptr, kListOneTouch, 0, &form), c.focus) << c.what;
    ASSERT_EQ(g_shown.size(), 1u) << c.what;
    // Compared as a prefix, since the invalid-address message continues after its two line breaks.
    EXPECT_EQ(g_shown[0].text.substr(0, std::strlen(c.message)), c.message) << c.what;
    EXPECT_EQ(OneTouch(0)[0], 0) << c.what;  // nothing stored
  }
}

TEST_F(Rules, ConfirmedEntryIsRegisteredTodayAndAnEmptyHourCountsAsZero) {
  EntryForm form;
  OpenEntryForm(kListSpeedDial, 6, &form);
  EXPECT_EQ(form.entry.speed, kSpeed33600);  // a new entry starts at 33.6K
  SetFormPhone(&form, "0800");
  std::strcpy(form.entry.name, "NEW");
  std::strcpy(form.entry.batchMinute, "15");  // empty hour: accepted as 0
  // The record is stored with the fixed date, the flags 0x20 and speed code 4, the code that
  // PutOneTouchFax writes and the lists show as 33.6K.
  ASSERT_EQ(ConfirmEntryForm(nullptr, kListSpeedDial, 6, &form), kFieldNone);
  EXPECT_TRUE(g_shown.empty());
  DialEntry e;
  DecodeSpeedDial(&e, g_speedDialTable, 6);
  EXPECT_EQ(e.type, kTypeSpeedDial);
  EXPECT_EQ(e.date, kTestDate);
  EXPECT_STREQ(e.name, "NEW");
  EXPECT_EQ(SpeedDial(6)[1], 0x20);
  EXPECT_EQ(SpeedDial(6)[45], 4);
}

TEST_F(Rules, CombinationKeyKeepsOnlyItsNumberAndLeavesEveryGroup) {
  PutOneTouchFax(1, "SALES", "123");
  // Member words come back from DecodeGroup one lower than they are stored: the stored 0x4002
  // words name key 1 and return as 0x4001.
  PutGroup(10, "G", {0x4002, 0x4002, 0x2001});
  PutGroup(11, "H", {0x4002});
  EntryForm form;
  OpenEntryForm(kListOneTouch, 1, &form);
  std::strcpy(form.entry.sub, "9");
  SetFormPhone(&form, "123+");
  // The trailing plus makes the form a combination key before anything is confirmed.
  EXPECT_EQ(form.combination, 1);
  ASSERT_EQ(ConfirmEntryForm(nullptr, kListOneTouch, 1, &form), kFieldNone);
  // On confirm the key keeps only its number: the flags become 0x44, and the name and SUB bytes
  // are cleared even though "SALES" and "9" were present.
  EXPECT_EQ(OneTouch(1)[1], 0x44);
  EXPECT_EQ(OneTouch(1)[26], 0);  // no name
  EXPECT_EQ(OneTouch(1)[15], 0);  // no SUB
  ListRow row;
  FormatListRow(kListOneTouch, 1, &row);
  EXPECT_STREQ(row.name, "");
  EXPECT_STREQ(row.address, "123+");
  // The first matching member goes; the Group left empty goes with it.
  DialEntry g;
  // Of G's two matching words only the first is removed, so one remains (decoded as 0x4001); H,
  // whose only member matched, is wiped.
  DecodeGroup(&g, g_oneTouchTable, 10);
  ASSERT_EQ(g.memberCount, 2);
  EXPECT_EQ(g.members[0], 0x4001);
  EXPECT_EQ(g.members[1], 0x2000);
  EXPECT_EQ(OneTouch(11)[0], 0);
  EXPECT_EQ(OneTouch(11)[1], 0);
}

TEST_F(Rules, GroupWhoseOnlyMemberIsDeletedDisappears) {
  PutSpeedDialFax(4, "ONLY", "42");
  PutGroup(3, "SOLO", {0x2005});
  ASSERT_EQ(EditOffered(kListSpeedDial, 4), 1);
  ASSERT_EQ(DeleteRecord(kListSpeedDial, 4), 1);
  // The whole 150-byte Group record is zeroed, not only its member count.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(OneTouch(3)[i], 0) << i;
  ListRow row;
  FormatListRow(kListGroup, 3, &row);
  EXPECT_STREQ(row.name, "");
}

TEST_F(Rules, CopyPasteCutAndWhatIsOffered) {
  PutOneTouchFax(0, "A", "111");
  PutGroup(1, "G", {0x4001});
  PutOneTouchFax(2, "PD", "9", 0x48);
  EXPECT_EQ(EditOffered(kListOneTouch, 0), 1);
  EXPECT_EQ(EditOffered(kListOneTouch, 1), 0);  // a Group row has no address
  EXPECT_EQ(EditOffered(kListOneTouch, 2), 0);  // nor a PROGRAM DIAL key
  // An empty key is not offered either, and nothing can be pasted before a copy.
  EXPECT_EQ(EditOffered(kListOneTouch, 3), 0);
  EXPECT_EQ(EditOffered(kListGroup, 1), 1);
  EXPECT_EQ(EditOffered(kListGroup, 0), 0);
  EXPECT_EQ(PasteOffered(kListOneTouch), 0);
  EXPECT_EQ(PasteRecord(kListOneTouch, 5), 0);

  ASSERT_EQ(CopyRecord(kListOneTouch, 0), 1);
  OneTouch(0)[48] = 0x11;  // the paste keeps the copied date
  ASSERT_EQ(PasteRecord(kListOneTouch, 5), 1);
  // The copy is taken at CopyRecord, so the byte changed afterwards on key 0 does not reach key 5,
  // whose bytes from offset 50 on match key 0's.
  EXPECT_EQ(OneTouch(5)[48], kTestDate & 0xFF);
  EXPECT_EQ(std::memcmp(OneTouch(5) + 50, OneTouch(0) + 50, 100), 0);

  // Cut empties the source key; the Group pasted at key 20 keeps its one member and its name.
  ASSERT_EQ(CutRecord(kListGroup, 1), 1);
  EXPECT_EQ(OneTouch(1)[0], 0);
  ASSERT_EQ(PasteRecord(kListGroup, 20), 1);
  DialEntry g;
  DecodeGroup(&g, g_oneTouchTable, 20);
  EXPECT_EQ(g.memberCount, 1);
  EXPECT_STREQ(g.name, "G");
}

TEST_F(Rules, OverwriteWarningsDeleteWhatTheKeyHeld) {
  PutGroup(4, "G", {0x4001});
  PutOneTouchFax(0, "A", "1");
  g_answer = kAnswerNo;
  // Answered No, the call returns 0 and the Group's flags 0x80 stay; answered Yes, it returns 1
  // and clears the key.
  EXPECT_EQ(PrepareRegistration(nullptr, kListOneTouch, 4), 0);
  EXPECT_EQ(OneTouch(4)[1], 0x80);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].caption, "Warning");
  EXPECT_EQ(g_shown[0].text, "This key is already used by Group,\nDo you want to overwrite it ?");
  EXPECT_EQ(g_shown[0].type, kMessageYesNo);
  g_answer = kAnswerYes;
  EXPECT_EQ(PrepareRegistration(nullptr, kListOneTouch, 4), 1);
  EXPECT_EQ(OneTouch(4)[1], 0);

  // In the Group view a One Touch entry is deleted (and leaves its Groups);
  // a PROGRAM DIAL key is deleted but opens no dialog.
  PutGroup(6, "H", {0x4001, 0x4008});
  PutOneTouchFax(7, "PD", "9", 0x48);
  g_shown.clear();
  // Key 0 holds a One Touch entry, so the warning names One Touch; with g_answer still Yes it is
  // deleted, and its stored word 0x4001 leaves H.
  EXPECT_EQ(PrepareRegistration(nullptr, kListGroup, 0), 1);
  EXPECT_EQ(g_shown[0].text, "This key is already used by One Touch,\nDo you want to overwrite it ?");
  EXPECT_EQ(OneTouch(0)[0], 0);
  // Key 7 is erased although the call returns 0, which removes 0x4008, H's other member.
  EXPECT_EQ(PrepareRegistration(nullptr, kListGroup, 7), 0);
  EXPECT_EQ(OneTouch(7)[1], 0);
  DialEntry h;
  DecodeGroup(&h, g_oneTouchTable, 6);
  EXPECT_EQ(h.memberCount, 0);  // both members gone: the Group is erased
  // An empty Speed Dial key returns 1.
  EXPECT_EQ(PrepareRegistration(nullptr, kListSpeedDial, 0), 1);
}

TEST_F(Rules, GroupFormCandidatesMembersAndConfirmation) {
  for (int i = 0; i < 5; ++i) PutSpeedDialFax(i, "S", "1");
  PutOneTouchFax(0, "A", "1");
  PutOneTouchFax(1, "COMBI", "12+", 0x44);
  PutOneTouchFax(2, "PD", "9", 0x48);
  PutGroup(3, "FIVE", {0x4001, 0x2001, 0x2002, 0x2003, 0x2004});
  GroupForm form;
  OpenGroupForm(8, &form);
  EXPECT_EQ(IsOneTouchCandidate(&form, 8, 0), 1);
  EXPECT_EQ(IsOneTouchCandidate(&form, 8, 1), 0);  // combination key
  EXPECT_EQ(IsOneTouchCandidate(&form, 8, 2), 0);  // PROGRAM DIAL
  EXPECT_EQ(IsOneTouchCandidate(&form, 3, 3), 0);  // the Group's own key
  EXPECT_EQ(IsOneTouchCandidate(&form, 8, 9), 0);  // empty

  // Confirmation checks the name first, then that the member list is not empty, and returns the
  // field to focus each time.
  EXPECT_EQ(ConfirmGroupForm(nullptr, 8, &form), kFieldGroupName);
  EXPECT_EQ(g_shown.back().text, "Group name ?");
  std::strcpy(form.name, "TEAM");
  EXPECT_EQ(ConfirmGroupForm(nullptr, 8, &form), kFieldMembers);
  EXPECT_EQ(g_shown.back().text, "Data List is empty !");

  // A Group candidate brings its five members, not itself.
  EXPECT_EQ(AddOneTouchCandidate(&form, 8, 3), 5);
  EXPECT_EQ(form.oneTouchCount, 1);
  EXPECT_EQ(form.speedDialCount, 4);
  EXPECT_EQ(AddSpeedDialCandidate(&form, 0), 0);  // already a member
  EXPECT_EQ(AddSpeedDialCandidate(&form, 4), 1);
  // Removes the second Speed Dial member, Speed Dial 1, so the decoded list below skips 0x2001.
  EXPECT_EQ(RemoveFormMember(&form, true, 1), 1);
  ASSERT_EQ(ConfirmGroupForm(nullptr, 8, &form), kFieldNone);
  DialEntry g;
  DecodeGroup(&g, g_oneTouchTable, 8);
  ASSERT_EQ(g.memberCount, 5);
  EXPECT_EQ(g.date, kTestDate);
  // One Touch key 0 decodes as 0x4000, and Speed Dial 0, 2, 3 and 4 decode as 0x2000 plus their
  // index.
  const WORD expected[] = {0x4000, 0x2000, 0x2002, 0x2003, 0x2004};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g.members[k], expected[k]) << k;
}

TEST_F(Rules, GroupFormNeverPassesFiftyMembers) {
  for (int i = 0; i < 100; ++i) PutSpeedDialFax(i, "S", "1");
  std::vector<WORD> words;
  for (int i = 0; i < 30; ++i) words.push_back(static_cast<WORD>(0x2001 + i));
  PutGroup(0, "BIG", words);
  GroupForm form;
  OpenGroupForm(5, &form);
  for (int i = 50; i < 75; ++i) ASSERT_EQ(AddSpeedDialCandidate(&form, i), 1);
  // The 25 direct members leave room for 25 of BIG's 30, which do not overlap Speed Dial 50 to 74,
  // so the count reaches exactly 50 and any further candidate is refused.
  EXPECT_EQ(AddOneTouchCandidate(&form, 5, 0), 25);  // the Group's members up to the limit
  EXPECT_EQ(form.speedDialCount, 50);
  EXPECT_EQ(AddSpeedDialCandidate(&form, 80), 0);
}

TEST_F(Rules, ListRowsFollowTheEntryKind) {
  PutOneTouchFax(0, "HEAD", "0312", 0x42);
  // Read low byte first, the word is 0xB3C0 = 46016 = 1438 * 32, where 1438 = 22 * 64 + 30.
  OneTouch(0)[2] = 0xC0;  // 22:30... with minute 30 -> word (22*64+30)*32
  OneTouch(0)[3] = 0xB3;
  // A SUB of length 2 packed at offset 16 shows as "12" in the SUB or Encode column.
  OneTouch(0)[15] = 2;
  PackDigits(OneTouch(0) + 16, "12", 2);
  PutOneTouchEmail(1, "MAIL", "a@b.c");
  PutSpeedDialFax(2, "PD", "55", 0x28);
  SpeedDial(2)[45] = 7;  // a speed code the lists have no name for
  struct Case {
    ListView view;
    int index;
    ListRow want;
  };
  // Row numbers are the index plus one, with two digits for One Touch and three for Speed Dial, so
  // index 99 is "100"; an empty record leaves the other columns blank, and flags 0x28 list the
  // name as PROGRAM DIAL.
  const Case cases[] = {
      {kListOneTouch, 0, {"01", "HEAD", "0312", "12", "", "22:30", "33.6K"}},
      {kListOneTouch, 1, {"02", "MAIL", "a@b.c", "MMR", "", "", ""}},
      {kListSpeedDial, 2, {"003", "PROGRAM DIAL", "55", "", "", "", "(7)"}},
      {kListSpeedDial, 99, {"100", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    ListRow row;
    FormatListRow(c.view, c.index, &row);
    EXPECT_STREQ(row.number, c.want.number);
    EXPECT_STREQ(row.name, c.want.name) << c.index;
    EXPECT_STREQ(row.address, c.want.address) << c.index;
    EXPECT_STREQ(row.subOrEncode, c.want.subOrEncode) << c.index;
    EXPECT_STREQ(row.batchTime, c.want.batchTime) << c.index;
    EXPECT_STREQ(row.speed, c.want.speed) << c.index;
  }
  LPCSTR titles[8];
  // ListColumns returns the column count for each view, 7, 6 and 2 here, and fills the titles
  // array.
  EXPECT_EQ(ListColumns(kListOneTouch, titles, 8), 7);
  EXPECT_STREQ(titles[3], "SUB or Encode Mode");
  EXPECT_EQ(ListColumns(kListSpeedDial, titles, 8), 6);
  EXPECT_STREQ(titles[5], "Speed");
  EXPECT_EQ(ListColumns(kListGroup, titles, 8), 2);
}

}  // namespace

namespace {

using GroupRule = DirectoryTest;

TEST_F(GroupRule, RecordsThatCameBackEmptyOrAsCombinationKeysLeaveTheirGroups) {
  PutOneTouchFax(0, "KEEP", "1");
  PutOneTouchFax(1, "COMBI", "12+", 0x44);
  PutOneTouchFax(2, "PD", "9", 0x48);
  PutSpeedDialFax(0, "KEEP", "1");
  PutSpeedDialFax(1, "COMBI", "1+", 0x24);
  PutGroup(10, "G", {0x4001, 0x4002, 0x4003, 0x4004, 0x2001, 0x2002, 0x2003});
  // Combination key 1, PROGRAM DIAL key 2 and empty key 3 leave G, as do Speed Dial 1 and empty
  // Speed Dial 2 in the area pass; only the two KEEP records stay.
  for (int i = 0; i < 4; ++i) ApplyGroupRuleToRecord(i == 3 ? kListGroup : kListOneTouch, i);
  ApplyGroupRuleToSpeedDialArea();
  DialEntry g;
  DecodeGroup(&g, g_oneTouchTable, 10);
  ASSERT_EQ(g.memberCount, 2);
  EXPECT_EQ(g.members[0], 0x4000);
  EXPECT_EQ(g.members[1], 0x2000);
  // Index 100 is one past the last Speed Dial row, 99, so G keeps its two members.
  ApplyGroupRuleToRecord(kListSpeedDial, 100);  // outside: nothing
  DecodeGroup(&g, g_oneTouchTable, 10);
  EXPECT_EQ(g.memberCount, 2);
}

}  // namespace
