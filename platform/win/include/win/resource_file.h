// Byte layout of a resource module file: what the resource compiler writes
// and what LoadLibraryW reads. Every number is little-endian.
//
//   offset 0   FileHeader (24 bytes)
//   offset D   DirEntry[entryCount] (16 bytes each), D = directoryOffset
//   ...        name records and resource data, each starting on a 4-byte
//              boundary (data on an 8-byte boundary)
//
// A type or a name is a DWORD: below 0x10000 it is an integer id (never 0);
// with kTextRef set, the low 31 bits are the file offset of a name record:
// WORD length in UTF-16 units, then the units (no terminator), upper case.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mfp::resfile {

inline constexpr std::uint8_t kMagic[8] = {'M', 'F', 'P', 'R', 'S', 'R', 'C', 0x1A};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint32_t kTextRef = 0x80000000u;
inline constexpr std::size_t kMaxNameLength = 255;

#pragma pack(push, 1)
struct FileHeader {
  std::uint8_t magic[8];
  std::uint16_t version;
  std::uint16_t headerSize;       // 24 in version 1; readers skip any more
  std::uint32_t entryCount;
  std::uint32_t directoryOffset;
  std::uint32_t fileSize;         // the whole file; a shorter file is truncated
};
struct DirEntry {
  std::uint32_t type;
  std::uint32_t name;
  std::uint32_t offset;           // from the start of the file
  std::uint32_t size;
};
#pragma pack(pop)

static_assert(sizeof(FileHeader) == 24);
static_assert(offsetof(FileHeader, version) == 8 && offsetof(FileHeader, headerSize) == 10);
static_assert(offsetof(FileHeader, entryCount) == 12 && offsetof(FileHeader, directoryOffset) == 16);
static_assert(offsetof(FileHeader, fileSize) == 20);
static_assert(sizeof(DirEntry) == 16);
static_assert(offsetof(DirEntry, name) == 4 && offsetof(DirEntry, offset) == 8 && offsetof(DirEntry, size) == 12);

// Little-endian reads and writes that never depend on the host's alignment.
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace mfp::resfile
