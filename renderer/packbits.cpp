// PackBits: literal packets (header n - 1, then n bytes) and repeat packets
// (header 257 - n, then the byte) for runs of three to 128 equal bytes.
#include <cstring>

#include "draw.h"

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
    ULONG run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      if (!flushLiteral(i)) return cap + 1;
      if (o + 2 > cap) return cap + 1;
      out[o++] = static_cast<BYTE>(257 - run);
      out[o++] = in[i];
      i += run;
      litStart = i;
    } else {
      i += run;
      // A literal packet closes when it reaches 128 bytes.
      if (i - litStart >= 128 && !flushLiteral(litStart + 128)) return cap + 1;
    }
  }
  if (!flushLiteral(n)) return cap + 1;
  return o;
}
