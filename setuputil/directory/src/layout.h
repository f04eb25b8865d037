// Byte offsets inside the directory records, as the machine lays them out.
#pragma once

#include "win/types.h"

namespace layout {

// Both tables: the first byte is a length or count, the second the flags.
inline constexpr int kLength = 0;
inline constexpr int kFlags = 1;

inline constexpr BYTE kFlagEmail = 0x01;
inline constexpr BYTE kFlagBatchTime = 0x02;
inline constexpr BYTE kFlagCombination = 0x04;
inline constexpr BYTE kFlagProgramDial = 0x08;
inline constexpr BYTE kFlagSpeedDialRegistered = 0x20;
inline constexpr BYTE kFlagOneTouchRegistered = 0x40;
inline constexpr BYTE kFlagGroup = 0x80;

// Where the fields of one record kind lie.
struct FaxLayout {
  int batchTime;  // -1: the table keeps no batch time
  int sidLength, sid;
  int subLength, sub;
  int nameLength, name;
  int speed;
  int date;
  int phone;
};
struct EmailLayout {
  int nameLength, name;
  int encodeMethod;
  int date;
  int address;
};

inline constexpr FaxLayout kOneTouchFax{2, 4, 5, 15, 16, 26, 27, 47, 48, 50};
inline constexpr FaxLayout kSpeedDialFax{-1, 2, 3, 13, 14, 24, 25, 45, 46, 48};
inline constexpr EmailLayout kOneTouchEmail{4, 5, 25, 26, 28};
inline constexpr EmailLayout kSpeedDialEmail{2, 3, 23, 24, 26};

// Group record (in the One Touch table).
inline constexpr int kGroupNameLength = 26;
inline constexpr int kGroupName = 27;
inline constexpr int kGroupDate = 48;
inline constexpr int kGroupMembers = 50;

// Speed codes on the machine: 2 = 9.6K, 3 = 14.4K, 4 = 33.6K.
inline constexpr BYTE kSpeedCodeBase = 2;

inline WORD GetWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }
inline void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

}  // namespace layout
