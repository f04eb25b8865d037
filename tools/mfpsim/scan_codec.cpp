/*
 * Converts page bitmaps to and from the machine's two scan codings: JBIG through jbig-kit, and
 * Modified Huffman through libtiff's CCITT Group 3 codec. Modified Huffman goes through a TIFF
 * held in memory. Encoding writes scanlines and reads back the one raw strip; SimMhPeer wraps
 * coded bytes as that strip and reads them decoded. Bits are reversed at that boundary because the
 * TIFF uses most-significant-first fill order. SimReadPbm loads plain (P1) or raw (P4) PBM pages
 * into the same bitmap layout of (width+7)/8 bytes per line.
 */
#include "scan_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <jbig.h>
}

namespace {

// --- a TIFF file in memory for libtiff -------------------------------------

struct MemFile {
  // Bytes of the whole TIFF file; `at` is the current offset that read, write and seek share.
  std::vector<BYTE> data;
  toff_t at = 0;
};

// A read at or past the end returns 0; otherwise at most the remaining bytes are copied.
tsize_t MemRead(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  if (f->at >= f->data.size()) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(size), f->data.size() - f->at);
  std::memcpy(buffer, f->data.data() + f->at, n);
  f->at += n;
  return static_cast<tsize_t>(n);
}
// Writing past the end grows the buffer, so libtiff can write anywhere it has seeked to.
tsize_t MemWrite(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  if (f->at + static_cast<size_t>(size) > f->data.size()) f->data.resize(f->at + static_cast<size_t>(size));
  std::memcpy(f->data.data() + f->at, buffer, static_cast<size_t>(size));
  f->at += static_cast<size_t>(size);
  return size;
}
// Any whence other than SEEK_SET or SEEK_CUR is taken as SEEK_END.
toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemFile*>(h);
  if (whence == SEEK_SET) f->at = offset;
  else if (whence == SEEK_CUR) f->at += offset;
  else f->at = f->data.size() + offset;
  return f->at;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 tells libtiff the file cannot be memory-mapped, so it uses MemRead instead.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* OpenMem(MemFile* f, const char* mode) {
  return TIFFClientOpen("page", mode, f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// ROWSPERSTRIP equal to the height makes the page one strip, which the code below reads as strip
// 0. MINISWHITE makes a 1 bit black, as in PBM.
void SetG3Fields(TIFF* tif, DWORD width, DWORD height, bool fillBits) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, fillBits ? GROUP3OPT_FILLBITS : 0);
}

// Sets a null warning handler once per process, so libtiff warnings are not printed; errors keep
// libtiff's handler.
void QuietTiff() {
  static bool done = false;
  if (done) return;
  done = true;
  TIFFSetWarningHandler(nullptr);
}

// jbig-kit output callback: each piece of coded data is appended to the vector passed as `file`.
void CollectJbig(unsigned char* start, size_t length, void* file) {
  auto* out = static_cast<std::vector<BYTE>*>(file);
  out->insert(out->end(), start, start + length);
}

}  // namespace

// Each line is padded to whole bytes: width 1700 gives 213 bytes, the last 4 bits unused. All bits
// start at 0, which is white.
SimBitmap SimBlankBitmap(DWORD width, DWORD height) {
  SimBitmap b;
  b.width = width;
  b.height = height;
  b.lineBytes = (width + 7) / 8;
  b.bits.assign(static_cast<size_t>(b.lineBytes) * height, 0);
  return b;
}

// Mirrors the bit order inside each byte: 0x01 becomes 0x80 and 0x0B becomes 0xD0.
void SimReverseBits(std::vector<BYTE>* bytes) {
  for (BYTE& b : *bytes) {
    BYTE r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<BYTE>(r | ((b >> i) & 1) << (7 - i));
    b = r;
  }
}

// The pixels are copied because jbg_enc_init takes non-const plane pointers. Zero layers means a
// single resolution. A stripe height of page.height puts the whole page in one stripe. twoLine
// picks the two-line template instead of the three-line one.
std::vector<BYTE> SimEncodeJbig(const SimBitmap& page, bool twoLine) {
  std::vector<BYTE> out;
  std::vector<BYTE> copy = page.bits;
  unsigned char* planes[1] = {copy.data()};
  jbg_enc_state s;
  jbg_enc_init(&s, page.width, page.height, 1, planes, CollectJbig, &out);
  jbg_enc_layers(&s, 0);
  jbg_enc_options(&s, JBG_ILEAVE | JBG_SMID, twoLine ? JBG_LRLTWO : 0, page.height, 0, 0);
  jbg_enc_out(&s);
  jbg_enc_free(&s);
  return out;
}

bool SimDecodeJbigPeer(const std::vector<BYTE>& coded, SimBitmap* page) {
  jbg_dec_state s;
  jbg_dec_init(&s);
  size_t used = 0;
  std::vector<BYTE> copy = coded;
  // Anything other than JBG_EOK fails, including JBG_EAGAIN for data that ends before the page is
  // complete.
  const int result = jbg_dec_in(&s, copy.data(), copy.size(), &used);
  if (result != JBG_EOK) {
    jbg_dec_free(&s);
    return false;
  }
  *page = SimBlankBitmap(static_cast<DWORD>(jbg_dec_getwidth(&s)), static_cast<DWORD>(jbg_dec_getheight(&s)));
  // The decoded plane is copied directly, since jbig-kit also stores (width+7)/8 bytes per line
  // with the most significant bit first.
  std::memcpy(page->bits.data(), jbg_dec_getimage(&s, 0), page->bits.size());
  jbg_dec_free(&s);
  return true;
}

