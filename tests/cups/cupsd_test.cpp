// The driver in a real CUPS server: a private cupsd with its own
// configuration, spool and server-bin folders under a temporary folder,
// listening on a free loopback port, with a queue on the PPD whose device
// is a file. Documents go in with lp and the jobs come out through pxldump.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "cups_support.h"
#include "ppdwriter.h"

namespace {

namespace fs = std::filesystem;
using cupstest::DumpJob;
using cupstest::ReadFile;
using cupstest::RunProgram;
using cupstest::TempDir;
using cupstest::WriteFile;
using Clock = std::chrono::steady_clock;

constexpr char kCupsd[] = "/usr/sbin/cupsd";
constexpr char kSystemServerBin[] = "/usr/lib/cups";
constexpr auto kJobDeadline = std::chrono::seconds(60);

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A cupsd of the test's own, stopped when the object goes, whatever the
// test's outcome.
class PrivateCupsd {
 public:
  ~PrivateCupsd() { Stop(); }

  // FALSE with `why` set when the server cannot run here.
  bool Start(std::string* why) {
    if (access(kCupsd, X_OK) != 0 || access("/usr/bin/lp", X_OK) != 0 || access("/usr/sbin/lpadmin", X_OK) != 0) {
      *why = "cupsd, lp or lpadmin is not installed (Debian cups, cups-client)";
      return false;
    }
    const std::string r = dir_.path();
    // The filters run as the server's user, who must reach these folders.
    chmod(r.c_str(), 0755);
    for (const char* d : {"conf", "conf/ppd", "spool", "cache", "state", "log", "out", "bin", "bin/filter"}) {
      fs::create_directories(r + "/" + d);
      chmod((r + "/" + d).c_str(), 0755);
    }
    fs::create_directories(r + "/tmp");
    chmod((r + "/tmp").c_str(), 01777);
    // The system's server programs, with this build's filter among the filters.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kSystemServerBin, ec)) {
      if (entry.path().filename() != "filter") fs::create_symlink(entry.path(), r + "/bin/" + entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator(std::string(kSystemServerBin) + "/filter", ec)) {
      fs::create_symlink(entry.path(), r + "/bin/filter/" + entry.path().filename().string());
    }
    fs::create_symlink(cupstest::BinPath(mfp::cups::kFilterName), r + "/bin/filter/" + mfp::cups::kFilterName);
    port_ = FreeLoopbackPort();
    WriteFile(r + "/conf/cupsd.conf",
              "LogLevel debug\nListen 127.0.0.1:" + std::to_string(port_) +
                  "\nBrowsing Off\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    std::string files = "RequestRoot " + r + "/spool\nCacheDir " + r + "/cache\nStateDir " + r +
                        "/state\nTempDir " + r + "/tmp\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n"
                        "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                        "/log/page_log\nFileDevice Yes\n";
    if (geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
    WriteFile(r + "/conf/cups-files.conf", files);

    pid_ = fork();
    if (pid_ == 0) {
      const std::string conf = r + "/conf/cupsd.conf", filesConf = r + "/conf/cups-files.conf";
      freopen((r + "/log/stderr").c_str(), "w", stderr);
      execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), nullptr);
      _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      if (Accepts(port_)) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        *why = "cupsd did not start: " + ReadFile(r + "/log/stderr") + ErrorLogTail();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *why = "cupsd did not listen within 30 s";
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }

  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Output() const { return dir_.File("out/job.prn"); }
  std::string ErrorLogTail() const {
    const std::string log = ReadFile(dir_.File("log/error_log"));
    return log.size() > 6000 ? log.substr(log.size() - 6000) : log;
  }
  const TempDir& dir() const { return dir_; }

  // Adds an enabled queue on the PPD whose jobs go to Output().
  bool AddQueue(const std::string& name, const std::string& ppd, std::string* why) {
    const auto run = RunProgram({"/usr/sbin/lpadmin", "-h", Server(), "-p", name, "-E", "-v", "file://" + Output(),
                                 "-P", ppd, "-o", "printer-error-policy=abort-job"},
                                "", "");
    *why = run.err;
    return run.status == 0;
  }

  // Submits a file with lp; the job id, or 0 with `why` set.
  int Print(const std::string& queue, const std::string& file, const std::vector<std::string>& options,
            std::string* why) {
    std::vector<std::string> argv = {"/usr/bin/lp", "-h", Server(), "-d", queue};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(file);
    const std::string out = dir_.File("lp.txt");
    const auto run = RunProgram(argv, "", out);
    const std::string said = ReadFile(out);
    const std::string prefix = "request id is " + queue + "-";
    const std::size_t at = said.find(prefix);
    *why = said + run.err;
    return run.status == 0 && at != std::string::npos ? std::atoi(said.c_str() + at + prefix.size()) : 0;
  }

  // Waits until the job is done or held up: completed, or stopped, aborted
  // or cancelled (a filter's failure stops or aborts the job, depending on
  // the server's handling); IPP_JSTATE_PENDING when the deadline passes.
  ipp_jstate_t WaitForJob(int id) {
    http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000,
                                nullptr);
    if (!http) return IPP_JSTATE_PENDING;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    const auto deadline = Clock::now() + kJobDeadline;
    while (Clock::now() < deadline) {
      cups_job_t* jobs = nullptr;
      const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
      for (int i = 0; i < n; ++i) {
        if (jobs[i].id == id) state = jobs[i].state;
      }
      cupsFreeJobs(n, jobs);
      if (state >= IPP_JSTATE_STOPPED) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    httpClose(http);
    return state;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class CupsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!server_.Start(&why)) GTEST_SKIP() << "a private cupsd cannot run here: " << why;
    ppd_ = server_.dir().File("z4200.ppd");
    const std::string text = mfp::cups::WritePpdFromDriver(MFP_BIN_DIR, "A4", &why);
    ASSERT_FALSE(text.empty()) << why;
    WriteFile(ppd_, text);
    ASSERT_TRUE(server_.AddQueue("z4200", ppd_, &why)) << why;
  }

