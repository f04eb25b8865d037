// Band selection, stripes and the byte output rules, each on the smallest
// page that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "images.h"
#include "jbigline.h"
#include "ours.h"
#include "peer.h"
#include "win/error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes PeerData(const TestImage& img) {
  const Bytes bie = PeerEncode(img);
  return Bytes(bie.begin() + kHeaderBytes, bie.end());
}

// One call of the encoder on lines [from, lineEnd) of `img`.
Bytes Call(const TestImage& img, LONG lineEnd, std::uint32_t from, DWORD totalLines, DWORD& count) {
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  const std::uint32_t to = std::min<std::uint32_t>(static_cast<std::uint32_t>(lineEnd), img.height);
  std::memcpy(buffer.data(), img.Line(from), std::size_t{to - from} * img.LineBytes());
  SetLastError(0xDEAD);
  count = JbigEncodeLine32(lineEnd, buffer.data(), img.width, totalLines);
  return Bytes(buffer.begin(), buffer.begin() + count);
}

TEST(JbigEdges, WhiteBandOf1728PixelsGivesFewBytesWithoutTheDroppedZero) {
  const TestImage img = MakeImage(Pattern::White, 1728, 64);
  DWORD count = 0;
  const Bytes out = Call(img, 64, 0, 64, count);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_GE(out.size(), 2u);
  EXPECT_LE(out.size(), 8u);
  EXPECT_NE(out[0], 0x00);  // the stripe's initial BUFFER byte is not written
  EXPECT_EQ(out, PeerData(img));

  // Inside a taller image the same band leaves everything in the coder and
  // the output step: no byte yet, and still a success.
  const Bytes inside = Call(img, 64, 0, 1000, count);
  EXPECT_TRUE(inside.empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(JbigEdges, ThreeHundredLinesMakeThreeStripesEachEndingWithSdnorm) {
  const TestImage img = MakeImage(Pattern::Text, 1728, 300, 7);
  bool ok = false;
  const std::vector<BandResult> bands = EncodeBands(img, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(bands.size(), 5u);  // lineEnd 64, 128, 192, 256, 300
  for (std::size_t b : {1u, 3u, 4u}) {  // the calls that end a stripe
    const Bytes& out = bands[b].bytes;
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], 0xFF) << "call " << b;
    EXPECT_EQ(out.back(), 0x02) << "call " << b;
  }
  Bytes all;
  for (const BandResult& r : bands) all.insert(all.end(), r.bytes.begin(), r.bytes.end());
  EXPECT_EQ(SplitStripes(all).size(), 3u);
  EXPECT_EQ(all, PeerData(img));
}

TEST(JbigEdges, CodedFFIsStuffedAndPeerDecodesIt) {
  const TestImage img = MakeImage(Pattern::Random, 1728, 64, 3);
  const Bytes out = EncodeOurs(img);
  std::size_t stuffed = 0;
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == 0xFF && out[i + 1] == 0x00) ++stuffed;
  EXPECT_GT(stuffed, 0u);
  EXPECT_EQ(out, PeerData(img));
}

TEST(JbigEdges, ZeroBytesBeforeSdnormAreLeftOutAndMayBeLeftIn) {
  // A white stripe flushes to zero bytes, all of which are dropped.
  const TestImage img = MakeImage(Pattern::White, 1728, 64);
  const Bytes out = EncodeOurs(img);
  ASSERT_GE(out.size(), 3u);
  EXPECT_NE(out[out.size() - 3], 0x00);

  // T.82 lets the decoder read zeros past a stripe's data, so the same stripe
  // with zero bytes put back before SDNORM decodes to the same page.
  const TestImage text = MakeImage(Pattern::Text, 1728, 300, 9);
  Bytes padded = HeaderFor(text.width, text.height);
  for (const Bytes& stripe : SplitStripes(EncodeOurs(text))) {
    padded.insert(padded.end(), stripe.begin(), stripe.end() - 2);
    padded.insert(padded.end(), {0x00, 0x00, 0x00, 0xFF, 0x02});
  }
  TestImage back;
  ASSERT_TRUE(PeerDecode(padded, back));
  EXPECT_TRUE(back.bits == text.bits);
}

