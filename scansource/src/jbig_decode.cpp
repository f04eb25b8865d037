// DecodeJbig: the T.82 arithmetic decoder for one stripe of one resolution
// layer, three-line or two-line template, no typical or deterministic
// prediction, no adaptive template moves.
#include <array>
#include <cassert>
#include <cstring>

#include "scanlink/decode.h"
#include "t82_probability.h"

namespace {

// A context's statistics are one word: bits 23..17 the state ST, bit 16 the
// MPS, bits 15..0 the state's Qe, so that the common case needs one load.
// kSteps, indexed by bits 23..16, gives the whole next word after an MPS or
// an LPS renormalisation, with the MPS flip of SWTCH folded in. Every
// context starts in state 0 with MPS 0.
constexpr DWORD StatEntry(unsigned st, unsigned mps) { return (st << 1 | mps) << 16 | t82::kQeTable[st].Qe; }
constexpr DWORD kInitialStat = StatEntry(0, 0);

struct DecodeStep {
  DWORD next[2];  // after an MPS ([0]) or an LPS ([1])
};

constexpr std::array<DecodeStep, 2 * t82::kQeTable.size()> BuildSteps() {
  std::array<DecodeStep, 2 * t82::kQeTable.size()> steps{};
  for (unsigned st = 0; st < t82::kQeTable.size(); ++st) {
    const t82::QESTATE& q = t82::kQeTable[st];
    for (unsigned mps = 0; mps < 2; ++mps)
      steps[st << 1 | mps] = {{StatEntry(q.NMPS, mps), StatEntry(q.NLPS, mps ^ q.SWTCH)}};
  }
  return steps;
}
constexpr auto kSteps = BuildSteps();

constexpr DWORD kContexts = 1024;  // both templates have ten pixels

// The decoder registers of T.82 (software conventions): C holds the code
// value with CHIGH in bits 31..16 compared against A; fresh bytes enter at
// bits 15..8 and CT counts the bits left below CHIGH before the next byte.
struct Decoder {
  DWORD A;
  DWORD C;
  int CT;
  const BYTE* p;
  const BYTE* end;
  bool marker;     // a marker ended the data: zero bytes from now on
  bool exhausted;  // the bytes ran out before any marker
};

// T.82 BYTEIN with the stuffing rule of the stripe data.
inline void ByteIn(Decoder& d) {
  DWORD b = 0;
  if (!d.marker) {
    if (d.p >= d.end) {
      d.exhausted = true;
    } else if (*d.p != 0xFF) {
      b = *d.p++;
    } else if (d.p + 1 < d.end && d.p[1] == 0x00) {
      b = 0xFF;
      d.p += 2;
    } else if (d.p + 1 < d.end) {
      d.marker = true;  // end of stripe (or any other marker) ends the data
    } else {
      d.exhausted = true;
    }
  }
  d.C += b << 8;
}

inline void InitDecoder(Decoder& d, const BYTE* data, DWORD size) {
  d = Decoder{0x10000, 0, 0, data, data + size, false, false};
  ByteIn(d);
  d.C <<= 8;
  ByteIn(d);
  d.C <<= 8;
}

inline void Renormalise(Decoder& d) {
  do {
    if (d.CT == 0) {
      ByteIn(d);
      d.CT = 8;
    }
    d.A <<= 1;
    d.C <<= 1;
    --d.CT;
  } while (d.A < 0x8000);
}

// T.82 DECODE: one pixel in the context whose statistics are `*cx`.
inline DWORD DecodeBit(Decoder& d, DWORD* cx) {
  const DWORD entry = *cx;
  const DWORD qe = entry & 0xFFFF;
  const DWORD mps = entry >> 16 & 1u;
  d.A -= qe;
  if ((d.C >> 16) < d.A) {
    if (d.A >= 0x8000) [[likely]]
      return mps;  // no renormalisation
    // MPS_EXCHANGE
    const DWORD lps = d.A < qe ? 1u : 0u;
    *cx = kSteps[entry >> 16].next[lps];
    Renormalise(d);
    return mps ^ lps;
  }
  // LPS_EXCHANGE
  d.C -= d.A << 16;
  const DWORD lps = d.A < qe ? 0u : 1u;
  *cx = kSteps[entry >> 16].next[lps];
  d.A = qe;
  Renormalise(d);
  return mps ^ lps;
}

#ifndef NDEBUG
DWORD PixelAt(const BYTE* line, DWORD width, long x) {
  if (!line || x < 0 || x >= static_cast<long>(width)) return 0;
  return line[x / 8] >> (7 - x % 8) & 1u;
}
// The context of pixel x read from the lines directly (check of the shift
// registers in debug builds).
DWORD ContextAt(const BYTE* l2, const BYTE* l1, const BYTE* l0, DWORD w, long x, bool twoLine) {
  if (twoLine)
    return PixelAt(l1, w, x - 3) << 9 | PixelAt(l1, w, x - 2) << 8 | PixelAt(l1, w, x - 1) << 7 |
           PixelAt(l1, w, x) << 6 | PixelAt(l1, w, x + 1) << 5 | PixelAt(l1, w, x + 2) << 4 |
           PixelAt(l0, w, x - 4) << 3 | PixelAt(l0, w, x - 3) << 2 | PixelAt(l0, w, x - 2) << 1 |
           PixelAt(l0, w, x - 1);
  return PixelAt(l2, w, x - 1) << 9 | PixelAt(l2, w, x) << 8 | PixelAt(l2, w, x + 1) << 7 |
         PixelAt(l1, w, x - 2) << 6 | PixelAt(l1, w, x - 1) << 5 | PixelAt(l1, w, x) << 4 |
         PixelAt(l1, w, x + 1) << 3 | PixelAt(l1, w, x + 2) << 2 | PixelAt(l0, w, x - 2) << 1 |
         PixelAt(l0, w, x - 1);
}
#endif

// Decodes one line into `line` (black = 1). The registers hold three bytes
// of the lines above, the byte of the pixel in bits 15..8:
//
//   r2, r1:  [ byte j-1 | byte j | byte j+1 ]     pixel x = bit 8 + b of r,
//                                                  b = 7 - x % 8
//   h0:      the pixels decoded so far on this line, x-1 in bit 0
//
// Three-line context: y-2 x-1..x+1 | y-1 x-2..x+2 | y x-2, x-1.
// Two-line context:   y-1 x-3..x+2 | y x-4..x-1.
template <bool kTwoLine>
void DecodeLine(Decoder& d, DWORD* stats, const BYTE* l2, const BYTE* l1, BYTE* line, DWORD width) {
  const DWORD bytes = (width + 7) / 8;
  DWORD r2 = l2 ? l2[0] : 0;
  DWORD r1 = l1 ? l1[0] : 0;
  DWORD h0 = 0;
  for (DWORD j = 0; j < bytes; ++j) {
    const bool more = j + 1 < bytes;
    r2 = (r2 << 8) | (l2 && more ? l2[j + 1] : 0);
    r1 = (r1 << 8) | (l1 && more ? l1[j + 1] : 0);
    const DWORD pixels = width - 8 * j < 8 ? width - 8 * j : 8;
    // White surroundings: while every pixel of the byte keeps context 0 and
    // decodes as its MPS 0, the coder only subtracts Qe. Eight such pixels
    // need A - 8 Qe to stay at or above 0x8000 and above CHIGH (both bounds
    // shrink with every pixel, so the last one decides).
    const bool whiteAround = kTwoLine ? ((r1 >> 6 & 0x1FFF) | (h0 & 0xF)) == 0
                                      : ((r2 >> 7 & 0x3FF) | (r1 >> 6 & 0xFFF) | (h0 & 0x3)) == 0;
    if (whiteAround && pixels == 8 && (stats[0] >> 16 & 1u) == 0) {
      const DWORD run = 8 * (stats[0] & 0xFFFF);
      if (d.A >= run + 0x8000 && (d.C >> 16) < d.A - run) {
        d.A -= run;
        h0 <<= 8;
        line[j] = 0;
        continue;
      }
    }
    DWORD out = 0;
    for (DWORD i = 0; i < pixels; ++i) {
      const DWORD b = 7 - i;
      DWORD cx;
      if constexpr (kTwoLine)
        cx = (r1 >> (6 + b) & 0x3F) << 4 | (h0 & 0xF);
      else
        cx = (r2 >> (7 + b) & 0x7) << 7 | (r1 >> (6 + b) & 0x1F) << 2 | (h0 & 0x3);
      assert(cx == ContextAt(l2, l1, line, width, static_cast<long>(8 * j + i), kTwoLine));
      const DWORD pix = DecodeBit(d, &stats[cx]);
      h0 = h0 << 1 | pix;
      out |= pix << b;
      // The debug check reads this line's pixels before x from `line`.
#ifndef NDEBUG
      line[j] = static_cast<BYTE>(out);
#endif
    }
    line[j] = static_cast<BYTE>(out);
  }
}

}  // namespace

