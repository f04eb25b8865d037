// Named mutexes across processes: a second holder of the name is told it
// exists, and a process that ends without closing lets go of the name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/error.h"
#include "win/sync.h"

namespace {

// Runs `body` in a child process and answers its exit code.
template <typename F>
int InChild(F body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedMutex, ASecondProcessFindsTheNameTaken) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "MFP Setup Instance");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(InChild([] {
              HANDLE h = CreateMutexA(nullptr, TRUE, "MFP Setup Instance");
              if (!h || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
              if (ReleaseMutex(h)) return 2;  // it did not get ownership
              if (!OpenMutexA(SYNCHRONIZE, FALSE, "MFP Setup Instance")) return 3;
              if (mfp::ClaimInstanceFlag("MFP Setup Instance")) return 4;
              return 0;
            }),
            0);
  // Another handle in this process sees it too; other names are free.
  HANDLE again = CreateMutexW(nullptr, FALSE, u"MFP Setup Instance");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE other = CreateMutexA(nullptr, FALSE, "MFP Setup Instance\\2");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_FALSE(ReleaseMutex(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(again);
  CloseHandle(other);
  CloseHandle(first);
  // Closed everywhere: the name is free again.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "MFP Setup Instance"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(NamedMutex, AProcessThatDiesLetsGoOfTheName) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    HANDLE h = mfp::ClaimInstanceFlag("MFP Crashing Instance");
    const char ok = h ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    pause();  // killed below, without closing anything
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(mfp::ClaimInstanceFlag("MFP Crashing Instance"), nullptr);  // held by the child
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  HANDLE h = mfp::ClaimInstanceFlag("MFP Crashing Instance");
  EXPECT_NE(h, nullptr);
  CloseHandle(h);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
