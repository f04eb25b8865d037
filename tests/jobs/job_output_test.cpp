// Job output of the printer store: to a file, to a raw socket, and the
// refusals around a job.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "spool/jobs.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/error.h"
#include "win/windir.h"

namespace {

// Each char becomes one UTF-16 unit, which is exact for the ASCII paths used here.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class JobOutputTest : public ::testing::Test {
 protected:
  // Deletes any printer named Jobs left from an earlier test, then adds it on the given port and
  // opens it into printer_. A failed ASSERT returns only from Open and leaves printer_ null.
  void Open(const std::string& port) {
    mfp::spool::DeletePrinter(u"Jobs");
    mfp::spool::PrinterSetup setup;
    setup.name = u"Jobs";
    setup.port = Widen(port);
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    std::u16string name = u"Jobs";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  // Closes the handle only if Open got one, then deletes the printer so the next test starts
  // without it.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    mfp::spool::DeletePrinter(u"Jobs");
  }
  HANDLE printer_ = nullptr;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(JobOutputTest, FilePortReceivesEveryByte) {
  ASSERT_TRUE(mfp::MakeDirs(mfp::WindowsRoot()));
  const std::string path = mfp::WindowsRoot() + "/job.prn";
  Open("FILE:" + path);
  DOC_INFO_1W info{};
  EXPECT_GT(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  // A second start while a job is open must answer 0.
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u) << "one job at a time";
  std::string payload(100000, '\0');
  // i * 7 with an odd step runs through every byte value, zeros included, so every value must
  // reach the file unchanged.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, payload.data(), static_cast<DWORD>(payload.size()), &written));
  EXPECT_EQ(written, payload.size());
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(ReadAll(path), payload);
  // After EndDocPrinter no job is open, so both a write and a second end are refused.
  EXPECT_FALSE(WritePrinter(printer_, payload.data(), 1, &written)) << "no job is open";
  EXPECT_FALSE(EndDocPrinter(printer_));
}

TEST_F(JobOutputTest, OutputFileOfTheJobOverridesThePort) {
  ASSERT_TRUE(mfp::MakeDirs(mfp::WindowsRoot()));
  Open("FILE:" + mfp::WindowsRoot() + "/not-this.prn");
  std::u16string other = Widen(mfp::WindowsRoot() + "/this.prn");
  DOC_INFO_1W info{};
  // The job's pOutputFile takes the place of the port's file; only this.prn is read back.
  info.pOutputFile = other.data();
  ASSERT_GT(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("abc"), 3, &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(ReadAll(mfp::WindowsRoot() + "/this.prn"), "abc");
}

TEST_F(JobOutputTest, RawSocketPort) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::string received;
  // The thread reads until end of stream, so once join returns, received holds everything the job
  // sent.
  std::thread peer([&] {
    const int conn = accept(listener, nullptr, nullptr);
    char buf[4096];
    for (ssize_t n; (n = read(conn, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    close(conn);
  });
  Open("socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  DOC_INFO_1W info{};
  ASSERT_GT(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("\x1b%-12345X"), 9, &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  peer.join();
  close(listener);
  EXPECT_EQ(received, "\x1b%-12345X");
}

TEST_F(JobOutputTest, PrinterThatStopsReadingTimesOut) {
  // Connections wait in the backlog with a small receive buffer; nothing
  // ever reads them.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  const int small = 4096;
  // A small receive buffer on a listener that never accepts lets the queues fill, so the printer
  // side's sends stall.
  setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // The job socket timeout is set to 1 for this test and put back to 60 at its end.
  mfp::spool::SetJobSocketTimeout(1);
  Open("socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  DOC_INFO_1W info{};
  ASSERT_GT(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  // Either a send gives up, or the bytes sit unacknowledged in this
  // machine's queue when the job ends: both fail the job.
  const std::string chunk(65536, 'x');
  bool wrote = true;
  // Sends up to 256 chunks of 64 KiB, 16 MiB in all, and stops at the first refused write.
  for (int i = 0; i < 256 && wrote; ++i) {
    DWORD written = 0;
    wrote = WritePrinter(printer_, const_cast<char*>(chunk.data()), static_cast<DWORD>(chunk.size()), &written);
  }
  if (!wrote) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // written starts at 1 so the check shows that the refused write sets it to 0.
    DWORD written = 1;
    EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written)) << "a failed job stays failed";
    EXPECT_EQ(written, 0u);
  }
  // Whether or not a write failed, ending the job must fail with ERROR_TIMEOUT.
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  mfp::spool::SetJobSocketTimeout(60);
  close(listener);
}

TEST_F(JobOutputTest, UnreachableOutputsFailTheStart) {
  // A port on this machine that nobody listens on.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  close(probe);
  Open("socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  DOC_INFO_1W info{};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  // The handle is closed and cleared here, so the next Open can fill it and TearDown does not
  // close it a second time.
  ClosePrinter(printer_);
  printer_ = nullptr;

  // A file port in a folder that does not exist must also refuse the start.
  Open("FILE:/nonexistent-folder/x.prn");
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
}

}  // namespace
