#include "picture.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace pxlprint {

namespace {

// Sets up an empty top-down picture of `bpp` bits; FALSE when too large.
bool Allocate(int width, int height, int bpp, Picture* out, std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    *error = "the picture's size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported";
    return false;
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  if (stride * static_cast<std::size_t>(height) > kMaxPictureBytes) {
    *error = "the picture is too large";
    return false;
  }
  const std::size_t colors = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
  out->width = width;
  out->height = height;
  out->info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  std::memcpy(out->info.data(), &h, sizeof h);
  // Indexed pictures are gray ramps: 1-bit has 0 black and 1 white.
  for (std::size_t i = 0; i < colors; ++i) {
    const auto g = static_cast<std::uint8_t>(i * 255 / (colors - 1));
    std::uint8_t* q = out->info.data() + sizeof h + i * sizeof(RGBQUAD);
    q[0] = q[1] = q[2] = g;
  }
  out->bits.assign(stride * static_cast<std::size_t>(height), 0);
  return true;
}

std::size_t Stride(const Picture& p) { return p.bits.size() / static_cast<std::size_t>(p.height); }

// ---- PNM ----

struct PnmReader {
  const std::vector<std::uint8_t>& d;
  std::size_t pos = 2;
  // The next header number; FALSE at the end or on anything but digits.
  bool Number(long* value) {
    for (;;) {
      while (pos < d.size() && std::strchr(" \t\r\n", d[pos])) ++pos;
      if (pos < d.size() && d[pos] == '#') {
        while (pos < d.size() && d[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    if (pos >= d.size() || d[pos] < '0' || d[pos] > '9') return false;
    long v = 0;
    while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9') {
      v = v * 10 + (d[pos++] - '0');
      if (v > 1000000) return false;
    }
    *value = v;
    return true;
  }
  // One plain-format sample (P1 bits may be written without separators).
  bool Bit(long* value) {
    while (pos < d.size() && (std::strchr(" \t\r\n", d[pos]) || d[pos] == '#')) {
      if (d[pos] == '#')
        while (pos < d.size() && d[pos] != '\n') ++pos;
      else
        ++pos;
    }
    if (pos >= d.size() || (d[pos] != '0' && d[pos] != '1')) return false;
    *value = d[pos++] - '0';
    return true;
  }
};

bool DecodePnm(const std::vector<std::uint8_t>& d, Picture* out, std::string* error) {
  const char kind = static_cast<char>(d[1]);
  PnmReader r{d};
  long width = 0, height = 0, maxval = 1;
  const bool bitmap = kind == '1' || kind == '4';
  const bool color = kind == '3' || kind == '6';
  const bool plain = kind <= '3';
  if (!r.Number(&width) || !r.Number(&height) || (!bitmap && !r.Number(&maxval))) {
    *error = "the PNM header is damaged";
    return false;
  }
  if (maxval < 1 || maxval > 65535) {
    *error = "the PNM maximum value " + std::to_string(maxval) + " is not supported";
    return false;
  }
  if (!Allocate(static_cast<int>(width), static_cast<int>(height), bitmap ? 1 : color ? 24 : 8, out, error))
    return false;
  if (!plain) ++r.pos;  // the single white-space byte before the samples
  const std::size_t stride = Stride(*out);
  const int channels = color ? 3 : 1;
  const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
  if (!plain) {
    const std::size_t rowBytes =
        bitmap ? (static_cast<std::size_t>(width) + 7) / 8 : static_cast<std::size_t>(width) * channels * sampleBytes;
    if (r.pos > d.size() || (d.size() - r.pos) / rowBytes < static_cast<std::size_t>(height)) {
      *error = "the PNM file is cut short";
      return false;
    }
  }
  auto sample = [&](long* v) {
    if (plain) return bitmap ? r.Bit(v) : r.Number(v);
    if (sampleBytes == 2) {
      *v = (d[r.pos] << 8) | d[r.pos + 1];
      r.pos += 2;
    } else {
      *v = d[r.pos++];
    }
    return true;
  };
  for (long y = 0; y < height; ++y) {
    std::uint8_t* row = out->bits.data() + static_cast<std::size_t>(y) * stride;
    if (bitmap && !plain) {
      // PBM's 1 is black; ours is white.
      const std::size_t n = (static_cast<std::size_t>(width) + 7) / 8;
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(~d[r.pos + i]);
      r.pos += n;
      continue;
    }
    for (long x = 0; x < width; ++x) {
      long v[3] = {0, 0, 0};
      for (int c = 0; c < channels; ++c) {
        if (!sample(&v[c]) || v[c] > maxval) {
          *error = "the PNM samples are damaged or cut short";
          return false;
        }
      }
      if (bitmap) {
        if (!v[0]) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      } else if (color) {
        for (int c = 0; c < 3; ++c) row[3 * x + 2 - c] = static_cast<std::uint8_t>(v[c] * 255 / maxval);
      } else {
        row[x] = static_cast<std::uint8_t>(v[0] * 255 / maxval);
      }
    }
  }
  return true;
}

// ---- PNG ----

struct PngSource {
  const std::vector<std::uint8_t>* data;
  std::size_t pos;
};

void ReadPngBytes(png_structp png, png_bytep to, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->data->size() - s->pos) png_error(png, "cut short");
  std::memcpy(to, s->data->data() + s->pos, n);
  s->pos += n;
}

// libpng reports errors by a long jump out of its reader; nothing with a
// destructor lives between the setjmp and the reads.
bool DecodePng(const std::vector<std::uint8_t>& d, Picture* out, std::string* error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "out of memory";
    return false;
  }
  PngSource source{&d, 0};
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> pixels;
  bool gray = false;
  png_uint_32 w = 0, h = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = "the PNG file is damaged";
    return false;
  }
  png_set_read_fn(png, &source, ReadPngBytes);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  w = png_get_image_width(png, info);
  h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  gray = !(type & PNG_COLOR_MASK_COLOR) && !png_get_valid(png, info, PNG_INFO_tRNS);
  // Everything becomes 8-bit gray or RGB; transparency is laid on white.
  png_set_strip_16(png);
  png_set_packing(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (!gray && !(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_color_16 white{0, 255, 255, 255, 255};
  png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (static_cast<std::size_t>(w) * (gray ? 1 : 3) != rowBytes || rowBytes * h > kMaxPictureBytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = "the PNG picture's layout is not supported";
    return false;
  }
  pixels.resize(rowBytes * h);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  if (!Allocate(static_cast<int>(w), static_cast<int>(h), gray ? 8 : 24, out, error)) return false;
  const std::size_t stride = Stride(*out);
  for (png_uint_32 y = 0; y < h; ++y) {
    std::uint8_t* row = out->bits.data() + y * stride;
    const std::uint8_t* from = pixels.data() + y * rowBytes;
    if (gray) {
      std::memcpy(row, from, rowBytes);
    } else {
      for (png_uint_32 x = 0; x < w; ++x) {
        row[3 * x] = from[3 * x + 2];
        row[3 * x + 1] = from[3 * x + 1];
        row[3 * x + 2] = from[3 * x];
      }
    }
  }
  return true;
}

}  // namespace

bool DecodePicture(const std::vector<std::uint8_t>& data, Picture* out, std::string* error) {
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0) return DecodePng(data, out, error);
  if (data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return DecodePnm(data, out, error);
  *error = "not a PNM or PNG picture";
  return false;
}

bool ReadPicture(const std::string& path, Picture* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (size < 0 || static_cast<std::size_t>(size) > kMaxPictureBytes * 4) {
    *error = path + " is too large";
    return false;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
    *error = "cannot read " + path;
    return false;
  }
  if (!DecodePicture(data, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace pxlprint
