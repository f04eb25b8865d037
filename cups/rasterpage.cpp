#include "rasterpage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mfp::cups {

namespace {

constexpr unsigned kMinDpi = 72, kMaxDpi = 1200;

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace

bool CheckHeader(const cups_page_header2_t& h, PageFormat* f, std::string* error) {
  const bool gray = h.cupsColorSpace == CUPS_CSPACE_W || h.cupsColorSpace == CUPS_CSPACE_SW;
  const bool black = h.cupsColorSpace == CUPS_CSPACE_K;
  if (!gray && !black) return Fail(error, "the page's colour space " + std::to_string(h.cupsColorSpace) +
                                              " is neither gray nor black");
  if ((h.cupsBitsPerPixel != 1 && h.cupsBitsPerPixel != 8) || h.cupsBitsPerColor != h.cupsBitsPerPixel) {
    return Fail(error, "the page has " + std::to_string(h.cupsBitsPerPixel) +
                           " bits per pixel; 1-bit black or 8-bit gray is printed");
  }
  if (h.cupsWidth == 0 || h.cupsHeight == 0) return Fail(error, "the page has no pixels");
  if (h.cupsWidth > kMaxPageSide || h.cupsHeight > kMaxPageSide) {
    return Fail(error, "the page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight) +
                           " pixels is too large");
  }
  const unsigned lineBytes = (h.cupsWidth * h.cupsBitsPerPixel + 7) / 8;
  if (h.cupsBytesPerLine != lineBytes) return Fail(error, "the page's line length does not match its width");
  const unsigned xdpi = h.HWResolution[0], ydpi = h.HWResolution[1];
  if (xdpi < kMinDpi || xdpi > kMaxDpi || ydpi < kMinDpi || ydpi > kMaxDpi) {
    return Fail(error, "the resolution " + std::to_string(xdpi) + " x " + std::to_string(ydpi) +
                           " dpi is not printed (72 to 1200 dpi)");
  }
  if (static_cast<std::size_t>((lineBytes + 3) & ~3u) * h.cupsHeight > kMaxPageBytes) {
    return Fail(error, "the page is too large");
  }
  f->width = h.cupsWidth;
  f->height = h.cupsHeight;
  f->bitsPerPixel = h.cupsBitsPerPixel;
  f->bytesPerLine = lineBytes;
  f->xdpi = xdpi;
  f->ydpi = ydpi;
  f->oneIsInk = black;
  // The exact size where the rasterizer gives one, else the whole points;
  // a page without a size is refused when its paper is chosen.
  f->widthPt = h.cupsPageSize[0] > 0 ? h.cupsPageSize[0] : h.PageSize[0];
  f->lengthPt = h.cupsPageSize[1] > 0 ? h.cupsPageSize[1] : h.PageSize[1];
  f->sizeName.assign(h.cupsPageSizeName, strnlen(h.cupsPageSizeName, sizeof h.cupsPageSizeName));
  return true;
}

ReadResult ReadPage(cups_raster_t* raster, const PageFormat& f, const volatile std::sig_atomic_t& cancelled,
                    PageImage* image, std::string* error) {
  image->stride = (static_cast<std::size_t>(f.bytesPerLine) + 3) & ~std::size_t{3};
  image->bits.resize(image->stride * f.height);
  const unsigned colours = f.bitsPerPixel == 1 ? 2 : 256;
  image->info.assign(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(f.width);
  header.biHeight = -static_cast<LONG>(f.height);
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(f.bitsPerPixel);
  header.biCompression = BI_RGB;
  header.biClrUsed = colours;
  std::memcpy(image->info.data(), &header, sizeof header);
  for (unsigned i = 0; i < colours; ++i) {
    const unsigned level = i * 255 / (colours - 1);
    const BYTE gray = static_cast<BYTE>(f.oneIsInk ? 255 - level : level);
    const RGBQUAD q{gray, gray, gray, 0};
    std::memcpy(image->info.data() + sizeof header + i * sizeof q, &q, sizeof q);
  }
  for (unsigned y = 0; y < f.height; ++y) {
    if (cancelled) return ReadResult::kCancelled;
    std::uint8_t* line = image->bits.data() + y * image->stride;
    std::memset(line + f.bytesPerLine, 0, image->stride - f.bytesPerLine);
    if (cupsRasterReadPixels(raster, line, f.bytesPerLine) != f.bytesPerLine) {
      if (cancelled) return ReadResult::kCancelled;
      *error = "the raster stream ends or breaks at line " + std::to_string(y + 1) + " of " +
               std::to_string(f.height);
      return ReadResult::kDamaged;
    }
  }
  return ReadResult::kRead;
}

namespace {

// White runs shorter than this many rows stay inside a band: another image
// costs more than a few packed white rows.
constexpr unsigned kBandGapRows = 32;

// A rectangle of the raster that holds ink, in raster pixels.
struct Band {
  unsigned top = 0, bottom = 0;  // rows [top, bottom)
  unsigned left = 0, right = 0;  // columns [left, right)
};

// The bytes of row `y` that cover columns [x0, x1): first and one past the last.
struct ByteSpan {
  std::size_t first, last;
};
ByteSpan SpanOf(const PageFormat& f, unsigned x0, unsigned x1) {
  return {static_cast<std::size_t>(x0) * f.bitsPerPixel / 8, (static_cast<std::size_t>(x1) * f.bitsPerPixel + 7) / 8};
}

// The first byte in [from, to) that is not `white`, or `to`; eight bytes at
// a time while they are all white.
std::size_t FirstInk(const std::uint8_t* row, std::size_t from, std::size_t to, std::uint8_t white) {
  const std::uint64_t whites = 0x0101010101010101ULL * white;
  while (from + 8 <= to) {
    std::uint64_t word;
    std::memcpy(&word, row + from, 8);
    if (word != whites) break;
    from += 8;
  }
  while (from < to && row[from] == white) ++from;
  return from;
}

// One past the last byte in [from, to) that is not `white` (row[from] is not).
std::size_t LastInk(const std::uint8_t* row, std::size_t from, std::size_t to, std::uint8_t white) {
  const std::uint64_t whites = 0x0101010101010101ULL * white;
  while (to >= from + 8) {
    std::uint64_t word;
    std::memcpy(&word, row + to - 8, 8);
    if (word != whites) break;
    to -= 8;
  }
  while (to > from && row[to - 1] == white) --to;
  return to;
}

// Bands of rows with ink inside [x0, x1) x [y0, y1), each cut to the columns
// its ink reaches (to whole bytes).
std::vector<Band> InkBands(const PageFormat& f, const PageImage& image, unsigned x0, unsigned y0, unsigned x1,
                           unsigned y1) {
  const std::uint8_t white = f.oneIsInk ? 0x00 : 0xFF;
  const ByteSpan span = SpanOf(f, x0, x1);
  const unsigned pixelsPerByte = 8 / f.bitsPerPixel;
  std::vector<Band> bands;
  Band band;
  bool open = false;
  unsigned lastInk = 0;
  for (unsigned y = y0; y < y1; ++y) {
    const std::uint8_t* row = image.bits.data() + y * image.stride;
    const std::size_t first = FirstInk(row, span.first, span.last, white);
    if (first == span.last) continue;
    const std::size_t last = LastInk(row, first, span.last, white);
    const unsigned left = std::max<unsigned>(x0, static_cast<unsigned>(first * pixelsPerByte));
    const unsigned right = std::min<unsigned>(x1, static_cast<unsigned>(last * pixelsPerByte));
    if (open && y - lastInk <= kBandGapRows) {
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
    } else {
      if (open) bands.push_back(band);
      band = {y, 0, left, right};
      open = true;
    }
    lastInk = y;
    band.bottom = y + 1;
  }
  if (open) bands.push_back(band);
  return bands;
}

}  // namespace

bool DrawPage(HDC hdc, const PageFormat& f, const PageImage& image, std::string* error) {
  const int deviceDpiX = GetDeviceCaps(hdc, LOGPIXELSX), deviceDpiY = GetDeviceCaps(hdc, LOGPIXELSY);
  const int offX = GetDeviceCaps(hdc, PHYSICALOFFSETX), offY = GetDeviceCaps(hdc, PHYSICALOFFSETY);
  const int areaW = GetDeviceCaps(hdc, HORZRES), areaH = GetDeviceCaps(hdc, VERTRES);
  if (deviceDpiX <= 0 || deviceDpiY <= 0 || areaW <= 0 || areaH <= 0 || offX < 0 || offY < 0) {
    return Fail(error, "the printer has no page");
  }
  // The printable area in the raster's pixels; a raster smaller than the
  // paper leaves the rest of the area white.
  const auto toRaster = [](long long v, unsigned dpi, int deviceDpi) {
    return static_cast<unsigned>(v * dpi / deviceDpi);
  };
  const unsigned x0 = std::min(toRaster(offX, f.xdpi, deviceDpiX), f.width);
  const unsigned y0 = std::min(toRaster(offY, f.ydpi, deviceDpiY), f.height);
  const unsigned x1 = std::min(x0 + toRaster(areaW, f.xdpi, deviceDpiX), f.width);
  const unsigned y1 = std::min(y0 + toRaster(areaH, f.ydpi, deviceDpiY), f.height);
  // Device pixels of a raster position, from the printable area's corner.
  const auto toDeviceX = [&](unsigned x) { return static_cast<int>(static_cast<long long>(x - x0) * deviceDpiX / f.xdpi); };
  const auto toDeviceY = [&](unsigned y) { return static_cast<int>(static_cast<long long>(y - y0) * deviceDpiY / f.ydpi); };
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image.info.data());
  // Only the ink is sent: white paper needs no image.
  for (const Band& b : InkBands(f, image, x0, y0, x1, y1)) {
    const int dx = toDeviceX(b.left), dy = toDeviceY(b.top);
    if (StretchDIBits(hdc, dx, dy, toDeviceX(b.right) - dx, toDeviceY(b.bottom) - dy, static_cast<int>(b.left),
                      static_cast<int>(b.top), static_cast<int>(b.right - b.left), static_cast<int>(b.bottom - b.top),
                      image.bits.data(), info, DIB_RGB_COLORS, SRCCOPY) == 0) {
      return Fail(error, "the printer refused the page's image");
    }
  }
  return true;
}

}  // namespace mfp::cups
