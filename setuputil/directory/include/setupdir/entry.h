// The decoded form of one dial directory record, and the sizes of the two
// tables that hold the records in the machine's own layout.
#pragma once

#include "machinelink/records.h"
#include "win/types.h"

// The record counts and sizes are the link's (machinelink/records.h); the
// directory code's older names for the sizes stay for the tools that use them.
inline constexpr int kOneTouchRecordBytes = kOneTouchRecordSize;
inline constexpr int kSpeedDialRecordBytes = kSpeedDialRecordSize;
inline constexpr int kGroupMemberLimit = 50;

// Field limits, in characters.
inline constexpr int kNameLimit = 20;
inline constexpr int kPhoneLimit = 30;
inline constexpr int kSubSidLimit = 20;
inline constexpr int kBatchDigitsLimit = 2;
inline constexpr int kAddressLimit = 64;

enum EntryKind : BYTE { kKindFax = 0, kKindEmail = 1 };
enum EntryType : BYTE { kTypeNone = 0, kTypeOneTouch = 1, kTypeSpeedDial = 2, kTypeGroup = 3 };
enum EntrySpeed : BYTE { kSpeed9600 = 0, kSpeed14400 = 1, kSpeed33600 = 2 };

// Member words of a Group record: which table, and whether the member is an
// e-mail entry; the low byte holds the member's table index + 1.
inline constexpr WORD kMemberOneTouch = 0x4000;
inline constexpr WORD kMemberSpeedDial = 0x2000;
inline constexpr WORD kMemberEmail = 0x0100;

struct DialEntry {
  BYTE index;         // table index, 0-based
  BYTE registered;    // 1 if the record holds something
  BYTE kind;          // EntryKind
  BYTE type;          // EntryType
  BYTE groupFlag;     // One Touch: 1 for a Group; Speed Dial: flag 0x80
  BYTE memberCount;   // Groups: number of members
  BYTE combination;   // flag 0x04
  BYTE programDial;   // flag 0x08
  char name[kNameLimit + 1];
  char phone[kPhoneLimit + 1];
  char sub[kSubSidLimit + 1];
  char sid[kSubSidLimit + 1];
  char batchHour[kBatchDigitsLimit + 1];
  char batchMinute[kBatchDigitsLimit + 1];
  BYTE speed;         // EntrySpeed; codes the machine sends above 4 give 3 and up
  char address[kAddressLimit + 1];
  WORD date;          // registration date
  BYTE encodeMethod;  // 0 MH, 1 MR, 2 MMR, 3 JBIG
  WORD members[kGroupMemberLimit];  // member words minus 1: the low byte is the member's index
};

// The registration date of a day: year - 2000 in bits 9..15, month in bits
// 5..8, day in bits 0..4.
WORD RegistrationDate(int year, int month, int day);

// Today's date from the local clock, through one replaceable function.
struct LocalDate {
  int year, month, day;
};
using LocalDateFunction = LocalDate (*)();
void SetLocalDateFunction(LocalDateFunction function);  // null: the local clock
WORD TodayRegistrationDate();
