// Named mutexes, shared between processes: what a program uses to let one
// instance run at a time.
//
// A named mutex is a lock file under the Windows directory
// (<root>/mutex/<name>) that every open handle holds a shared flock(2) lock
// on. Creating a mutex tries for the exclusive lock first: when that fails,
// some handle (in this process or another) holds the name, and the caller
// gets a handle to the existing mutex with ERROR_ALREADY_EXISTS. A process
// that ends, even by crashing, lets go of its locks, so a name never
// outlives its last holder.
//
// Handles are ordinary handles of the file table (win/file.h): CloseHandle
// closes them. Waiting on a mutex is not offered: the programs only ask
// whether the name exists.
#pragma once

#include "win/file.h"
#include "win/types.h"

#define SYNCHRONIZE 0x00100000L
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001L

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

extern "C" {
// `name` NULL: a mutex of this process only. Otherwise the named mutex,
// created (last error ERROR_SUCCESS) or opened when it exists already
// (ERROR_ALREADY_EXISTS; `initialOwner` is then ignored). Names longer
// than MAX_PATH are refused with ERROR_FILENAME_EXCED_RANGE.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
// NULL with ERROR_FILE_NOT_FOUND when no handle holds the name.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER unless this handle's creator took ownership
// and has not released it.
BOOL ReleaseMutex(HANDLE mutex);
}

namespace mfp {

// The flag of one running instance, shared by every process that asks for
// the same name: answers a handle to keep while running (close it at the
// end), or NULL when another instance holds the flag already.
HANDLE ClaimInstanceFlag(const char* name);

}  // namespace mfp
