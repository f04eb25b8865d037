// The port layer that both links share, over a real pseudo-terminal: each
// link's line settings, and how each link's pace counts empty reads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "machinelink/port.h"
#include "peer.h"
#include "win/file.h"

namespace {

using std::chrono::milliseconds;

constexpr int kCom = 6;
constexpr DWORD kRead = 300;  // each empty read waits this long

class PortLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPeerLine(&line_, kCom));
    g_portTimeouts = PortTimeouts{20, 0, kRead, 10, 100};
  }
  void TearDown() override {
    ClosePortHandle(&port_);
    ClosePeerLine(&line_);
    g_portTimeouts = kLinkTimeouts;
  }
  PeerLine line_;
  HANDLE port_ = nullptr;
};

TEST_F(PortLayer, EachLinkOpensWithItsLineSettings) {
  struct Case {
    const LineSettings* line;
    bool handshake;
    DWORD baudAfterOpen;  // the setup link leaves the rate as it was
  };
  const Case cases[] = {{&kSetupLine, false, 9600}, {&kScanLine, true, 38400}};
  for (const Case& c : cases) {
    HANDLE before = OpenComPort(kCom, kSetupLine);
    ASSERT_TRUE(PortIsOpen(before));
    ASSERT_EQ(SetBaud(before, 9600), 0);
    CloseHandle(before);

    port_ = OpenComPort(kCom, *c.line);
    ASSERT_TRUE(PortIsOpen(port_));
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    EXPECT_EQ(dcb.BaudRate, c.baudAfterOpen);
    EXPECT_EQ(dcb.fOutxCtsFlow != 0, c.handshake);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.fOutX, 0u);
    COMMTIMEOUTS t{};
    ASSERT_TRUE(GetCommTimeouts(port_, &t));
    EXPECT_EQ(t.ReadTotalTimeoutConstant, kRead);
    ClosePortHandle(&port_);
    EXPECT_EQ(port_, nullptr);
  }
}

// Four bytes come at once and the other four during the second empty read
// after them. With no empty read allowed, the setup link gives up at the
// first; the scan link does not count an empty read that only ends a
// receive which brought bytes, so the second is the one that would fail,
// and the bytes are there before it does.
TEST_F(PortLayer, EmptyReadsAreCountedByEachLinksRule) {
  struct Case {
    const LinkPace* pace;
    PortResult result;
    DWORD received;
  };
  const Case cases[] = {{&kSetupPace, kPortTimedOut, 4}, {&kScanPace, kPortOk, 8}};
  for (const Case& c : cases) {
    port_ = OpenComPort(kCom, kSetupLine);
    ASSERT_TRUE(PortIsOpen(port_));
    std::thread machine([&] {
      PeerWrite(line_, {1, 2, 3, 4});
      std::this_thread::sleep_for(milliseconds(kRead + kRead / 2));
      PeerWrite(line_, {5, 6, 7, 8});
    });
    BYTE buffer[8] = {};
    DWORD received = 0;
    EXPECT_EQ(ReceiveBytes(port_, buffer, sizeof buffer, 0, *c.pace, &received), c.result);
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(buffer[3], 4);
    machine.join();
    ClosePortHandle(&port_);
  }
}

TEST_F(PortLayer, AFailedReadOrWriteIsAFailureNotATimeOut) {
  port_ = OpenComPort(kCom, kSetupLine);
  ASSERT_TRUE(PortIsOpen(port_));
  HANDLE closed = port_;
  CloseHandle(port_);
  port_ = nullptr;
  BYTE buffer[4] = {1, 2, 3, 4};
  DWORD received = 99;
  EXPECT_EQ(ReceiveBytes(closed, buffer, sizeof buffer, 5, kScanPace, &received), kPortFailed);
  EXPECT_EQ(received, 0u);
  EXPECT_EQ(SendBytes(closed, buffer, sizeof buffer, kSetupPace), kPortFailed);
}

}  // namespace
