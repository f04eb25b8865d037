// The component library's entry points: per-thread initialisation, object
// creation for the platform's own classes, and the task allocator.
#include <cstdlib>

#include "shell_internal.h"
#include "win/com.h"
#include "win/shlink.h"

namespace {

// How often this thread initialised the library, and in which model.
thread_local int t_initCount = 0;
thread_local DWORD t_model = 0;

}  // namespace

extern "C" HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD coInit) {
  const DWORD model = coInit & COINIT_APARTMENTTHREADED;
  if (t_initCount > 0 && model != t_model) return RPC_E_CHANGED_MODE;
  t_model = model;
  return t_initCount++ == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

extern "C" void CoUninitialize(void) {
  if (t_initCount > 0) --t_initCount;
}

extern "C" HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (clsid == CLSID_ShellLink) return mfp::shell::CreateShellLink(riid, object);
  return REGDB_E_CLASSNOTREG;
}

extern "C" LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

extern "C" void CoTaskMemFree(LPVOID block) {
  if (!block) return;
  mfp::shell::ForgetItemList(block);
  std::free(block);
}
