// The renderer's font reader as a fuzz target: one input is a font file that
// goes the whole way a downloaded font goes (face choice, table loading,
// character lookup, font header, glyphs with their components), its output
// thrown away. Built with a fuzzing engine (and MFP_FUZZING_ENGINE defined),
// LLVMFuzzerTestOneInput is the entry; built plainly, main() replays
// deterministic mutations of the font files named on its command line:
//
//   ttfont_fuzz --replay N font...   N mutations of each font
//   ttfont_fuzz file...              each file once, as it is
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ddi/host.h"
#include "fuzz_random.h"
#include "renderer.h"
#include "text.h"

namespace {

using fuzz::ReadFile;
using fuzz::Random;

// Codes tried on every font: ASCII, the code page's odd corner, a few
// scripts, the private use area and the end of the plane.
constexpr WORD kCodes[] = {0x20, 0x41, 0x61, 0x7F, 0x80, 0x93, 0xB7, 0xE9, 0x141, 0x3B1, 0x416,
                           0x5D0, 0x20AC, 0x2122, 0x4E2D, 0x8140, 0xAC00, 0xF041, 0xFFFD, 0xFFFF};

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return;
  const auto cb = static_cast<ULONG>(size);
  static const WCHAR kFace[] = u"WenQuanYi Micro Hei Mono";
  ULONG member = 0;
  if (!ChooseTTFace(data, cb, kFace, 24, &member)) return;

  DEVDATA dev{};
  dev.dwSignature = dev.dwSignature2 = DEVDATA_SIGNATURE;
  dev.pOutBuf = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, OUTPUT_BUFFER_SIZE, 0));
  dev.gs.wFontNumber = FIRST_FONT_NUMBER;
  BOOL created = FALSE;
  FONTREC* pfr = FindFontRecord(&dev, 1, TRUE, FALSE, &created);
  if (pfr && LoadTTTables(data, cb, member, &pfr->tt)) {
    pfr->pFile = data;
    pfr->cbFile = cb;
    TEXTCALL tc{};
    tc.pdev = &dev;
    tc.pfr = pfr;
    tc.pCurrent = pfr;
    tc.bTrueType = TRUE;
    if (SendTTFontHeader(&dev, pfr, kFace, 24)) {
      for (WORD code : kCodes) {
        BOOL sent = FALSE;
        LONG advance = 0;
        DwldTTFChar(&tc, code, FALSE, &sent, &advance);
      }
      // Glyph-index text reaches every glyph the file claims, up to a bound.
      const ULONG glyphs = pfr->tt.numGlyphs < 160 ? pfr->tt.numGlyphs + 2 : 160;
      for (ULONG g = 0; g < glyphs; ++g) {
        BOOL sent = FALSE;
        LONG advance = 0;
        DwldTTFChar(&tc, static_cast<WORD>(g), TRUE, &sent, &advance);
        dev.cbOutBuf = 0;  // the output is thrown away
      }
    }
  }
  ForgetFonts(&dev);
  if (dev.pOutBuf) EngFreeMem(dev.pOutBuf);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 4 <= b.size() ? (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                                  (std::uint32_t{b[at + 2]} << 8) | b[at + 3]
                            : 0;
}

// Where mutations matter most: the offset tables and directories of every
// face, and the tables the reader walks ('cmap', 'loca', 'head', 'hhea',
// 'maxp', 'hmtx', 'name') at their start.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Hotspots(const std::vector<std::uint8_t>& f) {
  std::vector<std::uint32_t> faces{0};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spots{{0, 16}};
  if (Get32(f, 0) == 0x74746366) {  // 'ttcf'
    faces.clear();
    const std::uint32_t n = Get32(f, 8) < 16 ? Get32(f, 8) : 16;
    for (std::uint32_t i = 0; i < n; ++i) faces.push_back(Get32(f, 12 + 4 * i));
    spots.push_back({0, 12 + 4 * n});
  }
  for (std::uint32_t face : faces) {
    const std::uint32_t tables = face + 6 <= f.size() ? (f[face + 4] << 8) | f[face + 5] : 0;
    spots.push_back({face, 12 + 16 * tables});
    for (std::uint32_t i = 0; i < tables; ++i) {
      const std::size_t e = face + 12 + 16 * i;
      const std::uint32_t off = Get32(f, e + 8), len = Get32(f, e + 12);
      if (off < f.size()) spots.push_back({off, len < 2048 ? len : 2048});
    }
  }
  return spots;
}

constexpr std::uint32_t kEdgeValues[] = {0, 1, 2, 3, 4, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                         0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u};

void Mutate(std::vector<std::uint8_t>& f, Random& r, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& spots) {
  const std::uint32_t edits = 1 + r.Below(4);
  for (std::uint32_t k = 0; k < edits && !f.empty(); ++k) {
    std::uint32_t at;
    if (r.Below(4) != 0) {
      const auto& [start, len] = spots[r.Below(static_cast<std::uint32_t>(spots.size()))];
      at = start + r.Below(len ? len : 1);
    } else {
      at = r.Below(static_cast<std::uint32_t>(f.size()));
    }
    if (at >= f.size()) continue;
    switch (r.Below(4)) {
      case 0: f[at] ^= static_cast<std::uint8_t>(1u << r.Below(8)); break;
      case 1: f[at] = static_cast<std::uint8_t>(r.Next()); break;
      default: {
        // A 16- or 32-bit field set to an edge value.
        const std::uint32_t v = kEdgeValues[r.Below(sizeof kEdgeValues / sizeof kEdgeValues[0])];
        const std::uint32_t width = r.Below(2) ? 4 : 2;
        for (std::uint32_t b = 0; b < width && at + b < f.size(); ++b)
          f[at + b] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - b)));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunOne(data, size);
  return 0;
}

#ifndef MFP_FUZZING_ENGINE
int main(int argc, char** argv) {
  int first = 1;
  unsigned long rounds = 0;
  if (argc > 2 && std::strcmp(argv[1], "--replay") == 0) {
    rounds = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    const std::vector<std::uint8_t> original = ReadFile(argv[i]);
    if (original.empty()) {
      std::fprintf(stderr, "ttfont_fuzz: cannot read %s\n", argv[i]);
      return 2;
    }
    const std::size_t before = mfp::ddi::LiveAllocations();
    RunOne(original.data(), original.size());
    // Large files get fewer rounds: every few rounds copy the whole file.
    const unsigned long count = original.size() > (4u << 20) ? rounds / 60 : rounds;
    const auto spots = Hotspots(original);
    Random r{0x9E3779B97F4A7C15ull ^ original.size()};
    std::vector<std::uint8_t> work = original;
    for (unsigned long n = 0; n < count; ++n) {
      Mutate(work, r, spots);
      if (r.Below(16) == 0) {
        // Cut short, in an allocation of exactly that size.
        const std::size_t cut = r.Below(static_cast<std::uint32_t>(work.size()));
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[cut ? cut : 1]);
        std::memcpy(exact.get(), work.data(), cut);
        RunOne(exact.get(), cut);
      } else {
        RunOne(work.data(), work.size());
      }
      // Mutations pile up for a few rounds, then start again from the font.
      if (n % 8 == 7) work = original;
    }
    if (mfp::ddi::LiveAllocations() != before) {
      std::fprintf(stderr, "ttfont_fuzz: %s: pool blocks left behind\n", argv[i]);
      return 1;
    }
    std::printf("%s: %lu mutations\n", argv[i], count);
  }
  return 0;
}
#endif
