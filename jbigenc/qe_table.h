// Probability estimation of the T.82 arithmetic coder.
#pragma once

#include <array>

#include "t82_probability.h"
#include "win/types.h"

namespace jbigline {

// ITU-T T.82, Table 24, shared with the scanner source's decoder.
using t82::QESTATE;
using t82::kQeTable;

// A context's entry in the context table packs its probability state, its
// MPS and, for speed, the state's Qe into one word:
//
//   bits 23-17: ST   bit 16: MPS   bits 15-0: Qe of ST
//
// CODERSTEP is Table 24 re-indexed by bits 23-16 of an entry, giving the
// whole next entry after an MPS or an LPS renormalisation, with the MPS flip
// of SWTCH folded in, so that the coder needs one lookup per pixel.
struct CODERSTEP {
  DWORD next[2];  // entry after an MPS ([0]) or an LPS ([1]) renormalisation
};

constexpr DWORD ContextEntry(unsigned st, unsigned mps) { return (st << 1 | mps) << 16 | kQeTable[st].Qe; }

// Every context starts in state 0 with MPS 0.
inline constexpr DWORD kInitialContext = ContextEntry(0, 0);

constexpr std::array<CODERSTEP, 2 * kQeTable.size()> BuildCoderSteps() {
  std::array<CODERSTEP, 2 * kQeTable.size()> steps{};
  for (unsigned st = 0; st < kQeTable.size(); ++st) {
    for (unsigned mps = 0; mps < 2; ++mps) {
      const QESTATE& q = kQeTable[st];
      steps[st << 1 | mps] = {{ContextEntry(q.NMPS, mps), ContextEntry(q.NLPS, mps ^ q.SWTCH)}};
    }
  }
  return steps;
}

inline constexpr std::array<CODERSTEP, 226> kCoderSteps = BuildCoderSteps();

constexpr bool QeTableIsClosed() {
  for (const QESTATE& q : kQeTable)
    if (q.NMPS >= kQeTable.size() || q.NLPS >= kQeTable.size() || q.SWTCH > 1 || q.Qe == 0 || q.Qe >= 0x8000)
      return false;
  return true;
}
static_assert(QeTableIsClosed(), "every transition of Table 24 stays inside the table");

}  // namespace jbigline
