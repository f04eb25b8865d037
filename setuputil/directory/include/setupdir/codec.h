// Conversions between the machine's directory records and DialEntry.
//
// Decoding never fails: a record that breaks a limit decodes as an empty
// entry and stays as it is in the table, except an e-mail record whose
// address holds a zero byte, which is erased. An index outside the table
// gives an empty entry, and encoding to it does nothing.
#pragma once

#include "setupdir/entry.h"

// One Touch table: 27 records of 150 bytes. Speed Dial table: at least 100
// records of 90 bytes.
void DecodeOneTouch(DialEntry* entry, BYTE* table, int index);
void DecodeSpeedDial(DialEntry* entry, BYTE* table, int index);
// The Group view's decoder: Groups with their members; One Touch entries
// and PROGRAM DIAL keys as DecodeOneTouch gives them.
void DecodeGroup(DialEntry* entry, BYTE* table, int index);

// Rebuild record `index` from the entry. A One Touch PROGRAM DIAL entry
// leaves its record as it is. A fax record's SID is kept only with a SUB:
// without one the entry's SID is cleared too.
void EncodeOneTouch(BYTE* table, DialEntry* entry, int index);
void EncodeSpeedDial(BYTE* table, DialEntry* entry, int index);
// A Group record from the entry's member list (at most 50 members).
void EncodeGroup(BYTE* table, const DialEntry* entry, int index);

// A member of a Group under construction: the table it comes from and its
// index there.
struct GroupMember {
  BYTE speedDial;  // 0 = One Touch key, 1 = Speed Dial number
  BYTE index;
};
// The Group dialog's writer: record `index` of the One Touch table becomes a
// Group named `name` (PC text) registered on `date`, with the One Touch
// members first, then the Speed Dial members, each marked as e-mail when
// its own record decodes as one. Returns 0 (record untouched) when there
// are no members or more than 50, or an index is outside its table.
int WriteGroupRecord(BYTE* oneTouchTable, BYTE* speedDialTable, int index, const char* name, WORD date,
                     const GroupMember* oneTouchMembers, int oneTouchCount, const GroupMember* speedDialMembers,
                     int speedDialCount);
