#include "writers.h"

#include <png.h>
#include <tiffio.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool Failed(const std::string& path, const std::string& why, std::string* error) {
  std::remove(path.c_str());
  *error = "cannot write " + path + ": " + why;
  return false;
}

// A row's bytes without the padding bits past the width.
std::vector<BYTE> Row(const PageOut& page, DWORD y) {
  const DWORD bytes = (page.width + 7) / 8;
  std::vector<BYTE> row(page.bits + static_cast<size_t>(y) * page.stride,
                        page.bits + static_cast<size_t>(y) * page.stride + bytes);
  if (page.width % 8) row[bytes - 1] &= static_cast<BYTE>(0xFF00 >> (page.width % 8));
  return row;
}

}  // namespace

bool WritePbm(const std::string& path, const PageOut& page, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Failed(path, std::strerror(errno), error);
  bool ok = std::fprintf(f, "P4\n%u %u\n", page.width, page.height) > 0;
  for (DWORD y = 0; ok && y < page.height; ++y) {
    const std::vector<BYTE> row = Row(page, y);
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  ok = std::fclose(f) == 0 && ok;
  return ok ? true : Failed(path, "write error", error);
}

bool WritePng(const std::string& path, const PageOut& page, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Failed(path, std::strerror(errno), error);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return Failed(path, "out of memory", error);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return Failed(path, "write error", error);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, page.width, page.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const png_uint_32 perMetre = static_cast<png_uint_32>(page.dpi * 10000 / 254);
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (DWORD y = 0; y < page.height; ++y) {
    std::vector<BYTE> row = Row(page, y);
    for (BYTE& b : row) b = static_cast<BYTE>(~b);  // grey 0 is black
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) return Failed(path, "write error", error);
  return true;
}

bool WriteTiffG4(const std::string& path, const PageOut& page, std::string* error) {
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return Failed(path, std::strerror(errno), error);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpi));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.dpi));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  bool ok = true;
  for (DWORD y = 0; ok && y < page.height; ++y) {
    std::vector<BYTE> row = Row(page, y);
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  TIFFClose(tif);
  return ok ? true : Failed(path, "write error", error);
}