LONG DecodeJbig(const BYTE* data, DWORD size, DWORD width, DWORD lines, BOOL twoLine, WORD flavor, BYTE* out,
                DWORD outSize) {
  if (width == 0 || width > kJbigMaxWidth) return -1;
  const DWORD bytes = (width + 7) / 8;
  if (lines > outSize / bytes) lines = outSize / bytes;
  if (lines == 0) return 0;

  DWORD stats[kContexts];
  for (DWORD& s : stats) s = kInitialStat;
  Decoder d;
  InitDecoder(d, data, size);
  DWORD done = 0;
  for (DWORD y = 0; y < lines; ++y) {
    BYTE* line = out + static_cast<size_t>(y) * bytes;
    const BYTE* l1 = y >= 1 ? line - bytes : nullptr;
    const BYTE* l2 = y >= 2 ? line - 2 * static_cast<size_t>(bytes) : nullptr;
    if (twoLine)
      DecodeLine<true>(d, stats, l2, l1, line, width);
    else
      DecodeLine<false>(d, stats, l2, l1, line, width);
    if (d.exhausted) break;
    done = y + 1;
  }
  const size_t written = static_cast<size_t>(done) * bytes;
  if (flavor == kFlavorChocolate) {
    for (size_t i = 0; i < written; ++i) out[i] = static_cast<BYTE>(~out[i]);
  }
  return static_cast<LONG>(written);
}
