#include "win/error.h"

namespace {
// Each thread keeps its own last error, as the system's code expects.
thread_local DWORD g_lastError = ERROR_SUCCESS;
}  // namespace

extern "C" void SetLastError(DWORD code) { g_lastError = code; }

extern "C" DWORD GetLastError(void) { return g_lastError; }
