// mfpsim: the machine on a pseudo-terminal, for the setup utility's link
// and the scanner source.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pty.h"
#include "sim.h"

namespace {

// Prints the option summary to `out`: stdout for --help, which exits 0.
void Usage(std::FILE* out) {
  std::fputs(
      "usage: mfpsim [options]\n"
      "Plays the machine on a pseudo-terminal and prints the device to use, for\n"
      "example as MFP_COM2=<device> for COM2. Runs until interrupted.\n"
      "\n"
      "  --image FILE     load the machine's memory from FILE (a new machine when\n"
      "                   FILE does not exist yet)\n"
      "  --save           save the memory to the --image FILE after every upload,\n"
      "                   record write and at exit\n"
      "  --pace[=BAUD]    bytes take their wire time at BAUD, or at the rate the\n"
      "                   client sets on the line\n"
      "  --fault FAULT    inject a fault (may be repeated):\n"
      "                   KIND[,cmd=HEX][,nth=N][,arg=N], KIND one of\n"
      "                     silence          no reply\n"
      "                     short-handshake  handshake reply cut to arg bytes (12)\n"
      "                     wrong-command    wrong command code in the reply\n"
      "                     wrong-length     wrong length byte in the reply\n"
      "                     bad-end-mark     reply ends with 00 instead of 03\n"
      "                     drop-bytes       arg bytes (8) lost in the middle of a\n"
      "                                      memory read reply\n"
      "                     bad-finish       wrong answer to the end of an upload\n"
      "                     damage           byte arg of the output inverted\n"
      "                   cmd limits the fault to replies to that command, nth to\n"
      "                   the nth such reply\n"
      "  --link PATH      also make PATH a symbolic link to the device\n"
      "\n"
      "scanning side:\n"
      "  --scan-page FILE       scan this PBM page (default: a built-in test chart)\n"
      "  --scan-two-line        code JBIG pages with the two-line template\n"
      "  --scan-frame N         coded bytes per data frame (default 4096)\n"
      "  --scan-lines N         end the page after N lines (a short page)\n"
      "  --scan-refuse CODE     refuse every scan command with error CODE (0..255)\n"
      "  --scan-end CODE        end every page with error CODE\n"
      "  --scan-damage-line N   damage line N of Modified Huffman pages\n"
      "  --scan-width-delta N   announce N bytes more per line than asked\n"
      "  --feeder               documents wait in the feeder\n"
      "  --mh-only              the machine codes with Modified Huffman only\n"
      "  --jam                  a document is jammed\n"
      "  --not-ready            the scanner reports itself not ready\n"
      "  --silent-link PATH     also open a second line that never answers and make\n"
      "                         PATH a symbolic link to it (a port without the machine)\n"
      "  damaged data frames: --fault bad-end-mark,cmd=09,nth=N (N counts the\n"
      "  replies to 09: 1 carries the first frame); silence mid-page:\n"
      "  --fault silence,cmd=09,nth=N\n"
      "  --help           show this text\n",
      out);
}

// A whole number in lo..hi, or exit with a usage error.
int Number(const char* text, int lo, int hi) {
  // Base 0 lets strtol take hex and octal, so "0x10" gives 16 and "010" gives 8. Empty text or
  // trailing characters, as in "12k", are refused with exit status 2.
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (!*text || *end || v < lo || v > hi) {
    std::fprintf(stderr, "mfpsim: '%s' is not a number in %d..%d\n", text, lo, hi);
    std::exit(2);
  }
  return static_cast<int>(v);
}

}  // namespace

