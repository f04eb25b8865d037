// Entry of every test binary: each process gets a fresh Windows-directory
// root of its own (so tests running side by side never share a printer
// store, registry or profile file), removed again at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* parent = std::getenv("MFP_TEST_ROOT");
  std::string pattern = std::string(parent && *parent ? parent : "/tmp") + "/root-XXXXXX";
  std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  setenv("MFP_WINDIR", pattern.c_str(), 1);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return result;
}
