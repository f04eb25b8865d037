// A code module for the loader's tests: it counts its DllMain calls, can be
// told to refuse loading, and reads its own strings from its companion
// resource module.
#include <cstdlib>

#include "win/module.h"

namespace {
int g_attached = 0;
HINSTANCE g_self = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (const char* fail = std::getenv("MFP_CODEMOD_REFUSE"); fail && *fail == '1') return FALSE;
    g_self = self;
    ++g_attached;
  } else if (reason == DLL_PROCESS_DETACH) {
    --g_attached;
  }
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) int CodemodAttached() { return g_attached; }

extern "C" __attribute__((visibility("default"))) HINSTANCE CodemodSelf() { return g_self; }

// The handle the module finds for itself from one of its own addresses.
extern "C" __attribute__((visibility("default"))) HMODULE CodemodFindSelf() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&CodemodFindSelf), &self))
    return nullptr;
  return self;
}

extern "C" __attribute__((visibility("default"))) int CodemodGreeting(LPWSTR buffer, int size) {
  return LoadStringW(CodemodFindSelf(), 1, buffer, size);
}
