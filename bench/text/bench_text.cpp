// A full Letter page of text at 600 dpi printed through the driver module's
// DrvTextOut: 64 lines of 90 characters of pseudo-random English-like words
// in Liberation Sans at 10 pt, one string per line, made by the engine
// stand-in. Three ways: TrueType (the face's outlines downloaded, text mode
// 1), bitmap (the engine's 600-dpi glyph bitmaps downloaded, text mode 0) and
// raster mode (the engine draws the glyphs into the page bitmap with
// EngTextOut, the page goes out as an image).
//
// BM_TextPage: pages per second of a whole one-page job, the milliseconds of
// the page spent in DrvTextOut, the bytes of the job; then, from one
// two-page job parsed with the dump's reader outside the timed loop, the
// bytes, Text operators and downloaded characters of each page. In the
// download ways, second_page_smaller is 1 when the second page, whose
// characters are mostly downloaded already, costs fewer bytes than the first.
//
// BM_TextAgainstCairo: the same lines drawn in the same run by the peer,
// Cairo over FreeType (cairo-ft, same face, same size, same glyph origins,
// no hinting, no antialiasing) into a 1-bit image of the page's size. The
// ratios are ours / Cairo: text_ratio compares the DrvTextOut calls with
// Cairo's glyph drawing, page_ratio the whole job (page start, text, page
// output) with Cairo's clearing and drawing of its page. For raster mode,
// ink_ratio is the inked pixels of our page over Cairo's, a check that both
// draw the same text.
//
// Run: cmake -S . -B build-bench -DMFP_BENCH=ON -DCMAKE_BUILD_TYPE=Release &&
//      cmake --build build-bench --target bench_text && build-bench/bin/bench_text
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_printer.h"
#include "ddi/host.h"
#include "ddi/objects.h"
#include "ddi/text.h"
#include "parse.h"
#include "printsettings/pxldevmode.h"
#include "settings_record.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"

namespace {

constexpr char kFacePath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr double kEmPixels = 10.0 * 600.0 / 72.0;  // 10 pt at 600 dpi
constexpr int kLines = 64;
constexpr std::size_t kColumns = 90;
constexpr LONG kLeft = 300;
constexpr LONG kPitch = 98;  // a little under 12 pt, so that 64 lines fit the printable height
constexpr char16_t kPrinter[] = u"Bench Text";
constexpr MIX kCopyPen = 0x0D0D;

enum Way { kTrueType, kBitmap, kRaster };

HANDLE g_printer = nullptr;
std::string g_root;

using PFN_TextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                             MIX);

// English-like words from syllables: an onset, a vowel group and a coda,
// with sentences that start with a capital and end with a full stop.
constexpr std::array<std::string_view, 30> kOnsets = {
    "", "", "", "b", "c", "d", "f", "g", "h", "l", "m", "n", "p", "r", "s",
    "t", "w", "v", "th", "st", "ch", "sh", "pr", "tr", "br", "gr", "pl", "cl", "wh", "qu"};
constexpr std::array<std::string_view, 14> kVowels = {"a", "e", "i", "o", "u", "a", "e", "o",
                                                      "ea", "ou", "io", "ee", "ai", "y"};
constexpr std::array<std::string_view, 22> kCodas = {"", "", "", "", "n", "r", "s", "t", "l", "d", "nd",
                                                     "st", "ng", "rt", "ck", "m", "th", "ll", "ss", "nt", "x", "ke"};
constexpr std::string_view kFillLetters = "etaoinshrdlucmfwypvbgk";

class WordSource {
 public:
  explicit WordSource(unsigned seed) : rng_(seed) {}

  // The next word with its trailing punctuation, if any.
  std::string Next() {
    std::string word;
    const unsigned syllables = 1 + (Pick(5) < 2) + (Pick(8) == 0);  // mostly one or two
    for (unsigned i = 0; i < syllables; ++i) {
      word += kOnsets[Pick(kOnsets.size())];
      word += kVowels[Pick(kVowels.size())];
      word += kCodas[Pick(kCodas.size())];
    }
    if (sentenceStart_) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    sentenceStart_ = false;
    if (++inSentence_ >= 4 && Pick(8) == 0) {
      word += '.';
      sentenceStart_ = true;
      inSentence_ = 0;
    } else if (Pick(12) == 0) {
      word += ',';
    }
    return word;
  }
  char Letter() { return kFillLetters[Pick(kFillLetters.size())]; }

