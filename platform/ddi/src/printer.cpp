// The spooler services the engine offers a driver: reading the printer's
// settings and writing job output, with counts of the writes for tests and
// benchmarks.
#include <mutex>

#include "ddi/engine.h"
#include "ddi/host.h"
#include "spool/jobs.h"
#include "spool/winspool.h"

namespace {

struct WriteCounter {
  std::mutex lock;
  std::size_t watchSize = 0;
  mfp::ddi::PrinterWriteStats stats{};
};

WriteCounter& Counter() {
  static WriteCounter counter;
  return counter;
}

}  // namespace

extern "C" BOOL EngGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD cbNeeded) {
  return GetPrinterW(printer, level, buffer, cbBuf, cbNeeded);
}

extern "C" BOOL EngWritePrinter(HANDLE printer, LPVOID buffer, DWORD cbBuf, LPDWORD cbWritten) {
  {
    WriteCounter& c = Counter();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.stats.calls;
    c.stats.bytes += cbBuf;
    c.stats.lastBytes = cbBuf;
    if (cbBuf > c.stats.largest) c.stats.largest = cbBuf;
    ++c.stats.callsOfSize[cbBuf == c.watchSize ? 0 : 1];
  }
  return WritePrinter(printer, buffer, cbBuf, cbWritten);
}

namespace mfp::ddi {

void ResetPrinterWriteStats(std::size_t watchSize) {
  WriteCounter& c = Counter();
  std::lock_guard<std::mutex> guard(c.lock);
  c.watchSize = watchSize;
  c.stats = PrinterWriteStats{};
}

PrinterWriteStats GetPrinterWriteStats() {
  WriteCounter& c = Counter();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.stats;
}

}  // namespace mfp::ddi
