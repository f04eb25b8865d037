// What every fuzz target's replay shares: a seeded generator, so a replay
// makes the same mutations on every run, and reading a seed file whole.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzz {

// xorshift64*
struct Random {
  std::uint64_t s;
  std::uint64_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
  }
  // A number in [0, n); 0 for n == 0.
  std::uint32_t Below(std::uint64_t n) { return n ? static_cast<std::uint32_t>(Next() % n) : 0; }
};

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
