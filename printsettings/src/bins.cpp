// The bin table and the optional-tray test.
#include "printsettings/bins.h"

#include "printsettings/pxldevmode.h"

const BINENTRY g_BinTable[BIN_TABLE_SIZE] = {
    {DMBIN_AUTO, 1411},           // automatic selection
    {DMBIN_UPPER, 1412},          // Tray 1, the standard tray
    {DMBIN_MIDDLE, 1413},         // Tray 2, first option
    {DMBIN_LOWER, 1414},          // Tray 3
    {DMBIN_SMALLFMT, 1415},       // Tray 4
    {DMBIN_LARGECAPACITY, 1416},  // Tray 5
    {DMBIN_MANUAL, 1417},         // bypass
    {257, 1418},                  // Tray 1, thick paper
    {258, 1419},                  // Tray 1, transparency
    {259, 1420},                  // bypass, thick paper
    {260, 1421},                  // bypass, transparency
};

BOOL IsOptionalTray(LONG binId) {
  return binId == DMBIN_MIDDLE || binId == DMBIN_LOWER || binId == DMBIN_SMALLFMT || binId == DMBIN_LARGECAPACITY;
}

BOOL UsesOptionalTray(const PXLDEVMODE* record) {
  return IsOptionalTray(record->dm.dmDefaultSource) || IsOptionalTray(record->priv.iCoverTray);
}
