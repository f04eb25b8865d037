// The two records derived from the settings blocks that the pages consult:
// the region code (paper defaults) and the machine configuration (which
// settings exist). Both are process-wide.
#pragma once

#include "win/types.h"

struct MachineConfiguration {
  BYTE adfInstalled;
  BYTE optionTrays;   // 5 = trays 2..5, 4 = trays 2..4, 3 = trays 2..3, 2 = tray 2, 0 = none
  BYTE multiBypass;
  BYTE separator;
  BYTE shift;
  BYTE pcl6Kit;
  BYTE pclNicKit;
  BYTE fnicKit;
  DWORD pcl6Memory;   // megabytes
  DWORD faxMemory;
  DWORD copierMemory;
};

extern MachineConfiguration g_machineConfig;
extern BYTE g_regionCode;  // 0..4

// Sets g_regionCode from byte 3 of block B (512 bytes); a value above 4 is
// taken as 0.
void ReadRegionCode(const BYTE* blockB);

// Rebuilds g_machineConfig from block C (2048 bytes) and the option status
// record (23 data bytes). multiBypass keeps its previous value when option
// byte 6 names neither state.
void BuildMachineConfiguration(const BYTE* blockC, const BYTE* optionStatus);

// The paper defaults of a region: 0 Inch or 1 Metric, the custom size and
// the paper priority.
struct RegionDefaults {
  BYTE trayUnit;
  WORD customX;
  WORD customY;
  BYTE paperPriority;
};
RegionDefaults RegionDefaultsOf(BYTE regionCode);

// Number of installed option trays (0..4) for an optionTrays value.
int InstalledOptionTrays(BYTE optionTrays);

// The list position of "Multi-Bypass" in the Copy Setting(1) page's paper
// priority list: after the sixteen sizes, "MP Tray" and the installed
// option trays.
BYTE MultiBypassListPosition(BYTE optionTrays);
