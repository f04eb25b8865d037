// mfpscanctl: scan one page from the machine over the serial link into a
// PBM, PNG or TIFF (Group 4) file.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "scanlink/decode.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "scanlink/paper.h"
#include "writers.h"

namespace {

// Parse leaves the caller's kExitUsage in place for every refusal and only --help turns it into
// kExitOk; main also returns kExitScan when memory runs out.
enum ExitCode { kExitOk = 0, kExitScan = 1, kExitUsage = 2, kExitOutput = 3 };

// The dialog's lists, in the order of their indices.
const char* const kPaperNames[kPaperCount] = {"A5C",      "A5L",      "A4C",     "A4L",      "A3L",     "B4L",
                                              "Half Letter C", "Half Letter L", "Letter C", "Letter L",
                                              "Legal L",  "11 X 17"};
// Run prints kResolutions[g_scanLink.choices.quality], so this array is indexed by the quality the
// link holds after BuildLinkScanCommand, not only by what Parse chose.
const char* const kResolutions[3] = {"200x100", "200x200", "300x300"};
const char* const kBrightness[3] = {"normal", "light", "dark"};
const char* const kTypes[2] = {"bw", "photo"};

// Filled by Parse and then read once by Run; choices starts from ScanChoices' own defaults and
// only the options given change it.
struct Options {
  ScanChoices choices;
  int com = 2;  // the source's defaults: COM2 at 38400
  DWORD baud = 38400;
  // The single argument that does not begin with "--"; Parse refuses a second one.
  std::string output;
  // Empty until Parse fills it, either from --format or from the output's extension.
  std::string format;
  // Run exports it as MFP_COMn for the port in com.
  std::string device;
  bool progress = true;
};

void Usage(std::FILE* out) {
  std::fputs(
      "usage: mfpscanctl [options] OUTPUT\n"
      "Scans one page from the machine over the serial link and writes it to\n"
      "OUTPUT as PBM, PNG or TIFF (Group 4), chosen by --format or by the\n"
      "file's extension (.pbm, .png, .tif/.tiff).\n"
      "\n"
      "options:\n"
      "  --paper NAME        A5C, A5L, A4C, A4L (default), A3L, B4L,\n"
      "                      \"Half Letter C\", \"Half Letter L\", \"Letter C\",\n"
      "                      \"Letter L\", \"Legal L\", \"11 X 17\" (or 0..11)\n"
      "  --resolution R      200x100, 200x200 (default) or 300x300 dots per inch\n"
      "  --brightness B      normal (default), light or dark\n"
      "  --type T            bw (default) or photo\n"
      "  --port COMn         COM1..COM4 (default COM2); when the machine does not\n"
      "                      answer there, the other ports are tried\n"
      "  --speed BAUD        19200 or 38400 (default 38400)\n"
      "  --device PATH       the device that plays the chosen COM port (else\n"
      "                      MFP_COMn, else /dev/ttyS<n-1>)\n"
      "  --format F          pbm, png or tiff\n"
      "  --no-progress       no progress line\n"
      "  --help              show this text\n"
      "\n"
      "exit status: 0 scanned, 1 the scan failed, 2 usage error, 3 the file\n"
      "could not be written\n",
      out);
}

// Tries the names first, ignoring case, then a decimal index: for the papers "a4l" and "3" both
// give 3, and "12", "3x" or "" give -1. The empty case needs the *value test, because strtol then
// leaves end at value. strtol also accepts leading blanks and a sign, so " 3" and "+3" pass.
int Choose(const char* value, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(value, names[i]) == 0) return i;
  char* end = nullptr;
  const long index = std::strtol(value, &end, 10);
  if (*value && !*end && index >= 0 && index < count) return static_cast<int>(index);
  return -1;
}

// Ignores case, so "SCAN.PNG" matches ".png"; "a.tiff" does not end in ".tif", which is why Parse
// tests both tails.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Has the shape of Win32's MessageBoxA: it prints only the text, drops the title and style, and
// always returns 1 (IDOK). The leading newline ends any "\r" progress line still on the terminal.
int ShowOnTerminal(HWND, LPCSTR text, LPCSTR, UINT) {
  std::fprintf(stderr, "\nmfpscanctl: %s\n", text);
  return 1;
}

// The "\r" rewrites one terminal line on every call; Run ends that line once the scan returns.
void ShowProgress(void*, DWORD bytes, DWORD frames, DWORD repeats) {
  std::fprintf(stderr, "\rreceiving page: %u bytes in %u frames", bytes, frames);
  if (repeats) std::fprintf(stderr, ", %u asked again", repeats);
  std::fflush(stderr);
}

