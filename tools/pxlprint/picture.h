// Pictures the print command prints: PNM (P1 to P6) and PNG files, decoded
// row by row into device-independent bitmap rows (1-bit, 8-bit gray or
// 24-bit colour, top-down, padded to 4 bytes). A picture is printed a band of
// rows at a time, so that neither the file nor the decoded picture is ever
// held whole.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace pxlprint {

// The largest picture side accepted, and the largest picture in bytes.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;

// Bytes of a picture file, or of a picture already in memory, read through a
// small buffer.
struct PictureBytes {
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;  // memory source
  std::size_t size = 0;                // memory source's size
  std::size_t pos = 0;                 // memory source's position
  std::vector<std::uint8_t> buffer;    // file source's buffer
  std::size_t start = 0, end = 0;      // unread bytes of the buffer

  // Up to `n` bytes into `to`; the count read (short at the end).
  std::size_t Read(std::uint8_t* to, std::size_t n);
  // The next byte, or -1 at the end; Peek leaves it unread.
  int Get();
  int Peek();
};

// A picture being read, row by row from the top.
struct PictureReader {
  PictureBytes bytes;
  std::vector<std::uint8_t> info;  // BITMAPINFOHEADER and colour table
  int width = 0;
  int height = 0;
  int bpp = 0;
  std::size_t stride = 0;  // bytes of one bitmap row
  int next = 0;            // rows delivered so far
  // PNM
  char kind = 0;  // '1' to '6', or 0 for PNG
  long maxval = 1;
  // PNG
  png_structp png = nullptr;
  png_infop pngInfo = nullptr;
  std::vector<std::uint8_t> whole;  // an interlaced PNG, decoded at open

  PictureReader() = default;
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Opens the picture file at `path` (or reads from `data`, which must outlive
// the reader) and reads its header. FALSE with `error` set for an unknown,
// damaged or oversized picture.
bool OpenPicture(const std::string& path, PictureReader* reader, std::string* error);
bool OpenPictureData(const std::uint8_t* data, std::size_t size, PictureReader* reader, std::string* error);

// Opens the picture at `path` and reads its header, to refuse a bad picture
// before a job starts. FALSE with `error` set.
bool CheckPicture(const std::string& path, std::string* error);

// Decodes the next `rows` rows (fewer at the bottom) into `out`, `stride`
// bytes apart. FALSE with `error` set for damaged or missing data.
bool ReadPictureRows(PictureReader* reader, int rows, std::uint8_t* out, std::string* error);

// Prints the picture file at `path` on the open page of `hdc`, as large as
// the printable area allows with its proportions kept, centred, a band of
// rows at a time. FALSE with `error` set.
bool PrintPicture(HDC hdc, const std::string& path, std::string* error);

// The whole picture at once, for callers that want it in memory.
struct Picture {
  std::vector<std::uint8_t> info;  // BITMAPINFOHEADER and colour table
  std::vector<std::uint8_t> bits;  // rows padded to 4 bytes, top row first
  int width = 0;
  int height = 0;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Reads a picture from its bytes, recognised by its signature. FALSE with
// `error` set for anything else, a damaged file or an oversized picture.
bool DecodePicture(const std::vector<std::uint8_t>& data, Picture* out, std::string* error);
bool ReadPicture(const std::string& path, Picture* out, std::string* error);

}  // namespace pxlprint
