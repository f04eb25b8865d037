// Values the encoder refuses: it answers 0, writes nothing into the buffer
// and leaves an image in progress as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "images.h"
#include "jbigline.h"
#include "ours.h"
#include "peer.h"
#include "win/error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One encoder call: the line end, the width in pixels, the image height, and whether the call is
// to be accepted.
struct Step {
  LONG lineEnd;
  DWORD width;
  DWORD totalLines;
  bool accepted;
};

struct BadCase {
  const char* name;
  // Earlier steps put an image in progress, so the last step can break the band order, the image
  // size or the image start.
  std::vector<Step> steps;  // the last one is the call under test
};

const BadCase kBadCases[] = {
    {"width over the line history", {{64, 7184, 300, false}}},
    {"width far over the line history", {{64, 0xFFF8, 300, false}}},
    {"width under one byte", {{64, 7, 300, false}}},
    {"width zero", {{64, 0, 300, false}}},
    {"height zero", {{64, 1728, 0, false}}},
    {"line end zero", {{0, 1728, 300, false}}},
    {"line end negative", {{-64, 1728, 300, false}}},
    {"skips a band", {{64, 1728, 300, true}, {192, 1728, 300, false}}},
    {"goes back a band", {{64, 1728, 300, true}, {128, 1728, 300, true}, {128, 1728, 300, false}}},
    {"goes back into a band", {{64, 1728, 300, true}, {128, 1728, 300, true}, {100, 1728, 300, false}}},
    {"continues after a partial band", {{64, 1728, 300, true}, {100, 1728, 300, true}, {128, 1728, 300, false}}},
    {"no image start", {{64, 1728, 64, true}, {128, 1728, 300, false}}},
    {"band past the image", {{64, 1728, 100, true}, {128, 1728, 100, true}, {192, 1728, 100, false}}},
    {"width changes", {{64, 1728, 300, true}, {128, 1720, 300, false}}},
    {"height changes", {{64, 1728, 300, true}, {128, 1728, 301, false}}},
};

class JbigBadCalls : public ::testing::TestWithParam<BadCase> {};

TEST_P(JbigBadCalls, AnswersZeroAndWritesNothing) {
  const BadCase& c = GetParam();
  const TestImage img = MakeImage(Pattern::Text, 1728, 128);
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    // Before each call the buffer is refilled with a non-uniform pattern, which accepted steps
    // code as their pixels. Any byte a refused call writes then differs from the copy taken next.
    for (std::size_t b = 0; b < buffer.size(); ++b) buffer[b] = static_cast<BYTE>(b * 7 + 3);
    const std::vector<BYTE> before = buffer;
    // The sentinel ensures the checks see this call's own error: accepted steps must set
    // ERROR_SUCCESS, refused ones ERROR_INVALID_PARAMETER.
    SetLastError(0xDEAD);
    const DWORD count = JbigEncodeLine32(s.lineEnd, buffer.data(), s.width, s.totalLines);
    if (s.accepted) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "step " << i;
    } else {
      EXPECT_EQ(count, 0u) << "step " << i;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "step " << i;
      EXPECT_TRUE(buffer == before) << "step " << i;
    }
  }
}

// Spaces in the case names become underscores, since gtest parameter names take only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, JbigBadCalls, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(JbigBadInput, NullBufferIsRefused) {
  SetLastError(0);
  EXPECT_EQ(JbigEncodeLine32(64, nullptr, 1728, 64), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The refused calls in between must neither advance the band position nor change the image size.
// Their accepted neighbours must then add up to the peer's output after its header.
TEST(JbigBadInput, RefusedCallLeavesTheImageInProgressIntact) {
  const TestImage img = MakeImage(Pattern::Halftone, 1728, 200);
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  Bytes all;
  auto band = [&](LONG end, std::uint32_t from, DWORD height) {
    // The encoder writes its output into the same buffer that holds the input lines, so the 64
    // lines starting at `from` are copied in again before each call.
    std::memcpy(buffer.data(), img.Line(from), std::size_t{64} * img.LineBytes());
    return JbigEncodeLine32(end, buffer.data(), img.width, height);
  };
  DWORD count = band(64, 0, 200);
  all.insert(all.end(), buffer.begin(), buffer.begin() + count);
  EXPECT_EQ(band(192, 128, 200), 0u);  // skips lines 64 to 127
  EXPECT_EQ(band(128, 64, 201), 0u);   // another height
  count = band(128, 64, 200);
  all.insert(all.end(), buffer.begin(), buffer.begin() + count);
  count = band(192, 128, 200);
  all.insert(all.end(), buffer.begin(), buffer.begin() + count);
  // The last band holds 8 lines, 192 to 199, and its line end of 200 equals the image height.
  std::memcpy(buffer.data(), img.Line(192), std::size_t{8} * img.LineBytes());
  count = JbigEncodeLine32(200, buffer.data(), img.width, 200);
  all.insert(all.end(), buffer.begin(), buffer.begin() + count);
  const Bytes peer = PeerEncode(img);
  EXPECT_EQ(all, Bytes(peer.begin() + kHeaderBytes, peer.end()));
}

// A band in which every context sees the pixel it saw least: the adaptive
// estimates never settle and the coded band is larger than the buffer.
TestImage UncompressibleBand() {
  TestImage img;
  img.width = JBIGLINE_MAX_WIDTH;
  img.height = 64;
  const int n = static_cast<int>(img.LineBytes());
  img.bits.assign(std::size_t(n) * 64, 0);
  // Pixels outside the band read as 0. Pixels to the right on the current line are also still 0
  // when read, because they have not been set yet.
  auto px = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= 8 * n) return 0;
    return (img.bits[std::size_t(y) * n + x / 8] >> (7 - x % 8)) & 1;
  };
  std::vector<int> last(1024, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 8 * n; ++x) {
      // The ten neighbour pixels form a 10-bit context, which is why `last` has 1024 entries.
      const int cx = px(x - 1, y - 2) << 9 | px(x, y - 2) << 8 | px(x + 1, y - 2) << 7 |
                     px(x - 2, y - 1) << 6 | px(x - 1, y - 1) << 5 | px(x, y - 1) << 4 |
                     px(x + 1, y - 1) << 3 | px(x - 2, y) << 2 | px(x - 1, y) << 1 | px(x + 2, y - 1);
      // Each pixel takes the flipped value of the last pixel in its context, so successive pixels
      // in one context alternate 1, 0, 1.
      last[cx] ^= 1;
      if (last[cx]) img.bits[std::size_t(y) * n + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return img;
}

TEST(JbigBadInput, OutputLargerThanTheBufferAnswersZeroAndEndsTheImage) {
  const TestImage img = UncompressibleBand();
  const Bytes peer = PeerEncode(img);
  // The test only proves something if the coded band really is larger than the buffer.
  ASSERT_GT(peer.size() - kHeaderBytes, std::size_t{JBIGLINE_BUFFER_SIZE});

  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  std::memcpy(buffer.data(), img.bits.data(), img.bits.size());
  const std::vector<BYTE> before = buffer;
  SetLastError(0);
  // A height of 128 means the image would go on after this band. The overflow is refused with
  // ERROR_INSUFFICIENT_BUFFER and leaves the input untouched.
  EXPECT_EQ(JbigEncodeLine32(64, buffer.data(), img.width, 128), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(buffer == before);
  // After the overflow the image has ended, so the next band of the same image is refused as an
  // invalid parameter.
  EXPECT_EQ(JbigEncodeLine32(128, buffer.data(), img.width, 128), 0u);  // the image is over
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
