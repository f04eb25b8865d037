// The encoder against jbigkit: same stripe data byte for byte as jbigkit's
// encoder with the same options, and jbigkit's decoder gets the image back.
#include <gtest/gtest.h>

#include "images.h"
#include "ours.h"
#include "peer.h"

namespace {

struct Shape {
  Pattern pattern;
  std::uint32_t width;
  std::uint32_t height;
};

// Widths from one byte to the widest line, heights from one line to several
// stripes, many of them off the 64- and 128-line grid.
const Shape kShapes[] = {
    {Pattern::White, 8, 1},        {Pattern::White, 1728, 64},    {Pattern::White, 7176, 300},
    {Pattern::Black, 16, 3},       {Pattern::Black, 1728, 129},   {Pattern::Black, 7176, 64},
    {Pattern::Random, 8, 1},       {Pattern::Random, 8, 200},     {Pattern::Random, 24, 65},
    {Pattern::Random, 520, 127},   {Pattern::Random, 1728, 128},  {Pattern::Random, 7176, 130},
    {Pattern::Sparse, 1728, 300},  {Pattern::Sparse, 4960, 257},  {Pattern::Text, 1728, 300},
    {Pattern::Text, 2400, 383},    {Pattern::Text, 7176, 256},    {Pattern::Text, 64, 63},
    {Pattern::Halftone, 1728, 192}, {Pattern::Halftone, 800, 513}, {Pattern::Halftone, 7176, 129},
    {Pattern::Halftone, 40, 1000},
};

class JbigConformance : public ::testing::TestWithParam<Shape> {};

TEST_P(JbigConformance, SameStripeDataAsPeerAndPeerDecodesIt) {
  const Shape s = GetParam();
  const TestImage img = MakeImage(s.pattern, s.width, s.height, s.width * 31 + s.height);

  const std::vector<std::uint8_t> ours = EncodeOurs(img);
  ASSERT_FALSE(ours.empty());
  const std::vector<std::uint8_t> peer = PeerEncode(img);
  ASSERT_GT(peer.size(), kHeaderBytes);
  const std::vector<std::uint8_t> peerData(peer.begin() + kHeaderBytes, peer.end());
  EXPECT_EQ(ours, peerData);
  EXPECT_EQ(std::vector<std::uint8_t>(peer.begin(), peer.begin() + kHeaderBytes),
            HeaderFor(s.width, s.height));

  std::vector<std::uint8_t> bie = HeaderFor(s.width, s.height);
  bie.insert(bie.end(), ours.begin(), ours.end());
  TestImage back;
  ASSERT_TRUE(PeerDecode(bie, back));
  EXPECT_EQ(back.width, img.width);
  EXPECT_EQ(back.height, img.height);
  EXPECT_TRUE(back.bits == img.bits);

  // Every stripe of 128 lines, and the last one, ends with SDNORM; each
  // escape is either a stuffed 0xFF or SDNORM, and no zero byte of data
  // stands right before SDNORM.
  const auto stripes = SplitStripes(ours);
  EXPECT_EQ(stripes.size(), (s.height + 127) / 128);
  for (const auto& stripe : stripes) {
    ASSERT_GE(stripe.size(), 2u);
    EXPECT_EQ(stripe[stripe.size() - 2], 0xFF);
    EXPECT_EQ(stripe.back(), 0x02);
    for (std::size_t i = 0; i + 2 < stripe.size(); ++i) {
      if (stripe[i] == 0xFF) {
        EXPECT_EQ(stripe[i + 1], 0x00) << "at " << i;
      }
    }
    if (stripe.size() >= 3 && stripe[stripe.size() - 3] == 0x00) {
      EXPECT_TRUE(stripe.size() >= 4 && stripe[stripe.size() - 4] == 0xFF);
    }
  }
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
  return std::string(PatternName(info.param.pattern)) + "_" + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Pages, JbigConformance, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
