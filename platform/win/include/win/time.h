// Waiting and the millisecond clocks.
#pragma once

#include "win/types.h"

#define INFINITE 0xFFFFFFFFu

extern "C" {
// Suspends the calling thread for at least `ms` milliseconds; 0 gives up the
// rest of the time slice, INFINITE never returns.
void Sleep(DWORD ms);

// Milliseconds since an arbitrary start; wraps around after about 49.7 days.
DWORD GetTickCount(void);
ULONGLONG GetTickCount64(void);
}
