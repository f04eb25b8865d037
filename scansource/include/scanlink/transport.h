// Moving bytes on the scanner's open port (g_scanLink.port). Knows nothing
// of frames.
#pragma once

#include "win/types.h"

inline constexpr DWORD kScanInQueue = 131072;
inline constexpr DWORD kScanOutQueue = 64;

// One WriteFile of the whole frame. 1 when every byte was written, else 0.
int ScanSend(const BYTE* frame, DWORD size);

// Reads until `count` bytes have arrived or a read brings none; `*received`
// is how many arrived. 0 when ReadFile fails, else 1.
int ScanReceive(BYTE* buffer, DWORD count, DWORD* received);

enum ScanReadResult : int { kReadOk = 0, kReadTimedOut = 1, kReadFailed = 2 };

// Receives exactly `count` bytes, asking again for the missing ones; more
// than `allowance` receives in a row that bring nothing time it out.
int ScanReadExact(BYTE* buffer, DWORD count, int allowance);
