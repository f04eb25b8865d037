// Algorithm of the page image: decode into a work buffer, double the lines
// of quality 0, fill what the machine did not send with the background and
// cut each line to the paper width.
#include <cstdlib>
#include <cstring>

#include "scanlink/assemble.h"
#include "scanlink/decode.h"
#include "scanlink/messages.h"

namespace {

DWORD ReadBig32(const BYTE* p) {
  return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | DWORD{p[3]};
}

constexpr DWORD kJbigXd = 4;       // header offsets
constexpr DWORD kJbigYd = 8;
constexpr DWORD kJbigOptions = 19;

}  // namespace

UINT AssembleImage(const BYTE* page, DWORD size, DWORD lineWidth, const ScanChoices& choicesIn, BYTE coding,
                   WORD flavor, ScanImage* image) {
  *image = ScanImage{};
  const ScanChoices choices = CheckedChoices(choicesIn);
  const ScanPaper& paper = kScanPapers[choices.paper];
  const DWORD W = lineWidth;
  // The machine's widest line is 3648 pixels; a width the decoders cannot
  // take is the machine's fault.
  if (W == 0 || W > kJbigMaxWidth) return kStrMachineError;
  const DWORD B = (W + 7) / 8;
  const DWORD dpi = QualityDpi(choices.quality);
  const DWORD L = dpi * paper.length / 100;
  const size_t T = static_cast<size_t>(L) * B;
  const bool halfLines = choices.quality == 0;

  BYTE* work = static_cast<BYTE*>(std::calloc(T + kAssembleSlack + 256, 1));
  if (!work) return kStrNoMemory;
  BYTE* target = halfLines ? work + (T + kAssembleSlack) / 2 : work;
  const size_t limit = halfLines ? T / 2 : T;

  LONG produced;
  if (coding == kCodingJbig) {
    if (size < kJbigHeaderSize || ReadBig32(page + kJbigXd) != W) {
      std::free(work);
      return kStrMachineError;
    }
    const DWORD yd = ReadBig32(page + kJbigYd);
    const DWORD lines = yd < (halfLines ? L / 2 : L) ? yd : (halfLines ? L / 2 : L);
    produced = DecodeJbig(page + kJbigHeaderSize, size - kJbigHeaderSize, W, lines,
                          (page[kJbigOptions] & kJbigLrlTwo) != 0, flavor, target, static_cast<DWORD>(limit));
  } else {
    produced = DecodeMh(page, size, W, flavor, target, static_cast<DWORD>(limit));
  }
  if (produced < 0) {
    std::free(work);
    return kStrMachineError;
  }
  size_t bytes = static_cast<size_t>(produced);

  // Quality 0: every 100 dpi line twice. Line i goes to lines 2i and 2i+1,
  // which never reach the source lines not yet copied (they start half way).
  if (halfLines) {
    const size_t count = bytes / B;
    for (size_t i = 0; i < count; ++i) {
      std::memmove(work + 2 * i * B, target + i * B, B);
      std::memcpy(work + (2 * i + 1) * B, work + 2 * i * B, B);
    }
    bytes = 2 * count * B;
  }
  const BYTE background = flavor == kFlavorChocolate ? 0xFF : 0x00;

  // Crop: P pixels from byte (W - P) / 16 + 1 of each line, rows of S bytes.
  // Bytes of a row that fall outside the decoded line are background.
  const DWORD P = dpi * paper.width / 100;
  const DWORD S = ((P + 7) / 8 + 3) & ~3u;
  const long start = (static_cast<long>(W) - static_cast<long>(P)) / 16 + 1;
  BYTE* bits = static_cast<BYTE*>(std::malloc(static_cast<size_t>(S) * L + 1));
  if (!bits) {
    std::free(work);
    return kStrNoMemory;
  }
  std::memset(bits, background, static_cast<size_t>(S) * L);
  const size_t rows = bytes / B;
  for (size_t r = 0; r < rows && r < L; ++r) {
    const BYTE* line = work + r * B;
    BYTE* row = bits + r * S;
    for (DWORD k = 0; k < S; ++k) {
      const long at = start + static_cast<long>(k);
      if (at >= 0 && at < static_cast<long>(B)) row[k] = line[at];
    }
  }
  std::free(work);
  image->bits = bits;
  image->width = P;
  image->height = L;
  image->stride = S;
  image->dpi = dpi;
  image->linesDecoded = static_cast<DWORD>(rows);
  return 0;
}
