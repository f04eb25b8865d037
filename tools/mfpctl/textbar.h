// A text progress bar on a terminal: the status text, a bar of fixed width
// and the byte count, redrawn in place.
#pragma once

#include <cstdio>

#include "machinelink/progress.h"

inline constexpr DWORD kTextBarWidth = 40;

struct TextBar {
  std::FILE* out;
  char label[64];
  bool drawn;
};

// A progress view that draws into `bar`.
ProgressView TextBarView(TextBar* bar);

// Formats the bar for `running` of `total` into `line` (room for
// kTextBarWidth + 2): '[' then filled '#' and open '.' then ']'.
void FormatTextBar(DWORD running, DWORD total, char* line);