// Builds a SimConfig from the options; later options overwrite earlier ones. It then loads the
// image if the file exists and starts the simulator. The device path goes to stdout and the
// process blocks until a signal. At that point it stops, saves the image when --save was given,
// and removes any links it made.
int main(int argc, char** argv) {
  SimConfig config;
  config.keepLog = false;
  // The default image is set first, so --image naming a file that does not exist yet starts from
  // it; an existing file replaces it below.
  SimDefaultImage(&config.image);
  std::string imagePath;
  std::string linkPath;
  std::string silentLinkPath;
  bool save = false;
  bool jbig = true, feeder = false, jam = false, notReady = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument as this option's value by advancing `i`; an option at the end of
    // the line exits with status 2.
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "mfpsim: %s needs a value\n", option);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--image") {
      imagePath = value("--image");
    } else if (arg == "--save") {
      save = true;
    } else if (arg == "--pace") {
      config.pace = true;
    } else if (arg.rfind("--pace=", 0) == 0) {
      config.pace = true;
      config.paceBaud = static_cast<DWORD>(std::strtoul(arg.c_str() + 7, nullptr, 10));
      if (config.paceBaud < 300) {
        std::fprintf(stderr, "mfpsim: bad baud rate in %s\n", arg.c_str());
        return 2;
      }
    } else if (arg == "--fault") {
      SimFault fault;
      std::string error;
      if (!SimParseFault(value("--fault"), &fault, &error)) {
        std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
        return 2;
      }
      config.faults.push_back(fault);
    } else if (arg == "--link") {
      linkPath = value("--link");
    } else if (arg == "--silent-link") {
      silentLinkPath = value("--silent-link");
    } else if (arg == "--scan-page") {
      config.scanner.pbmPath = value("--scan-page");
    } else if (arg == "--scan-two-line") {
      config.scanner.twoLine = true;
    } else if (arg == "--scan-frame") {
      config.scanner.frameSize = static_cast<DWORD>(Number(value("--scan-frame"), 1, 65535));
    } else if (arg == "--scan-lines") {
      config.scanner.pageLines = static_cast<DWORD>(Number(value("--scan-lines"), 1, 100000));
    } else if (arg == "--scan-refuse") {
      config.scanner.refuseCode = Number(value("--scan-refuse"), 0, 255);
    } else if (arg == "--scan-end") {
      config.scanner.endCode = static_cast<BYTE>(Number(value("--scan-end"), 0, 254));
    } else if (arg == "--scan-damage-line") {
      config.scanner.damageMhLine = Number(value("--scan-damage-line"), 0, 100000);
    } else if (arg == "--scan-width-delta") {
      // The delta may be negative, announcing fewer bytes per line than asked.
      config.scanner.widthDelta = Number(value("--scan-width-delta"), -1000, 1000);
    } else if (arg == "--feeder") {
      feeder = true;
    } else if (arg == "--mh-only") {
      jbig = false;
    } else if (arg == "--jam") {
      jam = true;
    } else if (arg == "--not-ready") {
      notReady = true;
    } else {
      std::fprintf(stderr, "mfpsim: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  // --save writes to the --image path, so it cannot work without one.
  if (save && imagePath.empty()) {
    std::fprintf(stderr, "mfpsim: --save needs --image FILE\n");
    return 2;
  }
  // A missing file is not an error: the default image stays and --save creates the file later. An
  // existing file that fails to load ends the run with status 1.
  if (!imagePath.empty() && access(imagePath.c_str(), F_OK) == 0) {
    std::string error;
    if (!SimLoadImage(imagePath, &config.image, &error)) {
      std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
      return 1;
    }
  }
  if (save) config.savePath = imagePath;
  // Applied after loading, so the feeder, jam, ready and coding flags from the command line
  // replace those in a loaded machine record.
  SimSetScanStatus(config.image.machineRecord, jbig, feeder, jam, notReady);

  // Signals are taken by this thread alone, with sigwait.
  sigset_t signals;
  // The three signals are blocked before SimCreate, and threads inherit the creating thread's
  // mask. They therefore stay pending until sigwait below takes them. Otherwise the default action
  // on any thread would end the process with no save and no link cleanup.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  Simulator* sim = SimCreate(config, &error);
  if (!sim) {
    std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
    return 1;
  }
  const std::string& device = SimDevicePath(sim);
  if (!linkPath.empty()) {
    // symlink fails when the path exists, so any old link or file there is removed first.
    unlink(linkPath.c_str());
    if (symlink(device.c_str(), linkPath.c_str()) != 0) {
      std::fprintf(stderr, "mfpsim: cannot link %s: %s\n", linkPath.c_str(), std::strerror(errno));
      SimDestroy(sim);
      return 1;
    }
  }
  // This second pseudo-terminal is never read or written by the simulator, so a client opening it
  // gets no replies.
  SimPty silent;
  if (!silentLinkPath.empty()) {
    if (!OpenSimPty(&silent, &error)) {
      std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
      SimDestroy(sim);
      return 1;
    }
    unlink(silentLinkPath.c_str());
    if (symlink(silent.slavePath.c_str(), silentLinkPath.c_str()) != 0) {
      std::fprintf(stderr, "mfpsim: cannot link %s: %s\n", silentLinkPath.c_str(), std::strerror(errno));
      CloseSimPty(&silent);
      SimDestroy(sim);
      return 1;
    }
  }
  // Started only after both links exist, so a client using a link never finds it missing or stale.
  SimStart(sim);
  // Only the device path goes to stdout, as one line, so a script can capture it; human-readable
  // messages go to stderr.
  std::printf("%s\n", device.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "mfpsim: machine ready on %s (for COM2: export MFP_COM2=%s)\n", device.c_str(),
               linkPath.empty() ? device.c_str() : linkPath.c_str());

  int received = 0;
  // Blocks until SIGINT, SIGTERM or SIGHUP; which one arrived does not change what follows.
  sigwait(&signals, &received);
  SimStop(sim);
  int status = 0;
  if (save) {
    SimImage image;
    // Taken after SimStop, so the saved image includes every change made before the stop.
    SimGetImage(sim, &image);
    if (!SimSaveImage(imagePath, image, &error)) {
      std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
      // A failed save sets exit status 1, but the links are still removed and the simulator
      // destroyed.
      status = 1;
    }
  }
  // Links are removed so they do not point at a pseudo-terminal that no longer exists.
  if (!linkPath.empty()) unlink(linkPath.c_str());
  if (!silentLinkPath.empty()) {
    unlink(silentLinkPath.c_str());
    CloseSimPty(&silent);
  }
  SimDestroy(sim);
  return status;
}
