// Flat thunks: the 32-bit half of a 16-to-32-bit call bridge. A 32-bit
// module exports its thunk data and connects it, at process attach and
// detach, to the thunk data of its 16-bit partner module. Only a 16-bit
// caller on a 32-bit Windows 9x system needs the bridge; on this platform the
// connection is a stand-in that checks its arguments and succeeds.
#pragma once

#include "win/types.h"

#ifndef DLL_PROCESS_DETACH
#define DLL_PROCESS_DETACH 0
#endif
#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_ATTACH 1
#endif

// One flat entry point reached from 16-bit code, called through its index.
using THUNKTARGET = void (*)(void);

// The thunk data a 32-bit module exports: the table of flat entry points its
// partner's 16-bit thunks call by index, and the connection state that
// ThunkConnect32 keeps in it.
struct THUNKDATA32 {
  DWORD cbSize;                // sizeof(THUNKDATA32)
  DWORD cTargets;              // entries in pTargets
  const THUNKTARGET* pTargets;
  DWORD dwConnections;         // processes connected (set by ThunkConnect32)
};

extern "C" {
// Connects (reason DLL_PROCESS_ATTACH) or disconnects (DLL_PROCESS_DETACH)
// `thunkData` with the 16-bit partner: `thunkName16` names the partner's
// thunk data, `module16` the partner module and `module32` the calling
// module. Answers TRUE on success, FALSE for missing or malformed arguments
// or a detach without a matching attach.
BOOL ThunkConnect32(THUNKDATA32* thunkData, LPCSTR thunkName16, LPCSTR module16, LPCSTR module32,
                    HINSTANCE instance, DWORD reason);
}
