// Vector-mode image pages through the driver module: a full 600-dpi Letter
// page (5100 x 6600 gray pixels) of a scanned-document-like image (white
// paper, lines of black "text") and of a photo-like one (smooth shading with
// grain). Counters: pages per second, bytes emitted per page and the PackBits
// compression ratio (raw image bytes / bytes sent). The PackBits benchmark
// codes the same rows with our coder and with libtiff's PackBits in one run
// and reports the time ratio ours / libtiff.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_printer.h"
#include "ddi/host.h"
#include "ddi/objects.h"
#include "draw.h"
#include "printsettings/pxldevmode.h"
#include "settings_record.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"

namespace {

constexpr LONG kWidth = 5100;
constexpr LONG kHeight = 6600;
constexpr char16_t kPrinter[] = u"Bench Draw";
HANDLE g_printer = nullptr;

// Text lines start every 100 rows from row 300 and are 50 rows tall; words are 40 to 239 pixels
// wide with 30-pixel gaps, stay inside the 300-pixel margins, and about two thirds of their pixels
// get a dark value from 0 to 39. The fixed seed gives the same page on every run.
std::vector<BYTE> DocumentImage() {
  std::vector<BYTE> img(static_cast<std::size_t>(kWidth) * kHeight, 0xFF);
  std::mt19937 rng(1);
  for (LONG line = 300; line + 60 < kHeight - 300; line += 100)
    for (LONG x = 300; x < kWidth - 300;) {
      const LONG word = 40 + static_cast<LONG>(rng() % 200);
      for (LONG y = line; y < line + 50; ++y)
        for (LONG i = x; i < x + word && i < kWidth - 300; ++i)
          if (rng() % 3) img[static_cast<std::size_t>(y) * kWidth + i] = static_cast<BYTE>(rng() % 40);
      x += word + 30;
    }
  return img;
}

// The value rises by one every 24 columns and every 32 rows and wraps at 200, plus 0 to 7 of
// noise, so it never exceeds 206; for example x = 48, y = 64 gives 2 + 2 = 4 before noise.
std::vector<BYTE> PhotoImage() {
  std::vector<BYTE> img(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 rng(2);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x)
      img[static_cast<std::size_t>(y) * kWidth + x] = static_cast<BYTE>((x / 24 + y / 32) % 200 + rng() % 8);
  return img;
}

// Both statics are built on the first call, whichever kind is asked for, so the first benchmark
// pays for generating two 33,660,000-byte images (5100 x 6600, one byte per pixel); kind 0 returns
// the document page and any other value the photo.
const std::vector<BYTE>& Image(int kind) {
  static const std::vector<BYTE> doc = DocumentImage();
  static const std::vector<BYTE> photo = PhotoImage();
  return kind == 0 ? doc : photo;
}

PXLDEVMODE VectorLetter() { return LetterRecord(); }

using PFN_StretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                                RECTL*, POINTL*, ULONG);

void BM_PrintImagePage(benchmark::State& state) {
  const std::vector<BYTE>& img = Image(static_cast<int>(state.range(0)));
  mfp::ddi::Driver* driver = mfp::ddi::LoadDriver(MFP_BIN_DIR "/libpxlrend.so");
  if (!driver) {
    state.SkipWithError("driver not loaded");
    return;
  }
  const PXLDEVMODE dm = VectorLetter();
  // The settings are stored under the printer name before EnableDevice, which is given that same
  // name.
  mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm);
  mfp::ddi::Device* dev = mfp::ddi::EnableDevice(driver, g_printer, nullptr, kPrinter);
  mfp::ddi::EnableSurface(dev);
  // The image buffer is passed as the bitmap's bits with a row stride of kWidth bytes, 8 bits per
  // pixel, rows top-down.
  HSURF hs = reinterpret_cast<HSURF>(
      EngCreateBitmap({kWidth, kHeight}, kWidth, BMF_8BPP, BMF_TOPDOWN, const_cast<BYTE*>(img.data())));
  SURFOBJ* src = EngLockSurface(hs);
  auto stretch = reinterpret_cast<PFN_StretchBlt>(mfp::ddi::DriverEntry(driver, INDEX_DrvStretchBlt));
  SURFOBJ* page = mfp::ddi::DeviceSurface(dev);
  // The destination is the whole device surface while the source is the whole image, so the image
  // is scaled to the page with HALFTONE stretching.
  RECTL dst = {0, 0, page->sizlBitmap.cx, page->sizlBitmap.cy};
  RECTL srcRect = {0, 0, kWidth, kHeight};
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The write counters are reset on each iteration, so `bytes` holds the output of the last page
    // only.
    mfp::ddi::ResetPrinterWriteStats(16384);
    mfp::ddi::StartDoc(dev, u"bench");
    mfp::ddi::StartPage(dev);
    stretch(page, src, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &srcRect, nullptr, HALFTONE);
    mfp::ddi::SendPage(dev);
    mfp::ddi::EndDoc(dev);
    bytes = mfp::ddi::GetPrinterWriteStats().bytes;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes);
  // The ratio divides the raw pixel bytes by everything the job wrote, headers included; for
  // example 33,660,000 raw bytes against 3,366,000 sent gives 10.
  state.counters["packbits_ratio"] = static_cast<double>(img.size()) / static_cast<double>(bytes);
  EngDeleteSurface(hs);
  mfp::ddi::DisableDevice(dev);
  mfp::ddi::UnloadDriver(driver);
}
// Argument 0 prints the document image and 1 the photo; the argument is labelled "photo", so
// photo:0 is the document page.
BENCHMARK(BM_PrintImagePage)->Arg(0)->Arg(1)->ArgNames({"photo"})->Unit(benchmark::kMillisecond);

