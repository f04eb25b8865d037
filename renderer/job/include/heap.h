// The device's private heap: a chain of pool blocks freed in one piece when
// the device is released.
#pragma once

#include "win/types.h"

// Head of a private heap: the most recent block first. Each block is a link
// to the next block followed by the caller's bytes.
struct PRIVHEAP {
  void* pFirst;
};

// Creates an empty heap; NULL when the pool is exhausted.
PRIVHEAP* PrivHeapCreate();
// Frees every block and then the head. Accepts NULL.
void PrivHeapDestroy(PRIVHEAP* heap);
// A block of `cb` bytes (not zero-filled); NULL when the pool is exhausted.
void* PrivHeapAlloc(PRIVHEAP* heap, ULONG cb);
// Unlinks and frees the block whose payload is `p`; unknown pointers are ignored.
void PrivHeapFree(PRIVHEAP* heap, void* p);
