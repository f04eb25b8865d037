// The print command from the outside: its options, its outputs, its failures,
// and every job it writes read back by pxldump.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "pxl_support.h"

namespace {

// Holds one run of a command: status is the exit code, or -1 when the shell did not exit normally,
// and out and err are the captured streams as text.
struct CmdResult {
  int status;
  std::string out;
  std::string err;
};

// Reads a whole file into a string, raw bytes included; a file that cannot be opened gives an
// empty string rather than an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command line with standard output and error captured.
CmdResult Shell(const std::string& command) {
  // Both capture files have fixed names under the test root, so each call overwrites the previous
  // one's output and two calls must not run at once.
  const std::string out = TempPath("cmd.out");
  const std::string err = TempPath("cmd.err");
  // The redirections are appended after the whole command line, so they apply to it as the shell
  // parses it; std::system returns a wait status, not an exit code.
  const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
  // A run killed by a signal is not WIFEXITED and reports -1, which no exit code from 0 to 255 can
  // match.
  return CmdResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

std::string Tool(const char* name) { return std::string(MFP_BIN_DIR) + "/" + name; }

// The arguments go into the shell line unquoted, so a caller quotes any value with spaces itself,
// as the printer name test does.
CmdResult Print(const std::string& args) { return Shell(Tool("pxlprint") + " " + args); }

// stat succeeds for any kind of path, so this also holds for device files such as /dev/full.
bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

TEST(PxlPrint, HelpListsEveryOptionWithItsValues) {
  const CmdResult r = Print("--help");
  ASSERT_EQ(r.status, 0);
  for (const char* option :
       {"--output", "--printer", "--pages", "--title", "--paper", "--orientation", "--copies", "--collate", "--nup",
        "--nup-order", "--border", "--scale", "--fit-to", "--source", "--front-cover", "--back-cover",
        "--cover-tray", "--toner-save", "--render-mode", "--brightness", "--contrast"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  // The values are samples of each kind: paper, orientation, n-up count and order, tray, cover,
  // render mode and the socket output form.
  for (const char* value : {"a4", "letter", "landscape", "16", "down-then-left", "bypass-transparency", "printed",
                            "raster", "socket://"}) {
    EXPECT_NE(r.out.find(value), std::string::npos) << value;
  }
}

// Usage errors exit with 2, kept apart from the 1 of failures at run time.
TEST(PxlPrint, RefusedOptionsAndValues) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--paper a7", "allowed values: letter, legal, tabloid"},
      {"--nup 3", "allowed values: 1, 2, 4, 6, 9, 16"},
      {"--source tray9", "allowed values: auto, tray1"},
      {"--copies 1000", "not a number from 1 to 999"},
      {"--scale 19", "not a number from 20 to 400"},
      {"--pages x", "not a number"},
      {"--frobnicate", "unknown option"},
      {"--paper", "needs a value"},
  };
  // Every case names the same output file, and it must never appear, which shows options are
  // checked before the output is opened.
  const std::string target = TempPath("refused.prn");
  for (const Case& c : cases) {
    const CmdResult r = Print("-o " + target + " " + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(Exists(target)) << c.args;
  }
}

TEST(PxlPrint, OutputsThatFailLeaveNoJobBehind) {
  const std::string missing = TempPath("no/such/folder/job.prn");
  CmdResult r = Print("-o " + missing);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot open the output"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(missing));

  // Every write fails on a full device; the device itself is not removed.
  r = Print("-n 40 -o /dev/full");
  // -n sets the page count, as the pages read back in other tests show; the status and message
  // show the write failure is reported rather than ignored.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write the job"), std::string::npos) << r.err;
  EXPECT_TRUE(Exists("/dev/full"));

  // Nothing is expected to listen on loopback port 1, so the connection fails; only the status is
  // checked here.
  r = Print("-o socket://127.0.0.1:1");
  EXPECT_EQ(r.status, 1);

  // The double quotes keep the printer name one argument through the shell, and the error message
  // must repeat that name.
  r = Print("-p \"No Such Printer\" -o " + TempPath("x.prn"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No Such Printer"), std::string::npos);
  EXPECT_FALSE(Exists(TempPath("x.prn")));
}

// A listener whose peer side accepts connections into its backlog and never
// reads: once its small receive buffer is full, the printer takes no data.
struct StalledPrinter {
  // Stays -1 if socket() fails; port stays 0 unless bind, listen and getsockname all succeed,
  // which the test asserts before using it.
  int listener = -1;
  int port = 0;
  StalledPrinter() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    // The small receive size is set before listen, so connections queued on the listener start
    // with it and stop taking data after a few kilobytes.
    const int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Port 0 in addr lets the kernel pick a free port; getsockname then reads the chosen one back
    // into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener, 4) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port = ntohs(addr.sin_port);
  }
  // Connections still waiting in the backlog are never accepted and go away with the listener.
  ~StalledPrinter() { close(listener); }
};

TEST(PxlPrint, StalledSocketPrinterFailsTheJobAfterTheTimeout) {
  StalledPrinter printer;
  ASSERT_NE(printer.port, 0);
  // A raster job is far larger than what the socket buffers hold.
  const CmdResult r = Print("--timeout 2 --test-page --render-mode raster -n 3 -o socket://127.0.0.1:" +
                            std::to_string(printer.port));
  // With --timeout 2, a printer that takes no bytes for two seconds fails the job with status 1,
  // and no printed-pages summary follows the failure.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("took no data for 2 seconds"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("pages printed"), std::string::npos) << r.err;

  // A zero or non-numeric timeout is a usage error, refused before any output is opened.
  EXPECT_EQ(Print("--timeout 0").status, 2);
  EXPECT_EQ(Print("--timeout x").status, 2);
}

TEST(PxlPrint, FailedJobLeavesTheOldFileAndNoOther) {
  const std::string dir = TempPath("replace");
  // A fresh folder per run lets the final listing count only what this test made.
  ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
  const std::string out = dir + "/job.prn";
  std::ofstream(out) << "old job";
  // A file size limit of 512 bytes stands in for a full disk: every write
  // past it fails.
  const auto limited = [&](const std::string& args) {
    // trap '' XFSZ ignores the file-size signal, so a write past the limit fails with an error
    // pxlprint can report instead of killing it; exec makes the shell's status pxlprint's own.
    return Shell("sh -c \"trap '' XFSZ; ulimit -f 1; exec " + Tool("pxlprint") + " " + args + "\"");
  };
  CmdResult r = limited("-n 40 -o " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write the job"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(out), "old job");
  // A job that fails before its first byte keeps the old file too.
  r = Print("--image " + dir + "/missing.png -o " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Slurp(out), "old job");
  // A failed job aimed at a path that did not exist yet leaves no partial file there.
  r = limited("-n 40 -o " + dir + "/new.prn");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(Exists(dir + "/new.prn"));
  // Nothing but the old file is left in the folder.
  EXPECT_EQ(Shell("ls -A " + dir).out, "job.prn\n");

  // After the failures a normal two-page run does replace the file, and the new content parses
  // with two pages.
  r = Print("-n 2 -o " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(MustParse(ReadFileBytes(out)).All(pxl::Op::BeginPage).size(), 2u);
}

TEST(PxlPrint, EveryJobItWritesPassesTheDump) {
  const std::string options[] = {
      "",
      "-n 0",
      "-n 3 --nup 2 --border on",
      "-n 5 --nup 16 --nup-order down-then-left --orientation landscape",
      "-n 7 --nup 6 --orientation landscape",
      "-n 2 --copies 3 --collate off --source tray1-thick",
      "--paper a3 --fit-to a4",
      "--scale 250 --toner-save on",
      "-n 4 --render-mode raster --nup 4",
      "--front-cover printed --back-cover blank --cover-tray bypass-transparency",
      "--paper postcard --source tray3 --brightness 80 --contrast 20",
      "-t 'a \"quoted\" title'",
  };
  const std::string target = TempPath("each.prn");
  for (const std::string& o : options) {
    const CmdResult r = Print(o + " -o " + target);
    ASSERT_EQ(r.status, 0) << o << ": " << r.err;
    // The dump is also run as a separate program, so its exit status and text are checked beside
    // the in-process parse.
    const CmdResult dump = Shell(Tool("pxldump") + " " + target);
    EXPECT_EQ(dump.status, 0) << o << ": " << dump.err;
    // rfind with position 0 is a starts-with test: the dump's listing must open with the UEL line.
    EXPECT_EQ(dump.out.rfind("UEL\n", 0), 0u) << o;
    MustParse(ReadFileBytes(target));
  }
}

TEST(PxlPrint, SettingsReachTheJob) {
  const std::string target = TempPath("settings.prn");
  ASSERT_EQ(Print("-n 3 --nup 2 --copies 4 --collate off --source bypass --paper legal -o " + target).status, 0);
  const pxldump::Job job = MustParse(ReadFileBytes(target));
  EXPECT_NE(std::find(job.pjl.begin(), job.pjl.end(), "@PJL SET COPIES=4"), job.pjl.end());
  EXPECT_NE(std::find(job.pjl.begin(), job.pjl.end(), "@PJL SET MEDIASOURCE=BYPASS"), job.pjl.end());
  const auto pages = job.All(pxl::Op::BeginPage);
  // Three pages two-up fill two sheets, pages one and two on the first and page three on the
  // second, so two BeginPage operators appear.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->Number(pxl::Attr::MediaSize), 1) << "Legal";
  EXPECT_EQ(pages[0]->Number(pxl::Attr::MediaSource), 2) << "bypass";
  // With collation off the copy count also reaches each page as PageCopies on EndPage, besides the
  // PJL COPIES line.
  EXPECT_EQ(job.All(pxl::Op::EndPage)[0]->Number(pxl::Attr::PageCopies), 4);
}

TEST(PxlPrint, DefaultPrinterWritesToItsPortFile) {
  const std::string dir = TempPath("cwd");
  ASSERT_EQ(Shell("mkdir -p " + dir).status, 0);
  // Without -o the job goes to the default printer's port file, a relative name, so the run is
  // made inside its own folder and the file lands there.
  const CmdResult r = Shell("cd " + dir + " && " + Tool("pxlprint") + " -n 2");
  ASSERT_EQ(r.status, 0) << r.err;
  const pxldump::Job job = MustParse(ReadFileBytes(dir + "/z4200.prn"));
  EXPECT_EQ(job.All(pxl::Op::BeginPage).size(), 2u);
  // The default printer now exists in the store and is used again.
  const std::vector<std::u16string> printers = mfp::spool::ListPrinters();
  EXPECT_NE(std::find(printers.begin(), printers.end(), u"Z4200 PCL XL"), printers.end());
  EXPECT_EQ(Shell("cd " + dir + " && " + Tool("pxlprint") + " -n 1").status, 0);
  // A default printer stored by a build that is gone gets this build's
  // driver and keeps its port.
  mfp::spool::PrinterSetup stale;
  // The stored entry keeps the default printer's name but points at a driver library that does not
  // exist and at another port file.
  stale.name = u"Z4200 PCL XL";
  stale.port = u"FILE:moved.prn";
  stale.driverName = u"Z4200 PCL XL";
  stale.driverPath = u"/nonexistent/build/bin/libpxlrend.so";
  ASSERT_TRUE(mfp::spool::ConfigurePrinter(stale));
  const CmdResult again = Shell("cd " + dir + " && " + Tool("pxlprint") + " -n 1");
  ASSERT_EQ(again.status, 0) << again.err;
  // The run still succeeds and writes to moved.prn, so the port came from the stored entry while
  // the broken driver path did not.
  EXPECT_EQ(MustParse(ReadFileBytes(dir + "/moved.prn")).All(pxl::Op::BeginPage).size(), 1u);
}

TEST(PxlPrint, StandardOutputAndSocketOutputs) {
  // "-o -" sends the job to standard output, which Shell captures to a file, so the bytes reach
  // r.out unchanged.
  CmdResult r = Print("-n 2 -o -");
  ASSERT_EQ(r.status, 0);
  MustParse(Bytes(r.out.begin(), r.out.end()));

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 takes a free port, and getsockname reads it back before listen.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  Bytes received;
  std::thread server([&] {
    // Accepts one connection and reads until end of stream, which comes when pxlprint closes its
    // side; a failed accept leaves received empty and the parse below fails.
    const int c = accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::uint8_t chunk[4096];
    for (ssize_t n; (n = read(c, chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
    close(c);
  });
  r = Print("-n 3 -o socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  // received is filled only by the server thread, so it is read after join, which also waits for
  // the tool's last bytes.
  server.join();
  close(listener);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(MustParse(received).All(pxl::Op::BeginPage).size(), 3u);
}

}  // namespace
