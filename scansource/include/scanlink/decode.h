// The two decoders of the machine's page codings: T.82 JBIG (one stripe,
// one resolution layer) and T.4 Modified Huffman (one-dimensional, an EOL
// before every line). Both take bytes that came over the serial link: they
// never read past `size` coded bytes nor write past `outSize` output bytes,
// whatever the bytes hold.
#pragma once

#include "win/types.h"

// Pixel flavours (TWAIN ICAP_PIXELFLAVOR): with chocolate set bits are
// white, with vanilla set bits are black.
inline constexpr WORD kFlavorChocolate = 0;  // TWPF_CHOCOLATE
inline constexpr WORD kFlavorVanilla = 1;    // TWPF_VANILLA

inline constexpr DWORD kJbigMaxWidth = 5200;  // pixels of the widest line the decoder takes
inline constexpr DWORD kJbigHeaderSize = 20;
inline constexpr BYTE kJbigLrlTwo = 0x40;     // options byte: two-line template

// Decodes `lines` lines of `width` pixels from the stripe data `data` (the
// bytes after the 20-byte header) with the three-line template, or the
// two-line one when `twoLine` is set. Lines are packed most significant bit
// first, (width + 7) / 8 bytes each, from `out`; no more lines are decoded
// than fit in `outSize`. 0xFF 0x00 is a data byte 0xFF; any other marker
// ends the data, after which the coder reads zero bytes as T.82 requires; if
// the bytes run out before a marker, the line being decoded is dropped.
// Returns the bytes written (whole lines), or -1 for a width of 0 or above
// kJbigMaxWidth.
LONG DecodeJbig(const BYTE* data, DWORD size, DWORD width, DWORD lines, BOOL twoLine, WORD flavor, BYTE* out,
                DWORD outSize);

// Decodes the Modified Huffman page `data` into lines of `width` pixels,
// (width + 7) / 8 bytes each, from `out`, keeping only complete lines.
// Decoding ends at the fourth EOL of a run of EOLs with no pixels between
// them, after more than 30 zero bits while waiting for an EOL, at the end of
// the data, or when the next line would not fit in `outSize`. Returns the
// bytes written for the kept lines, or -1 for a width of 0.
LONG DecodeMh(const BYTE* data, DWORD size, DWORD width, WORD flavor, BYTE* out, DWORD outSize);
