/*
 * Wraps jbigkit for the tests. PeerEncode codes a TestImage as a whole image entity, and
 * PeerDecode decodes one back into a TestImage. HeaderFor builds the 20-byte header that must
 * precede raw stripe data from the line encoder. Encoder output reaches a byte vector through the
 * Collect callback, which receives that vector as its file pointer.
 */
#include "peer.h"

extern "C" {
#include <jbig.h>
}

#include <cstring>

namespace {

void Collect(unsigned char* start, std::size_t len, void* file) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(file);
  out->insert(out->end(), start, start + len);
}

void PutBE32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

}  // namespace

std::vector<std::uint8_t> PeerEncode(const TestImage& img) {
  std::vector<std::uint8_t> out;
  // jbg_enc_init takes non-const plane pointers, so the encoder gets a copy of the const image's
  // bits.
  std::vector<unsigned char> copy(img.bits.begin(), img.bits.end());
  unsigned char* planes[1] = {copy.data()};
  jbg_enc_state s;
  jbg_enc_init(&s, img.width, img.height, 1, planes, Collect, &out);
  // 128 is the stripe length L0; order, options and the adaptive template offsets are all zero,
  // the same values HeaderFor writes.
  jbg_enc_options(&s, 0, 0, 128, 0, 0);
  jbg_enc_out(&s);
  jbg_enc_free(&s);
  return out;
}

bool PeerDecode(const std::vector<std::uint8_t>& bie, TestImage& out) {
  jbg_dec_state s;
  jbg_dec_init(&s);
  std::vector<unsigned char> data(bie.begin(), bie.end());
  std::size_t used = 0;
  // The whole entity is fed in one call; only JBG_EOK, which means the image is complete, counts
  // as success, so a stream that stops short fails.
  const int rc = jbg_dec_in(&s, data.data(), data.size(), &used);
  bool ok = rc == JBG_EOK;
  if (ok) {
    out.width = static_cast<std::uint32_t>(jbg_dec_getwidth(&s));
    out.height = static_cast<std::uint32_t>(jbg_dec_getheight(&s));
    const unsigned char* image = jbg_dec_getimage(&s, 0);
    // Lines are rounded up to whole bytes, matching jbigkit's plane layout.
    out.bits.assign(image, image + std::size_t{(out.width + 7) / 8} * out.height);
  }
  jbg_dec_free(&s);
  return ok;
}

std::vector<std::uint8_t> HeaderFor(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> h = {0, 0, 1, 0};  // DL, D, P, reserved
  PutBE32(h, width);
  PutBE32(h, height);
  PutBE32(h, 128);    // L0
  h.push_back(0);     // MX
  h.push_back(0);     // MY
  h.push_back(0);     // order
  h.push_back(0);     // options
  return h;
}
