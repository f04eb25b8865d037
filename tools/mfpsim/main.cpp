// mfpsim: the machine on a pseudo-terminal, for the setup utility's link.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim.h"

namespace {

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
      "  --help           show this text\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  SimConfig config;
  config.keepLog = false;
  SimDefaultImage(&config.image);
  std::string imagePath;
  std::string linkPath;
  bool save = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
    } else {
      std::fprintf(stderr, "mfpsim: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  if (save && imagePath.empty()) {
    std::fprintf(stderr, "mfpsim: --save needs --image FILE\n");
    return 2;
  }
  if (!imagePath.empty() && access(imagePath.c_str(), F_OK) == 0) {
    std::string error;
    if (!SimLoadImage(imagePath, &config.image, &error)) {
      std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
      return 1;
    }
  }
  if (save) config.savePath = imagePath;

  // Signals are taken by this thread alone, with sigwait.
  sigset_t signals;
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
    unlink(linkPath.c_str());
    if (symlink(device.c_str(), linkPath.c_str()) != 0) {
      std::fprintf(stderr, "mfpsim: cannot link %s: %s\n", linkPath.c_str(), std::strerror(errno));
      SimDestroy(sim);
      return 1;
    }
  }
  SimStart(sim);
  std::printf("%s\n", device.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "mfpsim: machine ready on %s (for COM2: export MFP_COM2=%s)\n", device.c_str(),
               linkPath.empty() ? device.c_str() : linkPath.c_str());

  int received = 0;
  sigwait(&signals, &received);
  SimStop(sim);
  int status = 0;
  if (save) {
    SimImage image;
    SimGetImage(sim, &image);
    if (!SimSaveImage(imagePath, image, &error)) {
      std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
      status = 1;
    }
  }
  if (!linkPath.empty()) unlink(linkPath.c_str());
  SimDestroy(sim);
  return status;
}
