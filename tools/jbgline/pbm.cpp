/*
 * Parses a plain (P1) or raw (P4) PBM image held in memory into a bitmap packed into whole bytes
 * per line. A small Reader cursor walks the buffer, skipping whitespace and comments and reading
 * bounded decimal numbers for the header. ReadPbm then checks that enough data remains before
 * allocating. It copies raw rows with their padding bits cleared, or sets bits from '0' and '1'
 * characters.
 */
#include "pbm.h"

#include <cctype>

namespace {

struct Reader {
  const std::vector<std::uint8_t>& data;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= data.size(); }

  // Skips whitespace and '#' comments up to the end of their line.
  void SkipSpace() {
    while (!AtEnd()) {
      // A comment runs up to its line end, but the newline itself is left to be skipped as
      // whitespace on the next round.
      if (data[pos] == '#') {
        while (!AtEnd() && data[pos] != '\n' && data[pos] != '\r') ++pos;
      } else if (std::isspace(data[pos])) {
        ++pos;
      } else {
        return;
      }
    }
  }

  bool Number(std::uint32_t limit, std::uint32_t& value) {
    SkipSpace();
    // At least one digit is required; a sign or any other character fails.
    if (AtEnd() || !std::isdigit(data[pos])) return false;
    std::uint64_t v = 0;
    while (!AtEnd() && std::isdigit(data[pos])) {
      v = v * 10 + (data[pos++] - '0');
      // The check after each digit keeps v small and fails as soon as the limit is passed, e.g.
      // 65536 against 65535.
      if (v > limit) return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
  }
};

}  // namespace

bool ReadPbm(const std::vector<std::uint8_t>& file, std::uint32_t maxSide, Bitmap& out, std::string& error) {
  if (file.size() < 2 || file[0] != 'P' || (file[1] != '1' && file[1] != '4')) {
    error = "not a PBM file (P1 or P4)";
    return false;
  }
  const bool raw = file[1] == '4';
  Reader r{file, 2};
  std::uint32_t width = 0, height = 0;
  // After the height the cursor stands just past its last digit, which the P4 separator check
  // below relies on.
  if (!r.Number(maxSide, width) || !r.Number(maxSide, height)) {
    error = "bad or too large image size (at most " + std::to_string(maxSide) + " pixels a side)";
    return false;
  }
  if (width == 0 || height == 0) {
    error = "empty image";
    return false;
  }
  out.width = width;
  out.height = height;
  out.lineBytes = (width + 7) / 8;
  const std::size_t bytes = std::size_t{out.lineBytes} * height;
  // The data must be there before the bitmap is made: a header alone must
  // not claim memory. Raw data holds a byte per 8 pixels, plain data at
  // least a character per pixel.
  if (raw) {
    // One whitespace byte separates the header from the data.
    if (r.AtEnd() || !std::isspace(file[r.pos])) {
      error = "bad P4 header";
      return false;
    }
    ++r.pos;
  }
  // r.pos never passes the end, so the subtraction cannot wrap; a 10 x 3 image needs 6 bytes raw
  // (2 a line) but at least 30 characters plain.
  if (file.size() - r.pos < (raw ? bytes : std::size_t{width} * height)) {
    error = "image data is truncated";
    return false;
  }
  out.bits.assign(bytes, 0);

  if (raw) {
    // Keeps only the image's bits of the last byte: width 10 gives 10 % 8 = 2, 0xFF00 >> 2 =
    // 0x3FC0, cast to 0xC0; a width that is a multiple of 8 keeps 0xFF.
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00 >> (width % 8 == 0 ? 8 : width % 8));
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* line = out.bits.data() + std::size_t{y} * out.lineBytes;
      for (std::uint32_t i = 0; i < out.lineBytes; ++i) line[i] = file[r.pos++];
      line[out.lineBytes - 1] &= lastMask;
    }
    return true;
  }

  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Plain pixels may be run together or separated by whitespace or comments.
      r.SkipSpace();
      if (r.AtEnd()) {
        error = "image data is truncated";
        return false;
      }
      const std::uint8_t c = file[r.pos++];
      if (c != '0' && c != '1') {
        error = "bad pixel in P1 data";
        return false;
      }
      // Pixel x sets bit 7 - x % 8 of byte x / 8: x = 10 sets 0x20 in byte 1.
      if (c == '1') out.bits[std::size_t{y} * out.lineBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return true;
}
