#include "replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

int ReplaceFileContents(LPCSTR path, const BYTE* data, DWORD size) {
  if (!path || !*path) return 0;
  const std::string target = path;
  // mkstemp creates the file with mode 0600 whatever the umask allows.
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return 0;
  DWORD done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0) done += static_cast<DWORD>(n);
    else if (n < 0 && errno == EINTR) continue;
    else ok = false;
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return 0;
  }
  // The rename itself reaches the disk with the folder.
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 1;
}