// Returns an empty vector when any libtiff step fails. fillBits pads each end-of-line code to a
// byte boundary. rtc chooses whether the page ends with the return-to-control sequence.
std::vector<BYTE> SimEncodeMh(const SimBitmap& page, bool fillBits, bool rtc) {
  QuietTiff();
  MemFile file;
  TIFF* tif = OpenMem(&file, "w");
  if (!tif) return {};
  SetG3Fields(tif, page.width, page.height, fillBits);
  TIFFSetField(tif, TIFFTAG_FAXMODE, rtc ? FAXMODE_CLASSIC : FAXMODE_NORTC);
  std::vector<BYTE> row(page.lineBytes);
  for (DWORD y = 0; y < page.height; ++y) {
    std::memcpy(row.data(), page.bits.data() + static_cast<size_t>(y) * page.lineBytes, page.lineBytes);
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
      TIFFClose(tif);
      return {};
    }
  }
  TIFFClose(tif);

  file.at = 0;
  tif = OpenMem(&file, "r");
  if (!tif) return {};
  // Reading the TIFF back yields the coded strip without the TIFF headers around it.
  std::vector<BYTE> coded(static_cast<size_t>(TIFFRawStripSize(tif, 0)));
  const tsize_t n = TIFFReadRawStrip(tif, 0, coded.data(), static_cast<tsize_t>(coded.size()));
  TIFFClose(tif);
  if (n < 0) return {};
  coded.resize(static_cast<size_t>(n));
  SimReverseBits(&coded);  // written most significant bit first
  return coded;
}

struct SimMhPeer {
  MemFile file;
  TIFF* tif = nullptr;
  DWORD width = 0;
  DWORD height = 0;
};

// The caller owns the returned peer and must release it with SimMhPeerClose. Its TIFF reads from
// `file`, so the two live and die together.
SimMhPeer* SimMhPeerOpen(const std::vector<BYTE>& coded, DWORD width, DWORD height) {
  QuietTiff();
  auto* peer = new SimMhPeer;
  peer->width = width;
  peer->height = height;
  // A TIFF whose one strip is the coded page, bits reversed into the
  // file's most-significant-first order.
  TIFF* w = OpenMem(&peer->file, "w");
  if (!w) {
    delete peer;
    return nullptr;
  }
  SetG3Fields(w, width, height, false);
  std::vector<BYTE> strip = coded;
  SimReverseBits(&strip);
  TIFFWriteRawStrip(w, 0, strip.data(), static_cast<tsize_t>(strip.size()));
  TIFFClose(w);
  peer->file.at = 0;
  peer->tif = OpenMem(&peer->file, "r");
  if (!peer->tif) {
    delete peer;
    return nullptr;
  }
  return peer;
}

bool SimMhPeerDecode(SimMhPeer* peer, std::vector<BYTE>* out) {
  // The output holds the whole page at (width+7)/8 bytes per line; a negative libtiff result means
  // failure.
  const size_t size = static_cast<size_t>((peer->width + 7) / 8) * peer->height;
  out->resize(size);
  return TIFFReadEncodedStrip(peer->tif, 0, out->data(), static_cast<tsize_t>(size)) >= 0;
}

// A null peer is ignored; the TIFF is closed before the memory file it reads is deleted.
void SimMhPeerClose(SimMhPeer* peer) {
  if (!peer) return;
  if (peer->tif) TIFFClose(peer->tif);
  delete peer;
}

bool SimReadPbm(const std::string& path, SimBitmap* page, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  auto skipSpace = [&] {
    for (;;) {
      while (at < file.size() && std::isspace(static_cast<unsigned char>(file[at]))) ++at;
      if (at < file.size() && file[at] == '#') {
        while (at < file.size() && file[at] != '\n') ++at;
        continue;
      }
      return;
    }
  };
  auto number = [&](DWORD* value) {
    skipSpace();
    DWORD v = 0;
    size_t digits = 0;
    // Numbers of six or more digits are refused, since reading stops at six digits and the return
    // needs fewer; 99999 is the largest accepted.
    while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])) && digits < 6) {
      v = v * 10 + static_cast<DWORD>(file[at++] - '0');
      ++digits;
    }
    *value = v;
    return digits > 0 && digits < 6;
  };
  if (file.size() < 2 || file[0] != 'P' || (file[1] != '1' && file[1] != '4')) {
    *error = path + " is not a PBM file";
    return false;
  }
  const bool raw = file[1] == '4';
  at = 2;
  DWORD width = 0;
  DWORD height = 0;
  if (!number(&width) || !number(&height) || width == 0 || height == 0 || width > 20000 || height > 20000) {
    *error = path + ": bad PBM size";
    return false;
  }
  *page = SimBlankBitmap(width, height);
  if (raw) {
    // P4 allows exactly one white-space byte before the data, so a comment there is not skipped.
    ++at;  // the one white space after the height
    const size_t need = page->bits.size();
    if (file.size() < at + need) {
      *error = path + ": PBM data cut short";
      return false;
    }
    std::memcpy(page->bits.data(), file.data() + at, need);
    // Clears the padding bits of each line's last byte: width 3 keeps the top 3 bits (0xE0), while
    // a width that is a multiple of 8 keeps all of them (0xFF).
    const BYTE mask = static_cast<BYTE>(0xFF00 >> (width % 8 ? width % 8 : 8));
    for (DWORD y = 0; y < height; ++y) page->bits[static_cast<size_t>(y) * page->lineBytes + page->lineBytes - 1] &= mask;
    return true;
  }
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      skipSpace();
      if (at >= file.size() || (file[at] != '0' && file[at] != '1')) {
        *error = path + ": PBM data cut short";
        return false;
      }
      // In P1 a '1' is black; white space and comments may separate pixels.
      if (file[at++] == '1') SimSetPixel(*page, x, y);
    }
  }
  return true;
}
