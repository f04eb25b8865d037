// The picture loader as a fuzz target: one input is a BMP file, taken the
// way a picture goes from a resource script to the screen: mfprc's reading
// of the file into a packed bitmap, the module loader's check of that packed
// bitmap and its decoding for LoadBitmapW/LoadIconW. The loader's own check
// and decoder also see the file's packed part directly, whatever mfprc
// thinks of it. Anything mfprc accepts must be a picture the loader accepts
// with the size and depth the file states; a disagreement ends the run.
//
// Built with a fuzzing engine (MFP_FUZZING_ENGINE defined),
// LLVMFuzzerTestOneInput is the entry; built plainly, main() replays
// deterministic mutations of built-in pictures of every depth and of the
// BMP files named on its command line:
//
//   bmp_fuzz --replay N [file.bmp...]   N mutations of each picture
//   bmp_fuzz file...                    each file once, as it is
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mutate.h"
#include "rc.h"
#include "win/image.h"
#include "win/resource_file.h"

namespace {

namespace rf = mfp::resfile;

bool g_disagreed = false;
unsigned long g_compiled = 0;  // pictures mfprc accepted

void Disagree(const char* what) {
  std::fprintf(stderr, "bmp_fuzz: %s\n", what);
  g_disagreed = true;
}

// Reads every pixel of a small picture and a sample of a large one.
void Touch(const mfp::Image& image) {
  unsigned sum = 0;
  const int step = image.width * image.height > 65536 ? 97 : 1;
  for (int y = 0; y < image.height; y += step)
    for (int x = 0; x < image.width; x += step) sum += mfp::PixelColor(image, x, y).red;
  sum += mfp::PixelColor(image, image.width - 1, image.height - 1).blue;
  sum += mfp::PixelColor(image, -1, image.height).green;  // outside: black
  if (sum == 0xFFFFFFFFu) std::fputc(' ', stderr);       // keeps the reads
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  // The loader on the file's packed part, whatever mfprc makes of it.
  if (size > 14) {
    mfp::Image image;
    const bool checked = mfp::CheckPackedDib(data + 14, size - 14);
    const bool decoded = mfp::DecodePackedDib(data + 14, size - 14, &image);
    if (checked != decoded) Disagree("CheckPackedDib and DecodePackedDib disagree");
    if (decoded) Touch(image);
  }
  const std::vector<std::uint8_t> file(data, data + size);
  std::vector<std::uint8_t> dib;
  std::string why;
  if (!rc::BmpToPackedDib(file, &dib, &why)) {
    if (why.empty()) Disagree("a refusal without a reason");
    return;
  }
  ++g_compiled;
  mfp::Image image;
  if (!mfp::CheckPackedDib(dib.data(), dib.size()) || !mfp::DecodePackedDib(dib.data(), dib.size(), &image)) {
    Disagree("mfprc accepted a picture the loader refuses");
    return;
  }
  if (image.width != static_cast<std::int32_t>(rf::Get32(&file[18])) ||
      image.height != static_cast<std::int32_t>(rf::Get32(&file[22])) || image.bitsPerPixel != rf::Get16(&file[28]))
    Disagree("the loader's picture is not the size or depth the file states");
  Touch(image);
}

// A bottom-up BMP file of the given depth with a grey palette and a
// diagonal pattern; 32 bits uses bit fields when `fields` is set.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bpp, bool fields = false) {
  const std::uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
  const std::uint32_t masks = fields ? 12 : 0;
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  const std::uint32_t bitsAt = 14 + 40 + masks + 4 * colours;
  std::vector<std::uint8_t> f(bitsAt + stride * static_cast<std::size_t>(height), 0);
  f[0] = 'B';
  f[1] = 'M';
  rf::Put32(&f[2], static_cast<std::uint32_t>(f.size()));
  rf::Put32(&f[10], bitsAt);
  rf::Put32(&f[14], 40);
  rf::Put32(&f[18], static_cast<std::uint32_t>(width));
  rf::Put32(&f[22], static_cast<std::uint32_t>(height));
  rf::Put16(&f[26], 1);
  rf::Put16(&f[28], static_cast<std::uint16_t>(bpp));
  rf::Put32(&f[30], fields ? 3 : 0);
  if (fields) {
    rf::Put32(&f[54], 0x00FF0000);
    rf::Put32(&f[58], 0x0000FF00);
    rf::Put32(&f[62], 0x000000FF);
  }
  for (std::uint32_t i = 0; i < colours; ++i)
    for (int c = 0; c < 3; ++c) f[14 + 40 + masks + 4 * i + c] = static_cast<std::uint8_t>(i * 255 / (colours - 1));
  for (std::size_t i = bitsAt; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  return f;
}

// Mutations land mostly in the file header, the info header, the bit
// fields and the colour table.
std::vector<std::pair<std::size_t, std::size_t>> Hotspots(const std::vector<std::uint8_t>& f) {
  std::vector<std::pair<std::size_t, std::size_t>> spots{{0, 14}, {14, 40}, {18, 12}, {46, 4}};
  const std::size_t end = f.size() >= 14 + 40 ? std::min<std::size_t>(rf::Get32(&f[10]), f.size()) : 0;
  if (end > 54) spots.push_back({54, end - 54});
  return spots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunOne(data, size);
  if (g_disagreed) std::abort();
  return 0;
}

#ifndef MFP_FUZZING_ENGINE
int main(int argc, char** argv) {
  int first = 1;
  unsigned long rounds = 0;
  if (argc > 2 && std::strcmp(argv[1], "--replay") == 0) {
    rounds = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
  if (rounds) {
    for (int bpp : {1, 4, 8, 24, 32}) seeds.push_back({"built-in " + std::to_string(bpp) + " bits", MakeBmp(7, 5, bpp)});
    seeds.push_back({"built-in 32 bits with bit fields", MakeBmp(3, 4, 32, true)});
  }
  for (int i = first; i < argc; ++i) {
    seeds.push_back({argv[i], rcfuzz::ReadFile(argv[i])});
    if (seeds.back().second.empty()) {
      std::fprintf(stderr, "bmp_fuzz: cannot read %s\n", argv[i]);
      return 2;
    }
  }
  for (const auto& [name, original] : seeds) {
    g_compiled = 0;
    RunOne(original.data(), original.size());
    const auto spots = Hotspots(original);
    rcfuzz::Random r{0x9E3779B97F4A7C15ull ^ original.size()};
    std::vector<std::uint8_t> work = original;
    for (unsigned long n = 0; n < rounds; ++n) {
      rcfuzz::MutateBytes(work, r, spots);
      if (r.Below(8) == 0) {
        // Cut short, in an allocation of exactly that size.
        const std::size_t cut = r.Below(work.size());
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[cut ? cut : 1]);
        std::memcpy(exact.get(), work.data(), cut);
        RunOne(exact.get(), cut);
      } else {
        RunOne(work.data(), work.size());
      }
      if (n % 8 == 7) work = original;
    }
    if (g_disagreed) {
      std::fprintf(stderr, "bmp_fuzz: %s: the compiler and the loader disagree\n", name.c_str());
      return 1;
    }
    std::printf("%s: %lu mutations, %lu accepted by the compiler\n", name.c_str(), rounds, g_compiled);
  }
  return 0;
}
#endif
