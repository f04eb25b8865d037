// jbgline: codes a PBM image through libjbigline, band by band as a printer
// driver does, and writes a JBIG (T.82) file that standard JBIG tools read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bih.h"
#include "jbigline.h"
#include "pbm.h"
#include "win/error.h"
#include "win/replace_file.h"

namespace {

// Printed on standard output for --help, and on standard error after a usage error.
constexpr char kUsage[] =
    "usage: jbgline INPUT.pbm OUTPUT.jbg\n"
    "\n"
    "Codes a PBM image (P1 or P4) with the JBIG line encoder in bands of 64\n"
    "lines and writes a JBIG file: the T.82 header (one layer, 128-line\n"
    "stripes, three-line template, no prediction), then the stripe data.\n"
    "Use - for standard input or output. Lines are coded in whole bytes: a\n"
    "width that is not a multiple of 8 is padded with white pixels.\n"
    "Limits: 7176 pixels wide, 65535 lines high, input files of 128 MiB.\n"
    "The input must be a regular file or standard input. The output file is\n"
    "written beside its place and takes it only when complete: a failure (a\n"
    "full disk) leaves an existing file as it was, and exits 1.\n";

// Lines handed to the encoder per call, half the 128-line stripe that MakeBih declares.
constexpr std::uint32_t kBandLines = 64;
// ReadPbm is given the same 65535 as its side limit, so a wider image still parses and is then
// checked against JBIGLINE_MAX_WIDTH.
constexpr std::uint32_t kMaxHeight = 65535;

// The largest input read: the largest plain PBM of the size limits would
// be larger, but no raw one is.
constexpr std::size_t kMaxInput = std::size_t{128} << 20;

// Reads the whole input into `data`; false with a message. Only a regular
// file or standard input is read, so that a device such as /dev/zero is
// refused rather than read without end.
bool ReadInput(const char* path, std::vector<std::uint8_t>& data, std::string& error) {
  const bool isStdin = std::strcmp(path, "-") == 0;
  // O_NONBLOCK makes open return at once on a FIFO with no writer, so the type check below can
  // refuse it; standard input is used as it is.
  const int fd = isStdin ? STDIN_FILENO : open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st{};
  bool ok = fstat(fd, &st) == 0;
  if (!ok) error = std::strerror(errno);
  // Standard input may be a pipe or a terminal; any named path must be a regular file.
  if (ok && !isStdin && !S_ISREG(st.st_mode)) {
    error = "not a regular file (use - to read a pipe)";
    ok = false;
  }
  // A regular file, including redirected standard input, is size-checked before anything is
  // reserved, so a huge file claims no memory.
  if (ok && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > kMaxInput) {
      error = "over the limit of " + std::to_string(kMaxInput) + " bytes";
      ok = false;
    } else {
      data.reserve(static_cast<std::size_t>(st.st_size));
    }
  }
  // Blocking mode is restored once the file is known to be regular.
  if (ok && !isStdin) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::uint8_t chunk[65536];
  while (ok) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (data.size() + static_cast<std::size_t>(got) > kMaxInput) {
      error = "over the limit of " + std::to_string(kMaxInput) + " bytes";
      ok = false;
    } else {
      data.insert(data.end(), chunk, chunk + got);
    }
  }
  // Standard input is left open.
  if (!isStdin) close(fd);
  return ok;
}

// Writes the coded file: to standard output, in place to a device or pipe,
// or replacing a regular file only once the whole file is written.
bool WriteOutput(const char* path, const std::vector<std::uint8_t>& data, std::string& error) {
  if (std::strcmp(path, "-") == 0) {
    // fwrite may only buffer, so fflush is needed for a write error to surface before the result
    // is judged.
    const bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
    if (!ok) error = std::strerror(errno);
    return ok;
  }
  struct stat st{};
  // An existing path that is neither a regular file nor a folder, such as a device or FIFO, is
  // written in place because it cannot be replaced by renaming; a folder falls through so that
  // ReplaceFileWith reports it.
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // Opening without blocking keeps a FIFO with no reader from holding the tool; open then fails
    // and the error is reported.
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    bool ok = fd >= 0;
    if (ok) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ok = ok && mfp::win::WriteAll(fd, data.data(), data.size());
    if (!ok) error = std::strerror(errno);
    // A close error is reported only when the write succeeded, so the first error is the one kept.
    if (fd >= 0 && close(fd) != 0 && ok) {
      error = std::strerror(errno);
      ok = false;
    }
    return ok;
  }
  // umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  mfp::win::ReplaceOptions options;
  // A new output file gets 0666 less the umask, e.g. 0644 under umask 022, instead of
  // ReplaceFileWith's owner-only default.
  options.newMode = 0666 & ~mask;
  const int failure = mfp::win::ReplaceFileWith(path, data.data(), data.size(), options);
  if (failure != 0) error = std::strerror(failure);
  return failure == 0;
}

