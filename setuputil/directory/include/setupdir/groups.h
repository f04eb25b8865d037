// Keeping Groups consistent with the entries they list.
#pragma once

#include "setupdir/entry.h"
#include "setuplink/transfer.h"  // ListView

// Drops `entry` (a One Touch or Speed Dial entry, by its index and type)
// from every Group of the One Touch table: the first matching member of
// each Group is removed, and a Group left without members is erased. An
// entry that is itself a Group (member count not 0) changes nothing.
void RemoveFromGroups(BYTE* oneTouchTable, const DialEntry* entry);

// After record `index` of a view came from the machine ("Download this
// item"): a One Touch record that is now empty, a combination key or a
// PROGRAM DIAL key, or a Speed Dial record that is now empty or a
// combination key, leaves every Group of the utility's One Touch table. The
// Group view's records are One Touch records.
void ApplyGroupRuleToRecord(ListView view, int index);
// After the Speed Dial area came from the machine: the same rule for each
// of its 100 records.
void ApplyGroupRuleToSpeedDialArea();
