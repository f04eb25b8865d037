// Modules: code modules (shared objects) and resource modules (compiled
// resource scripts), opened by path and queried for resources by id.
//
// LoadLibraryW opens a file that starts with the resource-module magic as a
// resource module; any other file must be a shared object and is opened with
// dlopen. A file name without a '/' is looked for beside the program, then
// in the current folder, then by dlopen's own search. Loading the same file
// again returns the same handle and counts a reference; FreeLibrary releases
// one, and the last closes the module.
//
// A code module calls its exported `DllMain(HINSTANCE, DWORD reason, LPVOID)`
// if it has one, with DLL_PROCESS_ATTACH on the first load (FALSE fails the
// load) and DLL_PROCESS_DETACH on the last release.
//
// Resources of code modules: a code module, and the program itself (handle
// NULL or GetModuleHandleW(NULL)), answers resource calls from its companion
// resource module, the file beside it named after it with its extension
// replaced by ".res" ("libpxlui.so" -> "libpxlui.res", "mfpsetup" ->
// "mfpsetup.res"). It is opened at the first resource call. A code module
// finds its own handle in DllMain's first argument or with
// GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address of one
// of its own functions, ...).
#pragma once

#include "win/types.h"

using FARPROC = void (*)(void);

// Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x1
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4

// Stock icons for LoadIconW(NULL, ...).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_ERROR MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_WARNING MAKEINTRESOURCEW(32515)
#define IDI_INFORMATION MAKEINTRESOURCEW(32516)

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

// The fixed part of a version resource ("\\" in VerQueryValueW).
#pragma pack(push, 1)
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
#pragma pack(pop)
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

extern "C" {
HMODULE LoadLibraryW(LPCWSTR path);
HMODULE LoadLibraryA(LPCSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
// Flags: GET_MODULE_HANDLE_EX_FLAG_*. With FROM_ADDRESS, `name` is an address
// inside the module. Counts a reference unless UNCHANGED_REFCOUNT is given.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);

// Copies string `id` into `buffer` (at most size-1 units plus the zero) and
// returns the number of units copied; 0 when the string does not exist.
// LoadStringW with size 0 stores a read-only pointer to the string itself
// (not zero-terminated) in *(LPCWSTR*)buffer and returns its length.
// LoadStringA converts to Windows-1252 and needs a buffer (size 0 gives 0).
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
HICON LoadIconA(HINSTANCE module, LPCSTR name);

// Version resources (RT_VERSION id 1) of a module file: a resource module,
// or a code module's companion resource module. GetFileVersionInfoW needs a
// buffer of the full size (ERROR_INSUFFICIENT_BUFFER otherwise), so that
// VerQueryValueW never reads past a cut block.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
// `sub` is "\\" (the VS_FIXEDFILEINFO), or a path of keys such as
// "\\StringFileInfo\\040904B0\\ProductVersion" (length in characters
// with the terminator) or "\\VarFileInfo\\Translation" (length in bytes).
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub, LPVOID* value, UINT* length);
}
