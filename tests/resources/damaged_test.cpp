// Damaged resource modules are refused whole by LoadLibraryW, and a module
// is never read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "test_files.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"
#include "win/resource_file.h"

namespace {

using restest::ReadAll;
using restest::Scratch;
using restest::Wide;
using restest::WriteAll;
namespace rf = mfp::resfile;

// Each test starts from a fresh copy of the small resource module built next to the tests.
std::vector<unsigned char> Small() { return ReadAll(MFP_BIN_DIR "/test_resources_small.dat"); }

// Loads `bytes` from a file; returns the handle (freed by the caller).
HMODULE LoadBytes(const std::vector<unsigned char>& bytes, const std::string& name = "damaged.dat") {
  // All loads share one scratch path unless a name is given, so each call replaces the previous
  // file.
  const std::string path = Scratch() + "/" + name;
  WriteAll(path, bytes);
  return LoadLibraryW(Wide(path).c_str());
}

// SetLastError(0) comes first so a stale error code cannot satisfy the check below.
void ExpectRefused(const std::vector<unsigned char>& bytes, const std::string& what) {
  SetLastError(0);
  HMODULE m = LoadBytes(bytes);
  EXPECT_EQ(m, nullptr) << what;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << what;
  // A module that wrongly loads is freed so later cases and leak checks are not disturbed.
  if (m) FreeLibrary(m);
}

TEST(DamagedModule, IntactCopyLoads) {
  HMODULE m = LoadBytes(Small());
  ASSERT_NE(m, nullptr) << GetLastError();
  FreeLibrary(m);
}

// Every prefix from 0 bytes up to one byte short must be refused, and so must one extra byte, so
// the file length has to match exactly.
TEST(DamagedModule, TruncatedAtEveryLengthIsRefused) {
  const std::vector<unsigned char> good = Small();
  // At least 100 bytes, so the prefixes cover the whole header and directory.
  ASSERT_GT(good.size(), 100u);
  for (std::size_t n = 0; n < good.size(); ++n)
    ExpectRefused(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
                  "truncated to " + std::to_string(n));
  std::vector<unsigned char> longer = good;
  longer.push_back(0);
  ExpectRefused(longer, "one byte appended");
}

TEST(DamagedModule, BadHeaderAndDirectoryFieldsAreRefused) {
  const std::vector<unsigned char> good = Small();
  // As this test reads the header: version at 8, header size at 10, entry count at 12, directory
  // offset at 16, declared size at 20; each 16-byte directory entry holds type, name, data offset
  // and data size at 0, 4, 8 and 12.
  const std::uint32_t count = rf::Get32(&good[12]);
  const std::uint32_t dir = rf::Get32(&good[16]);
  // More than three entries, so entries 0 to 2 used below exist.
  ASSERT_GT(count, 3u);
  auto entry = [&](std::vector<unsigned char>& b, std::uint32_t i, std::size_t field) { return &b[dir + 16 * i + field]; };
  // Each case damages one header or directory field; they include values that wrap in 32-bit sums,
  // a data offset moved by 2 that must be refused as misaligned, data placed over the directory,
  // and name references with kTextRef set pointing past the end or to an odd offset.
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"bad magic", [](auto& b) { b[3] ^= 0x20; }},
      {"unknown version", [](auto& b) { rf::Put16(&b[8], 2); }},
      {"header size past the file", [](auto& b) { rf::Put16(&b[10], 0xFFFF); }},
      {"header size too small", [](auto& b) { rf::Put16(&b[10], 8); }},
      {"entry count past the file", [](auto& b) { rf::Put32(&b[12], 0x10000000); }},
      {"entry count wraps", [](auto& b) { rf::Put32(&b[12], 0xFFFFFFFF); }},
      {"directory past the file", [&](auto& b) { rf::Put32(&b[16], static_cast<std::uint32_t>(b.size())); }},
      {"directory inside the header", [](auto& b) { rf::Put32(&b[16], 4); }},
      {"directory offset wraps", [](auto& b) { rf::Put32(&b[16], 0xFFFFFFF0); }},
      {"declared size differs", [](auto& b) { rf::Put32(&b[20], rf::Get32(&b[20]) - 8); }},
      {"data offset past the end", [&](auto& b) { rf::Put32(entry(b, 1, 8), static_cast<std::uint32_t>(b.size())); }},
      {"data size past the end", [&](auto& b) { rf::Put32(entry(b, 1, 12), static_cast<std::uint32_t>(b.size())); }},
      {"data offset + size wraps", [&](auto& b) { rf::Put32(entry(b, 0, 8), 0xFFFFFFF8); }},
      {"data size wraps", [&](auto& b) { rf::Put32(entry(b, 0, 12), 0xFFFFFFFF); }},
      {"data misaligned", [&](auto& b) { rf::Put32(entry(b, 2, 8), rf::Get32(entry(b, 2, 8)) + 2); }},
      {"data over the directory", [&](auto& b) { rf::Put32(entry(b, 2, 8), dir); }},
      {"type id zero", [&](auto& b) { rf::Put32(entry(b, 0, 0), 0); }},
      {"name id above 65535", [&](auto& b) { rf::Put32(entry(b, 0, 4), 0x12345); }},
      {"name text past the end", [&](auto& b) { rf::Put32(entry(b, 0, 4), rf::kTextRef | static_cast<std::uint32_t>(b.size() - 2)); }},
      {"name text offset wraps", [&](auto& b) { rf::Put32(entry(b, 0, 4), 0xFFFFFFFE); }},
      {"name text odd offset", [&](auto& b) { rf::Put32(entry(b, 0, 4), rf::kTextRef | 25); }},
  };
  for (const Case& c : cases) {
    // Each case damages its own fresh copy, so only one fault is tested at a time.
    std::vector<unsigned char> bad = good;
    c.damage(bad);
    ExpectRefused(bad, c.what);
  }
}

