// Printing the dial directory: the One Touch, Speed Dial and Group lists as
// ruled paper tables, each its own print job on the printer chosen in the
// common print dialog. Printing reads the tables and the machine
// information record and changes nothing.
#pragma once

#include "setuplink/transfer.h"  // ListView
#include "win/types.h"

// The kinds PrintEntryList takes.
enum EntryListKind : int { kEntryListOneTouch = 0, kEntryListSpeedDial = 1 };

// "&Print" (Ctrl+P): the "Select Print Items" dialog (154), all three lists
// checked at first; then one job per chosen list in the order One Touch,
// Speed Dial, Group, each with its own print dialog (a cancelled one skips
// its list only). Returns the number of jobs printed, 0 when the choice
// was cancelled.
int PrintDirectoryLists(HWND owner);
// One job of the One Touch or Speed Dial list. Returns 1 when printed, 0
// when the print dialog was cancelled or gave no device context.
int PrintEntryList(HWND owner, EntryListKind kind);
// One job of the Group list. Returns 1 or 0 as PrintEntryList.
int PrintGroupList(HWND owner);
// The list the main window shows, printed as its own job (Group view: the
// Group list). Returns 1 or 0 as PrintEntryList.
int PrintDirectoryList(HWND owner, ListView which);

// Draws list `which` as a whole document on the printer DC `dc`
// (StartDocA .. EndDoc), for callers that chose the printer themselves.
// Returns the number of pages, or 0 when the document could not start.
int PrintListOnDC(HDC dc, ListView which);

// Shortens `text` (a buffer holding a terminated text, with room for two
// more characters) in place until it fits `width` in the DC's current
// font: the last characters are dropped and, when any were, the last two
// that remain are replaced by three full stops.
void FitText(HDC dc, char* text, int width);