 private:
  unsigned Pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
  std::mt19937 rng_;
  bool sentenceStart_ = true;
  int inSentence_ = 0;
};

// A page of kLines lines of exactly kColumns characters: words wrap to the
// next line, and a line's last gap is filled with a word of the length left.
std::vector<std::u16string> PageLines(unsigned seed) {
  WordSource words(seed);
  std::vector<std::u16string> lines;
  std::string pending = words.Next();
  for (int i = 0; i < kLines; ++i) {
    std::string line;
    while (line.size() + (line.empty() ? 0 : 1) + pending.size() <= kColumns) {
      if (!line.empty()) line += ' ';
      line += pending;
      pending = words.Next();
    }
    if (line.size() + 1 < kColumns) {
      line += ' ';
      while (line.size() < kColumns) line += words.Letter();
    } else {
      line.resize(kColumns, '.');
    }
    lines.emplace_back(line.begin(), line.end());
  }
  return lines;
}

// One line as the engine lays it out: its characters and their origins.
struct Line {
  std::u16string text;
  std::vector<POINTL> origins;
};

// Lays out `text` with the font's own advances on the baseline at `y`.
bool LayOut(FONTOBJ* pfo, const std::u16string& text, LONG y, Line* line) {
  const auto n = static_cast<ULONG>(text.size());
  std::vector<POINTFIX> advances(n);
  if (!mfp::ddi::GetAdvances(pfo, text.data(), n, FALSE, advances.data())) return false;
  line->text = text;
  line->origins.resize(n);
  double x = kLeft * 16.0;
  for (ULONG i = 0; i < n; ++i) {
    line->origins[i] = {static_cast<LONG>(std::lround(x / 16)), y};
    x += advances[i].x;
  }
  return true;
}

PXLDEVMODE PageRecord(Way way) {
  PXLDEVMODE dm = LetterRecord();
  dm.priv.bTextMode = way == kTrueType ? 1 : 0;
  dm.priv.wRenderMode = way == kRaster ? 1 : 0;
  return dm;
}

// Inked pixels of a 1-bit image: the bits that differ from `blank`.
std::size_t InkedPixels(const BYTE* bits, std::size_t rows, std::size_t rowBytes, const std::vector<BYTE>& blank) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rows * rowBytes; ++i) n += std::popcount(static_cast<unsigned>(bits[i] ^ blank[i]));
  return n;
}

// The driver with one device, the font and the strings of two pages.
class TextPrinter {
 public:
  explicit TextPrinter(Way way) : way_(way) { error_ = Open(); }
  ~TextPrinter() {
    for (auto& page : strings_)
      for (STROBJ* s : page) mfp::ddi::DeleteString(s);
    if (font_) mfp::ddi::DeleteFont(font_);
    if (black_) mfp::ddi::DeleteBrush(black_);
    if (white_) mfp::ddi::DeleteBrush(white_);
    if (device_) mfp::ddi::DisableDevice(device_);
    if (driver_) mfp::ddi::UnloadDriver(driver_);
  }
  TextPrinter(const TextPrinter&) = delete;
  TextPrinter& operator=(const TextPrinter&) = delete;

  const char* error() const { return error_; }
  const std::vector<Line>& Lines(int page) const { return lines_[page]; }
  SIZEL PageSize() const { return page_->sizlBitmap; }

