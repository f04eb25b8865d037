// The utility's data file: every table the utility keeps about a machine,
// as raw memory images one after the other (16,469 bytes, starting "CMC").
#pragma once

#include "win/types.h"

inline constexpr DWORD kDataFileSize = 16469;

// Where each section lies in the file.
inline constexpr DWORD kFileSignature = 0;        // "CMC"
inline constexpr DWORD kFileMachineInfo = 3;      // 88 bytes
inline constexpr DWORD kFileOneTouch = 91;        // 4050
inline constexpr DWORD kFileSpeedDial = 4141;     // the first 9000 bytes of the table
inline constexpr DWORD kFileSettingsA = 13141;    // 256
inline constexpr DWORD kFileSettingsB = 13397;    // 512
inline constexpr DWORD kFileSettingsC = 13909;    // 2048
inline constexpr DWORD kFileMachineRecord = 15957;  // 256
inline constexpr DWORD kFileOptionStatus = 16213;   // 256
inline constexpr DWORD kFileSpeedDialBytes = 9000;

// Writes the tables to `path`. The file is written under a temporary name
// in the same folder (the target's folder when `path` is a symbolic link),
// readable and writable by its owner only, and renamed over `path` only
// when it is complete, so the previous file survives any failure. A device,
// FIFO or folder, and a file the user may not write, are refused. Returns 1
// when the whole file was written, else 0 with the last error set.
int WriteDataFile(LPCSTR path);

// Reads `path` and, only when it is a whole data file (the signature and
// all 16,469 bytes are there), replaces the tables with its contents.
// Bytes 9000..9899 of the Speed Dial table are not in the file and keep
// what they held. Only a regular file is read, opened without blocking.
// Returns 1, or 0 with every table unchanged and the last error set
// (ERROR_BAD_FORMAT: the file was read but is not a data file).
int ReadDataFile(LPCSTR path);

// Why the last ReadDataFile or WriteDataFile failed, as an errno value; 0
// when the file was read but is not a data file.
int DataFileErrno();
