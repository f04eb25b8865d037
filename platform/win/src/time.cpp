/*
 * Sleep and tick counts on std::chrono. Sleep(0) only yields and INFINITE never returns. Ticks are
 * steady_clock milliseconds, and GetTickCount keeps the low 32 bits, so it wraps.
 */
#include "win/time.h"

#include <chrono>
#include <thread>

extern "C" void Sleep(DWORD ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (ms == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

extern "C" ULONGLONG GetTickCount64(void) {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

extern "C" DWORD GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }
