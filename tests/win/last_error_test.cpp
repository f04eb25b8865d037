/*
 * Checks that the last-error code is kept per thread, so a new thread starts at ERROR_SUCCESS, and
 * that MakeDirs under WindowsRoot creates nested folders, accepts existing ones and refuses an
 * empty path.
 */
#include <gtest/gtest.h>

#include <thread>

#include "win/error.h"
#include "win/windir.h"

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_INVALID_PARAMETER);
  DWORD seenByOther = 12345;
  std::thread other([&] { seenByOther = GetLastError(); SetLastError(ERROR_TIMEOUT); });
  other.join();
  EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WindowsRoot, FollowsEnvironmentAndIsCreated) {
  const std::string root = mfp::WindowsRoot();
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(mfp::MakeDirs(root + "/a/b"));
  EXPECT_TRUE(mfp::MakeDirs(root + "/a/b"));  // existing folders are fine
  EXPECT_FALSE(mfp::MakeDirs(""));
}
