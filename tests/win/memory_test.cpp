// Global memory blocks: contents survive locking and resizing, and a freed or
// foreign handle is refused instead of followed.
#include <gtest/gtest.h>

#include <cstring>

#include "win/error.h"
#include "win/memory.h"

TEST(GlobalMemory, LockResizeAndFree) {
  HGLOBAL mem = GlobalAlloc(GHND, 16);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
  ASSERT_NE(bytes, nullptr);
  // GHND includes zero-initialisation, so every byte of a new block must read 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memcpy(bytes, "clipboard", 10);
  // The low byte of GlobalFlags is the lock count, so one lock gives 1.
  EXPECT_EQ(GlobalFlags(mem), 1u);
  // Releasing the last lock returns FALSE with NO_ERROR as the last error, which is how it is told
  // apart from a failed unlock.
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));

  // The 10 copied bytes must survive the move, and GMEM_ZEROINIT must zero the added bytes,
  // checked at the last one.
  HGLOBAL grown = GlobalReAlloc(mem, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GlobalSize(grown), 4096u);
  auto* after = static_cast<const char*>(GlobalLock(grown));
  EXPECT_STREQ(after, "clipboard");
  EXPECT_EQ(after[4095], 0);
  GlobalUnlock(grown);
  // GlobalFree answers null on success and the handle itself on failure, as the loop below
  // expects.
  EXPECT_EQ(GlobalFree(grown), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesAreRefused) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GlobalFree(mem), nullptr);

  int local = 0;
  // Both a freed handle and a pointer that never came from GlobalAlloc must be detected and
  // refused, never dereferenced.
  for (HGLOBAL bad : {mem, static_cast<HGLOBAL>(&local)}) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFree(bad), bad);
    EXPECT_EQ(GlobalReAlloc(bad, 8, 0), nullptr);
    EXPECT_EQ(GlobalFlags(bad), static_cast<UINT>(GMEM_INVALID_HANDLE));
  }
  // A fixed block of 1 << 40 bytes must fail with ERROR_NOT_ENOUGH_MEMORY.
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T{1} << 40), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}
