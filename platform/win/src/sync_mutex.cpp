// Named mutexes as lock files under the Windows directory, held with
// flock(2) by every open handle (see win/sync.h).
#include <sys/file.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "win/codepage.h"
#include "win/error.h"
#include "win/sync.h"
#include "win/windir.h"

#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

namespace {

constexpr std::size_t kMaxName = 260;  // MAX_PATH

std::mutex g_lock;
// Handles that own their mutex (created with initial ownership).
std::map<HANDLE, bool>& Owned() {
  static auto* owned = new std::map<HANDLE, bool>;
  return *owned;
}

// The lock file of a name: characters that cannot be in a file name are
// spelled as %XX, so distinct names stay distinct files.
std::string LockPath(const std::string& name) {
  std::string file;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == '%' || c < 0x20 || c == ':') {
      static const char kHex[] = "0123456789ABCDEF";
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 0xF];
    } else {
      file += static_cast<char>(c);
    }
  }
  return mfp::WindowsRoot() + "/mutex/" + file;
}

int FdOf(HANDLE handle) {
  auto object = mfp::LookupHandle(handle);
  return object ? object->fd : -1;
}

// Opens the lock file and takes the shared lock; `created` tells whether no
// other handle held the name.
HANDLE Open(const std::string& name, bool mayCreate, bool* created) {
  if (name.size() > kMaxName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string folder = mfp::WindowsRoot() + "/mutex";
  if (!mfp::MakeDirs(folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::string path = LockPath(name);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = FdOf(h);
  // The exclusive lock is free only when no handle anywhere holds the name.
  *created = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (*created && !mayCreate) {
    CloseHandle(h);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Turning the exclusive lock into a shared one, or waiting for a creator
  // that holds the exclusive lock for a moment.
  int rc;
  do rc = flock(fd, LOCK_SH);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return h;
}

HANDLE Create(BOOL initialOwner, const char* name) {
  HANDLE h = nullptr;
  bool created = true;
  if (!name || !*name) {
    h = CreateFileA("/dev/null", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
  } else {
    h = Open(name, true, &created);
    if (!h) return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Owned()[h] = created && initialOwner;
  }
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return h;
}

// Wide names become UTF-8 file names; a name that does not convert is
// refused by the caller as empty.
std::string Narrowed(LPCWSTR name) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

}  // namespace

extern "C" HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  return Create(initialOwner, name);
}

extern "C" HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  if (!name) return Create(initialOwner, nullptr);
  const std::string narrow = Narrowed(name);
  return Create(initialOwner, narrow.c_str());
}

extern "C" HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool created = false;
  HANDLE h = Open(name, false, &created);
  if (!h) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  Owned()[h] = false;
  return h;
}

extern "C" HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
  if (!name) return OpenMutexA(access, inherit, nullptr);
  const std::string narrow = Narrowed(name);
  return OpenMutexA(access, inherit, narrow.c_str());
}

extern "C" BOOL ReleaseMutex(HANDLE mutex) {
  if (!mfp::LookupHandle(mutex)) return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Owned().find(mutex);
  if (it == Owned().end() || !it->second) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  it->second = false;
  return TRUE;
}

namespace mfp {

HANDLE ClaimInstanceFlag(const char* name) {
  HANDLE h = CreateMutexA(nullptr, TRUE, name);
  if (h && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

}  // namespace mfp
