// Global and local memory blocks, kept in one table of live blocks so that a
// stale or foreign handle is refused rather than followed.
#include "win/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/error.h"

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

namespace {

// Any request above 1 GiB, which is 2^30 bytes, is refused before allocating.
constexpr SIZE_T kMaxBlock = SIZE_T{1} << 30;

struct Block {
  SIZE_T size = 0;
  UINT locks = 0;
};

std::mutex& TableLock() {
  // The lock and the table are allocated with new and never deleted. They therefore stay usable
  // from code that runs during static destruction.
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_map<void*, Block>& Table() {
  static auto* table = new std::unordered_map<void*, Block>;
  return *table;
}

// A zero-byte block still gets an address of its own, so it is a handle.
void* Allocate(SIZE_T bytes, bool zero) {
  void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return p;
}

HANDLE Alloc(UINT flags, SIZE_T bytes) {
  if (bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(TableLock());
  // The handle is the block's address itself, and the table records its requested size and lock
  // count.
  Table()[p] = Block{bytes, 0};
  return p;
}

HANDLE ReAlloc(HANDLE mem, SIZE_T bytes, UINT flags) {
  if (bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A new block is always allocated, and the old one is freed only after the copy succeeds. The
  // lock count is carried over to the new block. With GMEM_ZEROINIT, a grown block's tail is zero;
  // for example, growing 40 bytes to 100 leaves bytes 40 to 99 zeroed.
  void* p = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZE_T keep = bytes < it->second.size ? bytes : it->second.size;
  if (keep) std::memcpy(p, mem, keep);
  const UINT locks = it->second.locks;
  Table().erase(it);
  std::free(mem);
  Table()[p] = Block{bytes, locks};
  return p;
}

// Null passes through as null. An unknown handle is returned unchanged to signal failure, while a
// freed handle yields null.
HANDLE Free(HANDLE mem) {
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  Table().erase(it);
  std::free(mem);
  return nullptr;
}

LPVOID Lock(HANDLE mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Locking only counts, and the pointer returned is the handle.
  ++it->second.locks;
  return mem;
}

BOOL Unlock(HANDLE mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second.locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Reaching zero returns FALSE with NO_ERROR, to tell it apart from the failures above. TRUE
  // means the block is still locked.
  if (--it->second.locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

SIZE_T Size(HANDLE mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) { return ReAlloc(mem, bytes, flags); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Free(mem); }
LPVOID GlobalLock(HGLOBAL mem) { return Lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
SIZE_T GlobalSize(HGLOBAL mem) { return Size(mem); }

UINT GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(mem);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  // Only the lock count is reported, masked to its low byte.
  return it->second.locks & 0xFF;
}

HGLOBAL GlobalHandle(LPCVOID mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  void* p = const_cast<void*>(mem);
  // Only the exact start address of a live block is found; a pointer into the middle of a block is
  // refused.
  if (Table().count(p)) return p;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return ReAlloc(mem, bytes, flags); }
HLOCAL LocalFree(HLOCAL mem) { return Free(mem); }
LPVOID LocalLock(HLOCAL mem) { return Lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return Unlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return Size(mem); }

}  // extern "C"
