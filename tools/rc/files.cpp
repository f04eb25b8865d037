// Reading mfprc's input files: scripts, headers, pictures and data files.
// Only regular files are read, opened without blocking (so a named pipe or
// a device cannot hold the build), and only up to a fixed size, so that a
// script naming /dev/zero or a huge file fails with a message instead of
// eating memory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rc.h"

namespace rc {

bool ReadInputFile(const std::string& path, std::size_t cap, std::vector<std::uint8_t>* out, std::string* why) {
  out->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *why = "it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    *why = "it is not a regular file";
  } else if (static_cast<std::uint64_t>(st.st_size) > cap) {
    *why = "larger than " + std::to_string(cap >> 20) + " MiB";
  } else {
    // Read to the end, never past the cap: the file may grow meanwhile.
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    ok = true;
    for (;;) {
      if (done == out->size()) {
        if (done >= cap) break;
        out->resize(std::min(cap, done + 4096));
      }
      const ssize_t n = read(fd, out->data() + done, out->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *why = std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    out->resize(done);
    if (ok && done >= cap) {
      std::uint8_t extra = 0;
      if (read(fd, &extra, 1) > 0) {
        *why = "larger than " + std::to_string(cap >> 20) + " MiB";
        ok = false;
      }
    }
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
}

}  // namespace rc
