// The bin table: the paper sources in the order the pages list them.
#pragma once

#include "win/types.h"

struct PXLDEVMODE;

constexpr int BIN_TABLE_SIZE = 11;
constexpr int FIRST_FIXED_BIN_ROW = 6;  // rows 6..10 (bypass and media kinds) are always present

struct BINENTRY {
  LONG lBinId;   // a DMBIN_ id or a driver id 257..260
  UINT uNameId;  // string id of the bin's name in the driver data file
};

extern const BINENTRY g_BinTable[BIN_TABLE_SIZE];

// Trays 2..5 (bin ids 3, 2, 9, 11) are the optional trays.
BOOL IsOptionalTray(LONG binId);

// TRUE when the record's paper source or cover tray is an optional tray.
BOOL UsesOptionalTray(const PXLDEVMODE* record);
