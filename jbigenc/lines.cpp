// Line coding with the three-line template, adaptive pixel in its default
// place. The 10-bit context of pixel x on line y, from high to low bit:
//
//   9 8 7 : line y-2, pixels x-1 x x+1
//   6 5 4 3 : line y-1, pixels x-2 x-1 x x+1
//   2 1 : line y, pixels x-2 x-1
//   0 : line y-1, pixel x+2 (the adaptive pixel)
//
// At each byte x/8 the registers of lines y-2 and y-1 are loaded with the
// bytes before, at and after it (bits 23-16, 15-8, 7-0), line y's with the
// byte before and the byte itself (bits 15-8, 7-0). The eight pixels of the
// byte are then coded with constant shifts: for the pixel at bit b of its
// byte, line y-1 reads
//
//   bit    b+10 b+9 b+8 b+7 b+6
//   pixel  x-2  x-1  x  x+1 x+2
//
// and likewise lines y-2 (x-1 x x+1 at b+9..b+7) and y (x-2 x-1 at b+2, b+1).
#include "lines.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "coder.h"
#include "output.h"
#include "state.h"

namespace jbigline {

namespace {

const BYTE kZeroSlot[kSlotBytes] = {};

#ifndef NDEBUG
// The context of pixel x, read from the lines directly (debug check of the
// shift registers).
DWORD PixelAt(const BYTE* line, DWORD n, int x) {
  if (x < 0 || x >= static_cast<int>(8 * n)) return 0;
  return (line[x / 8] >> (7 - x % 8)) & 1;
}
DWORD ContextAt(const BYTE* p2, const BYTE* p1, const BYTE* p0, DWORD n, int x) {
  return PixelAt(p2, n, x - 1) << 9 | PixelAt(p2, n, x) << 8 | PixelAt(p2, n, x + 1) << 7 |
         PixelAt(p1, n, x - 2) << 6 | PixelAt(p1, n, x - 1) << 5 | PixelAt(p1, n, x) << 4 |
         PixelAt(p1, n, x + 1) << 3 | PixelAt(p0, n, x - 2) << 2 | PixelAt(p0, n, x - 1) << 1 |
         PixelAt(p1, n, x + 2);
}
#endif

// Bytes i-1, i and i+1 of a line in bits 23-16, 15-8 and 7-0.
inline DWORD Around(const BYTE* at) {
  return static_cast<DWORD>(at[-1]) << 16 | static_cast<DWORD>(at[0]) << 8 | at[1];
}

// Codes the pixel at bit `b` of the current byte, from the registers as they
// stand at the byte's start: pixel x at bit b + 8 of r2 and r1 and at bit b
// of r0 (line y's previous and current bytes).
template <int b>
inline void CodePixel(JBIGCODER& k, DWORD* ctx, DWORD r2, DWORD r1, DWORD r0) {
  const DWORD cx = (r2 >> b & 0x380) | (r1 >> (4 + b) & 0x78) | (r0 >> b & 6) | (r1 >> (6 + b) & 1);
  EncodeBit(k, &ctx[cx], r0 >> b & 1);
}

// Codes the pixels of one line. The slots' zero bytes around the line make
// line[-1] and line[n] readable.
void CodePixels(JBIGCODER& k, const BYTE* p2, const BYTE* p1, const BYTE* p0, DWORD n) {
  DWORD* const ctx = g_contexts;
  DWORD i = 0;
  while (i < n) {
    const DWORD r2 = Around(p2 + i);
    const DWORD r1 = Around(p1 + i);
    const DWORD r0 = static_cast<DWORD>((p0 + i)[-1]) << 8 | p0[i];
    // White stretch: when the byte and every pixel its contexts reach are
    // 0 and context 0 expects white, the whole stretch is one run of MPS.
    if ((r0 & 0x3FF) == 0 && (r1 & 0x3FFC0) == 0 && (r2 & 0x1FF80) == 0 && (ctx[0] >> 16 & 1) == 0) {
      DWORD run = 1;
      while (i + run < n && p0[i + run] == 0 && p1[i + run] == 0 && p2[i + run] == 0 &&
             (p1[i + run + 1] & 0xC0) == 0 && (p2[i + run + 1] & 0x80) == 0)
        ++run;
#ifndef NDEBUG
      for (int x = 8 * static_cast<int>(i); x < 8 * static_cast<int>(i + run); ++x)
        assert(ContextAt(p2, p1, p0, n, x) == 0 && PixelAt(p0, n, x) == 0);
#endif
      EncodeMpsRun(k, &ctx[0], 8 * run);
      i += run;
      continue;
    }
#ifndef NDEBUG
    for (int b = 7; b >= 0; --b) {
      const int x = 8 * static_cast<int>(i) + 7 - b;
      assert(((r2 >> b & 0x380) | (r1 >> (4 + b) & 0x78) | (r0 >> b & 6) | (r1 >> (6 + b) & 1)) ==
             ContextAt(p2, p1, p0, n, x));
    }
#endif
    CodePixel<7>(k, ctx, r2, r1, r0);
    CodePixel<6>(k, ctx, r2, r1, r0);
    CodePixel<5>(k, ctx, r2, r1, r0);
    CodePixel<4>(k, ctx, r2, r1, r0);
    CodePixel<3>(k, ctx, r2, r1, r0);
    CodePixel<2>(k, ctx, r2, r1, r0);
    CodePixel<1>(k, ctx, r2, r1, r0);
    CodePixel<0>(k, ctx, r2, r1, r0);
    ++i;
  }
}

}  // namespace

void StartImage(DWORD lineBytes, DWORD height) {
  std::memset(g_history, 0, sizeof g_history);
  std::fill(std::begin(g_contexts), std::end(g_contexts), kInitialContext);
  InitCoder(g_coder);
  ResetOutput();
  g_image = IMAGESTATE{true, lineBytes, height, 0};
}

bool EncodeLine(DWORD y, const BYTE* line) {
  const DWORD n = g_image.lineBytes;
  if (y % kStripeLines == 0) InitCoder(g_coder);
  BYTE* slot = g_history[y % kHistorySlots];
  std::memcpy(slot + kSlotLead, line, n);
  const BYTE* p1 = (y >= 1 ? g_history[(y - 1) % kHistorySlots] : kZeroSlot) + kSlotLead;
  const BYTE* p2 = (y >= 2 ? g_history[(y - 2) % kHistorySlots] : kZeroSlot) + kSlotLead;

  JBIGCODER k = g_coder;
  CodePixels(k, p2, p1, slot + kSlotLead, n);
  g_coder = k;

  if ((y + 1) % kStripeLines == 0 || y + 1 == g_image.height) {
    FlushCoder(g_coder);
    OutputByte(0xFF);  // ESC
    OutputByte(0x02);  // SDNORM
  }
  return g_output.error == 0;
}

}  // namespace jbigline