  // Prints and waits; the job's dump once it completed.
  cupstest::Dump PrintAndDump(const std::string& file, const std::vector<std::string>& options) {
    std::string why;
    const int id = server_.Print("z4200", file, options, &why);
    EXPECT_GT(id, 0) << why;
    if (id <= 0) return {};
    const ipp_jstate_t state = server_.WaitForJob(id);
    EXPECT_EQ(state, IPP_JSTATE_COMPLETED) << server_.ErrorLogTail();
    return DumpJob(server_.Output());
  }

  PrivateCupsd server_;
  std::string ppd_;
};

TEST_F(CupsServer, PdfAndTextPrintThroughTheQueueWithTheirOptions) {
  const std::string pdf = server_.dir().File("report.pdf");
  WriteFile(pdf, cupstest::TextPdf(3, 40));
  auto dump = PrintAndDump(pdf, {"-U", "alice", "-t", "Quarterly report", "-n", "2", "-o", "PageSize=Letter", "-o",
                                 "InputSlot=Tray1", "-o", "MediaType=Thick", "-o", "TonerSave=True", "-o",
                                 "ColorModel=Grayscale"});
  ASSERT_TRUE(dump.accepted) << dump.text.substr(0, 4000);
  EXPECT_EQ(dump.Count(" BeginPage "), 3);  // each page once: the machine makes the copies
  EXPECT_EQ(dump.Count("MediaSize=ubyte 0"), 3);  // Letter
  EXPECT_NE(dump.text.find("@PJL SET QTY=2"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET MEDIASOURCE=TRAY1"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET MEDIATYPE=THICKPAPER"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET ECONOMODE=ON"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET JobName=\"Quarterly report\""), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET UserName=alice"), std::string::npos);
  EXPECT_NE(dump.text.find("ColorDepth=ubyte 2"), std::string::npos);  // 8-bit gray page images
  EXPECT_EQ(dump.text.find("ColorDepth=ubyte 0"), std::string::npos);

  // Uncollated copies: the machine repeats each page.
  dump = PrintAndDump(pdf, {"-n", "3", "-o", "Collate=False"});
  ASSERT_TRUE(dump.accepted);
  EXPECT_EQ(dump.Count(" BeginPage "), 3);
  EXPECT_NE(dump.text.find("@PJL SET COPIES=3"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET QTY=1"), std::string::npos);

  // A custom size and an envelope, which no country list offers: both go as
  // custom media sizes in tenths of a millimetre.
  dump = PrintAndDump(pdf, {"-o", "PageSize=Custom.100x200mm"});
  ASSERT_TRUE(dump.accepted);
  EXPECT_EQ(dump.Count("CustomMediaSize=uint16_xy (1000, 2000)"), 3) << dump.text.substr(0, 3000);
  dump = PrintAndDump(pdf, {"-o", "media=EnvDL"});
  ASSERT_TRUE(dump.accepted);
  EXPECT_EQ(dump.Count("CustomMediaSize=uint16_xy (1100, 2200)"), 3) << dump.text.substr(0, 3000);

  // A text file on the queue's defaults (A4 and 1-bit black from the PPD,
  // one copy), at 300 dpi.
  const std::string text = server_.dir().File("notes.txt");
  std::string lines;
  for (int i = 1; i <= 120; ++i) lines += "Line " + std::to_string(i) + " of the notes.\n";
  WriteFile(text, lines);
  dump = PrintAndDump(text, {"-U", "bob", "-o", "Resolution=300dpi", "-o", "InputSlot=Bypass"});
  ASSERT_TRUE(dump.accepted) << dump.text.substr(0, 4000);
  const int pages = dump.Count(" BeginPage ");
  EXPECT_GE(pages, 2);
  EXPECT_EQ(dump.Count("MediaSize=ubyte 2"), pages);  // A4
  EXPECT_NE(dump.text.find("@PJL SET MEDIASOURCE=BYPASS"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET UserName=bob"), std::string::npos);
  EXPECT_NE(dump.text.find("ColorDepth=ubyte 0"), std::string::npos);  // 1-bit page images
  EXPECT_EQ(dump.text.find("ColorDepth=ubyte 2"), std::string::npos);
}

TEST_F(CupsServer, ADamagedRasterJobIsAbortedNotCompleted) {
  cupstest::RasterPage page;
  const std::string whole = server_.dir().File("whole.ras");
  ASSERT_TRUE(cupstest::WriteRaster(whole, {page, page}));
  const std::string bytes = ReadFile(whole);
  const std::string damaged = server_.dir().File("damaged.ras");
  WriteFile(damaged, bytes.substr(0, bytes.size() - bytes.size() / 3));
  std::string why;
  const int id = server_.Print("z4200", damaged, {"-o", "document-format=application/vnd.cups-raster"}, &why);
  ASSERT_GT(id, 0) << why;
  const ipp_jstate_t state = server_.WaitForJob(id);
  EXPECT_TRUE(state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_ABORTED) << state << server_.ErrorLogTail();
  // The filter's ERROR: line reaches the server's log as the job's error.
  const std::string log = ReadFile(server_.dir().File("log/error_log"));
  EXPECT_NE(log.find("E ["), std::string::npos);
  EXPECT_NE(log.find("the raster stream holds a damaged page header after page 1"), std::string::npos);
}

}  // namespace
