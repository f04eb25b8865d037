// What the utility's directory lists show for each record.
#pragma once

#include "setupdir/entry.h"
#include "setuplink/transfer.h"  // ListView

// The columns of one list row; the Speed Dial list has no batch time and
// the Group list only the number and the name.
struct ListRow {
  char number[12];      // "%02d" (One Touch, Group) or "%03d" (Speed Dial)
  char name[32];
  char address[kAddressLimit + 1];
  char subOrEncode[24];  // the SUB, or the e-mail's encode method
  char sid[kSubSidLimit + 1];
  char batchTime[8];     // "%02d:%02d" when both hour and minute are set
  char speed[16];
};

// The row of record `index` of the view's table (empty columns for an
// index outside it).
void FormatListRow(ListView view, int index, ListRow* row);

// A Group member as the member list shows it: "%03d  %s" (the member's
// record number, two spaces, its name, or "PROGRAM DIAL").
void FormatMemberRow(WORD member, char* text, int size);

// Column titles of a view, in order; returns how many.
int ListColumns(ListView view, LPCSTR* titles, int room);
