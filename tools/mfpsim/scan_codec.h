// The simulated machine's page codings, made by independent
// implementations: jbigkit's encoder for JBIG and libtiff's Group 3
// encoder for Modified Huffman. The matching decoders of the same
// libraries are here too, as peers for tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

// A bi-level page: 1 = black, most significant bit first, rows of
// (width + 7) / 8 bytes, unused low bits of a row's last byte 0.
struct SimBitmap {
  DWORD width = 0;
  DWORD height = 0;
  DWORD lineBytes = 0;
  std::vector<BYTE> bits;
};

// A white page of the given size.
SimBitmap SimBlankBitmap(DWORD width, DWORD height);
inline bool SimPixel(const SimBitmap& b, DWORD x, DWORD y) {
  return (b.bits[static_cast<size_t>(y) * b.lineBytes + x / 8] >> (7 - x % 8)) & 1;
}
inline void SimSetPixel(SimBitmap& b, DWORD x, DWORD y) {
  b.bits[static_cast<size_t>(y) * b.lineBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// JBIG: the 20-byte header and one stripe holding the whole page, no
// typical or deterministic prediction, no adaptive template moves, the
// three-line template or the two-line one.
std::vector<BYTE> SimEncodeJbig(const SimBitmap& page, bool twoLine);
// jbigkit's decoder on a whole JBIG image; false when it does not finish.
bool SimDecodeJbigPeer(const std::vector<BYTE>& coded, SimBitmap* page);

// Modified Huffman, least significant bit first: an EOL before every line,
// with fill bits so that every EOL ends on a byte boundary when `fillBits`,
// and the return to control (six EOLs) at the end when `rtc`.
std::vector<BYTE> SimEncodeMh(const SimBitmap& page, bool fillBits, bool rtc);

// libtiff's Modified Huffman decoder, prepared once for a coded page of
// `height` lines of `width` pixels (least significant bit first), then run
// as often as wanted into `out` (1 = black).
struct SimMhPeer;
SimMhPeer* SimMhPeerOpen(const std::vector<BYTE>& coded, DWORD width, DWORD height);
bool SimMhPeerDecode(SimMhPeer* peer, std::vector<BYTE>* out);
void SimMhPeerClose(SimMhPeer* peer);

// Reverses the bit order of every byte.
void SimReverseBits(std::vector<BYTE>* bytes);

// Reads a PBM file (P1 or P4); false with a reason.
bool SimReadPbm(const std::string& path, SimBitmap* page, std::string* error);
