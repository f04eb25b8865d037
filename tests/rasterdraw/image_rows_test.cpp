// Rows of 1- and 4-bit sources sent as images: whatever column the source
// rectangle starts at and however wide it is, the row sent holds exactly the
// source's pixels from its first bit on, and nothing after its last pixel.
#include <random>

#include "draw_fixture.h"

namespace {

using pxl::Attr;
using pxl::Op;

class ImageRowsTest : public DrawTest {};

// The bytes of one PackBits-coded row.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i < in.size();) {
    const int head = static_cast<int8_t>(in[i++]);
    if (head >= 0) {
      for (int k = 0; k <= head && i < in.size(); ++k) out.push_back(in[i++]);
    } else if (head != -128 && i < in.size()) {
      out.insert(out.end(), static_cast<std::size_t>(1 - head), in[i++]);
    }
  }
  return out;
}

TEST_F(ImageRowsTest, PackedSourcesAreSentFromTheirFirstPixel) {
  SURFOBJ* so = Begin(DrawRecord(0));
  std::mt19937 rng(5);
  // One source row of 64 pixels at 1 and at 4 bits, random, and one block
  // transfer for each start column and width.
  std::vector<uint8_t> mono(8), nibbles(32);
  for (auto& b : mono) b = static_cast<uint8_t>(rng());
  for (auto& b : nibbles) b = static_cast<uint8_t>(rng());
  SURFOBJ* src1 = Bitmap(64, 1, BMF_1BPP, mono);
  SURFOBJ* src4 = Bitmap(64, 1, BMF_4BPP, nibbles);
  struct Sent {
    int bits, x0, w;
  };
  std::vector<Sent> sent;
  auto copy = Entry<PFN_CopyBits>(INDEX_DrvCopyBits);
  for (int bits : {1, 4})
    for (int x0 = 0; x0 < 16; ++x0)
      for (int w : {1, 7, 8, 9, 17, 64 - x0}) {
        RECTL dst = {100, 100, 100 + w, 101};
        POINTL from = {x0, 0};
        ASSERT_TRUE(copy(so, bits == 1 ? src1 : src4, nullptr, nullptr, &dst, &from));
        sent.push_back({bits, x0, w});
      }
  Finish();
  const Ops reads = Only(Page(0), Op::ReadImage);
  ASSERT_EQ(reads.size(), sent.size());
  for (std::size_t k = 0; k < sent.size(); ++k) {
    const Sent& s = sent[k];
    SCOPED_TRACE(testing::Message() << s.bits << " bits from " << s.x0 << ", " << s.w << " wide");
    std::vector<uint8_t> row = Data(reads[k]);
    if (reads[k]->Number(Attr::CompressMode) == 1) row = Unpack(row);
    const std::size_t used = (static_cast<std::size_t>(s.w) * s.bits + 7) / 8;
    ASSERT_GE(row.size(), used);
    for (int i = 0; i < s.w * s.bits; ++i) {
      const int x = s.x0 * s.bits + i;
      const std::vector<uint8_t>& from = s.bits == 1 ? mono : nibbles;
      const int want = (from[x >> 3] >> (7 - (x & 7))) & 1;
      ASSERT_EQ((row[i >> 3] >> (7 - (i & 7))) & 1, want) << "bit " << i;
    }
    for (int i = s.w * s.bits; i < static_cast<int>(used * 8); ++i) ASSERT_EQ((row[i >> 3] >> (7 - (i & 7))) & 1, 0);
  }
}

}  // namespace
