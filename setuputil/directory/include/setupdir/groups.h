// Keeping Groups consistent with the entries they list.
#pragma once

#include "setupdir/entry.h"

// Drops `entry` (a One Touch or Speed Dial entry, by its index and type)
// from every Group of the One Touch table: the first matching member of
// each Group is removed, and a Group left without members is erased. An
// entry that is itself a Group (member count not 0) changes nothing.
void RemoveFromGroups(BYTE* oneTouchTable, const DialEntry* entry);
