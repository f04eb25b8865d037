// BMP files named by BITMAP and ICON statements become packed bitmaps (info
// header, bit fields, colour table, bits) as resource modules keep them.
// Every field is checked here against the same limits the module loader
// applies, so a picture mfprc accepts is one LoadLibraryW accepts, and a
// damaged picture fails the build with a message saying what is wrong.
#include <string>

#include "rc.h"
#include "win/resource_file.h"

namespace rc {
namespace {

// The loader's limits (platform/win/src/image.cpp).
constexpr std::int64_t kMaxSide = 1 << 15;
constexpr std::uint64_t kMaxPixels = 1u << 26;

bool Fail(std::string* why, const std::string& message) {
  *why = message;
  return false;
}

}  // namespace

bool BmpToPackedDib(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>* dib, std::string* why) {
  using mfp::resfile::Get16;
  using mfp::resfile::Get32;
  dib->clear();
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return Fail(why, "not a BMP file");
  const std::uint32_t bitsAt = Get32(&file[10]);
  const std::uint8_t* info = &file[14];
  const std::uint32_t headerSize = Get32(info);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return Fail(why, "unsupported BMP header");
  if (14ull + headerSize > file.size()) return Fail(why, "truncated BMP header");
  const auto width = static_cast<std::int32_t>(Get32(info + 4));
  const auto height = static_cast<std::int32_t>(Get32(info + 8));
  const std::uint16_t planes = Get16(info + 12);
  const std::uint16_t bpp = Get16(info + 14);
  const std::uint32_t compression = Get32(info + 16);
  std::uint32_t colours = Get32(info + 32);
  if (planes != 1) return Fail(why, "a BMP file has one plane, this one claims " + std::to_string(planes));
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return Fail(why, "unsupported bit depth");
  if (compression != 0 && !(compression == 3 && bpp == 32)) return Fail(why, "compressed BMP files are not supported");
  if (height < 0) return Fail(why, "top-down BMP files (negative height) are not supported; save it bottom-up");
  if (width <= 0 || height == 0) return Fail(why, "the BMP file has no pixels");
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > kMaxSide || height > kMaxSide ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
    return Fail(why, "a picture of " + size + " pixels is larger than " + std::to_string(kMaxSide) +
                         " per side or " + std::to_string(kMaxPixels) + " pixels");
  if (bpp <= 8 && colours > (1u << bpp)) return Fail(why, "too many palette colours");
  if (colours > 256) return Fail(why, "too many palette colours");
  if (colours == 0 && bpp <= 8) colours = 1u << bpp;
  const std::uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  if (compression == 3) {
    // Bit fields are kept only in the 8-8-8 arrangement the loader draws.
    if (14ull + 40 + 12 > file.size()) return Fail(why, "truncated BMP header");
    if (Get32(info + 40) != 0x00FF0000 || Get32(info + 44) != 0x0000FF00 || Get32(info + 48) != 0x000000FF)
      return Fail(why, "only 8-8-8 bit fields are supported");
  }
  const std::uint64_t headEnd = 14ull + headerSize + masks + 4ull * colours;
  if (headEnd > file.size()) return Fail(why, "truncated colour table");
  if (bitsAt < headEnd || bitsAt > file.size()) return Fail(why, "the pixel data offset lies outside the file");
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bpp + 31) / 32 * 4;
  const std::uint64_t bits = stride * static_cast<std::uint64_t>(height);
  if (file.size() - bitsAt < bits)
    return Fail(why, "truncated pixel data: a picture of " + size + " pixels needs " + std::to_string(bits) +
                         " bytes, the file holds " + std::to_string(file.size() - bitsAt));
  dib->assign(file.begin() + 14, file.begin() + static_cast<std::ptrdiff_t>(headEnd));
  dib->insert(dib->end(), file.begin() + bitsAt, file.begin() + static_cast<std::ptrdiff_t>(bitsAt + bits));
  return true;
}

}  // namespace rc