// libtiff's PackBits on the same rows, written to a TIFF in memory.
struct MemFile {
  // Holds the whole TIFF file in memory; `pos` is the cursor that writes and seeks move.
  std::vector<char> data;
  toff_t pos = 0;
};
tsize_t MemRead(thandle_t, tdata_t, tsize_t) { return 0; }
tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemFile*>(h);
  // A write past the end grows the buffer, and a gap left by seeking beyond the end is filled with
  // zero bytes by resize.
  if (f->pos + n > f->data.size()) f->data.resize(f->pos + n);
  std::memcpy(f->data.data() + f->pos, buf, n);
  f->pos += n;
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemFile*>(h);
  f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->data.size() + off;
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 reports that the file cannot be mapped.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

// Each row is its own strip, so every row is coded on its own, as OurPackBits does. Only the strip
// writes are timed, not opening, setting tags or TIFFClose.
double TiffPackBits(const std::vector<BYTE>& img) {
  MemFile f;
  TIFF* t = TIFFClientOpen("mem", "w", &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  const auto start = std::chrono::steady_clock::now();
  for (LONG y = 0; y < kHeight; ++y)
    TIFFWriteEncodedStrip(t, static_cast<tstrip_t>(y), const_cast<BYTE*>(img.data()) + static_cast<std::size_t>(y) * kWidth, kWidth);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  TIFFClose(t);
  return s;
}

double OurPackBits(const std::vector<BYTE>& img, std::size_t* out) {
  // The output buffer is sized once from PackBitsBound and reused for every row; `total` sums the
  // coded sizes of all rows.
  std::vector<BYTE> buf(PackBitsBound(kWidth));
  const auto start = std::chrono::steady_clock::now();
  std::size_t total = 0;
  for (LONG y = 0; y < kHeight; ++y)
    total += PackBits(img.data() + static_cast<std::size_t>(y) * kWidth, kWidth, buf.data(), static_cast<ULONG>(buf.size()));
  *out = total;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PackBitsAgainstLibtiff(benchmark::State& state) {
  const std::vector<BYTE>& img = Image(static_cast<int>(state.range(0)));
  double ours = 0, theirs = 0;
  std::size_t packed = 0;
  // Times add up over all iterations, so the ratio is of the totals, while `packed` keeps the
  // sizes from the last iteration.
  for (auto _ : state) {
    ours += OurPackBits(img, &packed);
    theirs += TiffPackBits(img);
  }
  // Above 1 means our coder took longer than libtiff's.
  state.counters["ratio_ours_over_libtiff"] = ours / theirs;
  state.counters["compression"] = static_cast<double>(img.size()) / static_cast<double>(packed);
}
BENCHMARK(BM_PackBitsAgainstLibtiff)->Arg(0)->Arg(1)->ArgNames({"photo"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A null handler silences libtiff's warnings.
  TIFFSetWarningHandler(nullptr);
  std::string root;
  // g_printer's address is passed so the handle the benchmarks give EnableDevice is stored in it.
  return mfp::bench::RunWithPrinter(argc, argv, "bench-draw", kPrinter, &g_printer, &root);
}
