#include "win/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mfp::win {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names after following its links; the path itself when
// nothing exists there yet.
int Resolve(const std::string& path, std::string* target) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    *target = path;
    return 0;
  }
  if (!S_ISLNK(st.st_mode)) {
    *target = path;
    return 0;
  }
  char* real = realpath(path.c_str(), nullptr);
  if (real) {
    *target = real;
    std::free(real);
    return 0;
  }
  if (errno != ENOENT) return errno;
  // A link to a file that does not exist yet: the file is made where the
  // link points, relative to the link's own folder.
  char link[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
  if (n <= 0) return EINVAL;
  link[n] = 0;
  *target = link[0] == '/' ? std::string(link) : FolderOf(path) + "/" + link;
  return 0;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

int ReplaceFile(const std::string& path, const ContentWriter& write, const ReplaceOptions& options) {
  if (path.empty() || !write) return EINVAL;
  std::string target;
  if (const int e = Resolve(path, &target)) return e;
  mode_t mode = options.newMode;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (options.createOnly) return EEXIST;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return ENOTSUP;
    // A read-only file stays read-only, whoever asks.
    if (access(target.c_str(), W_OK) != 0 || !(st.st_mode & 0222)) return EACCES;
    if (!options.forceMode) mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return errno;
  }
  // mkstemp makes the file 0600 whatever the umask says; the final mode is
  // set before the file becomes visible under its name.
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return errno;
  int error = 0;
  if (!write(fd)) error = errno ? errno : EIO;
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && options.createOnly) {
    // A link never replaces what is there, so a file that appeared
    // meanwhile is kept; the temporary name goes either way.
    if (link(temporary.c_str(), target.c_str()) != 0) error = errno;
    unlink(temporary.c_str());
  } else if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

int ReplaceFileWith(const std::string& path, const void* data, std::size_t size, const ReplaceOptions& options) {
  return ReplaceFile(path, [&](int fd) { return WriteAll(fd, data, size); }, options);
}

}  // namespace mfp::win
