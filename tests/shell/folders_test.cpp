// Special folders: each lives at its place under the Windows root and is
// made on demand; item id lists are only read when this platform made them.
#include <cstring>

#include "fixture.h"
#include "win/com.h"

namespace {

using FoldersTest = ShellTest;

TEST_F(FoldersTest, EachFolderLivesUnderTheRootAndIsCreated) {
  const struct {
    int csidl;
    std::string under;
  } cases[] = {
      {CSIDL_PROGRAMS, "/Start Menu/Programs"},
      {CSIDL_STARTMENU, "/Start Menu"},
      {CSIDL_DESKTOP, "/Desktop"},
      {CSIDL_DESKTOPDIRECTORY, "/Desktop"},
      {CSIDL_PERSONAL, "/My Documents"},
      {CSIDL_COMMON_PROGRAMS, "/All Users/Start Menu/Programs"},
      {CSIDL_PROGRAM_FILES, "/Program Files"},
      {CSIDL_SYSTEM, "/system"},
      {CSIDL_WINDOWS, ""},
      {CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, "/Start Menu/Programs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.under);
    const std::string expected = mfp::WindowsRoot() + c.under;
    std::filesystem::remove_all(mfp::WindowsRoot() + "/Start Menu");

    PIDLIST_ABSOLUTE list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, c.csidl, &list), S_OK);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    char path[MAX_PATH] = "x";
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_EQ(std::string(path), expected);
    WCHAR wide[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(list, wide));
    EXPECT_EQ(std::u16string(wide), std::u16string(expected.begin(), expected.end()));
    ILFree(list);

    char direct[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, direct, c.csidl, FALSE));
    EXPECT_EQ(std::string(direct), expected);
  }
}

TEST_F(FoldersTest, UnknownFoldersAndForeignListsAreRefused) {
  PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(&list);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7F, &list), E_INVALIDARG);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, nullptr), E_INVALIDARG);
  char path[MAX_PATH] = "x";
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7F, TRUE));

  // A copy of a genuine list, byte for byte, is still not one of ours.
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list), S_OK);
  alignas(8) BYTE copy[MAX_PATH * 2] = {};
  std::memcpy(copy, list, list->mkid.cb + sizeof(USHORT));
  std::strcpy(path, "x");
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(copy), path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));

  // Freed through the task allocator, the list is no longer read.
  const PIDLIST_ABSOLUTE freed = list;
  CoTaskMemFree(list);
  EXPECT_FALSE(SHGetPathFromIDListA(freed, path));
  ILFree(reinterpret_cast<PIDLIST_ABSOLUTE>(copy));  // ignored: not ours
  ILFree(nullptr);
}

}  // namespace
