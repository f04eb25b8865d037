/*
 * One global machine information record; a reset zeroes it, then sets the port and baud indexes.
 */
#include "setupdata/machine_info.h"

MachineInfo g_machineInfo{};

void ResetMachineInfo() {
  g_machineInfo = MachineInfo{};
  g_machineInfo.portIndex = 1;  // COM2
  g_machineInfo.baudIndex = 1;  // 38400 baud
}
