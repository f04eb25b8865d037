// pxldump: prints a print job file one PCL XL operator per line, or refuses
// it with the byte offset of the first fault.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "parse.h"

namespace {

// Printed to standard output with exit 0 for --help or -h, and to standard error with exit 2 when
// more than one argument is given.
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
    "The job is read as a stream, operator by operator, so its size does not\n"
    "matter to the memory taken; data blocks over 64 MiB and jobs over 4 GiB\n"
    "are refused.\n"
    "A malformed job is refused with the byte offset of the fault and exit 1,\n"
    "after the operators read before it; a job that cannot be read (or a lack\n"
    "of memory) ends with exit 2.\n";

// Opens a named job without waiting on a pipe that has no writer yet.
std::FILE* OpenJob(const char* path) {
  // O_NONBLOCK lets open return at once on a FIFO that has no writer yet; it is cleared again
  // before fdopen so that later reads block as usual.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  // A directory is refused here with errno set to EISDIR, so that the message in Dump names the
  // reason instead of failing later on the first read.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* in = fdopen(fd, "rb");
  if (!in) close(fd);
  return in;
}

int Dump(const char* path) {
  std::FILE* in = std::strcmp(path, "-") == 0 ? stdin : OpenJob(path);
  if (!in) {
    std::fprintf(stderr, "pxldump: cannot open %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  pxldump::Job job;
  pxldump::Error error;
  bool headPrinted = false;
  // The head is printed lazily, at the first operator or on success, because only then are the PJL
  // lines and stream header complete; a job that fails before its first operator prints no head.
  const auto printHead = [&] {
    if (headPrinted) return;
    headPrinted = true;
    std::string head = "UEL\n";
    for (const std::string& line : job.pjl) head += "PJL " + line + "\n";
    if (job.hasStream) head += "STREAM " + job.streamHeader + "\n";
    std::fputs(head.c_str(), stdout);
  };
  const bool ok = pxldump::ParseJobStream(in, &job, &error, [&](const pxldump::Operator& op) {
    printHead();
    std::fputs((pxldump::FormatOperator(op) + "\n").c_str(), stdout);
  });
  // ferror must be asked before fclose; a read failure gives exit 2, while a malformed job gives
  // exit 1.
  const bool readFailed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  if (!ok) {
    // Flushing first keeps the operators already printed ahead of the error when both outputs
    // share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "pxldump: %s: %s\n", path, pxldump::FormatError(error).c_str());
    return readFailed ? 2 : 1;
  }
  printHead();
  // A job that is the universal exit alone has no stream, so it prints only the opening "UEL"
  // line.
  if (job.hasStream) {
    for (const pxldump::Font& font : job.fonts) std::fputs((pxldump::FormatFont(font) + "\n").c_str(), stdout);
    std::fputs("UEL\n", stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
    std::fputs(kUsage, argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  // Running out of memory anywhere in parsing or formatting ends with exit 2, after flushing what
  // was already printed.
  try {
    return Dump(argc == 2 ? argv[1] : "-");
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("pxldump: out of memory\n", stderr);
    return 2;
  }
}