// Codes the bitmap band by band; answers false with a message on failure.
bool Encode(const Bitmap& bmp, std::vector<std::uint8_t>& out, std::string& error) {
  // The coded width is the padded one: a 10-pixel image is coded 16 pixels wide, 2 bytes a line.
  const std::uint32_t width = bmp.lineBytes * 8;
  const auto header = MakeBih(width, bmp.height);
  out.assign(header.begin(), header.end());
  // One buffer serves every band: the band's lines are copied in, and the coded bytes are taken
  // back from the same buffer.
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  for (std::uint32_t start = 0; start < bmp.height; start += kBandLines) {
    const std::uint32_t end = std::min(start + kBandLines, bmp.height);
    std::memcpy(buffer.data(), bmp.bits.data() + std::size_t{start} * bmp.lineBytes,
                std::size_t{end - start} * bmp.lineBytes);
    // A count of 0 can be a valid result, so the last error is cleared first and only 0 with an
    // error set counts as failure.
    SetLastError(ERROR_SUCCESS);
    const DWORD count = JbigEncodeLine32(static_cast<LONG>(end), buffer.data(), width, bmp.height);
    if (count == 0 && GetLastError() != ERROR_SUCCESS) {
      error = "the encoder refused lines " + std::to_string(start) + " to " + std::to_string(end - 1) +
              (GetLastError() == ERROR_INSUFFICIENT_BUFFER ? " (coded band too large)" : "");
      return false;
    }
    // Stripe data from every band is appended after the 20-byte header.
    out.insert(out.end(), buffer.begin(), buffer.begin() + count);
  }
  return true;
}

}  // namespace

static int Run(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A lone - is a path, standing for standard input or output; any other word starting with - is
    // an unknown option.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "jbgline: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
    paths.push_back(argv[i]);
  }
  if (paths.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<std::uint8_t> file;
  std::string error;
  if (!ReadInput(paths[0], file, error)) {
    std::fprintf(stderr, "jbgline: cannot read %s: %s\n", paths[0], error.c_str());
    return 1;
  }
  Bitmap bmp;
  // Both sides are bounded while parsing, before the bitmap's memory is claimed; the encoder's
  // width limit is checked next.
  if (!ReadPbm(file, 65535, bmp, error)) {
    std::fprintf(stderr, "jbgline: %s: %s\n", paths[0], error.c_str());
    return 1;
  }
  // The padded width is compared because it is the width actually coded.
  if (bmp.lineBytes * 8 > JBIGLINE_MAX_WIDTH || bmp.height > kMaxHeight) {
    std::fprintf(stderr, "jbgline: %s: %u x %u pixels is over the limit of %u pixels wide\n", paths[0],
                 bmp.width, bmp.height, JBIGLINE_MAX_WIDTH);
    return 1;
  }
  if (bmp.width % 8 != 0)
    std::fprintf(stderr, "jbgline: note: width padded from %u to %u pixels\n", bmp.width, bmp.lineBytes * 8);

  std::vector<std::uint8_t> jbg;
  if (!Encode(bmp, jbg, error)) {
    std::fprintf(stderr, "jbgline: %s: %s\n", paths[0], error.c_str());
    return 1;
  }
  if (!WriteOutput(paths[1], jbg, error)) {
    std::fprintf(stderr, "jbgline: cannot write %s: %s\n", paths[1], error.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("jbgline: out of memory\n", stderr);
    return 1;
  }
}
