// The component object model as far as the programs use it: result codes,
// GUIDs, the IUnknown interface, the task memory allocator, and creating an
// in-process object by its class id (the platform's own classes only; see
// win/shlink.h for the shell link).
//
// Interfaces are C++ structs with pure virtual member functions declared in
// the order Windows lays out each interface's function table, so a caller
// writes `link->SetPath(path)` and `link->Release()` as it would on Windows.
// Every interface derives from IUnknown.
#pragma once

#include "win/types.h"

using HRESULT = LONG;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define MFP_HRESULT(value) static_cast<HRESULT>(static_cast<DWORD>(value))
#define HRESULT_FROM_WIN32(code) \
  ((code) == 0 ? MFP_HRESULT(0) : MFP_HRESULT((static_cast<DWORD>(code) & 0xFFFFu) | 0x80070000u))

#define S_OK MFP_HRESULT(0x00000000u)
#define S_FALSE MFP_HRESULT(0x00000001u)
#define E_NOTIMPL MFP_HRESULT(0x80004001u)
#define E_NOINTERFACE MFP_HRESULT(0x80004002u)
#define E_POINTER MFP_HRESULT(0x80004003u)
#define E_FAIL MFP_HRESULT(0x80004005u)
#define E_OUTOFMEMORY MFP_HRESULT(0x8007000Eu)
#define E_INVALIDARG MFP_HRESULT(0x80070057u)
#define CLASS_E_NOAGGREGATION MFP_HRESULT(0x80040110u)
#define REGDB_E_CLASSNOTREG MFP_HRESULT(0x80040154u)
#define CO_E_NOTINITIALIZED MFP_HRESULT(0x800401F0u)
#define RPC_E_CHANGED_MODE MFP_HRESULT(0x80010106u)

// 16 bytes as Windows stores them: Data1..Data3 in the host's (little)
// byte order, Data4 as bytes.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010C-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release only
};
using LPUNKNOWN = IUnknown*;

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* classId) = 0;

 protected:
  ~IPersist() = default;
};

struct IPersistFile : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
  virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR fileName) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* fileName) = 0;

 protected:
  ~IPersistFile() = default;
};

extern "C" {
// Each thread initialises the library before it creates objects; calls
// nest, and every successful call (S_OK the first time, S_FALSE after) is
// matched by CoUninitialize. Asking for the other concurrency model on an
// initialised thread is RPC_E_CHANGED_MODE.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize(void);

// Creates an object of a class the platform provides and answers the
// interface `riid` of it in *object (NULL on failure). CO_E_NOTINITIALIZED
// on a thread that has not initialised the library, CLASS_E_NOAGGREGATION
// with an outer object, REGDB_E_CLASSNOTREG for an unknown class or a
// context without CLSCTX_INPROC_SERVER, E_NOINTERFACE for an interface the
// class does not have.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* object);

// The task allocator: blocks the platform hands out (item id lists, file
// names) are freed with CoTaskMemFree. NULL is ignored.
LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID block);
}
