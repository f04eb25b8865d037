// pxlprint: prints a job through the PCL XL printer driver from a terminal.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "options.h"
#include "printjob.h"
#include "spool/jobs.h"
#include "spool/winspool.h"
#include "user/display.h"

namespace {

// The driver module sits beside this program.
std::string DriverPath() {
  // readlink does not terminate the name and returns its length, so one byte is kept spare and the
  // length is taken from n; on failure (-1) the current directory is used.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    dir.assign(self, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.find_last_of('/'));
  }
  return dir + "/libpxlrend.so";
}

int Run(int argc, char** argv) {
  pxlprint::Request request;
  std::string error;
  // Options start after the program name. A refused option exits with 2, and every later failure
  // exits with 1.
  if (!pxlprint::ParseOptions(argc - 1, argv + 1, &request, &error)) {
    std::fprintf(stderr, "pxlprint: %s\n", error.c_str());
    return 2;
  }
  if (request.help) {
    std::fputs(pxlprint::HelpText().c_str(), stdout);
    return 0;
  }
  // Checked before any printer is opened, so a missing display fails before the printer is
  // touched.
  if (request.properties && !mfp::ui::UseDesktopDisplay()) {
    std::fprintf(stderr, "pxlprint: --properties needs a desktop display (DISPLAY or WAYLAND_DISPLAY) to show the "
                         "property sheet on\n");
    return 1;
  }
  // The option parser keeps the timeout within 1 to 86400, so the cast to DWORD loses nothing.
  mfp::spool::SetJobSocketTimeout(static_cast<DWORD>(request.timeout));
  const std::string driverPath = DriverPath();
  HANDLE printer = nullptr;
  std::u16string name;
  if (!pxlprint::OpenJobPrinter(request, driverPath, &printer, &name, &error)) {
    std::fprintf(stderr, "pxlprint: %s\n", error.c_str());
    return 1;
  }
  long pages = 0;
  const bool ok = pxlprint::PrintJob(request, printer, name, driverPath, &pages, &error);
  // The printer is closed whether or not the job succeeded, and before the result is reported.
  ClosePrinter(printer);
  if (!ok) {
    std::fprintf(stderr, "pxlprint: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "pxlprint: %ld page%s printed\n", pages, pages == 1 ? "" : "s");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only running out of memory is turned into a message and exit code 1; other exceptions are not
  // caught here.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("pxlprint: out of memory; nothing was printed\n", stderr);
    return 1;
  }
}
