/*
 * Tests of the system and Windows directory queries and of CopyFileA under the fixture's root_.
 * The system directory is root_ + "/system" and exists on disk, and the Windows directory is root_
 * itself. Copies accept backslash separators, find the source and the destination regardless of
 * case, carry the permission bits over and honour the fail-if-exists flag.
 */
#include <sys/stat.h>

#include <string>

#include "fresh_root.h"
#include "win/error.h"
#include "win/sysdir.h"

namespace {

class SysDirTest : public mfptest::FreshRoot {};

TEST_F(SysDirTest, DirectoriesLiveUnderTheRootAndFollowTheSizeProtocol) {
  char buffer[MAX_PATH];
  const std::string system = root_ + "/system";
  // On success the length is returned without the terminator.
  EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof buffer), system.size());
  EXPECT_EQ(std::string(buffer), system);
  struct stat st {};
  EXPECT_EQ(stat(system.c_str(), &st), 0);

  char small[4] = {'x', 'x', 'x', 'x'};
  // A buffer that is too small receives nothing, and the size needed, terminator included, is
  // returned.
  EXPECT_EQ(GetSystemDirectoryA(small, sizeof small), system.size() + 1);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), root_.size());
  EXPECT_EQ(std::string(buffer), root_);
}

TEST_F(SysDirTest, CopyFile) {
  const std::string system = root_ + "/system";
  WriteFile(system + "/portinst.dll", "module bytes");
  // Mode 0750 is set so that the copy can be checked for the same permission bits.
  chmod((system + "/portinst.dll").c_str(), 0750);

  // Backslashes separate folders; the source matches without regard to case.
  ASSERT_TRUE(CopyFileA((system + "\\PORTINST.DLL").c_str(), (system + "\\portunin.DLL").c_str(), FALSE));
  EXPECT_EQ(ReadFile(system + "/portunin.DLL"), "module bytes");
  struct stat st {};
  ASSERT_EQ(stat((system + "/portunin.DLL").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  WriteFile(system + "/portinst.dll", "newer");
  // The existing "portunin.DLL" counts as the destination "portunin.dll", so fail-if-exists
  // refuses the copy and the old contents stay.
  EXPECT_FALSE(CopyFileA((system + "/portinst.dll").c_str(), (system + "/portunin.dll").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFile(system + "/portunin.DLL"), "module bytes");
  ASSERT_TRUE(CopyFileA((system + "/portinst.dll").c_str(), (system + "/portunin.dll").c_str(), FALSE));
  EXPECT_EQ(ReadFile(system + "/portunin.DLL"), "newer");  // the existing file was replaced

  EXPECT_FALSE(CopyFileA((system + "/missing.dll").c_str(), (system + "/x.dll").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A destination that names the source in another case is refused, and the source keeps its
  // contents.
  EXPECT_FALSE(CopyFileA((system + "/portinst.dll").c_str(), (system + "/PORTINST.dll").c_str(), FALSE));
  EXPECT_EQ(ReadFile(system + "/portinst.dll"), "newer");  // never truncated onto itself
}

}  // namespace
