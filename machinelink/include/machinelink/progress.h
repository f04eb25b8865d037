// The progress of a long transfer: a running count of bytes against a
// total, shown by whatever view is installed (the main window's status bar,
// a command line's text bar). The count never passes the total.
#pragma once

#include "win/types.h"

// A view draws the bar; every member may be null.
struct ProgressView {
  void (*begin)(void* context, DWORD total);
  void (*draw)(void* context, DWORD running, DWORD total);  // after every advance
  void (*end)(void* context);                               // clears the bar
  void* context;
};

// Installs `view` (copied) or, with null, none.
void SetProgressView(const ProgressView* view);

// Starts a range of `total` bytes with the running count at 0.
void ProgressBegin(DWORD total);
// Adds `count` to the running count, clamped to the total, and redraws.
void ProgressAdvance(DWORD count);
// Clears the bar when a range is shown; harmless otherwise.
void ProgressEnd();

// The running count and total of the current range.
DWORD ProgressRunning();
DWORD ProgressTotal();

// The drawn extent of a bar `width` units wide: running × width ÷ total in
// integer arithmetic, 0 for an empty range.
DWORD ProgressExtent(DWORD running, DWORD total, DWORD width);
