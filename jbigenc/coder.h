// The T.82 arithmetic encoder: registers A, C, CT, BUFFER, SC, one context
// entry per pixel, bytes released through the output step.
#pragma once

#include <bit>

#include "qe_table.h"
#include "state.h"

namespace jbigline {

// Registers at the start of a stripe (T.82 INITENC); the context table is
// left alone.
inline void InitCoder(JBIGCODER& k) { k = JBIGCODER{0x10000, 0, 11, 0, 0}; }

// Releases the byte at the top of C (T.82 BYTEOUT), with the carry into
// BUFFER and the stacking of 0xFF bytes in SC.
void ByteOut(JBIGCODER& k);

// Ends the stripe's coded data (T.82 FLUSH): C is set to the value of the
// final interval with the most trailing zero bits and everything left in the
// registers is released. BUFFER becomes 0 for the next stripe.
void FlushCoder(JBIGCODER& k);

// Doubles A and C until A reaches 0x8000, releasing a byte every 8 shifts.
inline void Renormalise(JBIGCODER& k) {
  DWORD shifts = static_cast<DWORD>(std::countl_zero(k.A)) - 16;  // A is 1..0x7FFF here
  while (shifts >= k.CT) {
    k.A <<= k.CT;
    k.C <<= k.CT;
    shifts -= k.CT;
    ByteOut(k);
    k.CT = 8;
  }
  k.A <<= shifts;
  k.C <<= shifts;
  k.CT -= shifts;
}

// The rarer half of EncodeBit: an LPS, or an MPS that leaves A below 0x8000.
// `a` is A - Qe, `lps` 1 for an LPS.
inline void EncodeRenormalising(JBIGCODER& k, DWORD* cx, DWORD entry, DWORD a, DWORD lps) {
  const DWORD qe = entry & 0xFFFF;
  // Conditional exchange: the MPS takes the upper Qe part when A - Qe < Qe,
  // the LPS takes it otherwise. Without branches: with noisy pixels either
  // way is as likely as the other.
  const DWORD upper = 0u - static_cast<DWORD>(lps == static_cast<DWORD>(a >= qe));
  k.C += a & upper;
  k.A = (qe & upper) | (a & ~upper);
  *cx = kCoderSteps[entry >> 16].next[lps];
  Renormalise(k);
}

// Codes one pixel `pix` (0 or 1) in the context whose table entry is `*cx`
// (T.82 ENCODE: CODEMPS / CODELPS with the conditional exchange). An MPS that
// keeps A at or above 0x8000 is the common case and takes one test.
inline void EncodeBit(JBIGCODER& k, DWORD* cx, DWORD pix) {
  const DWORD entry = *cx;
  const DWORD a = k.A - (entry & 0xFFFF);
  const DWORD lps = ((entry >> 16) ^ pix) & 1;
  if ((a >> 15 & (lps ^ 1)) != 0) [[likely]] {
    k.A = a;
    return;
  }
  EncodeRenormalising(k, cx, entry, a, lps);
}

// Codes `count` MPS of the context entry `*cx` in a row, with the same bytes
// as `count` calls of EncodeBit but one subtraction for each stretch in which
// A stays at or above 0x8000.
inline void EncodeMpsRun(JBIGCODER& k, DWORD* cx, DWORD count) {
  while (count > 0) {
    const DWORD qe = *cx & 0xFFFF;
    const DWORD free = (k.A - 0x8000) / qe;  // MPS that leave A >= 0x8000
    if (free >= count) {
      k.A -= count * qe;
      return;
    }
    k.A -= free * qe;
    count -= free + 1;
    EncodeBit(k, cx, *cx >> 16 & 1);
  }
}

}  // namespace jbigline
