// mfpppd: writes the machine's PPD from what the PCL XL driver answers.
//
//   mfpppd [--paper A4|Letter] [--driver-dir DIR] [OUTPUT]
//
// The driver is asked through its user-interface library, on the built-in
// printer made for the purpose in a printer store of its own (removed
// afterwards): its papers, sources, resolutions, copies and custom size
// limits, with the paper list of the user's locale. The default paper is
// the locale's (Letter or A4) unless --paper names one. The driver files
// (libpxlrend.so, libpxlui.so, pxlui.dat) are taken from DIR, by default
// the folder of this program; the PPD goes to OUTPUT or standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "catalog.h"
#include "drivercaps.h"
#include "ppdwriter.h"

int main(int argc, char** argv) {
  std::string paper(mfp::cups::LocaleDefaultPaper());
  std::string driverDir;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--paper") == 0 && i + 1 < argc) {
      paper = argv[++i];
      if (!mfp::cups::FindPaper(paper)) {
        std::fprintf(stderr, "mfpppd: unknown paper \"%s\"\n", paper.c_str());
        return 2;
      }
    } else if (std::strcmp(argv[i], "--driver-dir") == 0 && i + 1 < argc) {
      driverDir = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("Usage: mfpppd [--paper A4|Letter] [--driver-dir DIR] [OUTPUT]\n"
                "Writes the machine's PPD from the driver's answers (driver files in DIR, by default\n"
                "beside this program); the default paper is the locale's unless --paper names one.");
      return 0;
    } else if (!output && argv[i][0] != '-') {
      output = argv[i];
    } else {
      std::fprintf(stderr, "mfpppd: unexpected argument \"%s\" (see --help)\n", argv[i]);
      return 2;
    }
  }
  if (driverDir.empty()) driverDir = mfp::cups::ProgramDir();
  std::string error;
  const std::string text = mfp::cups::WritePpdFromDriver(driverDir, paper, &error);
  if (text.empty()) {
    std::fprintf(stderr, "mfpppd: cannot ask the driver: %s\n", error.c_str());
    return 1;
  }
  FILE* out = output ? std::fopen(output, "w") : stdout;
  if (!out) {
    std::fprintf(stderr, "mfpppd: cannot write %s\n", output);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = output ? std::fclose(out) == 0 : std::fflush(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "mfpppd: cannot write %s\n", output ? output : "standard output");
    return 1;
  }
  return 0;
}
