/*
 * Reads PNM (P1 to P6) and PNG pictures, from a file or from memory, into rows of a top-down
 * device-independent bitmap: 1-bit or 8-bit gray with a gray palette, or 24-bit blue-green-red. A
 * PictureReader holds its source in PictureBytes, either a memory span or a buffered FILE.
 * OpenBytes looks at the signature and hands over to OpenPnm or OpenPng, which fill the bitmap
 * header through Allocate. Rows then come in order through ReadPictureRows, which tracks the next
 * row, so a reader is opened once and read from top to bottom. PrintPicture reads bands of rows
 * and stretches each onto its share of the page, while DecodePicture and ReadPicture read a whole
 * picture into a Picture.
 */
#include "picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace pxlprint {

// ---- bytes ----

namespace {

// Size of the file buffer that Peek fills; Read bypasses it for the bytes the buffer lacks.
constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

// Copies up to n bytes and returns how many it got, fewer only at the end of the source. From a
// file it first empties the buffer, which holds bytes already peeked or the sniffed signature, and
// then reads the rest straight into the destination.
std::size_t PictureBytes::Read(std::uint8_t* to, std::size_t n) {
  if (!file) {
    // pos never passes size, so size - pos does not wrap.
    const std::size_t k = std::min(n, size - pos);
    if (k) std::memcpy(to, data + pos, k);
    pos += k;
    return k;
  }
  std::size_t done = 0;
  if (start < end) {
    done = std::min(n, end - start);
    std::memcpy(to, buffer.data() + start, done);
    start += done;
  }
  // Large reads go straight to the destination.
  if (done < n) done += std::fread(to + done, 1, n - done, file);
  return done;
}

// Returns the next byte as 0 to 255 without consuming it, or -1 at the end. A file refills its
// buffer only once the buffer is used up.
int PictureBytes::Peek() {
  if (!file) return pos < size ? data[pos] : -1;
  if (start == end) {
    buffer.resize(kReadBuffer);
    start = 0;
    end = std::fread(buffer.data(), 1, buffer.size(), file);
    if (end == 0) return -1;
  }
  return buffer[start];
}

// Consumes the byte Peek returned; at the end nothing moves and -1 comes back.
int PictureBytes::Get() {
  const int c = Peek();
  if (c < 0) return c;
  if (file) ++start;
  else ++pos;
  return c;
}

// The reader owns its libpng structures and its file. pngInfo is null when its creation failed,
// and libpng is then given no info to free.
PictureReader::~PictureReader() {
  if (png) png_destroy_read_struct(&png, pngInfo ? &pngInfo : nullptr, nullptr);
  if (bytes.file) std::fclose(bytes.file);
}

namespace {

// Sets up the bitmap header of a top-down picture of `bpp` bits; FALSE when
// too large.
bool Allocate(int width, int height, int bpp, PictureReader* r, std::string* error) {
  // The sides are checked before the stride is computed, so the products below start from bounded
  // numbers.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    *error = "the picture's size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported";
    return false;
  }
  // Rows are padded to a multiple of 4 bytes, as bitmaps require: 10 pixels at 24 bits are 240
  // bits, and (240 + 31) / 32 * 4 = 32 bytes; at 1 bit they take 4 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  if (stride * static_cast<std::size_t>(height) > kMaxPictureBytes) {
    *error = "the picture is too large";
    return false;
  }
  // 1-bit and 8-bit pictures carry 2 and 256 palette entries; 24-bit ones carry none.
  const std::size_t colors = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
  r->width = width;
  r->height = height;
  r->bpp = bpp;
  r->stride = stride;
  r->info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  // A negative height makes the bitmap top-down, so row 0 of the buffer is the top of the picture.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  std::memcpy(r->info.data(), &h, sizeof h);
  // Indexed pictures are gray ramps: 1-bit has 0 black and 1 white.
  for (std::size_t i = 0; i < colors; ++i) {
    // Entry i is gray i * 255 / (colors - 1): 0 and 255 for 1 bit, and i itself for 8 bits. The
    // fourth byte of each RGBQUAD stays 0 from assign.
    const auto g = static_cast<std::uint8_t>(i * 255 / (colors - 1));
    std::uint8_t* q = r->info.data() + sizeof h + i * sizeof(RGBQUAD);
    q[0] = q[1] = q[2] = g;
  }
  return true;
}

