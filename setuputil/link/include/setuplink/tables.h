// The utility's local copies of the machine's memory. All live for the
// whole run and are zero at start.
#pragma once

#include "machinelink/records.h"
#include "win/types.h"

// Table and block sizes: machinelink/records.h.
inline constexpr DWORD kOneTouchRecordCount = kOneTouchRecords;
inline constexpr DWORD kSpeedDialRecordCount = kSpeedDialRecords;
inline constexpr DWORD kRecordBlockSize = 256;  // how the data file keeps the two machine records

extern BYTE g_oneTouchTable[kOneTouchTableSize];
extern BYTE g_speedDialTable[kSpeedDialTableSize];

// The settings document (stored) and the copies read at the start of an
// upload (fetched).
extern BYTE g_storedBlockA[kSettingsASize];
extern BYTE g_storedBlockB[kSettingsBSize];
extern BYTE g_storedBlockC[kSettingsCSize];
extern BYTE g_fetchedBlockA[kSettingsASize];
extern BYTE g_fetchedBlockB[kSettingsBSize];
extern BYTE g_fetchedBlockC[kSettingsCSize];

// The option status record (23 data bytes, then the end mark as received)
// and the machine record (47 data bytes, then the end mark), each at the
// start of a 256-byte block whose rest is kept as it was.
extern BYTE g_optionStatusBlock[kRecordBlockSize];
extern BYTE g_machineRecordBlock[kRecordBlockSize];