  // One job of `pages` pages (the first page's lines, then the second's) to
  // the printer's port or to `outputFile`. Adds the seconds spent in
  // DrvTextOut to *textSeconds. In raster mode, *ink (when given) receives the
  // pixels the first page's text inked. FALSE when a step failed.
  bool PrintJob(int pages, const WCHAR* outputFile, double* textSeconds, std::size_t* ink = nullptr) {
    if (!mfp::ddi::StartDoc(device_, u"Text bench", outputFile)) return false;
    bool ok = true;
    for (int p = 0; p < pages && ok; ++p) {
      ok = mfp::ddi::StartPage(device_);
      std::vector<BYTE> blank;
      const bool measureInk = ink && p == 0 && way_ == kRaster;
      if (measureInk) blank = PageBits();
      POINTL org{0, 0};
      const auto start = std::chrono::steady_clock::now();
      for (STROBJ* str : strings_[p % 2])
        ok = ok && textOut_(page_, str, font_, nullptr, nullptr, nullptr, black_, white_, &org, kCopyPen);
      *textSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (measureInk && !blank.empty())
        *ink = InkedPixels(static_cast<const BYTE*>(page_->pvScan0), static_cast<std::size_t>(page_->sizlBitmap.cy),
                           static_cast<std::size_t>(page_->lDelta), blank);
      ok = mfp::ddi::SendPage(device_) && ok;
    }
    return mfp::ddi::EndDoc(device_) && ok;
  }

 private:
  // NULL when ready, else what failed.
  const char* Open() {
    driver_ = mfp::ddi::LoadDriver(MFP_BIN_DIR "/libpxlrend.so");
    if (!driver_) return "driver not loaded";
    textOut_ = reinterpret_cast<PFN_TextOut>(mfp::ddi::DriverEntry(driver_, INDEX_DrvTextOut));
    const PXLDEVMODE dm = PageRecord(way_);
    if (!textOut_ || !mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm)) return "no DrvTextOut";
    device_ = mfp::ddi::EnableDevice(driver_, g_printer, nullptr, kPrinter);
    if (!device_ || !mfp::ddi::EnableSurface(device_)) return "device not enabled";
    page_ = mfp::ddi::DeviceSurface(device_);
    black_ = mfp::ddi::CreateSolidBrush(0x000000);
    white_ = mfp::ddi::CreateSolidBrush(0xFFFFFF);

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFacePath, 0, &face) != 0) return "face not read";
    unitsPerEm_ = face->units_per_EM;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    const auto s = static_cast<FLOAT>(kEmPixels / unitsPerEm_);
    mfp::ddi::FontRequest request{};
    request.path = kFacePath;
    request.xform = {s, 0, 0, s, 0, 0};
    request.resolution = 600;
    font_ = mfp::ddi::CreateFont(request);
    if (!font_ || !black_ || !white_) return "font not made";

    const LONG height = page_->sizlBitmap.cy;
    const LONG first = (height - kPitch * (kLines - 1)) / 2 + static_cast<LONG>(kEmPixels / 4);
    for (unsigned p = 0; p < 2; ++p) {
      const std::vector<std::u16string> text = PageLines(p + 1);
      for (int i = 0; i < kLines; ++i) {
        Line line;
        if (!LayOut(font_, text[i], first + i * kPitch, &line)) return "no advances";
        STROBJ* str = mfp::ddi::CreateString(font_, line.text.data(), static_cast<ULONG>(line.text.size()),
                                             line.origins.data(), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, FALSE);
        if (!str) return "string not made";
        strings_[p].push_back(str);
        lines_[p].push_back(std::move(line));
      }
    }
    return nullptr;
  }

  std::vector<BYTE> PageBits() const {
    if (page_->iType != STYPE_BITMAP || !page_->pvScan0 || page_->lDelta <= 0) return {};
    const auto* bits = static_cast<const BYTE*>(page_->pvScan0);
    return std::vector<BYTE>(bits, bits + static_cast<std::size_t>(page_->lDelta) * page_->sizlBitmap.cy);
  }

  Way way_;
  const char* error_ = nullptr;
  mfp::ddi::Driver* driver_ = nullptr;
  mfp::ddi::Device* device_ = nullptr;
  SURFOBJ* page_ = nullptr;
  PFN_TextOut textOut_ = nullptr;
  FONTOBJ* font_ = nullptr;
  BRUSHOBJ* black_ = nullptr;
  BRUSHOBJ* white_ = nullptr;
  double unitsPerEm_ = 0;
  std::vector<STROBJ*> strings_[2];
  std::vector<Line> lines_[2];
};

