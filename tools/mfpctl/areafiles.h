// Raw area files: a download kept as one file per machine area in a folder.
#pragma once

#include <string>

#include "win/types.h"

struct AreaFile {
  const char* name;  // file name inside the folder
  BYTE* data;
  DWORD size;
};

// The files of a full download, in transfer order (One Touch, Speed Dial,
// blocks A, B, C, option status record, machine record).
inline constexpr int kAreaFileCount = 7;
const AreaFile* AreaFiles();

// Replaces `folder`/`name` with `size` bytes in one step (a new file is
// readable by its owner only); false with a reason in `error` and the old
// file as it was.
bool WriteAreaFile(const std::string& folder, const char* name, const BYTE* data, DWORD size, std::string* error);
// Reads exactly `size` bytes from the regular file `folder`/`name` into
// `data`; a file of another size, a FIFO or a device is refused and `data`
// is unchanged.
bool ReadAreaFile(const std::string& folder, const char* name, BYTE* data, DWORD size, std::string* error);