// Bytes not yet read from the source.
std::size_t Remaining(PictureBytes& b) {
  // From a file: its size less the position ftell gives, plus the buffered bytes not yet read,
  // since ftell is already past them. A failed stat or an odd position counts as nothing left,
  // which callers treat as a short file.
  if (!b.file) return b.size - b.pos;
  struct stat st{};
  const long at = std::ftell(b.file);
  if (fstat(fileno(b.file), &st) != 0 || at < 0 || st.st_size < at) return 0;
  return static_cast<std::size_t>(st.st_size - at) + (b.end - b.start);
}

// ---- PNM ----

bool Space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next header number; FALSE at the end or on anything but digits.
bool PnmNumber(PictureBytes& b, long* value) {
  // A comment runs to the end of its line; the loop then skips the newline with the other white
  // space and looks for more comments.
  for (;;) {
    while (Space(b.Peek())) b.Get();
    if (b.Peek() == '#') {
      while (b.Peek() >= 0 && b.Peek() != '\n') b.Get();
      continue;
    }
    break;
  }
  if (b.Peek() < '0' || b.Peek() > '9') return false;
  long v = 0;
  while (b.Peek() >= '0' && b.Peek() <= '9') {
    v = v * 10 + (b.Get() - '0');
    // Values over 1000000 fail at once, so v cannot overflow, and larger header values are
    // refused.
    if (v > 1000000) return false;
  }
  *value = v;
  return true;
}

// One plain-format bit (P1 bits may be written without separators).
bool PnmBit(PictureBytes& b, long* value) {
  // Skips white space and comments as PnmNumber does, then takes a single digit, so "0110" gives
  // four samples.
  while (Space(b.Peek()) || b.Peek() == '#') {
    if (b.Peek() == '#')
      while (b.Peek() >= 0 && b.Peek() != '\n') b.Get();
    else
      b.Get();
  }
  if (b.Peek() != '0' && b.Peek() != '1') return false;
  *value = b.Get() - '0';
  return true;
}

// The bytes one raw PNM row takes in the file.
std::size_t PnmRowBytes(const PictureReader& r) {
  const std::size_t w = static_cast<std::size_t>(r.width);
  // P4 packs 8 pixels per byte, rounded up per row; P5 and P6 have 1 or 3 samples of 1 byte, or of
  // 2 bytes when maxval exceeds 255. Example: P6, width 100, maxval 65535 gives 600 bytes.
  if (r.kind == '4') return (w + 7) / 8;
  return w * (r.kind == '6' ? 3 : 1) * (r.maxval > 255 ? 2 : 1);
}

bool OpenPnm(PictureReader* r, std::string* error) {
  PictureBytes& b = r->bytes;
  // The two Gets consume the P and the format digit that OpenBytes has already seen.
  b.Get();
  r->kind = static_cast<char>(b.Get());
  // maxval stays 1 for P1 and P4, whose headers have no maximum.
  long width = 0, height = 0, maxval = 1;
  const bool bitmap = r->kind == '1' || r->kind == '4';
  const bool color = r->kind == '3' || r->kind == '6';
  if (!PnmNumber(b, &width) || !PnmNumber(b, &height) || (!bitmap && !PnmNumber(b, &maxval))) {
    *error = "the PNM header is damaged";
    return false;
  }
  if (maxval < 1 || maxval > 65535) {
    *error = "the PNM maximum value " + std::to_string(maxval) + " is not supported";
    return false;
  }
  r->maxval = maxval;
  // Bitmaps become 1-bit, P3 and P6 24-bit, and P2 and P5 8-bit gray.
  if (!Allocate(static_cast<int>(width), static_cast<int>(height), bitmap ? 1 : color ? 24 : 8, r, error))
    return false;
  if (r->kind > '3') {
    b.Get();  // the single white-space byte before the samples
    // Dividing instead of multiplying compares the sizes without overflow, and a cut file is
    // refused before any row is read. PnmRowBytes is not zero here because Allocate refused a zero
    // width.
    if (Remaining(b) / PnmRowBytes(*r) < static_cast<std::size_t>(height)) {
      *error = "the PNM file is cut short";
      return false;
    }
  }
  return true;
}

