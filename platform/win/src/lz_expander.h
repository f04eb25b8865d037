// The SZDD header and the LZSS expander behind the LZ file functions.
//
// The expanded data is coded as groups: one flag byte, then eight items, the
// lowest flag bit first. A set bit is a literal byte; a clear bit is a
// two-byte back reference into a 4096-byte ring of the last bytes written:
//
//   byte 0: pppppppp   low 8 bits of the ring position
//   byte 1: PPPPLLLL   high 4 bits of the position, length - 3
//
// The ring starts filled with spaces and the first byte is written at
// position 4096 - 16, so a reference may copy those spaces before any data.
#pragma once

#include <array>
#include <cstddef>

#include "win/types.h"

namespace mfp::lz {

constexpr std::size_t kHeaderSize = 14;
constexpr std::array<BYTE, 8> kMagic = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr BYTE kMethodA = 'A';

struct Header {
  BYTE method = 0;
  char missingChar = 0;  // the last character of the original name, or 0
  DWORD length = 0;      // expanded bytes
};

// True when the 14 bytes at `bytes` are an SZDD header; fills `header`.
bool ParseHeader(const BYTE* bytes, std::size_t size, Header* header);

// The largest expanded length a stream of `compressedBytes` (after the
// header) can carry: eight 18-byte references per 17 bytes.
ULONGLONG MaxExpandedLength(ULONGLONG compressedBytes);

// Compressed bytes handed to the expander; the caller refills `data` when
// the expander asks for more, and sets `end` once the file has no more.
struct Input {
  const BYTE* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  bool end = false;
  bool Available() const { return pos < size; }
};

enum class Status {
  kFilled,     // the output is full
  kEnd,        // the expanded length has been reached
  kNeedInput,  // the input is used up; refill and call again
  kTruncated,  // the input ended before the expanded length
};

class Expander {
 public:
  explicit Expander(DWORD length) : length_(length) { Reset(); }

  // Back to the start of the stream.
  void Reset();

  // Expands into out[0..want) and adds the bytes written to *produced.
  // Never writes more than the header's length in all; bytes of the input
  // past that length are left unread.
  Status Run(Input& in, BYTE* out, std::size_t want, std::size_t* produced);

  DWORD Expanded() const { return total_; }
  DWORD Length() const { return length_; }

 private:
  static constexpr unsigned kRingSize = 4096;
  static constexpr unsigned kRingMask = kRingSize - 1;
  static constexpr unsigned kFirstPosition = kRingSize - 16;

  void Put(BYTE b) {
    ring_[ringPos_] = b;
    ringPos_ = (ringPos_ + 1) & kRingMask;
    ++total_;
  }

  std::array<BYTE, kRingSize> ring_{};
  unsigned ringPos_ = kFirstPosition;
  DWORD length_;
  DWORD total_ = 0;
  unsigned flags_ = 0;     // the current flag byte, shifted as items are read
  unsigned flagsLeft_ = 0; // items of the current group still to read
  bool haveLow_ = false;   // the first byte of a reference has been read
  BYTE low_ = 0;
  unsigned copyPos_ = 0;   // a reference being copied
  unsigned copyLeft_ = 0;
};

}  // namespace mfp::lz