TEST(JbigEdges, PartialLastBandCodesLinesFromItsBandStart) {
  // lineEnd 100 codes lines 64 to 99; lineEnd 128 codes lines 64 to 127.
  for (std::uint32_t height : {100u, 128u}) {
    const TestImage img = MakeImage(Pattern::Halftone, 1728, height);
    DWORD count = 0;
    Bytes all = Call(img, 64, 0, height, count);
    const Bytes tail = Call(img, static_cast<LONG>(height), 64, height, count);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    all.insert(all.end(), tail.begin(), tail.end());
    EXPECT_EQ(all, PeerData(img)) << height;
  }
}

TEST(JbigEdges, ImageShorterThanOneBandStartsAtLineZero) {
  for (std::uint32_t height : {1u, 2u, 63u}) {
    const TestImage img = MakeImage(Pattern::Text, 2400, height, height);
    DWORD count = 0;
    EXPECT_EQ(Call(img, static_cast<LONG>(height), 0, height, count), PeerData(img)) << height;
  }
}

TEST(JbigEdges, LinesPastTheImageHeightAreNotCoded) {
  // A driver that always sends whole bands: lineEnd 128 for a 100-line image.
  const TestImage img = MakeImage(Pattern::Sparse, 1728, 100);
  TestImage padded = img;
  padded.bits.resize(std::size_t{128} * img.LineBytes(), 0xA5);
  DWORD count = 0;
  Bytes all = Call(padded, 64, 0, 100, count);
  const Bytes tail = Call(padded, 128, 64, 100, count);
  all.insert(all.end(), tail.begin(), tail.end());
  EXPECT_EQ(all, PeerData(img));
}

TEST(JbigEdges, ContextTableIsClearedAtEachImageStart) {
  const TestImage first = MakeImage(Pattern::Halftone, 800, 200);
  const TestImage second = MakeImage(Pattern::Text, 800, 130, 5);
  EncodeOurs(first);
  EXPECT_EQ(EncodeOurs(second), PeerData(second));

  // An image abandoned halfway leaves nothing behind for the next one.
  DWORD count = 0;
  Call(first, 64, 0, 200, count);
  EXPECT_EQ(EncodeOurs(second), PeerData(second));
}

TEST(JbigEdges, WidthRoundsDownToWholeBytes) {
  const TestImage img = MakeImage(Pattern::Random, 64, 70);
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  Bytes odd;
  for (LONG end : {64, 70}) {
    std::memcpy(buffer.data(), img.Line(end == 64 ? 0 : 64), std::size_t(end == 64 ? 64 : 6) * 8);
    const DWORD count = JbigEncodeLine32(end, buffer.data(), 64 + 7, 70);
    odd.insert(odd.end(), buffer.begin(), buffer.begin() + count);
  }
  EXPECT_EQ(odd, PeerData(img));
}

TEST(JbigEdges, OnlyLowSixteenBitsOfWidthAndHeightCount) {
  const TestImage img = MakeImage(Pattern::Text, 1728, 64, 2);
  DWORD count = 0;
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  std::memcpy(buffer.data(), img.bits.data(), img.bits.size());
  count = JbigEncodeLine32(64, buffer.data(), 0x50000u + 1728, 0x70000u + 64);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + count), PeerData(img));
}

TEST(JbigEdges, ThunkDataLeadsToTheEntryAndIsConnected) {
  EXPECT_EQ(thk_ThunkData32.cbSize, sizeof(THUNKDATA32));
  ASSERT_EQ(thk_ThunkData32.cTargets, 1u);
  EXPECT_EQ(thk_ThunkData32.pTargets[0], reinterpret_cast<THUNKTARGET>(&JbigEncodeLine32));
  EXPECT_EQ(thk_ThunkData32.dwConnections, 1u);
}

}  // namespace
