// Throughput of the line encoder against jbigkit's encoder on the same pages,
// in one run: each iteration codes the page with both, and the counters give
// each side's megapixels per second and the ratio ours / jbigkit. The bytes
// are compared once before timing; a page that differs is an error.
#include <benchmark/benchmark.h>

extern "C" {
#include <jbig.h>
}

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "jbigline.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Page {
  std::uint32_t width, height;
  Bytes bits;
};

void Set(Page& p, std::uint32_t x, std::uint32_t y) {
  if (x < p.width && y < p.height) p.bits[std::size_t{y} * (p.width / 8) + x / 8] |= 0x80 >> (x % 8);
}

// A printed page of text: lines of words made of glyph-sized stroke groups,
// with margins, paragraph breaks and mostly white paper.
Page TextPage(std::uint32_t width, std::uint32_t height) {
  Page p{width, height, Bytes(std::size_t{width / 8} * height, 0)};
  std::mt19937 rng(7);
  const std::uint32_t lh = 50, gw = 26;
  for (std::uint32_t top = 300; top + lh < height - 300; top += lh) {
    if (rng() % 9 == 0) continue;
    std::uint32_t x = 300;
    const std::uint32_t right = width - 300 - (rng() % 4 == 0 ? rng() % (width / 2) : 0);
    while (x + gw < right) {
      for (std::uint32_t l = 2 + rng() % 7; l > 0 && x + gw < right; --l, x += gw)
        for (std::uint32_t s = 2 + rng() % 3; s > 0; --s) {
          const bool vertical = rng() % 2;
          const std::uint32_t pos = rng() % (gw - 5), len = 10 + rng() % 25;
          for (std::uint32_t t = 0; t < (vertical ? len : gw - 4); ++t)
            for (std::uint32_t w = 0; w < 4; ++w)
              vertical ? Set(p, x + pos + w, top + t) : Set(p, x + t, top + pos % 30 + w);
        }
      x += gw;
    }
  }
  return p;
}

// A photo printed as an ordered dither.
Page HalftonePage(std::uint32_t width, std::uint32_t height) {
  Page p{width, height, Bytes(std::size_t{width / 8} * height, 0)};
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      if ((0.5 + 0.45 * std::sin(x / 211.0) * std::cos(y / 137.0)) * 16 > kBayer[y % 4][x % 4] + 0.5) Set(p, x, y);
  return p;
}

Bytes EncodeOurs(const Page& p, std::vector<BYTE>& buffer) {
  Bytes out;
  const std::size_t n = p.width / 8;
  for (std::uint32_t start = 0; start < p.height; start += 64) {
    const std::uint32_t end = std::min(start + 64, p.height);
    std::memcpy(buffer.data(), p.bits.data() + start * n, (end - start) * n);
    const DWORD count = JbigEncodeLine32(static_cast<LONG>(end), buffer.data(), p.width, p.height);
    out.insert(out.end(), buffer.begin(), buffer.begin() + count);
  }
  return out;
}

void Collect(unsigned char* start, std::size_t len, void* file) {
  auto* out = static_cast<Bytes*>(file);
  out->insert(out->end(), start, start + len);
}

Bytes EncodeJbigkit(const Page& p) {
  Bytes out;
  unsigned char* planes[1] = {const_cast<unsigned char*>(p.bits.data())};
  jbg_enc_state s;
  jbg_enc_init(&s, p.width, p.height, 1, planes, Collect, &out);
  jbg_enc_options(&s, 0, 0, 128, 0, 0);
  jbg_enc_out(&s);
  jbg_enc_free(&s);
  return Bytes(out.begin() + std::min<std::size_t>(20, out.size()), out.end());
}

// The thread's CPU time: the two coders are timed side by side on a machine
// that other work may share, so wall time would charge them for it.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void Compare(benchmark::State& state, const Page& page) {
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  if (EncodeOurs(page, buffer) != EncodeJbigkit(page)) {
    state.SkipWithError("coded bytes differ from jbigkit's");
    return;
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    benchmark::DoNotOptimize(EncodeOurs(page, buffer));
    const double t1 = CpuSeconds();
    benchmark::DoNotOptimize(EncodeJbigkit(page));
    const double t2 = CpuSeconds();
    ours += t1 - t0;
    peer += t2 - t1;
  }
  const double mpix = double(page.width) * page.height * state.iterations() / 1e6;
  state.counters["ours_Mpix/s"] = mpix / ours;
  state.counters["jbigkit_Mpix/s"] = mpix / peer;
  state.counters["ratio"] = peer / ours;
}

const Page& TextA4() { static const Page p = TextPage(4960, 7016); return p; }
const Page& TextFax() { static const Page p = TextPage(1728, 2292); return p; }
const Page& Photo() { static const Page p = HalftonePage(4960, 2048); return p; }
// Noise: the worst case for both coders, every other pixel an LPS.
const Page& Noise() {
  static const Page p = [] {
    Page q{4960, 1024, Bytes(std::size_t{620} * 1024)};
    std::mt19937 rng(3);
    for (auto& b : q.bits) b = static_cast<std::uint8_t>(rng());
    return q;
  }();
  return p;
}
const Page& WidestLine() { static const Page p = TextPage(7176, 1500); return p; }

void BM_TextA4_600dpi(benchmark::State& s) { Compare(s, TextA4()); }
void BM_TextFax_200dpi(benchmark::State& s) { Compare(s, TextFax()); }
void BM_Halftone_600dpi(benchmark::State& s) { Compare(s, Photo()); }
void BM_Noise(benchmark::State& s) { Compare(s, Noise()); }
void BM_Text_7176wide(benchmark::State& s) { Compare(s, WidestLine()); }

BENCHMARK(BM_TextA4_600dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFax_200dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone_600dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text_7176wide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
