// The run of a benchmark program that drives the driver module: a Windows
// root of its own under /tmp (never the user's printer store), one printer
// on /dev/null opened for the benchmarks, and everything removed afterwards.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "spool/printerstore.h"
#include "spool/winspool.h"

namespace mfp::bench {

// Runs the registered benchmarks with printer `name` open in *printer; the
// root's path is in *root while they run. Answers the exit code: 2 when the
// root or the printer cannot be made.
inline int RunWithPrinter(int argc, char** argv, const char* tag, const char16_t* name, HANDLE* printer,
                          std::string* root) {
  std::string dir = std::string("/tmp/") + tag + "-XXXXXX";
  if (!mkdtemp(dir.data())) return 2;
  *root = dir;
  setenv("MFP_WINDIR", dir.c_str(), 1);
  mfp::spool::PrinterSetup setup;
  setup.name = name;
  setup.port = u"/dev/null";
  setup.driverName = name;
  std::u16string printerName = name;
  int rc = 2;
  if (mfp::spool::AddPrinter(setup)) {
    if (OpenPrinterW(printerName.data(), printer, nullptr)) {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      ClosePrinter(*printer);
      *printer = nullptr;
      rc = 0;
    }
    mfp::spool::DeletePrinter(name);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}

}  // namespace mfp::bench
