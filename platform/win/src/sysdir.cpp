/*
 * Maps Windows directory queries and CopyFileA onto the host file system. GetWindowsDirectoryA and
 * GetSystemDirectoryA create their directory if needed and hand it back through DeliverPath, which
 * follows the Win32 buffer-size convention. ResolveFileName turns backslashes into slashes and,
 * when the exact path does not exist, looks up the last component case-insensitively in its
 * folder. CopyFileA resolves both names this way, writes the copy through ReplaceFile, and turns
 * errno values into Win32 codes with ErrorFromErrno.
 */
#include "win/sysdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ascii_case.h"
#include "win/error.h"
#include "win/replace_file.h"
#include "win/windir.h"

namespace {

// Too small or null buffer: returns the length plus the terminator and copies nothing. Success:
// returns the length without it. For "/w", size 2 returns 3, and size 3 copies and returns 2.
// Returns 0 only when the directories cannot be made.
UINT DeliverPath(const std::string& path, LPSTR buffer, UINT size) {
  if (!mfp::MakeDirs(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  if (!buffer || size < path.size() + 1) return static_cast<UINT>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

// Any errno not listed here becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace

namespace mfp {

std::string SystemDirectory() { return WindowsRoot() + "/system"; }

// An exact stat match wins. Otherwise only the last component is searched, the folders must
// already match exactly, and the first entry in readdir order that SameAsciiName accepts is used.
// With no match the slash-converted path comes back unchanged.
std::string ResolveFileName(const std::string& name, bool bareNameInWindowsDirectory) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  // Only a name with no slash at all gets the Windows directory prefix, and only when the caller
  // asks for it.
  if (path.find('/') == std::string::npos && bareNameInWindowsDirectory) path = WindowsRoot() + "/" + path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return path;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash has an empty last component and is returned as it is.
  if (file.empty()) return path;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return path;
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (mfp::SameAsciiName(entry->d_name, file)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  if (found.empty()) return path;
  return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

}  // namespace mfp

extern "C" UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return DeliverPath(mfp::WindowsRoot(), buffer, size);
}

extern "C" UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  return DeliverPath(mfp::SystemDirectory(), buffer, size);
}

extern "C" BOOL CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists) {
  if (!existingFile || !newFile || !*existingFile || !*newFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string from = mfp::ResolveFileName(existingFile, false);
  const std::string to = mfp::ResolveFileName(newFile, false);
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  struct stat st {};
  // Only regular files are copied, so directories and devices are refused here.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat target {};
  const bool targetExists = stat(to.c_str(), &target) == 0;
  if (targetExists && failIfExists) {
    close(in);
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  // Source and target have the same device and inode, even under different names.
  if (targetExists && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
    // Copying a file onto itself would truncate it first.
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The copy takes the source's mode and reaches the disk before it
  // appears under its name; with failIfExists it is only ever created, so
  // a file that appeared there meanwhile is kept.
  mfp::win::ReplaceOptions options;
  options.newMode = st.st_mode & 0777;
  options.forceMode = true;
  options.createOnly = failIfExists != FALSE;
  bool copyFailed = false;
  // The callback reads until end of file and retries reads broken by EINTR. copyFailed tells a
  // read or write failure inside it apart from errors ReplaceFile reports itself.
  const int err = mfp::win::ReplaceFile(
      to,
      [&](int out) {
        char chunk[65536];
        for (;;) {
          const ssize_t n = read(in, chunk, sizeof chunk);
          if (n < 0 && errno == EINTR) continue;
          if (n == 0) return true;
          if (n < 0 || !mfp::win::WriteAll(out, chunk, static_cast<std::size_t>(n))) {
            copyFailed = true;
            return false;
          }
        }
      },
      options);
  close(in);
  if (err != 0) {
    SetLastError(copyFailed ? ERROR_WRITE_FAULT : ErrorFromErrno(err));
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
