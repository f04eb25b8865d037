// The machine information record: the machine's name and telephone, the
// date and time texts of the Machine Information dialog, and the port and
// speed the utility connects with. Kept in the data file as it is in memory.
#pragma once

#include <cstddef>

#include "win/types.h"

#pragma pack(push, 1)
struct MachineInfo {
  char name[36];       // up to 32 characters, zero-terminated
  char telephone[24];  // up to 20 characters of digits, '+', '-' and space
  char month[4];       // decimal texts
  char day[4];
  char year[6];
  char hour[4];
  char minute[4];
  char second[4];
  BYTE portIndex;      // 0..3: COM1..COM4
  BYTE baudIndex;      // 0 = 19200, 1 = 38400
};
#pragma pack(pop)
static_assert(sizeof(MachineInfo) == 88);
static_assert(offsetof(MachineInfo, telephone) == 36);
static_assert(offsetof(MachineInfo, month) == 60);
static_assert(offsetof(MachineInfo, day) == 64);
static_assert(offsetof(MachineInfo, year) == 68);
static_assert(offsetof(MachineInfo, hour) == 74);
static_assert(offsetof(MachineInfo, minute) == 78);
static_assert(offsetof(MachineInfo, second) == 82);
static_assert(offsetof(MachineInfo, portIndex) == 86);
static_assert(offsetof(MachineInfo, baudIndex) == 87);

inline constexpr int kMachineNameLimit = 32;
inline constexpr int kMachineTelephoneLimit = 20;

extern MachineInfo g_machineInfo;

// The state the utility starts in: an empty record on COM2 at 38400 baud.
void ResetMachineInfo();
