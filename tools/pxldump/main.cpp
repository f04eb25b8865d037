// pxldump: prints a print job file one PCL XL operator per line, or refuses
// it with the byte offset of the first fault.
#include <cstdio>
#include <cstring>
#include <vector>

#include "parse.h"

namespace {

constexpr char kUsage[] =
    "Usage: pxldump [FILE]\n"
    "Reads a print job (universal exit, PJL header lines, then the binary PCL XL\n"
    "stream after ENTER LANGUAGE, closing universal exit) from FILE or, without\n"
    "FILE or with \"-\", from standard input, and prints the PJL lines and one\n"
    "operator per line: sequence number, byte offset, name, attributes with\n"
    "their types and values, and the size of embedded data, then one line per\n"
    "downloaded font: its name, type and the characters downloaded into it.\n"
    "Font headers, character downloads and the text drawn with them are checked\n"
    "against one another.\n"
    "A malformed job is refused with the byte offset of the fault and exit 1.\n";

bool ReadAll(std::FILE* in, std::vector<std::uint8_t>* out) {
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
    out->insert(out->end(), chunk, chunk + n);
    if (n < sizeof chunk) return !std::ferror(in);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
    std::fputs(kUsage, argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  const char* path = argc == 2 ? argv[1] : "-";
  std::FILE* in = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "pxldump: cannot open %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  const bool read = ReadAll(in, &bytes);
  if (in != stdin) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "pxldump: cannot read %s\n", path);
    return 2;
  }
  pxldump::Job job;
  pxldump::Error error;
  if (!pxldump::ParseJob(bytes, &job, &error)) {
    std::fprintf(stderr, "pxldump: %s: %s\n", path, pxldump::FormatError(error).c_str());
    return 1;
  }
  std::fputs(pxldump::FormatJob(job).c_str(), stdout);
  return 0;
}