// What one page of a parsed job holds: its bytes from BeginPage to past
// EndPage, its Text operators and the characters downloaded in it (TrueType
// component glyphs, code 0xFFFF, apart).
struct PageCounts {
  std::size_t bytes = 0;
  std::size_t textOps = 0;
  std::size_t chars = 0;
  std::size_t components = 0;
  std::size_t fontHeaders = 0;
};

bool CountPages(const std::vector<std::uint8_t>& bytes, std::vector<PageCounts>* pages, std::string* error) {
  pxldump::Job job;
  pxldump::Error e;
  if (!pxldump::ParseJob(bytes, &job, &e)) {
    *error = pxldump::FormatError(e);
    return false;
  }
  PageCounts* page = nullptr;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < job.ops.size(); ++i) {
    const pxldump::Operator& op = job.ops[i];
    switch (op.info->tag) {
      case pxl::Op::BeginPage:
        pages->emplace_back();
        page = &pages->back();
        begin = op.offset;
        break;
      case pxl::Op::EndPage:
        if (page) page->bytes = (i + 1 < job.ops.size() ? job.ops[i + 1].offset : bytes.size()) - begin;
        page = nullptr;
        break;
      case pxl::Op::Text:
        if (page) ++page->textOps;
        break;
      case pxl::Op::BeginFontHeader:
        if (page) ++page->fontHeaders;
        break;
      case pxl::Op::ReadChar:
        if (!page) {
          *error = "a character downloaded outside a page";
          return false;
        }
        if (op.Number(pxl::Attr::CharCode) == 0xFFFF) ++page->components;
        else ++page->chars;
        break;
      default:
        break;
    }
  }
  return true;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_TextPage(benchmark::State& state, Way way) {
  TextPrinter printer(way);
  if (printer.error()) return state.SkipWithError(printer.error());
  double textSeconds = 0;
  std::size_t jobBytes = 0;
  for (auto _ : state) {
    mfp::ddi::ResetPrinterWriteStats(16384);
    if (!printer.PrintJob(1, nullptr, &textSeconds)) return state.SkipWithError("the job failed");
    jobBytes = mfp::ddi::GetPrinterWriteStats().bytes;
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["text_ms"] = 1000 * textSeconds / static_cast<double>(state.iterations());
  state.counters["job_bytes"] = static_cast<double>(jobBytes);

  // A two-page job read back, outside the timed loop.
  const std::string path = g_root + "/two-pages.prn";
  const std::u16string path16(path.begin(), path.end());
  double unused = 0;
  if (!printer.PrintJob(2, path16.c_str(), &unused)) return state.SkipWithError("the two-page job failed");
  std::vector<PageCounts> pages;
  std::string error;
  if (!CountPages(ReadBytes(path), &pages, &error)) return state.SkipWithError(error.c_str());
  if (pages.size() != 2) return state.SkipWithError("the two-page job does not have two pages");
  state.counters["page1_bytes"] = static_cast<double>(pages[0].bytes);
  state.counters["page2_bytes"] = static_cast<double>(pages[1].bytes);
  state.counters["text_ops_per_page"] = static_cast<double>(pages[0].textOps);
  state.counters["page1_chars"] = static_cast<double>(pages[0].chars);
  state.counters["page2_chars"] = static_cast<double>(pages[1].chars);
  state.counters["fonts"] = static_cast<double>(pages[0].fontHeaders + pages[1].fontHeaders);
  // Only the download ways carry characters over from one page to the next.
  if (way != kRaster) state.counters["second_page_smaller"] = pages[1].bytes < pages[0].bytes ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_TextPage, truetype, kTrueType)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextPage, bitmap, kBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextPage, raster, kRaster)->Unit(benchmark::kMillisecond);

