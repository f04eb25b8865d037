// Pages of a CUPS raster stream: the header checked once into the page's
// format, the pixels read into a device-independent bitmap, and the bitmap
// drawn on a printer device context.
#pragma once

#include <cups/raster.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gdi/gdi.h"

namespace mfp::cups {

// The largest page side in pixels (a bitmap's limit) and the largest page.
constexpr unsigned kMaxPageSide = 32767;
constexpr std::size_t kMaxPageBytes = std::size_t{512} << 20;

struct PageFormat {
  unsigned width = 0;   // pixels
  unsigned height = 0;
  unsigned bitsPerPixel = 0;  // 1 or 8
  unsigned bytesPerLine = 0;
  unsigned xdpi = 0;
  unsigned ydpi = 0;
  bool oneIsInk = false;      // 1 bits (or 255) are black: the K colour space
  double widthPt = 0;         // the page's size as the header states it
  double lengthPt = 0;
  std::string sizeName;       // cupsPageSizeName, may be empty
};

// Checks a page header: one gray or black channel of 1 or 8 bits, a
// resolution from 72 to 1200 dpi, and a size whose lines hold what the
// header says. FALSE with `error` set for anything else.
bool CheckHeader(const cups_page_header2_t& header, PageFormat* format, std::string* error);

// Storage whose new elements are left as they are, for buffers that are
// written over whole before they are read.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A page's pixels as a top-down bitmap with its colour table.
struct PageImage {
  std::vector<std::uint8_t> info;  // BITMAPINFOHEADER and colour table
  // Rows padded to 4 bytes, top row first; every byte is written when the
  // page is read.
  std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>> bits;
  std::size_t stride = 0;
};

enum class ReadResult { kRead, kDamaged, kCancelled };

// Reads the page's lines. A stream that ends or breaks inside the page is
// kDamaged with `error` set; a raised `cancelled` flag stops between lines.
ReadResult ReadPage(cups_raster_t* raster, const PageFormat& format, const volatile std::sig_atomic_t& cancelled,
                    PageImage* image, std::string* error);

// Draws the page on the open page of `hdc`: the printable area of the
// printer's page cut from the whole-paper raster, scaled to the printer's
// resolution. FALSE with `error` set when the device refuses it.
bool DrawPage(HDC hdc, const PageFormat& format, const PageImage& image, std::string* error);

}  // namespace mfp::cups
