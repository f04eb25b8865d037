// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each kept in one
// file under the Windows root (<root>/registry/machine.dat and user.dat).
//
// Every call reads the hive afresh and every change writes it whole (a
// temporary file renamed over the old one, the previous good copy kept as
// "<hive>.bak"), under a lock file, so several processes see one registry.
// A hive file that fails its checks is read from the backup, else as empty.
//
// Key names compare without regard to ASCII case, keep the case they were
// created with, are at most 255 characters and hold no backslash (it
// separates the parts of a path); value names are at most 16383 characters.
// Values keep their bytes exactly as set (an ANSI text is stored as given,
// terminator included when the caller counts it). Values enumerate in the
// order they were first set.
//
// The functions return a Windows error code (ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS,
// ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED ...) and leave
// the last error alone. A handle whose key has been deleted answers
// ERROR_KEY_DELETED.
#pragma once

#include "win/error.h"
#include "win/file.h"
#include "win/types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

// Access rights of a key handle.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001

#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// Value types (the spooler's printer data uses the same numbers).
#ifndef REG_NONE
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#endif

#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif
#ifndef ERROR_REGISTRY_CORRUPT
#define ERROR_REGISTRY_CORRUPT 1015L
#endif

extern "C" {
// Opens an existing key below `key`; a NULL or empty `subKey` opens a new
// handle to `key` itself. ERROR_FILE_NOT_FOUND when a part of the path is
// missing, ERROR_BAD_PATHNAME for a path that starts with or doubles a
// backslash (one trailing backslash is allowed).
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);

// Opens `subKey` below `key`, creating it and any missing keys on its path.
// `disposition` (optional) tells REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. Creating needs KEY_CREATE_SUB_KEY on `key`.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM desired,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);

// Sets a value (NULL or "" names the key's default value). Needs
// KEY_SET_VALUE; values above 1 MiB are refused with ERROR_INVALID_PARAMETER.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

// Reads a value. With `data` NULL only the type and the size are told. A
// buffer smaller than the value gets ERROR_MORE_DATA (nothing copied) and
// *size the size needed.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

// The value at `index`: its name into `name` (*nameLength in characters,
// terminator included on entry, excluded on return), type and data as
// RegQueryValueExA gives them. ERROR_NO_MORE_ITEMS past the last value;
// ERROR_MORE_DATA when the name or the data does not fit.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);

// The subkey at `index`, in the order the keys were created.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR className,
                      LPDWORD classLength, void* lastWriteTime);

// Deletes `subKey` of `key` with its values; a key that still has subkeys
// is refused with ERROR_ACCESS_DENIED, as are the predefined keys.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);

// Closing a predefined key succeeds and does nothing.
LSTATUS RegCloseKey(HKEY key);
}
