// How many records the machine's directory tables hold and how big each
// record, table and settings block is: the one place for these numbers, used
// by the link, the utility's tables and the directory and settings codecs.
#pragma once

#include "win/types.h"

inline constexpr int kOneTouchRecords = 27;
inline constexpr int kSpeedDialRecords = 100;
inline constexpr int kOneTouchRecordSize = 150;
inline constexpr int kSpeedDialRecordSize = 90;

// The tables as the machine's memory holds them. The Speed Dial area is
// larger than its records: the rest travels with it and is kept as it was.
inline constexpr DWORD kOneTouchTableSize = 4050;
inline constexpr DWORD kSpeedDialTableSize = 9900;
static_assert(kOneTouchTableSize == DWORD{kOneTouchRecords} * kOneTouchRecordSize);
static_assert(kSpeedDialTableSize >= DWORD{kSpeedDialRecords} * kSpeedDialRecordSize);

// The settings blocks A, B and C.
inline constexpr DWORD kSettingsASize = 256;
inline constexpr DWORD kSettingsBSize = 512;
inline constexpr DWORD kSettingsCSize = 2048;

// A record of `size` bytes: a field of `width` bytes at `offset` fits when
// it ends inside the record.
constexpr bool FieldFits(int offset, int width, int size) { return offset >= 0 && width >= 1 && offset + width <= size; }
