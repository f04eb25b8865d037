// Delete, Copy, Paste and Cut of directory records in the utility's tables,
// and the rule that offers them.
#pragma once

#include "setupdir/entry.h"
#include "setuplink/transfer.h"  // ListView

// One clipboard entry per view; `source` is the index it was copied from,
// -1 while the clipboard is empty.
struct ClipboardEntry {
  DialEntry entry;
  int source;
};
extern ClipboardEntry g_clipboards[3];  // by ListView
void ClearClipboards();

// Cut, Copy and Delete are offered for a One Touch or Speed Dial row whose
// Address column is not empty, and for a Group view row that holds a Group
// with members.
int EditOffered(ListView view, int index);
// Paste is offered when the view's clipboard holds an entry.
int PasteOffered(ListView view);

// Each returns 1, or 0 for an index outside the view's table (or, for
// Paste, an empty clipboard). They do not check EditOffered.
// Delete: empties the record (a One Touch PROGRAM DIAL too) and drops the
// old entry from every Group.
int DeleteRecord(ListView view, int index);
int CopyRecord(ListView view, int index);
// Encodes the clipboard entry into the record as it is: no new date, no
// look at what was there, no Group clean-up.
int PasteRecord(ListView view, int index);
int CutRecord(ListView view, int index);

// The record count of a view's table (27 or 100).
int ViewRecordCount(ListView view);
// Decodes record `index` with the view's decoder.
void DecodeForView(ListView view, int index, DialEntry* entry);
