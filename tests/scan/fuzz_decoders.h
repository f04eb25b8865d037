// One fuzz input for both decoders: a small parameter block, then the
// coded bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs DecodeJbig and DecodeMh on the input and checks what they return;
// aborts on a result that breaks their contracts. Buffers are sized
// exactly, so a sanitizer sees any access past them.
void FuzzDecoders(const std::uint8_t* data, std::size_t size);

// Parameter block: width (2 bytes), lines (2 bytes, below 300), output room
// in lines (1 byte, below 100), flags (1 byte: bit 0 two-line, bit 1 chocolate).
inline constexpr std::size_t kFuzzHeader = 6;
