// How close a full download and a full upload come to what the line and
// the link's rules allow, at 38400 baud against the simulated machine.
//
// The figure is measured time / least possible time (1.0 = nothing is lost;
// it cannot be below 1.0). The least possible time replays, for every
// request the machine received, the client's sends and receives on a model
// of the line in which the client and the machine take no time at all:
//
//   - a byte takes 10 bits of wire time, each direction is one byte at a
//     time, and the machine answers as soon as the last byte of a request
//     has arrived (the simulator's pacing does the same);
//   - a send returns at once (the bytes go to the port's queue) and is
//     followed by the link's 4 ms pause, during which the request and the
//     start of the reply are on the wire: only what of the pause outlasts
//     them counts (for example 0.36 ms after a 7-byte request with a 7-byte
//     answer, 2.4 ms between the two writes of a memory write);
//   - a receive ends when its last byte has arrived and is followed by the
//     4 ms pause. After a reply header the rest of the reply keeps coming
//     during the pause; after the last byte of a reply the line stays idle
//     for the whole pause, because the machine waits for the next request.
//
// The exchange of each request (sends and receives, with their sizes) is the
// link's protocol; the benchmark checks that the modelled bytes equal the
// bytes the simulator counted in both directions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machinelink/port.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/transfer.h"
#include "sim.h"

namespace {

constexpr DWORD kBaud = 38400;
constexpr int kCom = 2;
constexpr double kByteSeconds = 10.0 / kBaud;
constexpr double kPauseSeconds = kLinkPauseMs / 1000.0;

int Quiet(HWND, LPCSTR, LPCSTR, UINT) { return 1; }

// The client's side of one request: the writes it makes, then the reads.
struct Exchange {
  std::vector<DWORD> sends;
  std::vector<DWORD> receives;
};

// The exchange of `request` by its command; false for a command that the
// full transfers do not use.
bool ExchangeFor(const SimRequest& request, Exchange* e) {
  const std::vector<BYTE>& b = request.bytes;
  if (b.size() < 7) return false;
  const DWORD size = static_cast<DWORD>(b.size());
  switch (b[3]) {
    case 0x8E: *e = {{size}, {20}}; return true;                             // handshake
    case 0xC3: *e = {{size}, {7}}; return true;                              // set address
    case 0xC4: *e = {{size}, {6, b[4] + 1u}}; return true;                   // read memory: header, data
    case 0xC6: *e = {{6, size - 6}, {7}}; return true;                       // write memory: header, data
    case 0xD4: *e = {{size}, {6, 24}}; return true;                          // options
    case 0x83: *e = {{size}, {6, 48}}; return true;                          // machine record
    case 0xD2: *e = {{size}, {7}}; return true;                              // finish upload
    default: return false;
  }
}

struct Model {
  double seconds = 0;     // least possible time of the whole exchange
  double wire = 0;        // wire time of every byte, both directions
  ULONGLONG bytesIn = 0;  // to the machine
  ULONGLONG bytesOut = 0;
};

// Replays the requests on the model of the line described at the top.
bool ModelTransfer(const std::vector<SimRequest>& log, Model* m) {
  double t = 0;  // the client's clock
  for (const SimRequest& r : log) {
    Exchange e;
    if (!ExchangeFor(r, &e)) return false;
    double lineIn = t;  // when the last byte sent so far reaches the machine
    for (DWORD n : e.sends) {
      lineIn = std::max(lineIn, t) + n * kByteSeconds;
      t += kPauseSeconds;
      m->bytesIn += n;
    }
    DWORD got = 0;
    for (DWORD n : e.receives) {
      got += n;
      t = std::max(t, lineIn + got * kByteSeconds) + kPauseSeconds;
    }
    m->bytesOut += got;
  }
  m->seconds += t;
  m->wire += static_cast<double>(m->bytesIn + m->bytesOut) * kByteSeconds;
  return true;
}

void RunTransfer(benchmark::State& state, bool upload) {
  SimConfig config;
  SimDefaultImage(&config.image);
  config.pace = true;
  config.paceBaud = kBaud;
  config.keepLog = true;
  std::string error;
  Simulator* sim = SimCreate(config, &error);
  if (!sim) {
    state.SkipWithError(error.c_str());
    return;
  }
  SimStart(sim);
  setenv("MFP_COM2", SimDevicePath(sim).c_str(), 1);
  SetMessageBoxFunction(Quiet);

  double measured = 0, least = 0, wire = 0;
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
    const SimStats after = SimGetStats(sim);
    Model model;
    if (!ModelTransfer(SimTakeLog(sim), &model) || model.bytesIn != after.bytesIn - before.bytesIn ||
        model.bytesOut != after.bytesOut - before.bytesOut) {
      state.SkipWithError("the modelled exchange differs from the bytes on the line");
      break;
    }
    measured += seconds;
    least += model.seconds;
    wire += model.wire;
  }
  if (least > 0) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio_to_least_time"] = measured / least;
    state.counters["least_s"] = least / runs;
    state.counters["wire_s"] = wire / runs;
    state.counters["idle_pauses_s"] = (least - wire) / runs;
  }
  SimDestroy(sim);
}

void BM_FullDownload(benchmark::State& state) { RunTransfer(state, false); }
void BM_FullUpload(benchmark::State& state) { RunTransfer(state, true); }

BENCHMARK(BM_FullDownload)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_FullUpload)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nratio_to_least_time = measured time / least possible time (>= 1.0; 1.0 = nothing lost).\n"
      "least_s = wire_s (10 bits a byte, both directions) + idle_pauses_s (the parts of the 4 ms pauses\n"
      "that no byte on the line overlaps: whole after each complete reply, the rest of the pause after\n"
      "a send that outlasts the request and the start of its reply).\n");
  return 0;
}
