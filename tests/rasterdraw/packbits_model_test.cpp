// PackBits against the coding rules applied one byte position at a time:
// three or more equal bytes (up to 128) make a repeat packet, anything else
// joins the literal packet, which closes at 128 bytes or where a repeat
// starts. Rows mix noise, pairs and runs of every length around the 128
// limits, and the room given is too small by one byte, exact, or plenty.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw.h"

namespace {

std::vector<BYTE> Model(const std::vector<BYTE>& in) {
  std::vector<BYTE> out;
  std::size_t i = 0, lit = 0;
  auto flush = [&](std::size_t end) {
    while (lit < end) {
      const std::size_t len = std::min<std::size_t>(128, end - lit);
      out.push_back(static_cast<BYTE>(len - 1));
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(lit),
                 in.begin() + static_cast<std::ptrdiff_t>(lit + len));
      lit += len;
    }
  };
  while (i < in.size()) {
    std::size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      flush(i);
      out.push_back(static_cast<BYTE>(257 - run));
      out.push_back(in[i]);
      i += run;
      lit = i;
    } else {
      i += run;
      if (i - lit >= 128) flush(lit + 128);
    }
  }
  flush(in.size());
  return out;
}

TEST(PackBitsModel, EveryRowCodesAsTheRulesSay) {
  std::mt19937 rng(9);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<BYTE> row;
    const std::size_t n = 1 + rng() % 700;
    while (row.size() < n) {
      const int kind = static_cast<int>(rng() % 4);
      const BYTE b = static_cast<BYTE>(rng() % 4);  // few values: chance pairs and runs
      std::size_t len = kind == 0 ? 1 + rng() % 200 : kind == 1 ? 2 : kind == 2 ? 126 + rng() % 6 : 3 + rng() % 300;
      for (std::size_t k = 0; k < len && row.size() < n; ++k)
        row.push_back(kind == 0 ? static_cast<BYTE>(rng()) : b);
    }
    const std::vector<BYTE> want = Model(row);
    std::vector<BYTE> out(PackBitsBound(static_cast<ULONG>(n)) + 8, 0xEE);
    const ULONG got = PackBits(row.data(), static_cast<ULONG>(n), out.data(), static_cast<ULONG>(out.size()));
    ASSERT_EQ(got, want.size());
    ASSERT_EQ(std::vector<BYTE>(out.begin(), out.begin() + got), want);
    // Exactly enough room works; one byte less is refused.
    EXPECT_EQ(PackBits(row.data(), static_cast<ULONG>(n), out.data(), static_cast<ULONG>(want.size())), want.size());
    EXPECT_GT(PackBits(row.data(), static_cast<ULONG>(n), out.data(), static_cast<ULONG>(want.size() - 1)),
              want.size() - 1);
  }
}

}  // namespace