// Scales a sample to 0 ... 255.
inline std::uint8_t Level(long v, long maxval) { return static_cast<std::uint8_t>(v * 255 / maxval); }

// Converts one row into row, whose padding ReadPictureRows has already cleared. Raw formats read
// whole rows; plain formats read sample by sample.
bool ReadPnmRow(PictureReader* r, std::uint8_t* row, std::vector<std::uint8_t>& scratch, std::string* error) {
  PictureBytes& b = r->bytes;
  const long width = r->width, maxval = r->maxval;
  const bool bitmap = r->kind == '1' || r->kind == '4';
  const bool color = r->kind == '3' || r->kind == '6';
  const int channels = color ? 3 : 1;
  if (r->kind > '3') {
    const std::size_t n = PnmRowBytes(*r);
    // Samples of one byte are read in place; two-byte samples through a row.
    std::uint8_t* to = row;
    // Two-byte samples take twice the room of the converted row, so they are read into scratch
    // first; one-byte samples fit where they end up.
    if (maxval > 255) {
      scratch.resize(n);
      to = scratch.data();
    }
    if (b.Read(to, n) != n) {
      *error = "the PNM file is cut short";
      return false;
    }
    if (bitmap) {
      // PBM's 1 is black; ours is white.
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    } else if (maxval > 255) {
      // Samples are big-endian pairs. Colour channels are written in reverse, red to the third
      // byte, to give blue-green-red order.
      for (long x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) {
          const std::size_t i = static_cast<std::size_t>(x * channels + c);
          const long v = (to[2 * i] << 8) | to[2 * i + 1];
          if (v > maxval) {
            *error = "the PNM samples are damaged or cut short";
            return false;
          }
          row[channels * x + (color ? 2 - c : 0)] = Level(v, maxval);
        }
    } else {
      // maxval 255 needs no scaling; for smaller maxima each byte is checked and scaled, e.g. 7 of
      // 15 becomes 7 * 255 / 15 = 119.
      if (maxval != 255) {
        for (std::size_t i = 0; i < n; ++i) {
          if (row[i] > maxval) {
            *error = "the PNM samples are damaged or cut short";
            return false;
          }
          row[i] = Level(row[i], maxval);
        }
      }
      // Red and blue of each pixel swap places for the bitmap's order.
      if (color)
        for (long x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    return true;
  }
  // Plain formats: each sample is one number, or one digit for P1.
  for (long x = 0; x < width; ++x) {
    long v[3] = {0, 0, 0};
    for (int c = 0; c < channels; ++c) {
      if (!(bitmap ? PnmBit(b, &v[c]) : PnmNumber(b, &v[c])) || v[c] > maxval) {
        *error = "the PNM samples are damaged or cut short";
        return false;
      }
    }
    if (bitmap) {
      // Only white bits are set: P1's 0 is white, and the row was cleared to 0, which is black, by
      // ReadPictureRows.
      if (!v[0]) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    } else if (color) {
      // c = 0 is red and goes to the third byte, giving blue-green-red order.
      for (int c = 0; c < 3; ++c) row[3 * x + 2 - c] = Level(v[c], maxval);
    } else {
      row[x] = Level(v[0], maxval);
    }
  }
  return true;
}

// ---- PNG ----

void ReadPngBytes(png_structp png, png_bytep to, png_size_t n) {
  auto* b = static_cast<PictureBytes*>(png_get_io_ptr(png));
  // A short read becomes a libpng error, which long-jumps to the setjmp armed by the caller of the
  // libpng read.
  if (b->Read(to, n) != n) png_error(png, "cut short");
}

// libpng reports errors by a long jump out of its reader; nothing with a
// destructor lives between the setjmp and the reads.
bool OpenPng(PictureReader* r, std::string* error) {
  // Both structures are kept in the reader, so its destructor frees them on every return below,
  // including those after a long jump.
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  r->pngInfo = r->png ? png_create_info_struct(r->png) : nullptr;
  if (!r->pngInfo) {
    *error = "out of memory";
    return false;
  }
  png_structp png = r->png;
  png_infop info = r->pngInfo;
  bool gray = false, interlaced = false;
  std::size_t rowBytes = 0;
  png_uint_32 w = 0, h = 0;
  // Errors in the header and transform calls below come back here with a non-zero value.
  if (setjmp(png_jmpbuf(png))) {
    *error = "the PNG file is damaged";
    return false;
  }
  png_set_read_fn(png, &r->bytes, ReadPngBytes);
  // libpng refuses larger sides while it reads the header.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  w = png_get_image_width(png, info);
  h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  // Only gray without transparency stays gray; gray with a transparent colour is widened to colour
  // so that it is laid on white like the rest.
  gray = !(type & PNG_COLOR_MASK_COLOR) && !png_get_valid(png, info, PNG_INFO_tRNS);
  interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // Everything becomes 8-bit gray or colour in the bitmap's blue, green, red
  // order; transparency is laid on white.
  png_set_strip_16(png);
  // 16-bit samples drop to 8 bits, and 1, 2 and 4-bit samples are spread to one byte each.
  png_set_packing(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (!gray && !(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_color_16 white{0, 255, 255, 255, 255};
  // Compositing on white removes the alpha channel, leaving 1 or 3 bytes a pixel.
  png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  if (!gray) png_set_bgr(png);
  if (interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rowBytes = png_get_rowbytes(png, info);
  // The transforms must leave exactly 1 or 3 bytes a pixel, or the rows would not match the bitmap
  // Allocate describes.
  if (static_cast<std::size_t>(w) * (gray ? 1 : 3) != rowBytes || rowBytes * h > kMaxPictureBytes) {
    *error = "the PNG picture's layout is not supported";
    return false;
  }
  if (!Allocate(static_cast<int>(w), static_cast<int>(h), gray ? 8 : 24, r, error)) return false;
  if (interlaced) {
    // The passes of an interlaced picture each cover the whole picture, so
    // it is decoded whole here.
    r->whole.resize(r->stride * h);
    // The second setjmp arms the jump for png_read_image, after the row pointers exist.
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = r->whole.data() + y * r->stride;
    if (!setjmp(png_jmpbuf(png))) {
      png_read_image(png, rows.data());
      return true;
    }
    *error = "the PNG file is damaged";
    return false;
  }
  return true;
}

// A picture already decoded whole is copied from row next on; otherwise rows are decoded one at a
// time into the band. Each call arms its own setjmp, because the one in OpenPng has returned.
bool ReadPngRows(PictureReader* r, int rows, std::uint8_t* out, std::string* error) {
  if (!r->whole.empty()) {
    std::memcpy(out, r->whole.data() + static_cast<std::size_t>(r->next) * r->stride,
                static_cast<std::size_t>(rows) * r->stride);
    return true;
  }
  png_structp png = r->png;
  if (setjmp(png_jmpbuf(png))) {
    *error = "the PNG file is damaged";
    return false;
  }
  // Each decoded row holds w times 1 or 3 bytes, within the stride, so the cleared padding stays
  // as it is.
  for (int i = 0; i < rows; ++i) png_read_row(png, out + static_cast<std::size_t>(i) * r->stride, nullptr);
  return true;
}

// From a file it reads up to 8 bytes into the buffer, with start and end around them, so the
// format readers see them again; from memory it only looks.
bool OpenBytes(PictureReader* r, std::string* error) {
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint8_t head[8] = {};
  std::size_t n = 0;
  // Look at the signature without consuming it.
  if (r->bytes.file) {
    n = std::fread(head, 1, sizeof head, r->bytes.file);
    r->bytes.buffer.assign(head, head + n);
    r->bytes.start = 0;
    r->bytes.end = n;
  } else {
    n = std::min(r->bytes.size, sizeof head);
    if (n) std::memcpy(head, r->bytes.data, n);
  }
  // PNG needs all 8 signature bytes; PNM needs P, a digit 1 to 6 and at least one more byte.
  if (n >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return OpenPng(r, error);
  if (n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return OpenPnm(r, error);
  *error = "not a PNM or PNG picture";
  return false;
}

// The fitted place of a picture on the page.
struct Placement {
  int x = 0, y = 0;
  long long w = 0, h = 0;
};

// Compares the page's and the picture's proportions by cross-multiplying in 64 bits. Example: page
// 4800 x 6600, picture 1000 x 500: 4800 * 500 is not more than 6600 * 1000, so the width fills the
// page, h = 4800 * 500 / 1000 = 2400, and y = (6600 - 2400) / 2 = 2100.
bool Fit(HDC hdc, const PictureReader& r, Placement* p, std::string* error) {
  const long long width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  if (width <= 0 || height <= 0) {
    *error = "the printer reports no page";
    return false;
  }
  // The largest size with the picture's proportions.
  long long w = width, h = height;
  if (width * r.height > height * r.width) {
    w = height * r.width / r.height;
  } else {
    h = width * r.height / r.width;
  }
  // A very thin picture is kept at least one device pixel wide and high.
  p->w = std::max(w, 1LL);
  p->h = std::max(h, 1LL);
  p->x = static_cast<int>((width - p->w) / 2);
  p->y = static_cast<int>((height - p->h) / 2);
  return true;
}

// The rows of one band: about this many bytes of bitmap.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

}  // namespace

// The file belongs to the reader from here on, and the reader's destructor closes it, also after a
// failure.
bool OpenPicture(const std::string& path, PictureReader* reader, std::string* error) {
  reader->bytes.file = std::fopen(path.c_str(), "rb");
  if (!reader->bytes.file) {
    *error = "cannot open " + path;
    return false;
  }
  if (!OpenBytes(reader, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

// Reads only the header; the file is closed when r goes out of scope.
bool CheckPicture(const std::string& path, std::string* error) {
  PictureReader r;
  return OpenPicture(path, &r, error);
}

// The data is used where it lies, so it must outlive the reader.
bool OpenPictureData(const std::uint8_t* data, std::size_t size, PictureReader* reader, std::string* error) {
  reader->bytes.data = data;
  reader->bytes.size = size;
  return OpenBytes(reader, error);
}

// Returns true without reading once every row has been read, and never reads past the last row.
bool ReadPictureRows(PictureReader* r, int rows, std::uint8_t* out, std::string* error) {
  rows = std::min(rows, r->height - r->next);
  if (rows <= 0) return true;
  // Plain PNM bits are set one by one; everything else writes its samples
  // whole and leaves only the padding of each row.
  if (r->kind >= '1' && r->kind <= '3') {
    // Plain PNM only ORs in bits, so the band is cleared whole.
    std::memset(out, 0, static_cast<std::size_t>(rows) * r->stride);
  } else {
    // used is the bytes of pixels in a row, e.g. 10 pixels at 1 bit take 2; only the rest of the
    // stride is cleared.
    const std::size_t used = (static_cast<std::size_t>(r->width) * r->bpp + 7) / 8;
    for (int i = 0; i < rows; ++i)
      std::memset(out + static_cast<std::size_t>(i) * r->stride + used, 0, r->stride - used);
  }
  bool ok = true;
  if (r->kind == 0) {
    ok = ReadPngRows(r, rows, out, error);
  } else {
    std::vector<std::uint8_t> scratch;
    for (int i = 0; ok && i < rows; ++i)
      ok = ReadPnmRow(r, out + static_cast<std::size_t>(i) * r->stride, scratch, error);
  }
  // next advances even after a failure; callers stop at the first failure.
  r->next += rows;
  return ok;
}

// Reads the picture band by band and stretches each band onto its proportional slice of the fitted
// place, so only a band of bitmap is held at a time.
bool PrintPicture(HDC hdc, const std::string& path, std::string* error) {
  PictureReader r;
  if (!OpenPicture(path, &r, error)) return false;
  Placement p;
  if (!Fit(hdc, r, &p, error)) return false;
  // A band covers at least one row of the page, so that no band is lost
  // when the picture is made smaller.
  const long long perPageRow = (r.height + p.h - 1) / p.h;
  // Example: 10000 rows fitted into 2000 device rows give perPageRow 5, so each band covers at
  // least one device row. Bands are also grown to about kBandBytes and never exceed the picture.
  const int bandRows = static_cast<int>(std::min<long long>(
      r.height, std::max<long long>({1, perPageRow, static_cast<long long>(kBandBytes / r.stride)})));
  std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRows) * r.stride);
  std::vector<std::uint8_t> info = r.info;
  for (int top = 0; top < r.height; top += bandRows) {
    const int rows = std::min(bandRows, r.height - top);
    if (!ReadPictureRows(&r, rows, band.data(), error)) {
      *error = path + ": " + *error;
      return false;
    }
    // Each band edge is mapped by the same rounding, so consecutive bands meet without gaps or
    // overlap.
    const long long y0 = p.y + top * p.h / r.height, y1 = p.y + (top + rows) * p.h / r.height;
    // A band that maps to no device rows is still read, then skipped.
    if (y1 == y0) continue;
    const LONG height = -rows;
    // The copied header's height is set to -rows so it describes just this top-down band.
    std::memcpy(info.data() + offsetof(BITMAPINFOHEADER, biHeight), &height, sizeof height);
    // StretchDIBits returns the number of scan lines drawn; zero or less counts as refused.
    if (StretchDIBits(hdc, p.x, static_cast<int>(y0), static_cast<int>(p.w), static_cast<int>(y1 - y0), 0, 0, r.width,
                      rows, band.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                      SRCCOPY) <= 0) {
      *error = "the printer did not take the picture";
      return false;
    }
  }
  return true;
}

// Decodes a whole picture held in memory; the bits start zeroed and are filled by one
// ReadPictureRows call.
bool DecodePicture(const std::vector<std::uint8_t>& data, Picture* out, std::string* error) {
  PictureReader r;
  if (!OpenPictureData(data.data(), data.size(), &r, error)) return false;
  out->bits.assign(r.stride * static_cast<std::size_t>(r.height), 0);
  if (!ReadPictureRows(&r, r.height, out->bits.data(), error)) return false;
  out->info = r.info;
  out->width = r.width;
  out->height = r.height;
  return true;
}

// As DecodePicture, but from a file, with the path put before a read error.
bool ReadPicture(const std::string& path, Picture* out, std::string* error) {
  PictureReader r;
  if (!OpenPicture(path, &r, error)) return false;
  out->bits.assign(r.stride * static_cast<std::size_t>(r.height), 0);
  if (!ReadPictureRows(&r, r.height, out->bits.data(), error)) {
    *error = path + ": " + *error;
    return false;
  }
  out->info = r.info;
  out->width = r.width;
  out->height = r.height;
  return true;
}

}  // namespace pxlprint
