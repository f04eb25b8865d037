// The T.82 bi-level image header for the line encoder's stripe data.
#pragma once

#include <array>
#include <cstdint>

// 20 bytes: DL 0, D 0, P 1, a reserved 0, XD, YD and L0 (128) as 32-bit
// big-endian values, MX 0, MY 0, order 0 and options 0 (three-line template,
// no typical or deterministic prediction).
std::array<std::uint8_t, 20> MakeBih(std::uint32_t width, std::uint32_t height);
