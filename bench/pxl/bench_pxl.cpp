// Throughput of the PCL XL emitters and the 16384-byte output buffer, in one
// run against a peer: stdio's buffered writer (a 16384-byte buffer too)
// carrying the same bytes in pieces of the emitters' average write size. The
// counters give bytes per second of each side, the ratio ours / stdio, and
// the EngWritePrinter calls of one job with how many were not full buffers
// (only the last may be).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_printer.h"
#include "ddi/host.h"
#include "emit.h"
#include "renderer.h"
#include "spool/jobs.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"

namespace {

constexpr int kPages = 50;
constexpr int kPrimitivesPerPage = 400;
constexpr char16_t kPrinter[] = u"Bench PCL XL";

HANDLE g_printer = nullptr;

// A job's worth of state and path operators on a device writing to the
// spooler job open on g_printer.
void EmitJob(DEVDATA* pdev) {
  POINTFIX points[8];
  for (int page = 0; page < kPages; ++page) {
    EmitSetPageDefaultCTM(pdev);
    EmitSetPageOrigin(pdev, 100, 100);
    EmitSetPageScale(pdev, 1.0f, 1.0f);
    EmitSetColorSpace(pdev, 1, 0, nullptr);
    for (int i = 0; i < kPrimitivesPerPage; ++i) {
      const LONG x = (i * 37) % 4000;
      const LONG y = (i * 53) % 6000;
      EmitSetBrushGray(pdev, static_cast<BYTE>(i % 3 * 64));  // repeats are cached away
      EmitSetPenGray(pdev, 0);
      EmitSetROP(pdev, 252);
      EmitSetPenWidth(pdev, 1 + i % 4);
      EmitSetLineSolid(pdev);
      EmitClipRect(pdev, nullptr);
      EmitNewPath(pdev);
      EmitSetCursor(pdev, x, y);
      for (int k = 0; k < 8; ++k) points[k] = {(x + 10 * k) << 4, (y + (k % 2) * 20) << 4};
      EmitLinePathPoints(pdev, points, 8);
      EmitBezierPathTo(pdev, points[1], points[2], points[3]);
      EmitCloseSubPath(pdev);
      EmitPaintPath(pdev);
      EmitRectangle(pdev, RECTL{x, y, x + 50, y + 30});
    }
    EmitSetPenNull(pdev);
    EmitEndPage(pdev, 1);
    ResetGraphicsCache(pdev);
  }
  FlushOutput(pdev);
}

struct Device {
  DEVDATA dev{};
  Device() {
    dev.dwSignature = dev.dwSignature2 = DEVDATA_SIGNATURE;
    dev.hPrinter = g_printer;
    dev.pOutBuf = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, OUTPUT_BUFFER_SIZE, 0));
    ResetGraphicsCache(&dev);
  }
  ~Device() { EngFreeMem(dev.pOutBuf); }
};

// The bytes of one job, captured once through a file.
std::vector<unsigned char> JobBytes() {
  const std::string path = std::string(std::getenv("MFP_WINDIR")) + "/capture.prn";
  std::u16string out(path.begin(), path.end());
  DOC_INFO_1W info{};
  info.pOutputFile = out.data();
  StartDocPrinterW(g_printer, 1, reinterpret_cast<LPBYTE>(&info));
  {
    Device d;
    EmitJob(&d.dev);
  }
  EndDocPrinter(g_printer);
  std::vector<unsigned char> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return bytes;
}

void BM_EmittersAgainstStdio(benchmark::State& state) {
  const std::vector<unsigned char> bytes = JobBytes();
  // The emitters write about four bytes a call (a tag, a value, an attribute).
  constexpr std::size_t kPiece = 4;
  double oursSeconds = 0, peerSeconds = 0;
  std::size_t calls = 0, notFull = 0;
  for (auto _ : state) {
    DOC_INFO_1W info{};
    std::u16string devNull = u"/dev/null";
    info.pOutputFile = devNull.data();
    StartDocPrinterW(g_printer, 1, reinterpret_cast<LPBYTE>(&info));
    mfp::ddi::ResetPrinterWriteStats(OUTPUT_BUFFER_SIZE);
    Device d;
    auto t0 = std::chrono::steady_clock::now();
    EmitJob(&d.dev);
    auto t1 = std::chrono::steady_clock::now();
    EndDocPrinter(g_printer);
    const auto stats = mfp::ddi::GetPrinterWriteStats();
    calls = stats.calls;
    notFull = stats.callsOfSize[1];

    std::FILE* peer = std::fopen("/dev/null", "wb");
    std::setvbuf(peer, nullptr, _IOFBF, OUTPUT_BUFFER_SIZE);
    auto t2 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bytes.size(); i += kPiece) {
      std::fwrite(bytes.data() + i, 1, std::min(kPiece, bytes.size() - i), peer);
    }
    std::fflush(peer);
    auto t3 = std::chrono::steady_clock::now();
    std::fclose(peer);
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    peerSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  const double total = static_cast<double>(bytes.size()) * static_cast<double>(state.iterations());
  state.counters["bytes_per_job"] = static_cast<double>(bytes.size());
  state.counters["ours_MB_per_s"] = total / oursSeconds / 1e6;
  state.counters["stdio_MB_per_s"] = total / peerSeconds / 1e6;
  state.counters["ratio_ours_to_stdio"] = peerSeconds / oursSeconds;
  state.counters["EngWritePrinter_calls"] = static_cast<double>(calls);
  state.counters["calls_not_16384"] = static_cast<double>(notFull);
}
BENCHMARK(BM_EmittersAgainstStdio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  return mfp::bench::RunWithPrinter(argc, argv, "bench-pxl", kPrinter, &g_printer, &root);
}
