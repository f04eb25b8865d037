/*
 * Builds the 20-byte T.82 header for one bit plane of the given width and height, with 128-line
 * stripes and every other field zero.
 */
#include "bih.h"

namespace {

void PutBE32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

std::array<std::uint8_t, 20> MakeBih(std::uint32_t width, std::uint32_t height) {
  std::array<std::uint8_t, 20> h{};
  h[2] = 1;  // P: one bit plane
  PutBE32(&h[4], width);
  PutBE32(&h[8], height);
  PutBE32(&h[12], 128);  // L0: lines per stripe
  return h;
}
