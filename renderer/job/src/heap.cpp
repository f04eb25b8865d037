/*
 * Builds the device's private heap on engine pool memory: each allocation is one pool block that
 * starts with a link to the block allocated before it, and the head points at the newest.
 * Allocating pushes at the head, freeing searches from the head and unlinks, and destroying frees
 * every block and then the head.
 */
#include "heap.h"

#include "ddi/engine.h"

namespace {

constexpr ULONG kPoolTag = 0x6B78726E;  // "nrxk" in a pool dump

// A block's link to the next block sits just before the caller's bytes.
struct BlockHeader {
  BlockHeader* pNext;
};

BYTE* Payload(BlockHeader* block) { return reinterpret_cast<BYTE*>(block) + sizeof(BlockHeader); }

}  // namespace

PRIVHEAP* PrivHeapCreate() {
  auto* heap = static_cast<PRIVHEAP*>(EngAllocMem(0, sizeof(PRIVHEAP), kPoolTag));
  if (heap) heap->pFirst = nullptr;
  return heap;
}

void PrivHeapDestroy(PRIVHEAP* heap) {
  if (!heap) return;
  auto* block = static_cast<BlockHeader*>(heap->pFirst);
  while (block) {
    BlockHeader* next = block->pNext;
    EngFreeMem(block);
    block = next;
  }
  EngFreeMem(heap);
}

void* PrivHeapAlloc(PRIVHEAP* heap, ULONG cb) {
  // Rejects sizes whose sum with the header would wrap the 32-bit count.
  if (!heap || cb > 0xFFFFFFFFu - sizeof(BlockHeader)) return nullptr;
  auto* block = static_cast<BlockHeader*>(EngAllocMem(0, static_cast<ULONG>(sizeof(BlockHeader) + cb), kPoolTag));
  if (!block) return nullptr;
  block->pNext = static_cast<BlockHeader*>(heap->pFirst);
  heap->pFirst = block;
  return Payload(block);
}

void PrivHeapFree(PRIVHEAP* heap, void* p) {
  if (!heap || !p) return;
  // Walking pointers to links lets the head and a middle block be unlinked the same way.
  auto** link = reinterpret_cast<BlockHeader**>(&heap->pFirst);
  while (*link) {
    BlockHeader* block = *link;
    if (Payload(block) == p) {
      *link = block->pNext;
      EngFreeMem(block);
      return;
    }
    link = &block->pNext;
  }
}
