// Replacing a file in one step.
#pragma once

#include "win/types.h"

// Writes `size` bytes to a new file in the folder of `path`, readable and
// writable by its owner only, flushes it to the disk, and renames it over
// `path`. On any failure the temporary file is removed and `path` is left
// as it was. Returns 1 or 0.
int ReplaceFileContents(LPCSTR path, const BYTE* data, DWORD size);
