#include "win/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mfp::win {

int OpenRegularFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = ENOTSUP;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int ReadRegularFile(const std::string& path, std::size_t limit, std::vector<unsigned char>* bytes) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return errno;
  // One byte past the cap tells a file that is too long from one that is
  // exactly the cap, whatever its size said when it was opened.
  std::vector<unsigned char> data;
  int error = 0;
  unsigned char chunk[16384];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > limit) {
      error = EFBIG;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  close(fd);
  if (error) return error;
  bytes->swap(data);
  return 0;
}

}  // namespace mfp::win
