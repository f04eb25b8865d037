// DecodeJbig: the T.82 arithmetic decoder for one stripe of one resolution
// layer, three-line or two-line template, no typical or deterministic
// prediction, no adaptive template moves.
#include <array>
#include <bit>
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

// The byte source of the stripe data with the stuffing rule of T.82.
struct ByteSource {
  const BYTE* p;
  const BYTE* end;
  bool marker;     // a marker ended the data: zero bytes from now on
  bool exhausted;  // the bytes ran out before any marker (zero bytes from now on too)
  bool exhaustedAtStart;  // not even the two bytes of the initial CHIGH were there
  ULONGLONG bufferedBits;  // bits put below CHIGH so far
  ULONGLONG dataBits;      // of which data bits (not zeros past the end)
};

// T.82 BYTEIN: the next data byte, 0 after a marker or past the end.
inline DWORD NextByte(ByteSource& s) {
  if (s.marker) return 0;
  if (s.p >= s.end) {
    s.exhausted = true;
    return 0;
  }
  if (*s.p != 0xFF) return *s.p++;
  if (s.p + 1 >= s.end) {
    s.exhausted = true;
    return 0;
  }
  if (s.p[1] == 0x00) {
    s.p += 2;
    return 0xFF;
  }
  s.marker = true;  // end of stripe (or any other marker) ends the data
  return 0;
}

// The decoder registers of T.82 (software conventions), with the code value
// C widened to 64 bits: CHIGH in bits 63..48 is compared against A, and up
// to 48 coded bits wait below it (CT counts them), so that bytes are taken
// in a few at a time instead of one at every eighth doubling. T.82 takes a
// byte in only when a doubling needs one; reading ahead changes nothing but
// when the end of the data is noticed, which LineLostToEnd works out the
// T.82 way. A line's decoding keeps the registers in locals (see
// DecodeLine) so that the compiler need not reload them after every store
// into the statistics.
struct Registers {
  ULONGLONG C;
  DWORD A;
  DWORD CT;
};

constexpr int kChighShift = 48;
constexpr DWORD kMaxShifts = 15;  // A = 1 after an exchange

// Fills the bits below CHIGH up to 41..48 of them.
inline void Refill(Registers& r, ByteSource& s) {
  while (r.CT <= kChighShift - 8) {
    const ULONGLONG b = NextByte(s);
    r.C |= b << (kChighShift - 8 - r.CT);
    r.CT += 8;
    s.bufferedBits += 8;
    if (!s.exhausted) s.dataBits += 8;
  }
}

inline Registers InitRegisters(ByteSource& s) {
  Registers r{0, 0x10000, 0};
  r.C = ULONGLONG{NextByte(s)} << 56;
  r.C |= ULONGLONG{NextByte(s)} << 48;
  s.exhaustedAtStart = s.exhausted;
  Refill(r, s);
  return r;
}

// T.82 ends the data when a doubling needs a byte that is not there; the
// line being decoded then is lost. That has happened when the doublings so
// far outnumber the data bits that came after the initial CHIGH.
inline bool LineLostToEnd(const Registers& r, const ByteSource& s) {
  return s.exhaustedAtStart || (s.exhausted && s.bufferedBits - r.CT > s.dataBits);
}

// Doubles A and C until A reaches 0x8000 (A is 1..0x7FFF here). CT stays
// above kMaxShifts, so one shift does it.
inline void Renormalise(Registers& r, ByteSource& s) {
  const DWORD shifts = static_cast<DWORD>(std::countl_zero(r.A | 1u)) - 16;  // | 1: no test for 0
  r.A <<= shifts;
  r.C <<= shifts;
  r.CT -= shifts;
  if (r.CT <= kMaxShifts) [[unlikely]]
    Refill(r, s);
}

// The rarer half of DecodeBit: the conditional exchange of T.82 (the MPS
// takes the upper Qe part of the interval when A - Qe < Qe) and the
// renormalisation. `a` is A - Qe. Without branches on the decoded value:
// on busy pages either outcome is about as likely as the other.
inline DWORD DecodeExchange(Registers& r, ByteSource& s, DWORD* cx, DWORD entry, DWORD a) {
  const DWORD qe = entry & 0xFFFF;
  const bool top = (r.C >> kChighShift) >= a;  // the code value lies in the top Qe part
  const DWORD upper = 0u - static_cast<DWORD>(top);
  r.C -= (ULONGLONG{a} << kChighShift) & (0ull - static_cast<ULONGLONG>(top));
  const DWORD lps = static_cast<DWORD>(a < qe) ^ (upper & 1u);
  r.A = (qe & upper) | (a & ~upper);
  *cx = kSteps[entry >> 16].next[lps];
  Renormalise(r, s);
  return (entry >> 16 & 1u) ^ lps;
}

