// The occupancy index: every bit of the settings blocks that a record reads
// or writes. Bits outside it are never changed; read-only bits are read but
// never written.
#pragma once

#include "win/types.h"

struct OccupiedRange {
  WORD first;
  WORD last;       // inclusive
  BYTE mask;       // bits owned in each byte of the range
  bool readOnly;
};

enum SettingsBlockId : int { kBlockA, kBlockB, kBlockC };

// The ranges of one block, in offset order.
struct OccupancyList {
  const OccupiedRange* ranges;
  int count;
};
OccupancyList BlockOccupancy(SettingsBlockId block);

// Bits of byte `offset` that some record owns, and those it may write.
BYTE OccupiedBits(SettingsBlockId block, int offset);
BYTE WritableBits(SettingsBlockId block, int offset);
