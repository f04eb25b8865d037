#include "setupsettings/config.h"

#include "fields.h"
#include "machinelink/commands.h"

using namespace settings_fields;

MachineConfiguration g_machineConfig{};
BYTE g_regionCode = 0;

namespace {

constexpr FieldB kRegionCodeAt{3};
constexpr FieldC kKitsAt{788};  // bit 0 ADF, 4 PCL6, 5 PCL NIC, 6 FNIC
constexpr FieldC kFaxMemoryAt{4};  // megabytes
constexpr FieldC kPcl6MemoryAt{6};
constexpr FieldC kCopierMemoryAt{8};
static_assert(AllFit(kRegionCodeAt, kKitsAt, kFaxMemoryAt, kPcl6MemoryAt, kCopierMemoryAt));

// Option status bytes (data bytes of the ReadOptions reply).
constexpr int kOptionTraysAt = 1;       // bit 4: trays 2..4, bit 5: 2..3, bit 6: 2
constexpr int kOptionTray5At = 2;       // bit 6: trays 2..5
constexpr int kOptionUnitsAt = 5;       // bit 3 separator, bit 2 shift
constexpr int kOptionBypassAt = 6;      // bits 4..6: 0x10 none, 0x20 multi-bypass
static_assert(FieldFits(kOptionTraysAt, 1, kOptionsDataSize) && FieldFits(kOptionTray5At, 1, kOptionsDataSize) &&
              FieldFits(kOptionUnitsAt, 1, kOptionsDataSize) && FieldFits(kOptionBypassAt, 1, kOptionsDataSize));

constexpr RegionDefaults kRegionDefaults[5] = {
    {1, 210, 297, 6},   // 0: Metric, A4 C
    {0, 216, 279, 14},  // 1: Inch, Letter C
    {1, 210, 297, 6},   // 2
    {1, 195, 270, 6},   // 3
    // Region 4 has no custom size of its own; it shares that of region 1,
    // the other inch region.
    {0, 216, 279, 14},
};

}  // namespace

void ReadRegionCode(const BYTE* blockB) {
  const BYTE code = blockB[kRegionCodeAt];
  g_regionCode = code > 4 ? 0 : code;
}

RegionDefaults RegionDefaultsOf(BYTE regionCode) { return kRegionDefaults[regionCode > 4 ? 0 : regionCode]; }

int InstalledOptionTrays(BYTE optionTrays) { return optionTrays >= 2 ? optionTrays - 1 : 0; }

void BuildMachineConfiguration(const BYTE* blockC, const BYTE* optionStatus) {
  MachineConfiguration& m = g_machineConfig;
  const BYTE kits = blockC[kKitsAt];
  m.adfInstalled = kits & 0x01;
  m.pcl6Kit = (kits >> 4) & 1;
  m.pclNicKit = (kits >> 5) & 1;
  m.fnicKit = (kits >> 6) & 1;

  const BYTE trays = optionStatus[kOptionTraysAt];
  if (optionStatus[kOptionTray5At] & 0x40) m.optionTrays = 5;
  else if (trays & 0x10) m.optionTrays = 4;
  else if (trays & 0x20) m.optionTrays = 3;
  else if (trays & 0x40) m.optionTrays = 2;
  else m.optionTrays = 0;

  // Any other state of the multi-bypass bits says nothing new.
  const BYTE bypass = optionStatus[kOptionBypassAt] & 0x70;
  if (bypass == 0x10) m.multiBypass = 0;
  else if (bypass == 0x20) m.multiBypass = 1;

  m.separator = (optionStatus[kOptionUnitsAt] >> 3) & 1;
  m.shift = (optionStatus[kOptionUnitsAt] >> 2) & 1;
  m.pcl6Memory = m.pcl6Kit ? blockC[kPcl6MemoryAt] : 0;
  m.faxMemory = blockC[kFaxMemoryAt];
  m.copierMemory = blockC[kCopierMemoryAt];
}