// Finds the directory entry of a type; returns its index or -1.
int EntryOfType(const std::vector<unsigned char>& b, std::uint32_t type) {
  // The header is read without checks, so this is only for copies whose header is intact; -1 when
  // no entry has the type.
  const std::uint32_t count = rf::Get32(&b[12]);
  const std::uint32_t dir = rf::Get32(&b[16]);
  for (std::uint32_t i = 0; i < count; ++i)
    if (rf::Get32(&b[dir + 16 * i]) == type) return static_cast<int>(i);
  return -1;
}

// Here the header and directory stay intact and only the data of one resource type is damaged: 6
// strings, 5 dialog, 4 menu, 9 accelerators, 16 version.
TEST(DamagedModule, DamagedContentsAreRefused) {
  const std::vector<unsigned char> good = Small();
  // The directory offset comes from the good copy; no case changes the header, so it holds for
  // every damaged copy.
  const std::uint32_t dir = rf::Get32(&good[16]);
  auto data = [&](std::vector<unsigned char>& b, std::uint32_t type) {
    const int i = EntryOfType(b, type);
    EXPECT_GE(i, 0);
    // The data offset is field 8 of the entry.
    return &b[rf::Get32(&b[dir + 16 * i + 8])];
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      // A string longer than its block.
      {"string length past its block", [&](auto& b) { rf::Put16(data(b, 6), 0x7FFF); }},
      {"dialog item count past the template", [&](auto& b) { rf::Put16(data(b, 5) + 6, 500); }},
      {"dialog text past the template", [&](auto& b) { rf::Put32(data(b, 5) + 32, 0x7FFFFFF0); }},
      {"dialog signature", [&](auto& b) { data(b, 5)[0] = 'X'; }},
      {"menu without its end mark", [&](auto& b) {
         // Clear every end flag: the reader runs out of template.
         unsigned char* m = data(b, 4);
         // The menu's data size is field 12 of its entry.
         const int i = EntryOfType(b, 4);
         const std::uint32_t size = rf::Get32(&b[dir + 16 * i + 12]);
         // The walk starts past the 4-byte menu header and clears 0x80 in every 16-bit word; k + 1
         // < size keeps each 2-byte read inside the data.
         for (std::uint32_t k = 4; k + 1 < size; k += 2)
           if (rf::Get16(m + k) & 0x80) rf::Put16(m + k, static_cast<std::uint16_t>(rf::Get16(m + k) & ~0x80));
       }},
      {"accelerator without its last mark", [&](auto& b) { data(b, 9)[8] &= 0x7F; }},
      {"version node longer than the resource", [&](auto& b) { rf::Put16(data(b, 16), 0xFFF0); }},
      {"version child longer than its parent", [&](auto& b) {
         // The first child (StringFileInfo) starts after the 92-byte root header and value.
         unsigned char* v = data(b, 16);
         // The first child is made 4 bytes longer than the whole root node, so it reaches past its
         // parent.
         rf::Put16(v + 92, static_cast<std::uint16_t>(rf::Get16(v) + 4));
       }},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bad = good;
    c.damage(bad);
    ExpectRefused(bad, c.what);
  }
}

