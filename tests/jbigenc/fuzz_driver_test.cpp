// Runs the fuzz target over a fixed series of random call sequences, so that
// every build (and the sanitizer build above all) exercises it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz_calls.h"

TEST(JbigFuzz, RandomCallSequencesKeepTheContract) {
  std::mt19937 rng(20240611);
  const std::size_t verifiedBefore = g_fuzzImagesVerified;
  for (int run = 0; run < 300; ++run) {
    std::vector<std::uint8_t> input(8 + rng() % 120);
    for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    // Most sequences start an image and follow it band by band.
    if (run % 4 != 0) {
      input[0] = static_cast<std::uint8_t>((input[0] & 0xFC) | 1);
      for (std::size_t i = 6; i < input.size(); i += 2)
        if (rng() % 3) input[i] = static_cast<std::uint8_t>((input[i] & 0xFC) | 2);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  EXPECT_GT(g_fuzzImagesVerified - verifiedBefore, 20u);
}
