// Stand-in for the flat thunk connection: there is no 16-bit side on this
// platform, so connecting only validates the thunk data and counts the
// attached processes.
#include "win/thunk.h"

extern "C" BOOL ThunkConnect32(THUNKDATA32* thunkData, LPCSTR thunkName16, LPCSTR module16,
                               LPCSTR module32, HINSTANCE /*instance*/, DWORD reason) {
  if (thunkData == nullptr || thunkName16 == nullptr || module16 == nullptr || module32 == nullptr)
    return FALSE;
  if (thunkData->cbSize != sizeof(THUNKDATA32) || thunkData->cTargets == 0 || thunkData->pTargets == nullptr)
    return FALSE;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      ++thunkData->dwConnections;
      return TRUE;
    case DLL_PROCESS_DETACH:
      if (thunkData->dwConnections == 0) return FALSE;
      --thunkData->dwConnections;
      return TRUE;
    default:
      return TRUE;
  }
}
