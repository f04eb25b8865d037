// Value files: the unit of storage of the printer store.
//
// Layout, little-endian:
//   0  "MFPV"      magic
//   4  DWORD       format version, 1
//   8  DWORD       value type (REG_*)
//   12 DWORD       data length n
//   16 DWORD       FNV-1a checksum over bytes 8..15 and the data
//   20 n bytes     data
// The file is exactly 20 + n bytes long.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store.h"
#include "win/replace_file.h"

namespace mfp::spool::detail {
namespace {

constexpr BYTE kMagic[4] = {'M', 'F', 'P', 'V'};
constexpr DWORD kVersion = 1;
constexpr std::size_t kHeaderSize = 20;

// Bytes are written and read in little-endian order whatever the host's byte order, so files match
// the layout above on any machine.
void PutLe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}

DWORD GetLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// FNV-1a runs over the eight bytes of type and length, then over the data, so a changed type or
// length also fails the check.
DWORD Checksum(const BYTE* typeAndLength, const BYTE* data, std::size_t size) {
  DWORD hash = 2166136261u;
  auto mix = [&hash](BYTE b) { hash = (hash ^ b) * 16777619u; };
  for (int i = 0; i < 8; ++i) mix(typeAndLength[i]);
  for (std::size_t i = 0; i < size; ++i) mix(data[i]);
  return hash;
}

}  // namespace

bool ReadValueFile(const std::string& path, Value& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // fstat bounds the size before anything is allocated, so a file longer than the header plus
  // kMaxValueSize is refused without being read.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kHeaderSize) &&
            st.st_size <= static_cast<off_t>(kHeaderSize + kMaxValueSize);
  std::vector<BYTE> file;
  if (ok) {
    file.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // Reads until the buffer is full, retrying on EINTR. End of file or an error before that
    // leaves `got` short, and the read fails.
    while (got < file.size()) {
      const ssize_t n = read(fd, file.data() + got, file.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ok = got == file.size();
  }
  close(fd);
  if (!ok) return false;
  const DWORD length = GetLe32(&file[12]);
  // Every check must pass before `out` is written, so a failed read leaves `out` unchanged.
  if (std::memcmp(file.data(), kMagic, 4) != 0 || GetLe32(&file[4]) != kVersion ||
      length != file.size() - kHeaderSize ||
      GetLe32(&file[16]) != Checksum(&file[8], file.data() + kHeaderSize, length)) {
    return false;
  }
  out.type = GetLe32(&file[8]);
  out.data.assign(file.begin() + kHeaderSize, file.end());
  return true;
}

// The whole file image is built in memory and handed over in one call; a ReplaceFileWith result of
// 0 counts as success.
bool WriteValueFile(const std::string& path, DWORD type, const BYTE* data, DWORD size) {
  if (size > kMaxValueSize || (size > 0 && data == nullptr)) return false;
  std::vector<BYTE> file(kHeaderSize + size);
  std::memcpy(file.data(), kMagic, 4);
  PutLe32(&file[4], kVersion);
  PutLe32(&file[8], type);
  PutLe32(&file[12], size);
  if (size > 0) std::memcpy(file.data() + kHeaderSize, data, size);
  // The checksum is computed last, once the type and length are in place at bytes 8–15.
  PutLe32(&file[16], Checksum(&file[8], file.data() + kHeaderSize, size));

  // Printer data is readable by all, as the store's other files are.
  mfp::win::ReplaceOptions options;
  options.newMode = 0644;
  return mfp::win::ReplaceFileWith(path, file.data(), file.size(), options) == 0;
}

// Returns true only when unlink succeeds; a missing file gives false.
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace mfp::spool::detail
