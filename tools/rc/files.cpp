// Reading mfprc's input files: scripts, headers, pictures and data files,
// through the platform's one way of reading a whole regular file. Only
// regular files are read, opened without blocking (so a named pipe or a
// device cannot hold the build), and only up to a fixed size, so that a
// script naming /dev/zero or a huge file fails with a message instead of
// eating memory.
#include <cerrno>
#include <cstring>

#include "rc.h"
#include "win/read_file.h"

namespace rc {

bool ReadInputFile(const std::string& path, std::size_t cap, std::vector<std::uint8_t>* out, std::string* why) {
  out->clear();
  switch (const int error = mfp::win::ReadRegularFile(path, cap, out)) {
    case 0: return true;
    case EISDIR: *why = "it is a folder"; break;
    case ENOTSUP: *why = "it is not a regular file"; break;
    case EFBIG: *why = "larger than " + std::to_string(cap >> 20) + " MiB"; break;
    default: *why = std::strerror(error);
  }
  return false;
}

}  // namespace rc
