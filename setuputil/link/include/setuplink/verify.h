// Reading back what a transfer moved. The link's frames carry no checksum,
// so a byte damaged on the line goes unnoticed; reading the areas a second
// time and comparing finds it, at the cost of a second read of every area.
#pragma once

#include "win/types.h"

// The areas a check covers: the five of a full download or upload, or the
// One Touch (also Groups) or Speed Dial area alone.
enum VerifyScope : int { kVerifyAll, kVerifyOneTouch, kVerifySpeedDial };

struct VerifyResult {
  bool readFailed;   // the second read failed (else a byte differs)
  const char* area;  // "One Touch", "Speed Dial", "settings block A" ...
  DWORD offset;      // the first byte that differs, from the area's start
};

// Reads the areas of `scope` again from the machine (the port is open) and
// compares them with the tables: after a download, what arrived; after an
// upload, what was written (the stored settings blocks are what went). The
// tables are never changed. Returns 1 when every byte matches, else 0 with
// `result` saying where.
int VerifyAreas(VerifyScope scope, VerifyResult* result);
