// Turning the coded page into the image: decoding, line doubling for the
// 100 dpi lines of quality 0, background fill and the crop to the paper
// width.
#pragma once

#include "scanlink/link.h"
#include "scanlink/paper.h"
#include "win/types.h"

inline constexpr DWORD kAssembleSlack = 65536;  // room after the page the decoders may use

// Decodes `page` (JBIG with its 20-byte header, or Modified Huffman) with
// line width `lineWidth` pixels for `choices` into `image` (allocated here).
// Returns 0, or the string number of the message to show:
// kStrMachineError for a header that does not match or a line width the
// decoders cannot take, kStrNoMemory when the buffers cannot be had.
UINT AssembleImage(const BYTE* page, DWORD size, DWORD lineWidth, const ScanChoices& choices, BYTE coding,
                   WORD flavor, ScanImage* image);
