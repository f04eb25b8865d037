/*
 * Keeps Groups consistent when a One Touch or Speed Dial record can no longer be a member.
 * RemoveFromGroups scans every Group slot of the One Touch table and drops the member word naming
 * that record, re-encoding each Group it changes. ApplyGroupRuleToRecord decides whether one
 * record has to leave, and the area function runs that check over every Speed Dial record.
 */
#include "setupdir/groups.h"

#include <cstring>

#include "setupdir/codec.h"
#include "setuplink/tables.h"

void RemoveFromGroups(BYTE* oneTouchTable, const DialEntry* entry) {
  // An entry with members is itself a Group and is never removed as a member.
  if (entry->memberCount != 0) return;
  WORD kindBit;
  if (entry->type == kTypeOneTouch) kindBit = kMemberOneTouch;
  else if (entry->type == kTypeSpeedDial) kindBit = kMemberSpeedDial;
  else return;
  for (int i = 0; i < kOneTouchRecords; ++i) {
    DialEntry group;
    DecodeGroup(&group, oneTouchTable, i);
    if (group.type != kTypeGroup) continue;
    int found = -1;
    for (int k = 0; k < group.memberCount && found < 0; ++k) {
      const WORD member = group.members[k];
      // The low byte is the record index and the kind bit tells which table it is in; only the
      // first matching word is removed from each Group.
      if ((member & 0xFF) == entry->index && (member & kindBit)) found = k;
    }
    if (found < 0) continue;
    // Shifts later members down to keep the list contiguous, then zeroes the freed last word.
    for (int k = found; k + 1 < group.memberCount; ++k) group.members[k] = group.members[k + 1];
    group.members[group.memberCount - 1] = 0;
    --group.memberCount;
    if (group.memberCount == 0) group.registered = 0;  // the Group goes with its last member
    EncodeGroup(oneTouchTable, &group, i);
  }
}

void ApplyGroupRuleToRecord(ListView view, int index) {
  const bool speedDial = view == kListSpeedDial;
  if (index < 0 || index >= (speedDial ? kSpeedDialRecords : kOneTouchRecords)) return;
  DialEntry entry;
  if (speedDial) DecodeSpeedDial(&entry, g_speedDialTable, index);
  else DecodeOneTouch(&entry, g_oneTouchTable, index);
  // Empty records, combination keys and, in the One Touch table only, Program Dial records cannot
  // stay Group members.
  const bool leaves = !entry.registered || entry.combination || (!speedDial && entry.programDial);
  if (!leaves) return;
  // An empty record decodes without its place and kind; the Groups still
  // name it by both.
  entry.index = static_cast<BYTE>(index);
  entry.type = speedDial ? kTypeSpeedDial : kTypeOneTouch;
  entry.memberCount = 0;
  RemoveFromGroups(g_oneTouchTable, &entry);
}

void ApplyGroupRuleToSpeedDialArea() {
  for (int i = 0; i < kSpeedDialRecords; ++i) ApplyGroupRuleToRecord(kListSpeedDial, i);
}
