// Reading this library's product version from its version resource.
#include "version.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "win/module.h"

namespace pxlui {
extern HINSTANCE g_module;

// `text` is emptied first, so every FALSE return leaves it empty.
BOOL ProductVersionText(WCHAR (&text)[VERSION_TEXT_CHARS]) {
  text[0] = 0;
  // Before DllInitialize has run (the library linked in rather than loaded),
  // the module is found from an address inside it, never the program's own.
  HMODULE module = g_module;
  // UNCHANGED_REFCOUNT means no reference is taken, so nothing has to be freed later.
  if (module == nullptr &&
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ProductVersionText), &module)) {
    return FALSE;
  }
  WCHAR path[512];
  if (GetModuleFileNameW(module, path, 512) == 0) return FALSE;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  // Sizes over 1 MiB are refused before the allocation.
  if (size == 0 || size > (1u << 20)) return FALSE;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
  if (!block || !GetFileVersionInfoW(path, handle, size, block.get())) return FALSE;
  void* value = nullptr;
  UINT length = 0;
  // The translation list holds WORD pairs, so at least one pair needs 4 bytes.
  if (!VerQueryValueW(block.get(), u"\\VarFileInfo\\Translation", &value, &length) || value == nullptr ||
      length < 4) {
    return FALSE;
  }
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  char key[64];
  // Language then code page, each as four hex digits. The pair 0x0409, 0x04B0 gives 040904B0.
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\ProductVersion", pair[0], pair[1]);
  WCHAR wideKey[64] = {};
  // The key is plain ASCII, so each char widens directly to a WCHAR.
  for (int k = 0; key[k] != 0 && k < 63; ++k) wideKey[k] = static_cast<WCHAR>(key[k]);
  if (!VerQueryValueW(block.get(), wideKey, &value, &length) || value == nullptr) return FALSE;
  const char16_t prefix[] = u"Version ";
  int n = 0;
  for (; prefix[n] != 0; ++n) text[n] = prefix[n];
  const auto* version = static_cast<const WCHAR*>(value);
  // Copies at most `length` characters and stops at a terminator. The last character of `text` is
  // kept for the 0.
  for (UINT i = 0; i < length && version[i] != 0 && n < VERSION_TEXT_CHARS - 1; ++i) text[n++] = version[i];
  text[n] = 0;
  return TRUE;
}

}  // namespace pxlui
