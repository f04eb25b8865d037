// Replacing a file in one step.
#pragma once

#include "win/types.h"

// Writes `size` bytes to a new file in the folder of `path` (a link's
// target when `path` is a symbolic link), readable and writable by its
// owner only, flushes it to the disk, and renames it over `path`. Devices,
// FIFOs, folders and files the caller may not write are refused. On any
// failure `path` is left as it was. Returns 1, or 0 with errno saying why.
int ReplaceFileContents(LPCSTR path, const BYTE* data, DWORD size);
