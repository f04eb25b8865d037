// Decoding the machine's pages: ours against jbigkit's JBIG decoder and
// libtiff's Modified Huffman decoder, page by page, then the ratios of the
// two measured side by side (goal: ours at least 1.5 times as fast).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pages.h"
#include "scan_codec.h"
#include "scanlink/decode.h"

namespace {

using Bytes = std::vector<BYTE>;

struct BenchPage {
  std::string name;
  SimBitmap bitmap;
  Bytes jbig;
  Bytes mh;
};

const std::vector<BenchPage>& Pages() {
  static const std::vector<BenchPage> pages = [] {
    std::vector<BenchPage> out;
    const std::pair<const char*, SimBitmap> sources[] = {
        {"chart-A4-200dpi", MakePage("chart", 1728, 2340)},
        {"text-A4-300dpi", MakePage("text", 2592, 3510, 3)},
        {"halftone-A5", MakePage("halftone", 1184, 1652)},
    };
    for (const auto& [name, bitmap] : sources)
      out.push_back({name, bitmap, SimEncodeJbig(bitmap, false), SimEncodeMh(bitmap, false, true)});
    return out;
  }();
  return pages;
}

void OursJbig(const BenchPage& p, Bytes* out) {
  const LONG n = DecodeJbig(p.jbig.data() + kJbigHeaderSize, static_cast<DWORD>(p.jbig.size() - kJbigHeaderSize),
                            p.bitmap.width, p.bitmap.height, FALSE, kFlavorVanilla, out->data(),
                            static_cast<DWORD>(out->size()));
  if (n != static_cast<LONG>(p.bitmap.bits.size())) std::abort();
}

void JbigkitJbig(const BenchPage& p, Bytes*) {
  SimBitmap decoded;
  if (!SimDecodeJbigPeer(p.jbig, &decoded)) std::abort();
}

void OursMh(const BenchPage& p, Bytes* out) {
  const LONG n = DecodeMh(p.mh.data(), static_cast<DWORD>(p.mh.size()), p.bitmap.width, kFlavorVanilla, out->data(),
                          static_cast<DWORD>(out->size()));
  if (n != static_cast<LONG>(p.bitmap.bits.size())) std::abort();
}

void BenchOurs(benchmark::State& state, size_t page, bool jbig) {
  const BenchPage& p = Pages()[page];
  Bytes out(p.bitmap.bits.size());
  for (auto _ : state) {
    jbig ? OursJbig(p, &out) : OursMh(p, &out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BenchJbigkit(benchmark::State& state, size_t page) {
  const BenchPage& p = Pages()[page];
  for (auto _ : state) JbigkitJbig(p, nullptr);
}

void BenchLibtiff(benchmark::State& state, size_t page) {
  const BenchPage& p = Pages()[page];
  SimMhPeer* peer = SimMhPeerOpen(p.mh, p.bitmap.width, p.bitmap.height);
  Bytes out;
  for (auto _ : state) {
    if (!SimMhPeerDecode(peer, &out)) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  SimMhPeerClose(peer);
}

// Median time of `runs` calls of `f`, interleaved by the caller.
template <typename F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportRatios() {
  std::printf("\nratios (peer time / our time, median of 21 interleaved runs; goal >= 1.5):\n");
  for (const BenchPage& p : Pages()) {
    Bytes out(p.bitmap.bits.size());
    SimMhPeer* peer = SimMhPeerOpen(p.mh, p.bitmap.width, p.bitmap.height);
    Bytes peerOut;
    std::vector<double> oj, pj, om, pm;
    for (int i = 0; i < 21; ++i) {
      oj.push_back(Seconds([&] { OursJbig(p, &out); }));
      pj.push_back(Seconds([&] { JbigkitJbig(p, nullptr); }));
      om.push_back(Seconds([&] { OursMh(p, &out); }));
      pm.push_back(Seconds([&] {
        if (!SimMhPeerDecode(peer, &peerOut)) std::abort();
      }));
    }
    SimMhPeerClose(peer);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("  %-18s JBIG vs jbigkit %.2fx   MH vs libtiff %.2fx\n", p.name.c_str(), median(pj) / median(oj),
                median(pm) / median(om));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (size_t i = 0; i < Pages().size(); ++i) {
    const std::string name = Pages()[i].name;
    benchmark::RegisterBenchmark(("jbig/ours/" + name).c_str(), BenchOurs, i, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("jbig/jbigkit/" + name).c_str(), BenchJbigkit, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mh/ours/" + name).c_str(), BenchOurs, i, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mh/libtiff/" + name).c_str(), BenchLibtiff, i)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportRatios();
  return 0;
}
