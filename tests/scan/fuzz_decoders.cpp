/*
 * Splits a fuzz input into the six-byte parameter block and the coded bytes, then runs DecodeJbig
 * and then DecodeMh on exact-size heap copies. Each result is checked against the decoders'
 * contracts: -1 for a refused width, otherwise a count of whole lines within the output room, and
 * for JBIG within the lines asked. Any break aborts the process. Under MFP_LIBFUZZER the libFuzzer
 * entry point forwards each input here.
 */
#include "fuzz_decoders.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "scanlink/decode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

void FuzzDecoders(const std::uint8_t* data, std::size_t size) {
  if (size < kFuzzHeader) return;
  // The modulus gives widths from 0 to kJbigMaxWidth+1, so both refused ends are reached.
  const DWORD width = (DWORD{data[0]} | DWORD{data[1]} << 8) % (kJbigMaxWidth + 2);  // 0 and one past the limit too
  const DWORD lines = (DWORD{data[2]} | DWORD{data[3]} << 8) % 300;
  const DWORD roomLines = data[4] % 100;
  const bool twoLine = data[5] & 1;
  const WORD flavor = data[5] & 2 ? kFlavorChocolate : kFlavorVanilla;
  const DWORD bytes = (width + 7) / 8;
  // The flag byte's upper six bits add 0 to 63 bytes. Example: width 100 gives 13 bytes a line, so
  // roomLines 5 and flags 0x0C give a room of 65+3 = 68 bytes.
  const DWORD room = roomLines * bytes + (data[5] >> 2);  // sometimes not whole lines

  // Exact copies, so that a read past either end is caught.
  const size_t codedSize = size - kFuzzHeader;
  // At least one byte is allocated so an empty input still yields a valid pointer, while the size
  // passed stays 0.
  std::unique_ptr<BYTE[]> coded(new BYTE[codedSize ? codedSize : 1]);
  if (codedSize) std::memcpy(coded.get(), data + kFuzzHeader, codedSize);
  std::unique_ptr<BYTE[]> out(new BYTE[room ? room : 1]);

  const LONG j = DecodeJbig(coded.get(), static_cast<DWORD>(codedSize), width, lines, twoLine, flavor, out.get(), room);
  if (width == 0 || width > kJbigMaxWidth) {
    Check(j == -1);
  } else {
    Check(j >= 0 && static_cast<DWORD>(j) <= room && j % bytes == 0 && static_cast<DWORD>(j) / bytes <= lines);
  }
  // The same output buffer is reused. MH takes no line count and refuses only width 0, so widths
  // above the JBIG limit must decode here.
  const LONG m = DecodeMh(coded.get(), static_cast<DWORD>(codedSize), width, flavor, out.get(), room);
  if (width == 0) {
    Check(m == -1);
  } else {
    Check(m >= 0 && static_cast<DWORD>(m) <= room && m % bytes == 0);
  }
}

#ifdef MFP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzDecoders(data, size);
  return 0;
}
#endif
