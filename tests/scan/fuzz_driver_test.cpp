// The decoders' fuzz target driven by a fixed random generator: random
// bytes, and real pages from jbigkit and libtiff with bytes changed, cut or
// added. Runs under the sanitizers with the other tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fuzz_decoders.h"
#include "pages.h"
#include "scan_codec.h"

namespace {

using Bytes = std::vector<BYTE>;

// Packs width and lines little-endian into the header layout FuzzDecoders reads.
Bytes Input(DWORD width, DWORD lines, BYTE roomLines, BYTE flags, const Bytes& coded) {
  Bytes in(kFuzzHeader + coded.size());
  in[0] = static_cast<BYTE>(width);
  in[1] = static_cast<BYTE>(width >> 8);
  in[2] = static_cast<BYTE>(lines);
  in[3] = static_cast<BYTE>(lines >> 8);
  in[4] = roomLines;
  in[5] = flags;
  std::copy(coded.begin(), coded.end(), in.begin() + kFuzzHeader);
  return in;
}

// Makes 1 to 8 edits at random positions: overwrite a byte, flip one bit, cut the data there,
// insert 0xFF followed by 0 to 3, or insert 0 to 5 zero bytes. It stops early once a cut leaves
// nothing.
Bytes Mutated(Bytes coded, std::mt19937& rng) {
  if (coded.empty()) return coded;
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t at = rng() % coded.size();
    switch (rng() % 5) {
      case 0: coded[at] = static_cast<BYTE>(rng()); break;
      case 1: coded[at] ^= static_cast<BYTE>(1u << (rng() % 8)); break;
      case 2: coded.resize(at); break;
      case 3: coded.insert(coded.begin() + static_cast<std::ptrdiff_t>(at), {0xFF, static_cast<BYTE>(rng() % 4)}); break;
      default: coded.insert(coded.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(rng() % 6), 0x00); break;
    }
    if (coded.empty()) break;
  }
  return coded;
}

TEST(ScanFuzz, RandomBytesNeverBreakTheDecoders) {
  // The fixed seed makes each run feed the same inputs, so a failure repeats.
  std::mt19937 rng(20261215);
  for (int i = 0; i < 3000; ++i) {
    // Inputs range from the bare 6-byte header up to 405 bytes.
    Bytes in(kFuzzHeader + rng() % 400);
    for (BYTE& b : in) b = static_cast<BYTE>(rng());
    // Mostly widths the machine uses, sometimes anything.
    if (i % 2) {
      // Odd iterations force a width that is a multiple of 8, from 8 to 3680.
      const DWORD width = 8 * (1 + rng() % 460);
      in[0] = static_cast<BYTE>(width);
      in[1] = static_cast<BYTE>(width >> 8);
    }
    FuzzDecoders(in.data(), in.size());
  }
}

TEST(ScanFuzz, DamagedRealPagesNeverBreakTheDecoders) {
  std::mt19937 rng(7);
  const char* kinds[] = {"text", "noise", "halftone", "chart"};
  for (int p = 0; p < 24; ++p) {
    // Widths from 8 to 800 plus 0 to 2, so some pages end inside a byte.
    const DWORD width = 8 + 8 * (rng() % 100) + (p % 3);
    const DWORD lines = 4 + rng() % 60;
    const SimBitmap page = MakePage(kinds[p % 4], width, lines, static_cast<DWORD>(p));
    const Bytes jbig = SimEncodeJbig(page, p % 2);
    // Only the data after the first 20 bytes is fed, since the fuzz target takes the template from
    // its flag bit rather than from a header.
    const Bytes jbigData(jbig.begin() + 20, jbig.end());
    const Bytes mh = SimEncodeMh(page, p % 2, true);
    for (int m = 0; m < 60; ++m) {
      // Every third input gets room for half the lines, so the output limit is hit. The rest get
      // two lines to spare, which fits a BYTE because lines stay below 64.
      const BYTE room = static_cast<BYTE>(m % 3 == 0 ? lines / 2 : lines + 2);
      // Bit 0 matches the template the page was coded with, bit 1 alternates the flavor, and bits
      // 2 to 3 add 0 to 3 bytes of room that are not a whole line.
      const BYTE flags = static_cast<BYTE>((p % 2) | (m % 2) << 1 | (rng() % 4) << 2);
      const Bytes a = Input(width, lines, room, flags, Mutated(jbigData, rng));
      FuzzDecoders(a.data(), a.size());
      const Bytes b = Input(width, lines, room, flags, Mutated(mh, rng));
      FuzzDecoders(b.data(), b.size());
    }
  }
}

}  // namespace