// Returns true only when a scan should follow. On false, exitCode keeps the caller's value, except
// after --help. "-h" is caught before the "--" test; any other word, even "-x", is taken as the
// output file.
bool Parse(int argc, char** argv, Options* o, int* exitCode) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i, so the value is consumed and never read again as an argument; gives null when
    // the option is last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    int index = 0;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      *exitCode = kExitOk;
      return false;
    } else if (arg == "--no-progress") {
      o->progress = false;
      continue;
    } else if (arg.rfind("--", 0) != 0) {
      if (!o->output.empty()) {
        std::fprintf(stderr, "mfpscanctl: only one output file\n");
        return false;
      }
      o->output = arg;
      continue;
    }
    // Every remaining "--" word needs a value, so an unknown "--bogus" at the end is reported as
    // needing a value rather than as a bad option.
    if (!(v = value())) {
      std::fprintf(stderr, "mfpscanctl: %s needs a value\n", arg.c_str());
      return false;
    }
    // Each branch both names the option and validates its value, so a known option with a bad
    // value falls through to the same final message as an unknown one.
    if (arg == "--paper" && (index = Choose(v, kPaperNames, kPaperCount)) >= 0) {
      o->choices.paper = index;
    } else if (arg == "--resolution" && (index = Choose(v, kResolutions, 3)) >= 0) {
      o->choices.quality = index;
    } else if (arg == "--brightness" && (index = Choose(v, kBrightness, 3)) >= 0) {
      o->choices.brightness = index;
    } else if (arg == "--type" && (index = Choose(v, kTypes, 2)) >= 0) {
      o->choices.mode = index;
    } else if (arg == "--port" && strncasecmp(v, "COM", 3) == 0 && v[3] >= '1' && v[3] <= '4' && !v[4]) {
      o->com = v[3] - '0';
    } else if (arg == "--speed" && (std::strcmp(v, "19200") == 0 || std::strcmp(v, "38400") == 0)) {
      // atoi is exact here, because the value can only be one of the two strings just compared.
      o->baud = static_cast<DWORD>(std::atoi(v));
    } else if (arg == "--device") {
      o->device = v;  // applied once the port is known
    } else if (arg == "--format" && (std::strcmp(v, "pbm") == 0 || std::strcmp(v, "png") == 0 ||
                                     std::strcmp(v, "tiff") == 0)) {
      o->format = v;
    } else {
      std::fprintf(stderr, "mfpscanctl: bad option %s %s (see --help)\n", arg.c_str(), v);
      return false;
    }
  }
  if (o->output.empty()) {
    std::fprintf(stderr, "mfpscanctl: no output file (see --help)\n");
    return false;
  }
  // An explicit --format wins over the extension: "scan.TIF" alone gives tiff.
  if (o->format.empty()) {
    if (EndsWith(o->output, ".pbm")) o->format = "pbm";
    else if (EndsWith(o->output, ".png")) o->format = "png";
    else if (EndsWith(o->output, ".tif") || EndsWith(o->output, ".tiff")) o->format = "tiff";
    else {
      std::fprintf(stderr, "mfpscanctl: cannot tell the format of %s: give --format\n", o->output.c_str());
      return false;
    }
  }
  return true;
}

// Steps run in order: parse, check the device, install the hooks, find the machine, build the
// command, scan, write, free the image.
int Run(int argc, char** argv) {
  Options o;
  int exitCode = kExitUsage;
  if (!Parse(argc, argv, &o, &exitCode)) return exitCode;
  // The open is only a probe: the descriptor is closed at once, and the device reaches the link
  // through MFP_COMn, replacing any value already set. O_NONBLOCK keeps a serial open from waiting
  // for carrier. Example: --port COM2 --device /dev/ttyUSB0 sets MFP_COM2=/dev/ttyUSB0.
  if (!o.device.empty()) {
    // A device named on the command line that cannot be opened is named
    // in the message, not left to the link's general "not ready".
    const int fd = open(o.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // Saved before any other call can change errno.
      const int error = errno;
      std::fprintf(stderr, "mfpscanctl: cannot open the device %s: %s\n", o.device.c_str(), std::strerror(error));
      return kExitScan;
    }
    close(fd);
    setenv(("MFP_COM" + std::to_string(o.com)).c_str(), o.device.c_str(), 1);
  }

  // Installed before FindScanner, so its messages and progress already go to stderr.
  SetScanMessageFunction(ShowOnTerminal);
  g_scanLink.pixelFlavor = kFlavorVanilla;  // 1 = black, as every output format wants it
  if (o.progress) g_scanLink.progress = ShowProgress;

  // com is in and out: FindScanner may answer on another port, and the scan then uses that port.
  // The exported device applies only to o.com.
  int com = o.com;
  if (!FindScanner(nullptr, &com, o.baud)) return kExitScan;
  if (com != o.com) std::fprintf(stderr, "mfpscanctl: the machine answers on COM%d\n", com);
  BuildLinkScanCommand(o.choices);
  if (o.progress) std::fprintf(stderr, "scanning %s at %s dpi...\n", kPaperNames[g_scanLink.choices.paper],
                               kResolutions[g_scanLink.choices.quality]);
  const int scanned = ScanPage(nullptr, com, o.baud);
  // Only a printed progress line (frames counted) needs ending.
  if (o.progress && g_scanStats.frames) std::fputc('\n', stderr);
  if (!scanned) return kExitScan;

  // page borrows g_scanImage's bits, so every write must come before FreeScanImage.
  const PageOut page{g_scanImage.bits, g_scanImage.width, g_scanImage.height, g_scanImage.stride, g_scanImage.dpi};
  std::string error;
  bool ok;
  if (o.format == "pbm") ok = WritePbm(o.output, page, &error);
  else if (o.format == "png") ok = WritePng(o.output, page, &error);
  else ok = WriteTiffG4(o.output, page, &error);
  // Runs on success and on failure; after it, only page's numbers are read, never its bits.
  FreeScanImage();
  if (!ok) {
    std::fprintf(stderr, "mfpscanctl: %s\n", error.c_str());
    return kExitOutput;
  }
  if (o.progress)
    std::fprintf(stderr, "wrote %s: %u x %u pixels at %u dpi\n", o.output.c_str(), page.width, page.height, page.dpi);
  return kExitOk;
}

}  // namespace

// A bad_alloc thrown anywhere in Run is reported here.
int main(int argc, char** argv) {
  // A failed allocation is an error with its exit code, never an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("mfpscanctl: out of memory\n", stderr);
    return kExitScan;
  }
}
