// Decoding the machine's pages: ours against jbigkit's JBIG decoder and
// libtiff's Modified Huffman decoder, page by page, then the ratios of the
// two measured side by side in CPU time (goal: ours at least 1.5 times as
// fast). Busy pages (halftone, a dithered photo, noise) change the coding
// context at nearly every pixel and are the hard case for the JBIG decoder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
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

// A photograph scanned in "Photo" mode: smooth shades (a lit sphere over a
// gradient with some ripples) turned bi-level by error diffusion, which
// leaves an irregular dot pattern everywhere but in the deepest shades.
SimBitmap DitheredPhoto(DWORD width, DWORD height) {
  SimBitmap b = SimBlankBitmap(width, height);
  std::vector<float> err(static_cast<size_t>(width) + 2, 0.0f), next(err.size(), 0.0f);
  const double cx = width * 0.55, cy = height * 0.45, r = std::min(width, height) * 0.35;
  for (DWORD y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), 0.0f);
    for (DWORD x = 0; x < width; ++x) {
      const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
      double grey = 0.15 + 0.7 * x / width + 0.08 * std::sin(x * 0.05) * std::cos(y * 0.03);
      if (d2 < 1.0) grey = 0.1 + 0.85 * std::sqrt(1.0 - d2) * (0.6 + 0.4 * (-dx - dy) / 1.5);
      const double want = std::clamp(grey, 0.0, 1.0) + err[x + 1];
      const bool black = want < 0.5;  // grey 1 is white
      if (black) SimSetPixel(b, x, y);
      const float e = static_cast<float>(want - (black ? 0.0 : 1.0));
      err[x + 2] += e * 7 / 16;
      next[x] += e * 3 / 16;
      next[x + 1] += e * 5 / 16;
      next[x + 2] += e * 1 / 16;
    }
    err.swap(next);
  }
  return b;
}

const std::vector<BenchPage>& Pages() {
  static const std::vector<BenchPage> pages = [] {
    std::vector<BenchPage> out;
    const std::pair<const char*, SimBitmap> sources[] = {
        {"chart-A4-200dpi", MakePage("chart", 1728, 2340)},
        {"text-A4-300dpi", MakePage("text", 2592, 3510, 3)},
        {"halftone-A5", MakePage("halftone", 1184, 1652)},
        {"photo-A5", DitheredPhoto(1184, 1652)},
        {"noise-A5", MakePage("noise", 1184, 1652)},
    };
    for (const auto& [name, bitmap] : sources)
      out.push_back({name, bitmap, SimEncodeJbig(bitmap, false), SimEncodeMh(bitmap, false, true)});
    // A benchmark of a wrong decoder measures nothing: both must give the page.
    for (const BenchPage& p : out) {
      Bytes decoded(p.bitmap.bits.size());
      const LONG n = DecodeJbig(p.jbig.data() + kJbigHeaderSize, static_cast<DWORD>(p.jbig.size() - kJbigHeaderSize),
                                p.bitmap.width, p.bitmap.height, FALSE, kFlavorVanilla, decoded.data(),
                                static_cast<DWORD>(decoded.size()));
      SimBitmap peer;
      if (n != static_cast<LONG>(decoded.size()) || decoded != p.bitmap.bits || !SimDecodeJbigPeer(p.jbig, &peer) ||
          peer.bits != p.bitmap.bits) {
        std::fprintf(stderr, "%s: a JBIG decoder does not give the page back\n", p.name.c_str());
        std::abort();
      }
    }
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

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of one call of `f` (the process's CPU time, so that other work
// on the machine does not count); the caller interleaves the contenders.
template <typename F>
double Seconds(F f) {
  const double start = CpuSeconds();
  f();
  return CpuSeconds() - start;
}

void ReportRatios() {
  std::printf("\nratios (peer CPU time / our CPU time, median of 21 interleaved runs; goal >= 1.5):\n");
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
