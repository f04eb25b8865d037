/*
 * Reads back each area of the scope into a scratch buffer and compares it byte for byte with the
 * table the transfer used. It stops at the first area that cannot be read or that differs.
 */
#include "setuplink/verify.h"

#include <cstring>
#include <vector>

#include "machinelink/block.h"
#include "machinelink/progress.h"
#include "setuplink/tables.h"

namespace {

struct Area {
  const char* name;
  const BYTE* table;
  MemoryArea memory;
};

}  // namespace

int VerifyAreas(VerifyScope scope, VerifyResult* result) {
  const Area all[] = {
      {"One Touch", g_oneTouchTable, kOneTouchArea},
      {"Speed Dial", g_speedDialTable, kSpeedDialArea},
      {"settings block A", g_storedBlockA, kSettingsA},
      {"settings block B", g_storedBlockB, kSettingsB},
      {"settings block C", g_storedBlockC, kSettingsC},
  };
  const Area* first = all;
  size_t count = sizeof all / sizeof all[0];
  if (scope == kVerifyOneTouch) count = 1;
  // Speed Dial alone starts at the second entry, One Touch alone is the first entry, and
  // kVerifyAll takes all five.
  if (scope == kVerifySpeedDial) first = all + 1, count = 1;
  *result = VerifyResult{false, nullptr, 0};
  std::vector<BYTE> copy;
  for (size_t i = 0; i < count; ++i) {
    const Area& a = first[i];
    // Each area gets a fresh zeroed buffer of its own length, with its own progress range.
    copy.assign(a.memory.length, 0);
    ProgressBegin(a.memory.length);
    const int read = ReadBlock(copy.data(), a.memory.address, static_cast<LONG>(a.memory.length));
    ProgressEnd();
    if (!read) {
      *result = VerifyResult{true, a.name, 0};
      return 0;
    }
    if (std::memcmp(copy.data(), a.table, a.memory.length) != 0) {
      // memcmp has already found a difference, so this scan stops inside the area. Example: if the
      // first differing byte is at index 40, the offset is 40.
      DWORD at = 0;
      while (copy[at] == a.table[at]) ++at;
      *result = VerifyResult{false, a.name, at};
      return 0;
    }
  }
  return 1;
}
