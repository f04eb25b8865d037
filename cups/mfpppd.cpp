// mfpppd: writes the machine's PPD from the driver's tables.
//
//   mfpppd [--paper A4|Letter] [OUTPUT]
//
// The default paper is the user's locale's (Letter or A4) unless --paper
// names one; the PPD goes to OUTPUT or standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "catalog.h"
#include "ppdwriter.h"

int main(int argc, char** argv) {
  std::string paper(mfp::cups::LocaleDefaultPaper());
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--paper") == 0 && i + 1 < argc) {
      paper = argv[++i];
      if (!mfp::cups::FindPaper(paper)) {
        std::fprintf(stderr, "mfpppd: unknown paper \"%s\"\n", paper.c_str());
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("Usage: mfpppd [--paper A4|Letter] [OUTPUT]\n"
                "Writes the machine's PPD; the default paper is the locale's unless --paper names one.");
      return 0;
    } else if (!output && argv[i][0] != '-') {
      output = argv[i];
    } else {
      std::fprintf(stderr, "mfpppd: unexpected argument \"%s\" (see --help)\n", argv[i]);
      return 2;
    }
  }
  const std::string text = mfp::cups::WritePpd(paper);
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
