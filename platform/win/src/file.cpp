/*
 * Gives Win32 file handles on top of POSIX descriptors. CreateFileA opens an ordinary file or,
 * when ParseCommName accepts the name, a serial port, and stores the resulting HandleObject in a
 * process-wide table under a fresh handle value. ReadFile, WriteFile, SetFilePointer and
 * GetFileSize look the handle up. They then either pass serial handles to the port functions or
 * work the descriptor directly, turning errno into a Windows error and setting the thread's last
 * error. CloseHandle removes the entry, but the object and its descriptor live on until every
 * shared owner, including a call still running on another thread, has let go.
 */
#include "win/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "win/error.h"
#include "win/serial.h"

namespace {

// SetFilePointer's error when the target lies before the start of the file.
constexpr DWORD kErrorNegativeSeek = 131;

// The handle table. Values start above 32 and grow by 4, never reused
// within a run, so a stale handle is always refused.
struct HandleTable {
  // Guards both the map and `next`, so two opens never get the same value.
  std::mutex lock;
  // Shared ownership lets a read or write on another thread finish with its object after
  // CloseHandle has dropped the table's entry.
  std::map<ULONG_PTR, std::shared_ptr<mfp::HandleObject>> objects;
  // Values go 0x100, 0x104, 0x108 and so on; each is a multiple of 4, so INVALID_HANDLE_VALUE is
  // never found.
  ULONG_PTR next = 0x100;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

HANDLE AddHandle(std::shared_ptr<mfp::HandleObject> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const ULONG_PTR value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

// Several refusals collapse to ERROR_ACCESS_DENIED; anything unlisted, such as EIO, becomes
// ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case EWOULDBLOCK: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOSPC: return ERROR_WRITE_FAULT;
    default: return ERROR_GEN_FAILURE;
  }
}

HANDLE OpenOrdinaryFile(LPCSTR name, DWORD access, DWORD disposition, DWORD attributes) {
  auto object = std::make_shared<mfp::HandleObject>();
  object->canRead = (access & GENERIC_READ) != 0;
  object->canWrite = (access & GENERIC_WRITE) != 0;

  // Close-on-exec keeps the descriptor out of programs started by Spawn.
  int flags = O_CLOEXEC;
  // CREATE_NEW maps to O_CREAT|O_EXCL, whose EEXIST becomes ERROR_FILE_EXISTS. CREATE_ALWAYS with
  // GENERIC_READ alone opens O_RDWR yet leaves canWrite false. An access of 0 opens read-only and
  // refuses both reads and writes.
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!object->canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Truncating needs write access on this side even when the caller only
  // asked to read; the handle itself still refuses writes.
  if (object->canWrite) flags |= object->canRead ? O_RDWR : O_WRONLY;
  else if (flags & O_TRUNC) flags |= O_RDWR;
  else flags |= O_RDONLY;

  // Only CREATE_ALWAYS and OPEN_ALWAYS report an existing file, as ERROR_ALREADY_EXISTS on
  // success.
  bool existed = false;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    struct stat st {};
    existed = stat(name, &st) == 0;
  }
  // The mode applies only when open creates the file, and the umask narrows it further.
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  object->fd = open(name, flags, mode);
  if (object->fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // Opening a directory read-only succeeds on Linux, so it is refused here; the object's
  // destructor closes the descriptor on return.
  if (fstat(object->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = AddHandle(std::move(object));
  // The last error is set on success too.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace

namespace mfp {

// Frees the port before closing its descriptor.
HandleObject::~HandleObject() {
  if (comm) FreeCommPort(comm);
  if (fd >= 0) close(fd);
}

// Hands back a shared copy, so the caller keeps the object alive even if another thread closes the
// handle meanwhile.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

}  // namespace mfp

extern "C" HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                              DWORD disposition, DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
  // A null name gives ERROR_INVALID_PARAMETER and an empty one ERROR_PATH_NOT_FOUND. Share mode,
  // security and template are ignored.
  if (!name || !*name) {
    SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int number = 0;
  if (!mfp::ParseCommName(name, &number)) return OpenOrdinaryFile(name, access, disposition, flagsAndAttributes);

  // Devices exist already: only OPEN_EXISTING makes sense for them.
  if (disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto object = std::make_shared<mfp::HandleObject>();
  object->canRead = (access & GENERIC_READ) != 0;
  object->canWrite = (access & GENERIC_WRITE) != 0;
  // On this failure no last error is set here.
  if (!mfp::OpenCommPort(number, object.get())) return INVALID_HANDLE_VALUE;
  HANDLE handle = AddHandle(std::move(object));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

extern "C" BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<mfp::HandleObject> object;
  {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The entry is moved out and erased under the lock. The object is dropped when `object` leaves
    // scope after the lock is released, so any destructor work runs outside the table lock.
    object = std::move(it->second);
    table.objects.erase(it);
  }
  // The descriptor closes when the last user of the object lets go.
  return TRUE;
}

extern "C" BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
  // Zeroed first so every failing path reports no bytes.
  if (done) *done = 0;
  auto object = mfp::LookupHandle(file);
  if (!object) return FALSE;
  // Overlapped I/O is refused, and a null buffer is allowed only for a zero count. The handle is
  // checked before the parameters.
  if (overlapped || (!buffer && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!object->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* bytes = static_cast<BYTE*>(buffer);
  DWORD got = 0;
  BOOL ok = TRUE;
  if (object->comm) {
    ok = mfp::ReadCommPort(*object, bytes, count, &got);
  } else {
    // Loops until `count` bytes or end of file: with 10 bytes left and count 64 it gives TRUE with
    // *done 10, and at the end it gives TRUE with 0. Interrupted reads retry, and after an error
    // *done still counts the bytes read before it.
    while (got < count) {
      const ssize_t n = read(object->fd, bytes + got, count - got);
      if (n > 0) {
        got += static_cast<DWORD>(n);
      } else if (n == 0) {
        break;  // end of file
      } else if (errno != EINTR) {
        SetLastError(ErrorFromErrno(errno));
        ok = FALSE;
        break;
      }
    }
  }
  if (done) *done = got;
  return ok;
}

extern "C" BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  auto object = mfp::LookupHandle(file);
  if (!object) return FALSE;
  if (overlapped || (!buffer && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!object->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(buffer);
  DWORD put = 0;
  BOOL ok = TRUE;
  if (object->comm) {
    ok = mfp::WriteCommPort(*object, bytes, count, &put);
  } else {
    // Writes until all of `count` is taken, retrying short and interrupted writes; ENOSPC ends as
    // ERROR_WRITE_FAULT.
    while (put < count) {
      const ssize_t n = write(object->fd, bytes + put, count - put);
      if (n > 0) {
        put += static_cast<DWORD>(n);
      } else if (n < 0 && errno != EINTR) {
        SetLastError(ErrorFromErrno(errno));
        ok = FALSE;
        break;
      }
    }
  }
  if (done) *done = put;
  return ok;
}

extern "C" DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  auto object = mfp::LookupHandle(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  // Serial ports have no position, so they give ERROR_INVALID_FUNCTION.
  if (object->comm) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part the distance is a 64-bit number split in two; without
  // one it is a signed 32-bit number.
  std::int64_t move = distance;
  // E.g. distance 0xFFFFFFFF alone is -1, but with *distanceHigh 0 it is 4294967295.
  if (distanceHigh) {
    move = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                     static_cast<DWORD>(distance));
  }
  int whence = SEEK_SET;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  // FILE_CURRENT and FILE_END learn their base from lseek, and the move is then made as an
  // absolute seek.
  const off_t base = whence == SEEK_SET ? 0 : lseek(object->fd, 0, whence);
  if (base < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // At position 10, FILE_CURRENT with -11 fails with kErrorNegativeSeek and leaves the position
  // alone.
  if (move < 0 && -move > static_cast<std::int64_t>(base)) {
    SetLastError(kErrorNegativeSeek);
    return INVALID_SET_FILE_POINTER;
  }
  const off_t where = lseek(object->fd, static_cast<off_t>(base + move), SEEK_SET);
  if (where < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  const auto position = static_cast<std::uint64_t>(where);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<DWORD>(position >> 32));
  // Clearing the last error lets a caller tell a real low part of 0xFFFFFFFF from
  // INVALID_SET_FILE_POINTER.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

// E.g. 5 GiB (0x140000000) gives high 1 and low 0x40000000. ERROR_SUCCESS lets a low part equal to
// INVALID_FILE_SIZE be told from failure, and serial ports give ERROR_INVALID_FUNCTION.
extern "C" DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto object = mfp::LookupHandle(file);
  if (!object) return INVALID_FILE_SIZE;
  struct stat st {};
  if (object->comm || fstat(object->fd, &st) != 0) {
    SetLastError(object->comm ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}
