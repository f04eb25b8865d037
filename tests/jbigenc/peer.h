// jbigkit, the independent T.82 implementation the encoder is checked against.
#pragma once

#include <cstdint>
#include <vector>

#include "images.h"

// Encodes `img` with jbigkit set to the line encoder's options: one layer,
// three-line template, no typical or deterministic prediction, no adaptive
// moves, 128-line stripes. Answers the whole image entity (20-byte header,
// then the stripe data).
std::vector<std::uint8_t> PeerEncode(const TestImage& img);

// Decodes a whole image entity with jbigkit. Answers false when jbigkit
// reports an error or does not reach the end of the image.
bool PeerDecode(const std::vector<std::uint8_t>& bie, TestImage& out);

// The 20-byte header of a single-layer image with 128-line stripes and
// every option off, for stripe data from the line encoder.
std::vector<std::uint8_t> HeaderFor(std::uint32_t width, std::uint32_t height);

inline constexpr std::size_t kHeaderBytes = 20;
