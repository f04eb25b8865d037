#include "writers.h"

#include <png.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "win/replace_file.h"

namespace {

bool Failed(const std::string& path, const std::string& why, std::string* error) {
  *error = "cannot write " + path + ": " + why;
  return false;
}

// Replaces `path` with what `write` writes to a stream, through a temporary
// file beside it: a failure leaves the old file as it was.
bool Replace(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error) {
  // A new picture gets the mode any new file of the user's gets.
  const mode_t mask = umask(0);
  umask(mask);
  const int result = mfp::win::ReplaceFile(
      path,
      [&](int fd) {
        const int own = dup(fd);
        std::FILE* f = own >= 0 ? fdopen(own, "wb") : nullptr;
        if (!f) {
          if (own >= 0) close(own);
          return false;
        }
        bool ok = false;
        try {
          ok = write(f);
        } catch (const std::bad_alloc&) {
          errno = ENOMEM;  // the temporary file is removed, the old one kept
        }
        const int writeError = errno;
        ok = std::fclose(f) == 0 && ok;
        if (!ok && errno == 0) errno = writeError ? writeError : EIO;
        return ok;
      },
      {static_cast<mode_t>(0666 & ~mask)});
  if (result == 0) return true;
  return Failed(path, result == ENOTSUP ? "not a regular file" : std::strerror(result), error);
}

// A row's bytes without the padding bits past the width.
std::vector<BYTE> Row(const PageOut& page, DWORD y) {
  const DWORD bytes = (page.width + 7) / 8;
  std::vector<BYTE> row(page.bits + static_cast<size_t>(y) * page.stride,
                        page.bits + static_cast<size_t>(y) * page.stride + bytes);
  if (page.width % 8) row[bytes - 1] &= static_cast<BYTE>(0xFF00 >> (page.width % 8));
  return row;
}

bool PbmTo(std::FILE* f, const PageOut& page) {
  bool ok = std::fprintf(f, "P4\n%u %u\n", page.width, page.height) > 0;
  for (DWORD y = 0; ok && y < page.height; ++y) {
    const std::vector<BYTE> row = Row(page, y);
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  return ok && std::fflush(f) == 0;
}

// libpng reports a failed write by a long jump out of the call; nothing
// that needs a destructor may live between setjmp and the calls it guards,
// so the rows are made in a buffer owned by the caller.
bool PngTo(std::FILE* f, const PageOut& page, std::vector<BYTE>* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    errno = ENOMEM;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (errno == 0) errno = EIO;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, page.width, page.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const png_uint_32 perMetre = static_cast<png_uint_32>(page.dpi * 10000 / 254);
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const DWORD bytes = (page.width + 7) / 8;
  for (DWORD y = 0; y < page.height; ++y) {
    const BYTE* source = page.bits + static_cast<size_t>(y) * page.stride;
    for (DWORD i = 0; i < bytes; ++i) (*row)[i] = static_cast<BYTE>(~source[i]);  // grey 0 is black
    if (page.width % 8) (*row)[bytes - 1] |= static_cast<BYTE>(0xFF >> (page.width % 8));
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(f) == 0;
}

}  // namespace

bool WritePbm(const std::string& path, const PageOut& page, std::string* error) {
  return Replace(path, [&](std::FILE* f) { return PbmTo(f, page); }, error);
}

bool WritePng(const std::string& path, const PageOut& page, std::string* error) {
  std::vector<BYTE> row((page.width + 7) / 8 + 1);
  return Replace(path, [&](std::FILE* f) { return PngTo(f, page, &row); }, error);
}

bool WriteTiffG4(const std::string& path, const PageOut& page, std::string* error) {
  TIFFSetWarningHandler(nullptr);
  // libtiff's own messages go to the terminal; what decides is whether each
  // call and the final flush succeeded.
  return Replace(
      path,
      [&](std::FILE* f) {
        TIFF* tif = TIFFFdOpen(fileno(f), path.c_str(), "w");
        if (!tif) return false;
        bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width) &&
                  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height) &&
                  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
                  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
                  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height) &&
                  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpi)) &&
                  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.dpi)) &&
                  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (DWORD y = 0; ok && y < page.height; ++y) {
          std::vector<BYTE> row = Row(page, y);
          ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
        }
        // The strip and the directory are written here; a full disk shows
        // only in this flush.
        ok = ok && TIFFFlush(tif) == 1;
        TIFFCleanup(tif);  // leaves the descriptor to the stream
        if (!ok && errno == 0) errno = EIO;
        return ok;
      },
      error);
}
