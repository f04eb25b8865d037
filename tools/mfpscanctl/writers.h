// Writing a scanned page (1 = black, rows of `stride` bytes) as PBM, PNG or
// TIFF with Group 4 compression.
#pragma once

#include <string>

#include "win/types.h"

struct PageOut {
  const BYTE* bits;  // 1 = black, most significant bit first
  DWORD width;
  DWORD height;
  DWORD stride;
  DWORD dpi;
};

// Each returns true, or false with a reason in `error`. The picture goes to
// a temporary file beside `path` that replaces it only once complete, so a
// failure (a full disk) leaves an existing file as it was; a device, FIFO
// or folder at `path` is refused.
bool WritePbm(const std::string& path, const PageOut& page, std::string* error);
bool WritePng(const std::string& path, const PageOut& page, std::string* error);
bool WriteTiffG4(const std::string& path, const PageOut& page, std::string* error);
