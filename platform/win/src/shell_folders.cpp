// The shell's special folders and the item id lists that name them.
//
// A list made here is one item followed by the empty item that ends every
// list:
//
//   USHORT cb   size of the item, cb included
//   BYTE[4]     'M' 'F' 'P' 'F'
//   CHAR[]      the folder's path, NUL-terminated
//   USHORT 0    end of the list
//
// Every list made is remembered until it is freed, and only remembered
// lists are read, so a foreign or freed pointer is never looked into.
#include <array>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "shell_internal.h"
#include "win/error.h"
#include "win/sysdir.h"
#include "win/windir.h"

namespace {

constexpr std::array<BYTE, 4> kItemMagic = {'M', 'F', 'P', 'F'};
constexpr std::size_t kItemHead = sizeof(USHORT) + kItemMagic.size();
constexpr DWORD kErrorNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE

struct LiveLists {
  std::mutex lock;
  std::set<const void*> blocks;
};

LiveLists& Lists() {
  static LiveLists lists;
  return lists;
}

struct FolderEntry {
  int csidl;
  const char* path;  // under the Windows root; "" is the root
};

constexpr FolderEntry kFolders[] = {
    {CSIDL_DESKTOP, "Desktop"},
    {CSIDL_DESKTOPDIRECTORY, "Desktop"},
    {CSIDL_PROGRAMS, "Start Menu/Programs"},
    {CSIDL_PERSONAL, "My Documents"},
    {CSIDL_STARTUP, "Start Menu/Programs/Startup"},
    {CSIDL_STARTMENU, "Start Menu"},
    {CSIDL_FONTS, "Fonts"},
    {CSIDL_COMMON_STARTMENU, "All Users/Start Menu"},
    {CSIDL_COMMON_PROGRAMS, "All Users/Start Menu/Programs"},
    {CSIDL_COMMON_STARTUP, "All Users/Start Menu/Programs/Startup"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, "All Users/Desktop"},
    {CSIDL_APPDATA, "Application Data"},
    {CSIDL_WINDOWS, ""},
    {CSIDL_SYSTEM, "system"},
    {CSIDL_PROGRAM_FILES, "Program Files"},
};

// The folder's path, created when missing. ERROR_SUCCESS,
// ERROR_INVALID_PARAMETER for an unknown folder, ERROR_PATH_NOT_FOUND when
// it cannot be made.
DWORD FolderPath(int csidl, std::string* path) {
  csidl &= ~CSIDL_FLAG_CREATE;
  for (const FolderEntry& entry : kFolders) {
    if (entry.csidl != csidl) continue;
    *path = mfp::WindowsRoot();
    if (*entry.path) *path += std::string("/") + entry.path;
    return mfp::MakeDirs(*path) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
  }
  return ERROR_INVALID_PARAMETER;
}

// The path a remembered list holds; false for anything else.
bool PathOfList(PCIDLIST_ABSOLUTE list, std::string* path) {
  if (!list) return false;
  LiveLists& lists = Lists();
  std::lock_guard<std::mutex> guard(lists.lock);
  if (!lists.blocks.count(list)) return false;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  std::memcpy(&cb, bytes, sizeof cb);
  if (cb <= kItemHead || std::memcmp(bytes + sizeof cb, kItemMagic.data(), kItemMagic.size()) != 0) return false;
  const char* text = reinterpret_cast<const char*>(bytes + kItemHead);
  const std::size_t room = cb - kItemHead;
  const std::size_t length = strnlen(text, room);
  if (length == room) return false;
  path->assign(text, length);
  return true;
}

}  // namespace

namespace mfp::shell {

bool ForgetItemList(const void* block) {
  LiveLists& lists = Lists();
  std::lock_guard<std::mutex> guard(lists.lock);
  return lists.blocks.erase(block) > 0;
}

}  // namespace mfp::shell

extern "C" HRESULT SHGetSpecialFolderLocation(HWND /*hwnd*/, int csidl, PIDLIST_ABSOLUTE* idList) {
  if (!idList) return E_INVALIDARG;
  *idList = nullptr;
  std::string path;
  const DWORD error = FolderPath(csidl, &path);
  if (error == ERROR_INVALID_PARAMETER) return E_INVALIDARG;
  if (error != ERROR_SUCCESS) return E_FAIL;
  const std::size_t itemSize = kItemHead + path.size() + 1;
  if (itemSize > 0xFFFF - sizeof(USHORT)) return E_FAIL;
  BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
  if (!block) return E_OUTOFMEMORY;
  const USHORT cb = static_cast<USHORT>(itemSize);
  const USHORT end = 0;
  std::memcpy(block, &cb, sizeof cb);
  std::memcpy(block + sizeof cb, kItemMagic.data(), kItemMagic.size());
  std::memcpy(block + kItemHead, path.c_str(), path.size() + 1);
  std::memcpy(block + itemSize, &end, sizeof end);
  {
    LiveLists& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    lists.blocks.insert(block);
  }
  *idList = reinterpret_cast<PIDLIST_ABSOLUTE>(block);
  return S_OK;
}

extern "C" BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE idList, LPSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  std::string folder;
  if (!PathOfList(idList, &folder) || folder.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}

extern "C" BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE idList, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  std::string folder;
  if (!PathOfList(idList, &folder)) return FALSE;
  const std::u16string wide = mfp::shell::Widen(folder);
  if (wide.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

extern "C" BOOL SHGetSpecialFolderPathA(HWND /*hwnd*/, LPSTR path, int csidl, BOOL /*create*/) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  path[0] = 0;
  std::string folder;
  const DWORD error = FolderPath(csidl, &folder);
  if (error != ERROR_SUCCESS || folder.size() >= MAX_PATH) {
    SetLastError(error != ERROR_SUCCESS ? error : kErrorNameTooLong);
    return FALSE;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}

extern "C" BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  path[0] = 0;
  char narrow[MAX_PATH];
  if (!SHGetSpecialFolderPathA(hwnd, narrow, csidl, create)) return FALSE;
  const std::u16string wide = mfp::shell::Widen(narrow);
  std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

extern "C" void ILFree(PIDLIST_ABSOLUTE idList) {
  if (idList && mfp::shell::ForgetItemList(idList)) CoTaskMemFree(idList);
}
