/*
 * Delete, Copy, Cut and Paste for the One Touch, Speed Dial and Group lists, with one clipboard
 * per view, working directly on the shared tables through the codec. Copy decodes a record into
 * its view's clipboard and notes the source index. Paste encodes a copy of it into the target
 * slot. Delete encodes an empty entry there and then takes the old entry out of every Group that
 * named it. Cut is Copy followed by Delete.
 */
#include "setupdir/edit.h"

#include "setupdir/codec.h"
#include "setupdir/groups.h"
#include "setupdir/list_rows.h"
#include "setuplink/tables.h"

// Indexed by the ListView value; a source of -1 marks a clipboard nothing has been copied into.
ClipboardEntry g_clipboards[3] = {{DialEntry{}, -1}, {DialEntry{}, -1}, {DialEntry{}, -1}};

namespace {

bool InView(ListView view, int index) {
  // Rejects views outside the three lists and indices outside that view's table.
  return view >= kListOneTouch && view <= kListGroup && index >= 0 && index < ViewRecordCount(view);
}

}  // namespace

void ClearClipboards() {
  for (ClipboardEntry& c : g_clipboards) c = ClipboardEntry{DialEntry{}, -1};
}

// Group records live in the One Touch table, so the Group view shares its record count; only Speed
// Dial has its own.
int ViewRecordCount(ListView view) { return view == kListSpeedDial ? kSpeedDialRecords : kOneTouchRecords; }

void DecodeForView(ListView view, int index, DialEntry* entry) {
  if (view == kListSpeedDial) DecodeSpeedDial(entry, g_speedDialTable, index);
  else if (view == kListGroup) DecodeGroup(entry, g_oneTouchTable, index);
  else DecodeOneTouch(entry, g_oneTouchTable, index);
}

int EditOffered(ListView view, int index) {
  if (!InView(view, index)) return 0;
  if (view == kListGroup) {
    DialEntry entry;
    DecodeGroup(&entry, g_oneTouchTable, index);
    // A Group slot offers Edit only when it really holds a Group with at least one member.
    return entry.type == kTypeGroup && entry.memberCount > 0;
  }
  ListRow row;
  FormatListRow(view, index, &row);
  // Other views offer Edit when the formatted row shows an address.
  return row.address[0] != '\0';
}

int PasteOffered(ListView view) {
  return view >= kListOneTouch && view <= kListGroup && g_clipboards[view].source >= 0;
}

int DeleteRecord(ListView view, int index) {
  if (!InView(view, index)) return 0;
  DialEntry old;
  // The old entry is decoded before the slot is blanked because RemoveFromGroups needs its index
  // and kind afterwards.
  DecodeForView(view, index, &old);
  DialEntry empty{};
  if (view == kListSpeedDial) EncodeSpeedDial(g_speedDialTable, &empty, index);
  else if (view == kListGroup) EncodeGroup(g_oneTouchTable, &empty, index);
  else EncodeOneTouch(g_oneTouchTable, &empty, index);
  RemoveFromGroups(g_oneTouchTable, &old);
  return 1;
}

int CopyRecord(ListView view, int index) {
  if (!InView(view, index)) return 0;
  DecodeForView(view, index, &g_clipboards[view].entry);
  g_clipboards[view].source = index;
  return 1;
}

int PasteRecord(ListView view, int index) {
  if (!InView(view, index) || !PasteOffered(view)) return 0;
  // Encoding may clear the SID of the entry it is given; the clipboard
  // keeps what was copied.
  DialEntry entry = g_clipboards[view].entry;
  if (view == kListSpeedDial) EncodeSpeedDial(g_speedDialTable, &entry, index);
  else if (view == kListGroup) EncodeGroup(g_oneTouchTable, &entry, index);
  else EncodeOneTouch(g_oneTouchTable, &entry, index);
  return 1;
}

// The && short-circuits, so nothing is deleted unless the copy succeeded.
int CutRecord(ListView view, int index) { return CopyRecord(view, index) && DeleteRecord(view, index); }