// The peer: Cairo drawing the same glyphs of the same face, unhinted and
// without antialiasing, into a 1-bit image of the page's size.
class CairoPage {
 public:
  CairoPage(const TextPrinter& printer, int page) {
    static FT_Library lib = nullptr;  // lives as long as the process: Cairo may hold faces of it until exit
    if ((!lib && FT_Init_FreeType(&lib) != 0) || FT_New_Face(lib, kFacePath, 0, &face_) != 0) return;
    fontFace_ = cairo_ft_font_face_create_for_ft_face(face_, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // Cairo keeps the face in its caches past our last reference; the
    // FreeType face goes when the font face itself is destroyed.
    static const cairo_user_data_key_t kFaceKey{};
    if (cairo_font_face_set_user_data(fontFace_, &kFaceKey, face_,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(fontFace_);
      fontFace_ = nullptr;
      FT_Done_Face(face_);
      return;
    }
    const SIZEL size = printer.PageSize();
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A1, size.cx, size.cy);
    cr_ = cairo_create(surface_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr_, fontFace_);
    cairo_set_font_size(cr_, kEmPixels);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    for (const Line& line : printer.Lines(page)) {
      std::vector<cairo_glyph_t> glyphs;
      for (std::size_t i = 0; i < line.text.size(); ++i)
        glyphs.push_back({FT_Get_Char_Index(face_, line.text[i]), static_cast<double>(line.origins[i].x),
                          static_cast<double>(line.origins[i].y)});
      lines_.push_back(std::move(glyphs));
    }
  }
  ~CairoPage() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    if (fontFace_) cairo_font_face_destroy(fontFace_);
  }
  CairoPage(const CairoPage&) = delete;
  CairoPage& operator=(const CairoPage&) = delete;

  bool ok() const { return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

  // Clears the page and draws the lines; the seconds of the clearing and of
  // the drawing are added to *pageSeconds, those of the drawing alone to
  // *textSeconds.
  void Draw(double* pageSeconds, double* textSeconds) {
    const auto start = std::chrono::steady_clock::now();
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
                    static_cast<std::size_t>(cairo_image_surface_get_height(surface_)));
    cairo_surface_mark_dirty(surface_);
    const auto text = std::chrono::steady_clock::now();
    for (const auto& glyphs : lines_) cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_surface_flush(surface_);
    const auto end = std::chrono::steady_clock::now();
    *pageSeconds += std::chrono::duration<double>(end - start).count();
    *textSeconds += std::chrono::duration<double>(end - text).count();
  }

  std::size_t Ink() {
    cairo_surface_flush(surface_);
    const auto rows = static_cast<std::size_t>(cairo_image_surface_get_height(surface_));
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_));
    const std::vector<BYTE> blank(rows * stride, 0);
    return InkedPixels(cairo_image_surface_get_data(surface_), rows, stride, blank);
  }

 private:
  FT_Face face_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* fontFace_ = nullptr;
  std::vector<std::vector<cairo_glyph_t>> lines_;
};

void BM_TextAgainstCairo(benchmark::State& state, Way way) {
  TextPrinter printer(way);
  if (printer.error()) return state.SkipWithError(printer.error());
  CairoPage peer(printer, 0);
  if (!peer.ok()) return state.SkipWithError("Cairo not ready");
  double ourPage = 0, ourText = 0, theirPage = 0, theirText = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!printer.PrintJob(1, nullptr, &ourText)) return state.SkipWithError("the job failed");
    ourPage += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peer.Draw(&theirPage, &theirText);
  }
  state.counters["text_ratio"] = ourText / theirText;
  state.counters["page_ratio"] = ourPage / theirPage;
  state.counters["cairo_pages_per_s"] = static_cast<double>(state.iterations()) / theirPage;
  if (way == kRaster) {
    std::size_t ours = 0;
    double unused = 0;
    if (!printer.PrintJob(1, nullptr, &unused, &ours)) return state.SkipWithError("the job failed");
    state.counters["ink_ratio"] = static_cast<double>(ours) / static_cast<double>(peer.Ink());
  }
}
BENCHMARK_CAPTURE(BM_TextAgainstCairo, truetype, kTrueType)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextAgainstCairo, raster, kRaster)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return mfp::bench::RunWithPrinter(argc, argv, "bench-text", kPrinter, &g_printer, &g_root);
}
