// Pictures the print command prints: PNM (P1 to P6) and PNG files read into
// a device-independent bitmap (1-bit, 8-bit gray or 24-bit colour, top-down).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace pxlprint {

struct Picture {
  std::vector<std::uint8_t> info;  // BITMAPINFOHEADER and colour table
  std::vector<std::uint8_t> bits;  // rows padded to 4 bytes, top row first
  int width = 0;
  int height = 0;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// The largest picture side accepted, and the largest picture in bytes.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;

// Reads a picture from its bytes, recognised by its signature. FALSE with
// `error` set for anything else, a damaged file or an oversized picture.
bool DecodePicture(const std::vector<std::uint8_t>& data, Picture* out, std::string* error);
bool ReadPicture(const std::string& path, Picture* out, std::string* error);

}  // namespace pxlprint
