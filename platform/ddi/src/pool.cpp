// Engine pool memory, with a failure switch so that tests can exhaust the
// pool at any chosen allocation.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "ddi/engine.h"
#include "ddi/host.h"
#include "win/error.h"

namespace {

struct PoolState {
  std::mutex lock;
  std::unordered_set<void*> live;
  unsigned failCountdown = 0;  // 0 = never fail
};

PoolState& Pool() {
  static PoolState state;
  return state;
}

}  // namespace

extern "C" PVOID EngAllocMem(ULONG flags, ULONG cjMemSize, ULONG /*tag*/) {
  PoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.failCountdown != 0 && --pool.failCountdown == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (cjMemSize == 0) cjMemSize = 1;
  void* mem = (flags & FL_ZERO_MEMORY) ? std::calloc(1, cjMemSize) : std::malloc(cjMemSize);
  if (!mem) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pool.live.insert(mem);
  return mem;
}

extern "C" void EngFreeMem(PVOID mem) {
  if (!mem) return;
  PoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  // Freeing what the pool never gave out would corrupt the heap; ignore it.
  if (pool.live.erase(mem) == 0) return;
  std::free(mem);
}

extern "C" void EngSetLastError(ULONG error) { SetLastError(error); }

extern "C" ULONG EngGetLastError(void) { return GetLastError(); }

namespace mfp::ddi {

void FailAllocationAt(unsigned n) {
  PoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.failCountdown = n;
}

std::size_t LiveAllocations() {
  PoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.live.size();
}

}  // namespace mfp::ddi
