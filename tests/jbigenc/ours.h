// Drives libjbigline the way a printer driver does: bands of 64 lines through
// a JBIGLINE_BUFFER_SIZE buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "images.h"

struct BandResult {
  std::int32_t lineEnd;
  std::vector<std::uint8_t> bytes;
};

// Codes `img` band by band; answers each call's output. `ok` turns false when
// a call fails (answers 0 with a last error other than ERROR_SUCCESS).
std::vector<BandResult> EncodeBands(const TestImage& img, bool& ok);

// The concatenated stripe data of all bands.
std::vector<std::uint8_t> EncodeOurs(const TestImage& img);

// The stripe data of every call, split at each SDNORM marker (0xFF 0x02,
// included in the stripe it ends).
std::vector<std::vector<std::uint8_t>> SplitStripes(const std::vector<std::uint8_t>& pscd);