// Every single-byte change either is refused or gives a module whose
// strings and resources read cleanly (the sanitizers watch the reads).
TEST(DamagedModule, EveryFlippedByteIsRefusedOrHarmless) {
  // XOR with 0xA5 flips four bits of each byte in turn; each copy is either refused or must
  // survive the reads below.
  const std::vector<unsigned char> good = Small();
  int refused = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<unsigned char> bad = good;
    bad[at] ^= 0xA5;
    HMODULE m = LoadBytes(bad);
    if (!m) {
      // A refusal must report ERROR_BAD_EXE_FORMAT, whichever byte was hit.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << at;
      ++refused;
      continue;
    }
    WCHAR buf[64];
    // String ids 0 to 119 are loaded into a 64-character buffer; results are ignored, only the
    // reads matter.
    for (UINT id = 0; id < 120; ++id) LoadStringW(m, id, buf, 64);
    // Menu, dialog and accelerator types with names 20, 30 and 40.
    for (WORD type : {4, 5, 9}) {
      for (WORD name : {20, 30, 40}) {
        HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
        if (r) {
          // Any resource the directory still finds must give data that locks to a non-null
          // pointer.
          EXPECT_NE(LockResource(LoadResource(m, r)), nullptr);
        }
      }
    }
    FreeLibrary(m);
  }
  // At least one flip must be refused, so the refusal path was taken.
  EXPECT_GT(refused, 0);
}

TEST(DamagedModule, OtherFilesAreNotModules) {
  ExpectRefused(std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o', '\n'}, "a text file");
  ExpectRefused(std::vector<unsigned char>{}, "an empty file");
  // The ELF magic followed by a header cut after 10 bytes.
  ExpectRefused(std::vector<unsigned char>{0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0}, "a broken shared object");

  // Neither a named pipe (which must not block the loader) nor a folder.
  const std::string fifo = Scratch() + "/pipe.dat";
  // Loading the FIFO must return at once with an error, so the loader may not simply open and read
  // it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadLibraryW(Wide(fifo).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  // The scratch folder itself is given as the module name.
  EXPECT_EQ(LoadLibraryW(Wide(Scratch()).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

  // Cleared so the ERROR_MOD_NOT_FOUND checked next comes from this call.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(Wide(Scratch() + "/no-such-module.dat").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A null name is an invalid parameter, not a missing module.
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace

namespace {

// Every dialog and menu template cut short is refused; each cut copy sits in
// a buffer of exactly its size, so the sanitizers catch any read past it.
TEST(DamagedTemplate, CutShortTemplatesAreRefused) {
  HMODULE m = LoadLibraryW(Wide(MFP_BIN_DIR "/pxlui.dat").c_str());
  ASSERT_NE(m, nullptr);
  int dialogs = 0;
  // Each of these twelve dialog ids must be in pxlui.dat.
  for (WORD id : {112, 900, 901, 902, 903, 904, 910, 911, 912, 913, 920, 7000}) {
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), RT_DIALOG);
    ASSERT_NE(r, nullptr) << id;
    const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(m, r)));
    const DWORD size = SizeofResource(m, r);
    // Every prefix from 0 bytes up to one byte short must fail to parse.
    for (DWORD n = 0; n < size; ++n) {
      // Each prefix is copied into a vector of exactly n bytes, so a read past it leaves the heap
      // block.
      std::vector<unsigned char> cut(p, p + n);
      mfp::DlgTemplateInfo info;
      EXPECT_FALSE(mfp::ParseDialogTemplate(cut.data(), cut.size(), &info)) << id << " cut to " << n;
    }
    ++dialogs;
  }
  // Confirms all twelve ids were parsed and none skipped.
  EXPECT_EQ(dialogs, 12);
  FreeLibrary(m);

  m = LoadLibraryW(restest::SmallModulePath().c_str());
  ASSERT_NE(m, nullptr);
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(30), RT_MENU);
  const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(m, r)));
  // The small module's menu 30 is cut the same way, byte by byte.
  for (DWORD n = 0; n < SizeofResource(m, r); ++n) {
    std::vector<unsigned char> cut(p, p + n);
    std::vector<mfp::MenuItemInfo> items;
    EXPECT_FALSE(mfp::ParseMenuTemplate(cut.data(), cut.size(), &items)) << n;
  }
  FreeLibrary(m);
}

}  // namespace
