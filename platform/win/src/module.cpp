// Module entry points: loading and releasing modules, their procedures,
// handles and file names. The table behind them is module_table.cpp.
#include <cstring>
#include <string>

#include "module_internal.h"
#include "win/error.h"

namespace {

// Copies a path out as GetModuleFileName does: cut to size-1 units plus the
// zero when too long, returning `size` with ERROR_INSUFFICIENT_BUFFER.
template <typename Char>
DWORD CopyOut(const std::basic_string<Char>& text, Char* out, DWORD size);

}  // namespace

using namespace mfp;

extern "C" HMODULE LoadLibraryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadModule(Utf16ToUtf8(path));
}

// ANSI names are taken as the file system's own bytes.
extern "C" HMODULE LoadLibraryA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadModule(path);
}

extern "C" BOOL FreeLibrary(HMODULE module) { return ReleaseModule(module); }

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) { return ModuleProc(module, name); }

extern "C" HMODULE GetModuleHandleW(LPCWSTR name) {
  return name ? ModuleByName(Utf16ToUtf8(name)) : ProgramModule();
}

extern "C" HMODULE GetModuleHandleA(LPCSTR name) { return name ? ModuleByName(name) : ProgramModule(); }

extern "C" BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    if (!name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return ModuleHandleEx(flags, nullptr, reinterpret_cast<const void*>(name), module);
  }
  if (!name) return ModuleHandleEx(flags, nullptr, nullptr, module);
  const std::string narrow = Utf16ToUtf8(name);
  return ModuleHandleEx(flags, &narrow, nullptr, module);
}

extern "C" DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size) {
  std::string p;
  if (!ModulePath(module, &p)) return 0;
  return CopyOut(Utf8ToUtf16(p), path, size);
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
  std::string p;
  if (!ModulePath(module, &p)) return 0;
  return CopyOut(p, path, size);
}

namespace {

template <typename Char>
DWORD CopyOut(const std::basic_string<Char>& text, Char* out, DWORD size) {
  if (!out || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() < size) {
    std::memcpy(out, text.data(), text.size() * sizeof(Char));
    out[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
  }
  std::memcpy(out, text.data(), (size - 1) * sizeof(Char));
  out[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace
