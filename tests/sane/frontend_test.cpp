// The backend as SANE users reach it: scanimage through SANE's dll backend,
// and saned serving it to scanimage through SANE's net backend, against the
// simulated machine. Pictures are compared with mfpscanctl's for the same
// settings.
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstring>
#include <thread>

#include "fixture.h"

namespace {

using sanetest::Machine;
using sanetest::ReadFile;
using sanetest::WriteFile;

// A 1-bit picture as 0/1 pixels, row by row (1 = black).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// Reads a binary PBM, comments allowed in the header.
bool ReadPbm(const std::string& path, Picture* picture) {
  const std::string data = ReadFile(path);
  size_t at = 0;
  auto token = [&]() -> std::string {
    for (;;) {
      while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  if (token() != "P4") return false;
  picture->width = std::atoi(token().c_str());
  picture->height = std::atoi(token().c_str());
  ++at;  // the single white space before the raster
  const size_t row = static_cast<size_t>(picture->width + 7) / 8;
  if (picture->width <= 0 || picture->height <= 0 || data.size() - at != row * static_cast<size_t>(picture->height))
    return false;
  picture->pixels.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x)
      picture->pixels[static_cast<size_t>(y) * picture->width + x] =
          (static_cast<unsigned char>(data[at + y * row + x / 8]) >> (7 - x % 8)) & 1;
  return true;
}

// Reads any PNG as grey; dark pixels are 1.
bool ReadPng(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return false;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.resize(grey.size());
  for (size_t i = 0; i < grey.size(); ++i) picture->pixels[i] = grey[i] < 128 ? 1 : 0;
  return true;
}

bool ReadPicture(const std::string& path, const std::string& format, Picture* picture) {
  return format == "png" ? ReadPng(path, picture) : ReadPbm(path, picture);
}

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class SaneFrontend : public sanetest::SaneTest {
 protected:
  void SetUp() override {
    SaneTest::SetUp();
    if (!Installed("scanimage")) GTEST_SKIP() << "scanimage is not installed (Debian package sane-utils)";
  }
  std::string Scanimage(const std::string& args) { return "scanimage -d 'mfp:" + device + "' " + args; }
  // mfpscanctl with the machine on COM2 and nothing on the other ports.
  int Mfpscanctl(const std::string& args, std::string* text) {
    return Run("env MFP_COM1=/nonexistent MFP_COM3=/nonexistent MFP_COM4=/nonexistent MFP_COM2='" + device +
                   "' " MFP_BIN_DIR "/mfpscanctl --no-progress " + args,
               text);
  }
};

TEST_F(SaneFrontend, ScanimageListsTheMachine) {
  StartMachine(Machine{});
  std::string text;
  ASSERT_EQ(Run("scanimage -L", &text), 0) << text;
  EXPECT_NE(text.find("`mfp:" + device + "'"), std::string::npos) << text;
  EXPECT_NE(text.find("Z4100/Z4200"), std::string::npos) << text;
}

// scanimage's pictures are mfpscanctl's, pixel for pixel.
TEST_F(SaneFrontend, ScanimagePicturesEqualMfpscanctls) {
  StartMachine(Machine{});
  struct Case {
    const char* format;
    const char* resolution;  // scanimage's
    const char* quality;     // mfpscanctl's
    const char* paper;
  };
  const Case cases[] = {
      {"pnm", "200", "200x200", "A4L"},
      {"png", "200", "200x200", "A4L"},
      {"pnm", "100", "200x100", "A5L"},
      {"png", "300", "300x300", "Letter L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.resolution + " " + c.paper);
    const std::string ours = dir + "/sane." + c.format;
    const std::string theirs = dir + "/ctl." + (std::strcmp(c.format, "pnm") == 0 ? "pbm" : c.format);
    std::string text;
    ASSERT_EQ(Run(Scanimage(std::string("--mode Lineart --resolution ") + c.resolution + " --paper-size '" +
                            c.paper + "' --format=" + c.format + " -o '" + ours + "'"),
                  &text),
              0)
        << text;
    ASSERT_EQ(Mfpscanctl(std::string("--resolution ") + c.quality + " --paper '" + c.paper + "' '" + theirs + "'",
                         &text),
              0)
        << text;
    Picture a, b;
    ASSERT_TRUE(ReadPicture(ours, c.format, &a));
    ASSERT_TRUE(ReadPicture(theirs, c.format, &b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_GT(std::count(a.pixels.begin(), a.pixels.end(), 1), 1000);
  }
}

// scanimage's own thorough test of a backend: option descriptors, every
// value, reads of every size, cancels.
TEST_F(SaneFrontend, ScanimageSelfTestPasses) {
  StartMachine(Machine{});
  std::string text;
  EXPECT_EQ(Run(Scanimage("-T"), &text), 0) << text;
  EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
}

// --batch with the feeder: pages until the machine reports the feeder
// empty, then scanimage ends the batch cleanly.
TEST_F(SaneFrontend, BatchFromTheFeederEndsWhenItIsEmpty) {
  Machine machine;
  machine.feeder = true;
  machine.keepLog = true;
  // The pause after each scan command leaves time to empty the feeder once
  // the second page has started.
  StartMachine(machine, "1000");
  std::string text;
  int code = -1;
  std::thread scan([&] {
    code = Run(Scanimage("--source ADF --format=pnm --batch='" + dir + "/page%d.pnm'"), &text);
  });
  int scanCommands = 0;
  for (int i = 0; i < 6000 && scanCommands < 2; ++i) {
    for (const SimRequest& r : SimTakeLog(sim))
      if (r.bytes.size() == 18 && r.bytes[3] == 0x09 && r.bytes[4] == 0x00) ++scanCommands;
    if (scanCommands < 2) usleep(10000);
  }
  SetStatus(false, false);
  scan.join();
  ASSERT_EQ(scanCommands, 2);
  EXPECT_EQ(code, 0) << text;
  EXPECT_NE(text.find("2 pages"), std::string::npos) << text;
  Picture one, two;
  ASSERT_TRUE(ReadPbm(dir + "/page1.pnm", &one));
  ASSERT_TRUE(ReadPbm(dir + "/page2.pnm", &two));
  EXPECT_TRUE(one.pixels == two.pixels);
  EXPECT_NE(access((dir + "/page3.pnm").c_str(), F_OK), 0);
}

// A jam, a silent machine and a wrong device each end scanimage with their
// message, and the next scan works.
TEST_F(SaneFrontend, FailuresReachScanimageAndTheNextScanWorks) {
  StartMachine(Machine{});
  std::string text;
  SetStatus(false, true);
  EXPECT_NE(Run(Scanimage("--format=pnm -o '" + dir + "/jam.pnm'"), &text), 0);
  EXPECT_NE(text.find("Document feeder jammed"), std::string::npos) << text;
  SetStatus(false, false);

  SimFault silence;
  silence.kind = kFaultSilence;
  SimSetFaults(sim, {silence});
  EXPECT_NE(Run(Scanimage("--format=pnm -o '" + dir + "/silent.pnm'"), &text), 0);
  EXPECT_NE(text.find("Error during device I/O"), std::string::npos) << text;
  SimSetFaults(sim, {});

  EXPECT_NE(Run("scanimage -d mfp:/nonexistent/tty --format=pnm -o '" + dir + "/none.pnm'", &text), 0);
  EXPECT_NE(text.find("Invalid argument"), std::string::npos) << text;

  ASSERT_EQ(Run(Scanimage("--format=pnm -o '" + dir + "/good.pnm'"), &text), 0) << text;
  Picture good;
  EXPECT_TRUE(ReadPbm(dir + "/good.pnm", &good));
}

// The installed layout (staged under a private root): the dll backend finds
// the backend through dll.d, and the backend finds its platform library and
// texts in its mfp/ folder.
TEST_F(SaneFrontend, InstalledBackendScans) {
  StartMachine(Machine{});
  const std::string root = dir + "/root";
  std::string text;
  ASSERT_EQ(Run("env DESTDIR='" + root + "' " MFP_SOURCE_DIR "/scripts/install-sane.sh " MFP_BIN_DIR "/..", &text),
            0)
      << text;
  std::string backends;
  ASSERT_EQ(Run("sh -c 'echo " + root + "/usr/lib/*/sane'", &backends), 0);
  backends.erase(backends.find_last_not_of("\n") + 1);
  ASSERT_EQ(Run("env LD_LIBRARY_PATH='" + backends + "' " + Scanimage("--format=pnm -o '" + dir + "/installed.pnm'"),
                &text, root + "/etc/sane.d"),
            0)
      << text;
  ASSERT_EQ(Run(Scanimage("--format=pnm -o '" + dir + "/built.pnm'"), &text), 0) << text;
  Picture installed, built;
  ASSERT_TRUE(ReadPbm(dir + "/installed.pnm", &installed));
  ASSERT_TRUE(ReadPbm(dir + "/built.pnm", &built));
  EXPECT_TRUE(installed.pixels == built.pixels);
}

// saned on 127.0.0.1 serves the backend; scanimage reaches it through SANE's
// net backend and gets the same picture as directly.
TEST_F(SaneFrontend, SanedServesTheBackendOverTheNetwork) {
  if (!Installed("saned") && access("/usr/sbin/saned", X_OK) != 0)
    GTEST_SKIP() << "saned is not installed (Debian package sane-utils)";
  if (access("/usr/lib/x86_64-linux-gnu/sane/libsane-net.so.1", F_OK) != 0 &&
      std::system("ls /usr/lib/*/sane/libsane-net.so.1 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "SANE's net backend is not installed (Debian package libsane1)";
  // The net backend of Debian 12 always connects to the SANE port.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(6566);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  if (!free) GTEST_SKIP() << "port 6566 on 127.0.0.1 is taken: saned cannot be started for the test";

  StartMachine(Machine{});
  const std::string server = dir + "/server";
  const std::string client = dir + "/client";
  ASSERT_EQ(mkdir(server.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(client.c_str(), 0700), 0);
  WriteFile(server + "/dll.conf", "mfp\n");
  WriteFile(server + "/mfp.conf", ReadFile(conf + "/mfp.conf"));
  WriteFile(server + "/saned.conf", "127.0.0.1\n");
  WriteFile(client + "/dll.conf", "net\n");
  WriteFile(client + "/net.conf", "connect_timeout = 10\n127.0.0.1\n");

  const pid_t saned = fork();
  ASSERT_GE(saned, 0);
  if (saned == 0) {
    setenv("SANE_CONFIG_DIR", server.c_str(), 1);
    setenv("LD_LIBRARY_PATH", MFP_BIN_DIR, 1);
#ifdef MFP_ASAN_RUNTIME
    setenv("LD_PRELOAD", MFP_ASAN_RUNTIME, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    execlp("timeout", "timeout", "120", "saned", "-l", "-b", "127.0.0.1", "-p", "6566", "-e", "-d", "0",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait (bounded) until saned listens.
  bool listening = false;
  for (int i = 0; i < 500 && !listening; ++i) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    listening = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    if (!listening) usleep(20000);
  }
  std::string text;
  if (listening) {
    EXPECT_EQ(Run("scanimage -L", &text, client), 0) << text;
    const std::string name = "net:127.0.0.1:mfp:" + device;
    EXPECT_NE(text.find("`" + name + "'"), std::string::npos) << text;
    EXPECT_EQ(Run("scanimage -d '" + name + "' --resolution 200 --format=pnm -o '" + dir + "/net.pnm'", &text,
                  client),
              0)
        << text;
  }
  kill(saned, SIGTERM);
  int status = 0;
  waitpid(saned, &status, 0);
  ASSERT_TRUE(listening) << "saned did not start";
  ASSERT_EQ(Run(Scanimage("--resolution 200 --format=pnm -o '" + dir + "/direct.pnm'"), &text), 0) << text;
  Picture net, direct;
  ASSERT_TRUE(ReadPbm(dir + "/net.pnm", &net));
  ASSERT_TRUE(ReadPbm(dir + "/direct.pnm", &direct));
  EXPECT_EQ(net.width, direct.width);
  EXPECT_TRUE(net.pixels == direct.pixels);
}

}  // namespace
