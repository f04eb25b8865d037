// jbgline: codes a PBM image through libjbigline, band by band as a printer
// driver does, and writes a JBIG (T.82) file that standard JBIG tools read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bih.h"
#include "jbigline.h"
#include "pbm.h"
#include "win/error.h"

namespace {

constexpr char kUsage[] =
    "usage: jbgline INPUT.pbm OUTPUT.jbg\n"
    "\n"
    "Codes a PBM image (P1 or P4) with the JBIG line encoder in bands of 64\n"
    "lines and writes a JBIG file: the T.82 header (one layer, 128-line\n"
    "stripes, three-line template, no prediction), then the stripe data.\n"
    "Use - for standard input or output. Lines are coded in whole bytes: a\n"
    "width that is not a multiple of 8 is padded with white pixels.\n"
    "Limits: 7176 pixels wide, 65535 lines high.\n";

constexpr std::uint32_t kBandLines = 64;
constexpr std::uint32_t kMaxHeight = 65535;

bool ReadAll(const char* path, std::vector<std::uint8_t>& data) {
  FILE* f = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::uint8_t chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
  const bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  return ok;
}

bool WriteAll(const char* path, const std::vector<std::uint8_t>& data) {
  FILE* f = std::strcmp(path, "-") == 0 ? stdout : std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = (f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && ok;
  return ok;
}

// Codes the bitmap band by band; answers false with a message on failure.
bool Encode(const Bitmap& bmp, std::vector<std::uint8_t>& out, std::string& error) {
  const std::uint32_t width = bmp.lineBytes * 8;
  const auto header = MakeBih(width, bmp.height);
  out.assign(header.begin(), header.end());
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  for (std::uint32_t start = 0; start < bmp.height; start += kBandLines) {
    const std::uint32_t end = std::min(start + kBandLines, bmp.height);
    std::memcpy(buffer.data(), bmp.bits.data() + std::size_t{start} * bmp.lineBytes,
                std::size_t{end - start} * bmp.lineBytes);
    SetLastError(ERROR_SUCCESS);
    const DWORD count = JbigEncodeLine32(static_cast<LONG>(end), buffer.data(), width, bmp.height);
    if (count == 0 && GetLastError() != ERROR_SUCCESS) {
      error = "the encoder refused lines " + std::to_string(start) + " to " + std::to_string(end - 1) +
              (GetLastError() == ERROR_INSUFFICIENT_BUFFER ? " (coded band too large)" : "");
      return false;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + count);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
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
  if (!ReadAll(paths[0], file)) {
    std::fprintf(stderr, "jbgline: cannot read %s: %s\n", paths[0], std::strerror(errno));
    return 1;
  }
  Bitmap bmp;
  std::string error;
  if (!ReadPbm(file, 65535, bmp, error)) {
    std::fprintf(stderr, "jbgline: %s: %s\n", paths[0], error.c_str());
    return 1;
  }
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
  if (!WriteAll(paths[1], jbg)) {
    std::fprintf(stderr, "jbgline: cannot write %s: %s\n", paths[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
