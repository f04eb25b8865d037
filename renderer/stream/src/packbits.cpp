// PackBits: literal packets (header n - 1, then n bytes) and repeat packets
// (header 257 - n, then the byte) for runs of three to 128 equal bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw.h"

namespace {

// How many of the first `limit` bytes of `p` equal p[0], eight at a time
// while they can.
ULONG RunLength(const BYTE* p, ULONG limit) {
  const std::uint64_t pattern = 0x0101010101010101ULL * p[0];
  ULONG run = 1;
  while (run + 8 <= limit) {
    std::uint64_t word;
    std::memcpy(&word, p + run, 8);
    if (word != pattern) break;
    run += 8;
  }
  while (run < limit && p[run] == p[0]) ++run;
  return run;
}

}  // namespace

ULONG PackBits(const BYTE* in, ULONG n, BYTE* out, ULONG cap) {
  ULONG o = 0;
  ULONG i = 0;
  ULONG litStart = 0;  // first byte of the pending literal packet
  auto flushLiteral = [&](ULONG end) -> bool {
    while (litStart < end) {
      const ULONG len = end - litStart > 128 ? 128 : end - litStart;
      if (o + 1 + len > cap) return false;
      out[o++] = static_cast<BYTE>(len - 1);
      std::memcpy(out + o, in + litStart, len);
      o += len;
      litStart += len;
    }
    return true;
  };
  while (i < n) {
    // The next three equal bytes start a repeat packet; what lies before them
    // goes out as literal packets of up to 128 bytes.
    ULONG j = i;
    while (j + 2 < n && (in[j] != in[j + 1] || in[j + 1] != in[j + 2])) ++j;
    if (j + 2 >= n) break;
    if (!flushLiteral(j)) return cap + 1;
    const ULONG run = RunLength(in + j, std::min<ULONG>(n - j, 128));
    if (o + 2 > cap) return cap + 1;
    out[o++] = static_cast<BYTE>(257 - run);
    out[o++] = in[j];
    i = j + run;
    litStart = i;
  }
  if (!flushLiteral(n)) return cap + 1;
  return o;
}
