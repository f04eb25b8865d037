/*
 * Parses the 14-byte SZDD header and runs a resumable LZSS expander. Run decodes flag groups into
 * both the caller's output and the ring, and keeps every partial state in members: the current
 * flag byte, a half-read reference and an unfinished copy. That lets it stop at any input byte and
 * carry on after the caller refills the input. Reset returns the expander to the stream's first
 * state, and the caller must then hand it input from just after the header.
 */
#include "lz_expander.h"

#include <algorithm>
#include <cstring>

namespace mfp::lz {

bool ParseHeader(const BYTE* bytes, std::size_t size, Header* header) {
  if (!bytes || size < kHeaderSize || std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0) return false;
  header->method = bytes[8];
  header->missingChar = static_cast<char>(bytes[9]);
  // The expanded length is little-endian in bytes 10 to 13; for example, 00 10 00 00 reads as
  // 4096.
  header->length = static_cast<DWORD>(bytes[10]) | static_cast<DWORD>(bytes[11]) << 8 |
                   static_cast<DWORD>(bytes[12]) << 16 | static_cast<DWORD>(bytes[13]) << 24;
  return true;
}

ULONGLONG MaxExpandedLength(ULONGLONG compressedBytes) {
  // The worst group is a flag byte and eight two-byte references (17 bytes), each copying 15 + 3 =
  // 18 bytes. The extra group covers a partial tail; for example, 34 bytes gives 3 groups and a
  // limit of 432.
  const ULONGLONG groups = compressedBytes / 17 + 1;
  return groups * 8 * 18;
}

void Expander::Reset() {
  ring_.fill(' ');
  ringPos_ = kFirstPosition;
  total_ = 0;
  flags_ = 0;
  flagsLeft_ = 0;
  haveLow_ = false;
  low_ = 0;
  copyPos_ = 0;
  copyLeft_ = 0;
}

Status Expander::Run(Input& in, BYTE* out, std::size_t want, std::size_t* produced) {
  std::size_t done = 0;
  const auto starved = [&] {
    *produced += done;
    return in.end ? Status::kTruncated : Status::kNeedInput;
  };
  while (done < want) {
    // This check runs before every output byte, so a copy or group that runs past the length is
    // cut short.
    if (total_ == length_) {
      *produced += done;
      return Status::kEnd;
    }
    if (copyLeft_ > 0) {
      // The copy may overlap the bytes it writes, so it goes byte by byte.
      const BYTE b = ring_[copyPos_];
      copyPos_ = (copyPos_ + 1) & kRingMask;
      --copyLeft_;
      Put(b);
      out[done++] = b;
      continue;
    }
    if (flagsLeft_ == 0) {
      if (!in.Available()) return starved();
      flags_ = in.data[in.pos++];
      flagsLeft_ = 8;
    }
    if (flags_ & 1) {
      if (!in.Available()) return starved();
      const BYTE b = in.data[in.pos++];
      Put(b);
      out[done++] = b;
    } else {
      // Because the low byte is kept in haveLow_, a reference split across two input chunks
      // survives a kNeedInput return between its two bytes.
      if (!haveLow_) {
        if (!in.Available()) return starved();
        low_ = in.data[in.pos++];
        haveLow_ = true;
      }
      if (!in.Available()) return starved();
      const BYTE high = in.data[in.pos++];
      haveLow_ = false;
      // For example, low 0x34 and high 0xA5 give ring position 0xA34 and a copy of 5 + 3 = 8
      // bytes.
      copyPos_ = low_ | static_cast<unsigned>(high & 0xF0) << 4;
      copyLeft_ = (high & 0x0Fu) + 3;
    }
    flags_ >>= 1;
    --flagsLeft_;
  }
  *produced += done;
  return total_ == length_ ? Status::kEnd : Status::kFilled;
}

}  // namespace mfp::lz
