/*
 * Defines the table and block storage that the transfer, verify and document code share for the
 * whole run. As globals, every array starts zeroed, and the transfers read into and write from
 * these arrays directly.
 */
#include "setuplink/tables.h"

BYTE g_oneTouchTable[kOneTouchTableSize];
BYTE g_speedDialTable[kSpeedDialTableSize];
BYTE g_storedBlockA[kSettingsASize];
BYTE g_storedBlockB[kSettingsBSize];
BYTE g_storedBlockC[kSettingsCSize];
BYTE g_fetchedBlockA[kSettingsASize];
BYTE g_fetchedBlockB[kSettingsBSize];
BYTE g_fetchedBlockC[kSettingsCSize];
BYTE g_optionStatusBlock[kRecordBlockSize];
BYTE g_machineRecordBlock[kRecordBlockSize];
