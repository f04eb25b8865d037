// File helpers shared by the resource tests.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace restest {

inline std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// The test process's own scratch folder (a fresh Windows root per process).
inline std::string Scratch() {
  const char* root = std::getenv("MFP_WINDIR");
  return root && *root ? root : "/tmp";
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::u16string SmallModulePath() { return Wide(MFP_BIN_DIR "/test_resources_small.dat"); }

}  // namespace restest
