// Byte offsets inside the directory records, as the machine lays them out.
// Each layout names its record in its type (the record's size), and every
// field is checked at compile time to end inside that record.
#pragma once

#include "machinelink/records.h"
#include "setupdir/entry.h"
#include "win/types.h"

namespace layout {

// Field widths in bytes.
inline constexpr int kByte = 1;
inline constexpr int kWordBytes = 2;
inline constexpr int kNameBytes = kNameLimit;               // the text, without a terminator
inline constexpr int kPhoneBytes = (kPhoneLimit + 1) / 2;   // two digits a byte
inline constexpr int kSubSidBytes = (kSubSidLimit + 1) / 2;
inline constexpr int kAddressBytes = kAddressLimit;

// Both tables: the first byte is a length or count, the second the flags.
inline constexpr int kLength = 0;
inline constexpr int kFlags = 1;
static_assert(FieldFits(kLength, kByte, kSpeedDialRecordSize) && FieldFits(kFlags, kByte, kSpeedDialRecordSize));

inline constexpr BYTE kFlagEmail = 0x01;
inline constexpr BYTE kFlagBatchTime = 0x02;
inline constexpr BYTE kFlagCombination = 0x04;
inline constexpr BYTE kFlagProgramDial = 0x08;
inline constexpr BYTE kFlagSpeedDialRegistered = 0x20;
inline constexpr BYTE kFlagOneTouchRegistered = 0x40;
inline constexpr BYTE kFlagGroup = 0x80;

// Where the fields of a fax record lie in a record of kRecordSize bytes.
template <int kRecordSize>
struct FaxLayout {
  static constexpr int kSize = kRecordSize;
  int batchTime;  // -1: the table keeps no batch time
  int sidLength, sid;
  int subLength, sub;
  int nameLength, name;
  int speed;
  int date;
  int phone;

  constexpr bool Fits() const {
    return (batchTime == -1 || FieldFits(batchTime, kWordBytes, kSize)) && FieldFits(sidLength, kByte, kSize) &&
           FieldFits(sid, kSubSidBytes, kSize) && FieldFits(subLength, kByte, kSize) &&
           FieldFits(sub, kSubSidBytes, kSize) && FieldFits(nameLength, kByte, kSize) &&
           FieldFits(name, kNameBytes, kSize) && FieldFits(speed, kByte, kSize) &&
           FieldFits(date, kWordBytes, kSize) && FieldFits(phone, kPhoneBytes, kSize);
  }
};

// Where the fields of an e-mail record lie.
template <int kRecordSize>
struct EmailLayout {
  static constexpr int kSize = kRecordSize;
  int nameLength, name;
  int encodeMethod;
  int date;
  int address;

  constexpr bool Fits() const {
    return FieldFits(nameLength, kByte, kSize) && FieldFits(name, kNameBytes, kSize) &&
           FieldFits(encodeMethod, kByte, kSize) && FieldFits(date, kWordBytes, kSize) &&
           FieldFits(address, kAddressBytes, kSize);
  }
};

using OneTouchFaxLayout = FaxLayout<kOneTouchRecordSize>;
using SpeedDialFaxLayout = FaxLayout<kSpeedDialRecordSize>;
using OneTouchEmailLayout = EmailLayout<kOneTouchRecordSize>;
using SpeedDialEmailLayout = EmailLayout<kSpeedDialRecordSize>;

inline constexpr OneTouchFaxLayout kOneTouchFax{2, 4, 5, 15, 16, 26, 27, 47, 48, 50};
inline constexpr SpeedDialFaxLayout kSpeedDialFax{-1, 2, 3, 13, 14, 24, 25, 45, 46, 48};
inline constexpr OneTouchEmailLayout kOneTouchEmail{4, 5, 25, 26, 28};
inline constexpr SpeedDialEmailLayout kSpeedDialEmail{2, 3, 23, 24, 26};
static_assert(kOneTouchFax.Fits());
static_assert(kSpeedDialFax.Fits());
static_assert(kOneTouchEmail.Fits());
static_assert(kSpeedDialEmail.Fits());

// Group record (in the One Touch table): the members are words, one per
// member, up to kGroupMemberLimit.
inline constexpr int kGroupNameLength = 26;
inline constexpr int kGroupName = 27;
inline constexpr int kGroupDate = 48;
inline constexpr int kGroupMembers = 50;
static_assert(FieldFits(kGroupNameLength, kByte, kOneTouchRecordSize));
static_assert(FieldFits(kGroupName, kNameBytes, kOneTouchRecordSize));
static_assert(FieldFits(kGroupDate, kWordBytes, kOneTouchRecordSize));
static_assert(FieldFits(kGroupMembers, kGroupMemberLimit * kWordBytes, kOneTouchRecordSize));

// Speed codes on the machine: 2 = 9.6K, 3 = 14.4K, 4 = 33.6K.
inline constexpr BYTE kSpeedCodeBase = 2;

inline WORD GetWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }
inline void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

}  // namespace layout