// T.82 DECODE: one pixel in the context whose statistics are `*cx`, whose
// value was read as `entry`. An MPS that leaves A at or above 0x8000 is the
// common case and takes one test.
inline DWORD DecodeBit(Registers& r, ByteSource& s, DWORD* cx, DWORD entry) {
  const DWORD a = r.A - (entry & 0xFFFF);
  if ((r.C >> kChighShift) < a && a >= 0x8000) [[likely]] {
    r.A = a;
    return entry >> 16 & 1u;
  }
  return DecodeExchange(r, s, cx, entry, a);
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

// The pixels of this line in a context: the low kOwnBits bits, x-1 in bit 0.
template <bool kTwoLine>
inline constexpr DWORD kOwnBits = kTwoLine ? 4 : 2;

// The part of the context of pixel bit `b` of byte j (b = 7 - x % 8) that
// comes from the lines above. r2, r1 hold bytes j-1, j, j+1 of those lines
// with byte j in bits 15..8; b = -1 gives the first pixel of byte j+1.
template <bool kTwoLine>
inline DWORD AboveContext(DWORD r2, DWORD r1, int b) {
  if constexpr (kTwoLine) return (r1 >> (6 + b) & 0x3F) << 4;
  return (r2 >> (7 + b) & 0x7) << 7 | (r1 >> (6 + b) & 0x1F) << 2;
}

// One pixel of a line: decodes it in context `cx`, whose statistics are
// `entry`, and leaves in cx and entry the context and statistics of the
// next pixel. `b` is 7 - x % 8; r2, r1, h0 as in DecodeLine.
//
// The chain from one pixel to the next is the decoder's critical path, so
// the statistics of the next pixel are read for both values of this pixel
// (they are neighbours in the table) and the right one is picked once it is
// known: the reads do not wait for the pixel. They come after DecodeBit's
// store, so they are never stale.
template <bool kTwoLine>
[[gnu::always_inline]] inline void DecodePixel(Registers& r, ByteSource& src, DWORD* stats, DWORD r2, DWORD r1, int b,
                                               DWORD& cx, DWORD& entry, DWORD& h0, DWORD& out) {
  constexpr DWORD kKeepMask = ((1u << kOwnBits<kTwoLine>) - 1) >> 1;  // own pixels that stay for the next one
  // b - 1 = -1 on the last pixel of a byte is the first of the next byte.
  const DWORD next = AboveContext<kTwoLine>(r2, r1, b - 1) | (h0 & kKeepMask) << 1;
  const DWORD pix = DecodeBit(r, src, &stats[cx], entry);
  const DWORD e0 = stats[next];
  const DWORD e1 = stats[next | 1];
  entry = pix ? e1 : e0;
  cx = next | pix;
  h0 = h0 << 1 | pix;
  out |= pix << b;
}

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
void DecodeLine(Registers& reg, ByteSource& src, DWORD* stats, const BYTE* l2, const BYTE* l1, BYTE* line,
                DWORD width) {
  constexpr DWORD kOwnMask = (1u << kOwnBits<kTwoLine>) - 1;
  Registers r = reg;
  const DWORD bytes = (width + 7) / 8;
  DWORD r2 = l2 ? l2[0] : 0;
  DWORD r1 = l1 ? l1[0] : 0;
  DWORD h0 = 0;
  DWORD cx = 0;
  DWORD entry = 0;
  bool carried = false;  // cx and entry already hold the first pixel of byte j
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
      if (r.A >= run + 0x8000 && (r.C >> kChighShift) < r.A - run) {
        r.A -= run;
        h0 <<= 8;
        line[j] = 0;
        carried = false;
        continue;
      }
    }
    if (!carried) {
      cx = AboveContext<kTwoLine>(r2, r1, 7) | (h0 & kOwnMask);
      entry = stats[cx];
    }
    DWORD out = 0;
    if (pixels == 8) {
      // A whole byte, unrolled: the shifts of the contexts are constants.
#ifdef NDEBUG
#pragma GCC unroll 8
      for (int b = 7; b >= 0; --b) DecodePixel<kTwoLine>(r, src, stats, r2, r1, b, cx, entry, h0, out);
#else
      for (int b = 7; b >= 0; --b) {
        assert(cx == ContextAt(l2, l1, line, width, static_cast<long>(8 * j + 7 - b), kTwoLine));
        DecodePixel<kTwoLine>(r, src, stats, r2, r1, b, cx, entry, h0, out);
        line[j] = static_cast<BYTE>(out);  // the check reads this line's pixels before x from `line`
      }
#endif
    } else {
      for (DWORD i = 0; i < pixels; ++i) {
        const int b = 7 - static_cast<int>(i);
        assert(cx == ContextAt(l2, l1, line, width, static_cast<long>(8 * j + i), kTwoLine));
        DecodePixel<kTwoLine>(r, src, stats, r2, r1, b, cx, entry, h0, out);
#ifndef NDEBUG
        line[j] = static_cast<BYTE>(out);
#endif
      }
    }
    carried = true;
    line[j] = static_cast<BYTE>(out);
  }
  reg = r;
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
  ByteSource src{data, data + size, false, false, false, 0, 0};
  Registers reg = InitRegisters(src);
  DWORD done = 0;
  for (DWORD y = 0; y < lines; ++y) {
    BYTE* line = out + static_cast<size_t>(y) * bytes;
    const BYTE* l1 = y >= 1 ? line - bytes : nullptr;
    const BYTE* l2 = y >= 2 ? line - 2 * static_cast<size_t>(bytes) : nullptr;
    if (twoLine)
      DecodeLine<true>(reg, src, stats, l2, l1, line, width);
    else
      DecodeLine<false>(reg, src, stats, l2, l1, line, width);
    if (LineLostToEnd(reg, src)) break;
    done = y + 1;
  }
  const size_t written = static_cast<size_t>(done) * bytes;
  if (flavor == kFlavorChocolate) {
    for (size_t i = 0; i < written; ++i) out[i] = static_cast<BYTE>(~out[i]);
  }
  return static_cast<LONG>(written);
}
