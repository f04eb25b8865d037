// DecodeMh: one-dimensional T.4 decoding of a page coded least significant
// bit first, with an EOL before every line.
#include <bit>
#include <cstring>

#include "mh_codes.h"
#include "scanlink/decode.h"

namespace {

// The next bits of the page, the next one in bit 0 of `acc`.
struct BitReader {
  const BYTE* data;
  const BYTE* p;
  const BYTE* end;
  ULONGLONG acc;
  DWORD count;  // valid bits in acc
};

inline void Refill(BitReader& r) {
  if (r.end - r.p >= 8) {
    ULONGLONG word;
    std::memcpy(&word, r.p, 8);
    static_assert(std::endian::native == std::endian::little, "the page is read as little-endian words");
    r.acc |= word << r.count;
    r.p += (63 - r.count) >> 3;
    r.count |= 56;
    return;
  }
  while (r.count <= 56 && r.p < r.end) {
    r.acc |= static_cast<ULONGLONG>(*r.p++) << r.count;
    r.count += 8;
  }
}

inline void Consume(BitReader& r, DWORD bits) {
  r.acc >>= bits;
  r.count -= bits;
}

// Moves the reader to the next 0x00 byte at or after the next unread bit.
void SkipToZeroByte(BitReader& r) {
  const size_t bitPos = static_cast<size_t>(r.p - r.data) * 8 - r.count;
  const BYTE* at = r.data + (bitPos + 7) / 8;
  while (at < r.end && *at != 0x00) ++at;
  r.p = at;
  r.acc = 0;
  r.count = 0;
}

// Sets pixels x .. x + n - 1 of `line` to 1.
inline void SetRun(BYTE* line, DWORD x, DWORD n) {
  if (n == 0) return;
  const DWORD last = x + n - 1;
  BYTE* first = line + x / 8;
  BYTE* final = line + last / 8;
  const BYTE head = static_cast<BYTE>(0xFFu >> (x % 8));
  const BYTE tail = static_cast<BYTE>(0xFF00u >> (last % 8 + 1));
  if (first == final) {
    *first |= head & tail;
    return;
  }
  *first |= head;
  if (final > first + 1) std::memset(first + 1, 0xFF, static_cast<size_t>(final - first - 1));
  *final |= tail;
}

enum LineResult { kLineComplete, kLineDamaged, kLineInvalidCode, kLineEmpty, kLineEndOfData };

// Decodes the pixels of one line after its EOL into `line` (cleared first,
// black = 1).
LineResult DecodeLine(BitReader& r, BYTE* line, DWORD width, DWORD bytes) {
  std::memset(line, 0, bytes);
  DWORD x = 0;
  bool black = false;
  for (;;) {
    if (r.count < 32) Refill(r);
    DWORD e;
    if (black)
      e = mh::kBlack.e[r.acc & ((1u << mh::kBlackBits) - 1)];
    else
      e = mh::kWhite.e[r.acc & ((1u << mh::kWhiteBits) - 1)];
    const DWORD kind = mh::EntryKind(e);
    const DWORD length = mh::EntryLength(e);
    if (kind == mh::kZeros) {
      // Bits past the end read as zeros too: no more data is the end.
      if (r.count < mh::kZeroPrefix && r.p >= r.end) return kLineEndOfData;
      return x == 0 && !black ? kLineEmpty : kLineDamaged;
    }
    if (length > r.count) return kLineEndOfData;  // a code word cut by the end of the data
    if (kind == mh::kInvalid) return kLineInvalidCode;
    Consume(r, length);
    const DWORD run = mh::EntryRun(e);
    if (run > width - x) return kLineDamaged;  // a run past the end of the line
    if (black) SetRun(line, x, run);
    x += run;
    if (kind == mh::kTerminating) black = !black;
    if (x == width) return kLineComplete;
  }
}

enum EolResult { kEolFound, kEolPageEnd };

// Skips bits up to and including the next EOL (eleven or more zero bits and
// a one). More than 30 zero bits in a row, or the end of the data, end the
// page.
EolResult FindEol(BitReader& r) {
  DWORD zeros = 0;
  for (;;) {
    Refill(r);
    if (r.count == 0) return kEolPageEnd;
    if (r.acc == 0) {  // only zero bits in the reader
      zeros += r.count;
      Consume(r, r.count);
      if (zeros > 30) return kEolPageEnd;
      continue;
    }
    const DWORD tz = static_cast<DWORD>(std::countr_zero(r.acc));
    zeros += tz;
    if (zeros > 30) return kEolPageEnd;
    Consume(r, tz + 1);
    if (zeros >= 11) return kEolFound;
    zeros = 0;
  }
}

}  // namespace

LONG DecodeMh(const BYTE* data, DWORD size, DWORD width, WORD flavor, BYTE* out, DWORD outSize) {
  if (width == 0) return -1;
  const DWORD bytes = (width + 7) / 8;
  const DWORD maxLines = outSize / bytes;
  BitReader r{data, data, data + size, 0, 0};
  DWORD lines = 0;
  DWORD eolRun = 0;  // consecutive EOLs with no pixels between them
  bool empty = false;
  while (lines < maxLines) {
    if (FindEol(r) == kEolPageEnd) break;
    eolRun = empty ? eolRun + 1 : 1;
    if (eolRun >= 4) break;  // the return to control
    BYTE* line = out + static_cast<size_t>(lines) * bytes;
    const LineResult result = DecodeLine(r, line, width, bytes);
    empty = result == kLineEmpty;
    if (result == kLineEndOfData) break;
    if (result == kLineComplete) {
      if (flavor == kFlavorChocolate) {
        for (DWORD i = 0; i < bytes; ++i) line[i] = static_cast<BYTE>(~line[i]);
      }
      ++lines;
    } else if (result == kLineInvalidCode) {
      SkipToZeroByte(r);
    }
  }
  return static_cast<LONG>(static_cast<size_t>(lines) * bytes);
}
