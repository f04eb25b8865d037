// The print job reader as a fuzz target: one input is a job file, read whole
// (with and without the font checks) and read as a stream, which must agree
// on whether the job is sound and where its first fault lies. Built with a
// fuzzing engine (and MFP_FUZZING_ENGINE defined), LLVMFuzzerTestOneInput is
// the entry; built plainly, main() replays deterministic mutations of the
// job files named on its command line:
//
//   pxljob_fuzz --replay N job...   N mutations of each job
//   pxljob_fuzz job...              each job once, as it is
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_random.h"
#include "parse.h"

namespace {

using fuzz::ReadFile;
using fuzz::Random;

void RunOne(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  pxldump::Job job;
  pxldump::Error error;
  const bool whole = pxldump::ParseJob(bytes, &job, &error);
  if (whole) (void)pxldump::FormatJob(job);
  pxldump::ParseOptions plain;
  plain.checkFonts = false;
  pxldump::Job unchecked;
  pxldump::Error uncheckedError;
  // The font checks only refuse more.
  if (!pxldump::ParseJob(bytes, &unchecked, &uncheckedError, plain) && whole) {
    std::fprintf(stderr, "pxljob_fuzz: refused without the font checks only: %s\n",
                 pxldump::FormatError(uncheckedError).c_str());
    std::abort();
  }

  // fmemopen wants a buffer of at least one byte: an empty job reads one
  // byte of its own first.
  static std::uint8_t none = 0;
  std::FILE* in = fmemopen(size ? const_cast<std::uint8_t*>(data) : &none, size ? size : 1, "rb");
  if (!in) return;
  if (size == 0) std::fgetc(in);
  std::size_t operators = 0;
  pxldump::Job streamed;
  pxldump::Error streamError;
  const bool stream = pxldump::ParseJobStream(in, &streamed, &streamError, [&](const pxldump::Operator& op) {
    if (op.sequence != ++operators) std::abort();
    (void)pxldump::FormatOperator(op);
  });
  std::fclose(in);
  if (stream != whole || (!whole && (streamError.offset != error.offset || streamError.message != error.message)) ||
      (whole && operators != job.ops.size())) {
    std::fprintf(stderr, "pxljob_fuzz: the stream reader disagrees: %s / %s\n",
                 stream ? "sound" : pxldump::FormatError(streamError).c_str(),
                 whole ? "sound" : pxldump::FormatError(error).c_str());
    std::abort();
  }
}

// Bytes the reader gives meaning to: type, attribute and data tags, small
// and edge lengths.
constexpr std::uint8_t kTags[] = {0x00, 0x01, 0x20, 0x7F, 0x80, 0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC8, 0xC9,
                                  0xCA, 0xD0, 0xD1, 0xE0, 0xE1, 0xF8, 0xFA, 0xFB, 0xFF, 0x1B, '\n'};

void Mutate(std::vector<std::uint8_t>& b, Random& r) {
  const std::size_t edits = 1 + r.Below(4);
  for (std::size_t k = 0; k < edits && !b.empty(); ++k) {
    const std::size_t at = r.Below(b.size());
    switch (r.Below(6)) {
      case 0: b[at] ^= static_cast<std::uint8_t>(1u << r.Below(8)); break;
      case 1: b[at] = static_cast<std::uint8_t>(r.Next()); break;
      case 2: b[at] = kTags[r.Below(sizeof kTags)]; break;
      case 3: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                      b.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(b.size(), at + 1 + r.Below(8))));
        break;
      case 4: {
        // A piece of the job repeated elsewhere.
        const std::size_t from = r.Below(b.size());
        const std::size_t n = std::min<std::size_t>(b.size() - from, 1 + r.Below(32));
        const std::vector<std::uint8_t> piece(b.begin() + static_cast<std::ptrdiff_t>(from),
                                              b.begin() + static_cast<std::ptrdiff_t>(from + n));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        break;
      }
      default:
        // A length or count field set to an edge value.
        for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = r.Below(2) ? 0xFF : 0x00;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunOne(data, size);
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
  for (int i = first; i < argc; ++i) {
    const std::vector<std::uint8_t> original = ReadFile(argv[i]);
    if (original.empty()) {
      std::fprintf(stderr, "pxljob_fuzz: cannot read %s\n", argv[i]);
      return 2;
    }
    RunOne(original.data(), original.size());
    Random r{0x9E3779B97F4A7C15ull ^ original.size()};
    std::vector<std::uint8_t> work = original;
    for (unsigned long n = 0; n < rounds; ++n) {
      Mutate(work, r);
      if (r.Below(16) == 0) {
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
    std::printf("%s: %lu mutations\n", argv[i], rounds);
  }
  return 0;
}
#endif
