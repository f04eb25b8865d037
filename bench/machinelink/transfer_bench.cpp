// How close a full download and a full upload come to what the line and
// the link's rules allow: the total time against the wire time of every
// byte exchanged (10 bits a byte at 38400 baud) plus the fixed 4 ms pause
// after every send and every receive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machinelink/port.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/transfer.h"
#include "sim.h"

namespace {

constexpr DWORD kBaud = 38400;
constexpr int kCom = 2;

int Quiet(HWND, LPCSTR, LPCSTR, UINT) { return 1; }

// Sends and receives the client made for one request, from its command.
int PausesFor(const SimRequest& request) {
  switch (request.bytes[3]) {
    case 0xC4: case 0xCA: case 0xCE: case 0xD4: case 0x83: return 3;  // send, header, data
    case 0xC6: return 3;                                               // header, data, answer
    default: return 2;                                                 // send, answer
  }
}


void RunTransfer(benchmark::State& state, bool upload) {
  SimConfig config;
  SimDefaultImage(&config.image);
  config.pace = true;
  config.paceBaud = kBaud;
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  if (!sim) {
    state.SkipWithError(error.c_str());
    return;
  }
  SimStart(sim);
  setenv("MFP_COM2", SimDevicePath(sim).c_str(), 1);
  SetMessageBoxFunction(Quiet);

  double measured = 0, ideal = 0;
  for (auto _ : state) {
    SimTakeLog(sim);
    const SimStats before = SimGetStats(sim);
    const auto start = std::chrono::steady_clock::now();
    bool ok = Connect(nullptr, kCom, kBaud) != INVALID_HANDLE_VALUE;
    ok = ok && (upload ? UploadAll(nullptr) : DownloadAll(nullptr));
    ClosePort();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("transfer failed");
      break;
    }
    state.SetIterationTime(seconds);
    measured += seconds;
    // Stats count from the start of the run; take this iteration's share.
    const SimStats after = SimGetStats(sim);
    const double bytes = static_cast<double>((after.bytesIn - before.bytesIn) + (after.bytesOut - before.bytesOut));
    double pauses = 0;
    for (const SimRequest& r : SimTakeLog(sim)) pauses += PausesFor(r) * kLinkPauseMs / 1000.0;
    ideal += bytes * 10.0 / kBaud + pauses;
  }
  if (ideal > 0) {
    state.counters["ratio_to_wire_and_pauses"] = measured / ideal;
    state.counters["ideal_s"] = ideal / static_cast<double>(state.iterations());
  }
  SimDestroy(sim);
}

void BM_FullDownload(benchmark::State& state) { RunTransfer(state, false); }
void BM_FullUpload(benchmark::State& state) { RunTransfer(state, true); }

BENCHMARK(BM_FullDownload)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_FullUpload)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
