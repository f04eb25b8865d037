// The platform's serial ports and files: COMMTIMEOUTS rules over a real
// pseudo-terminal, line settings, handles and ordinary files.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <string>
#include <thread>

#include "peer.h"
#include "win/error.h"
#include "win/file.h"
#include "win/serial.h"
#include "win/windir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kCom = 9;

class SerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPeerLine(&line_, kCom));
    // Share mode 0 asks for the port exclusively; PortIsExclusiveAndPurgeDropsPendingInput depends
    // on this handle blocking a second open of COM9.
    port_ = CreateFileA("COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    // If SetUp stopped at the peer line, port_ is still INVALID_HANDLE_VALUE, and the guard skips
    // closing a handle that was never opened.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    ClosePeerLine(&line_);
  }
  // The arguments fill COMMTIMEOUTS in its declared order: read interval, read total multiplier,
  // read total constant, write multiplier, write constant. The write values default to zero.
  // ASSERT_TRUE here returns only from this helper, not from the calling test.
  void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant, DWORD writeMultiplier = 0,
                   DWORD writeConstant = 0) {
    COMMTIMEOUTS t{interval, multiplier, constant, writeMultiplier, writeConstant};
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }
  // Reads `count` bytes with ReadFile and reports how many came and how
  // long it took.
  DWORD TimedRead(DWORD count, long* ms) {
    // Callers must ask for at most 4096 bytes. The tests ask for 50 or fewer.
    BYTE buffer[4096];
    // Seeded with a count no test expects, so a ReadFile that leaves the count unwritten shows up
    // in the result.
    DWORD got = 12345;
    const auto start = Clock::now();
    // EXPECT rather than ASSERT because the helper returns a value. A failed read still returns
    // whatever count was left in got.
    EXPECT_TRUE(ReadFile(port_, buffer, count, &got, nullptr));
    *ms = ElapsedMs(start);
    return got;
  }

  PeerLine line_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(SerialPort, TotalTimeoutEndsASilentReadEmptyAfterMultiplierTimesCountPlusConstant) {
  // The total limit is multiplier times count plus constant, with no interval timer. The line
  // stays silent, so the read runs to that limit.
  SetTimeouts(0, 2, 100);
  long ms = 0;
  EXPECT_EQ(TimedRead(50, &ms), 0u);  // limit 2 * 50 + 100 = 200 ms
  // The lower bound allows 5 ms for timer rounding. The upper bound only catches a read that
  // hangs.
  EXPECT_GE(ms, 195);
  EXPECT_LT(ms, 1500);
}

TEST_F(SerialPort, IntervalTimeoutEndsAReadAfterAGapFollowingTheFirstByte) {
  // The 5000 ms total constant is far longer than the test. Only the 40 ms interval can end this
  // read early.
  SetTimeouts(40, 0, 5000);
  std::thread peer([&] {
    std::this_thread::sleep_for(milliseconds(150));  // the interval does not run before the first byte
    PeerWrite(line_, {1, 2, 3});
  });
  long ms = 0;
  EXPECT_EQ(TimedRead(10, &ms), 3u);
  peer.join();
  // The read cannot end before the 150 ms wait plus about one 40 ms gap after the bytes land. 35
  // leaves room for timer rounding.
  EXPECT_GE(ms, 150 + 35);
  EXPECT_LT(ms, 2500);  // far below the 5 s total
}

TEST_F(SerialPort, ReadReturnsAtOnceWhenAllBytesAreThere) {
  // All four bytes are queued before the read starts, so the read is satisfied from the buffer and
  // neither timeout has to run out.
  SetTimeouts(20, 1, 2000);
  PeerWrite(line_, {9, 8, 7, 6});
  // Gives the bytes time to cross the pseudo-terminal, so the read finds them already waiting.
  std::this_thread::sleep_for(milliseconds(30));
  long ms = 0;
  EXPECT_EQ(TimedRead(4, &ms), 4u);
  EXPECT_LT(ms, 1000);
}

TEST_F(SerialPort, MaxdwordIntervalWithZeroTotalsReturnsImmediatelyWithWhatIsThere) {
  // With a MAXDWORD interval and both totals zero, ReadFile takes what is buffered and returns
  // without waiting.
  SetTimeouts(MAXDWORD, 0, 0);
  long ms = 0;
  EXPECT_EQ(TimedRead(10, &ms), 0u);
  EXPECT_LT(ms, 100);
  PeerWrite(line_, {5, 5});
  std::this_thread::sleep_for(milliseconds(30));
  // The same mode now returns the two bytes queued in between, still without blocking.
  EXPECT_EQ(TimedRead(10, &ms), 2u);
}

TEST_F(SerialPort, MaxdwordIntervalAndMultiplierWaitForTheFirstBytesOnly) {
  // MAXDWORD interval and multiplier with a finite constant: the read returns as soon as any byte
  // arrives, or empty once the constant runs out.
  SetTimeouts(MAXDWORD, MAXDWORD, 3000);
  std::thread peer([&] {
    std::this_thread::sleep_for(milliseconds(120));
    PeerWrite(line_, {7});
  });
  long ms = 0;
  EXPECT_EQ(TimedRead(10, &ms), 1u);  // returns with the first byte, not after 3 s
  peer.join();
  EXPECT_GE(ms, 100);
  EXPECT_LT(ms, 2500);

  SetTimeouts(MAXDWORD, MAXDWORD, 150);
  EXPECT_EQ(TimedRead(10, &ms), 0u);  // nothing: empty after the constant
  EXPECT_GE(ms, 145);
}

TEST_F(SerialPort, NoTimeoutsWaitForEveryByte) {
  // All zeros means no timeouts, so ReadFile blocks until the full count of 5 has arrived, across
  // both writes.
  SetTimeouts(0, 0, 0);
  std::thread peer([&] {
    PeerWrite(line_, {1, 2});
    std::this_thread::sleep_for(milliseconds(200));
    PeerWrite(line_, {3, 4, 5});
  });
  long ms = 0;
  EXPECT_EQ(TimedRead(5, &ms), 5u);
  peer.join();
  // The 200 ms pause between the peer's two writes sets the lower bound. The read cannot finish
  // before the second write.
  EXPECT_GE(ms, 190);
}

TEST_F(SerialPort, WriteTimeoutReportsTheBytesThatWentOut) {
  // Only a write total constant is set. With a zero multiplier the 150 ms limit does not grow with
  // the 1 MiB size.
  SetTimeouts(0, 0, 0, 0, 150);
  // Nobody reads the other side, so the line's buffers fill up.
  std::vector<BYTE> big(1 << 20, 0x55);
  DWORD written = 0;
  const auto start = Clock::now();
  EXPECT_TRUE(WriteFile(port_, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
  // WriteFile still returns TRUE, and the count shows the partial write.
  EXPECT_LT(written, big.size());
  EXPECT_GE(ElapsedMs(start), 145);
}

TEST_F(SerialPort, LineSettingsReachTheDeviceAndBadOnesAreRefused) {
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port_, &dcb));
  dcb.BaudRate = 19200;
  dcb.ByteSize = 7;
  dcb.Parity = EVENPARITY;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;  // a pseudo-terminal has no modem lines: still fine
  ASSERT_TRUE(SetCommState(port_, &dcb));
  // Reads the settings through the held slave descriptor, that is, what the terminal driver
  // actually took.
  termios t{};
  ASSERT_EQ(tcgetattr(line_.slaveHold, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  // A pseudo-terminal always keeps 8 bits without parity; the stop bits and
  // the speed it takes.
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON));  // raw: bytes are never edited or echoed

  // Reading back through the platform reports the requested 7 data bits, even though the
  // pseudo-terminal kept 8.
  DCB back{};
  ASSERT_TRUE(GetCommState(port_, &back));
  EXPECT_EQ(back.BaudRate, 19200u);
  EXPECT_EQ(back.ByteSize, 7);

  // The scanner's hardware handshake settings are taken too, and bytes
  // still flow on a line without modem lines.
  DCB handshake = back;
  handshake.BaudRate = 38400;
  handshake.fOutxCtsFlow = 1;
  handshake.fOutxDsrFlow = 1;
  handshake.fDsrSensitivity = 1;
  handshake.fDtrControl = DTR_CONTROL_HANDSHAKE;
  handshake.fRtsControl = RTS_CONTROL_HANDSHAKE;
  ASSERT_TRUE(SetCommState(port_, &handshake));
  // A 20 ms interval and a 500 ms total: the single byte ends the read well before the total
  // limit.
  SetTimeouts(20, 0, 500);
  PeerWrite(line_, {0x42});
  long ms = 0;
  EXPECT_EQ(TimedRead(1, &ms), 1u);

  struct Bad {
    DWORD baud;
    BYTE byteSize, parity, stopBits;
  };
  // Each case breaks one field: 9 data bits, parity code 7, stop-bit code 3, and speed 12345. Each
  // case starts from the accepted settings in back, so only that field is wrong.
  for (const Bad& bad : {Bad{19200, 9, NOPARITY, ONESTOPBIT}, Bad{19200, 8, 7, ONESTOPBIT},
                         Bad{19200, 8, NOPARITY, 3}, Bad{12345, 8, NOPARITY, ONESTOPBIT}}) {
    DCB d = back;
    d.BaudRate = bad.baud;
    d.ByteSize = bad.byteSize;
    d.Parity = bad.parity;
    d.StopBits = bad.stopBits;
    // Clearing the error first makes sure the check sees the code set by this call.
    SetLastError(0);
    EXPECT_FALSE(SetCommState(port_, &d));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(SerialPort, PortIsExclusiveAndPurgeDropsPendingInput) {
  // Opens the same name while the fixture's handle is still open.
  HANDLE second = CreateFileA("COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  PeerWrite(line_, {1, 2, 3});
  std::this_thread::sleep_for(milliseconds(30));
  // The purge runs after the bytes have arrived, so there is pending input to drop.
  ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR | PURGE_RXABORT));
  // Immediate-return mode, so the empty read below ends at once instead of waiting.
  SetTimeouts(MAXDWORD, 0, 0);
  long ms = 0;
  EXPECT_EQ(TimedRead(3, &ms), 0u);
}

TEST(SerialHandles, WrongHandlesAndMissingDevicesFail) {
  // Points COM8 at a path that does not exist. The variable stays set for the rest of the process.
  setenv("MFP_COM8", "/nonexistent/tty", 1);
  EXPECT_EQ(CreateFileA("COM8", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  BYTE b = 0;
  DWORD n = 0;
  DCB dcb{};
  // A handle value that no open call in this test returned.
  const HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777770));
  for (HANDLE h : {bogus, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(ReadFile(h, &b, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(GetCommState(h, &dcb));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // CloseHandle fails for each of the three values too. Its error code is not checked.
    EXPECT_FALSE(CloseHandle(h));
  }
}

// Each test gets its own folder under WindowsRoot, named after the test, and starts with no
// data.dat.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mfp::WindowsRoot() + "/files-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(mfp::MakeDirs(folder_));
    path_ = folder_ + "/data.dat";
    // If the file is already absent, the remove failure is ignored.
    std::remove(path_.c_str());
  }
  HANDLE Open(DWORD access, DWORD disposition) {
    // Share mode 0 and the archive attribute are used for every open. Only access and disposition
    // vary between calls.
    return CreateFileA(path_.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  }
  std::string folder_, path_;
};

TEST_F(PlatformFiles, DispositionsFollowTheFilesExistence) {
  SetLastError(0);
  EXPECT_EQ(Open(GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  HANDLE h = Open(GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // Writes the 8 characters of the literal without its terminator.
  ASSERT_TRUE(WriteFile(h, "CMC-data", 8, &n, nullptr));
  EXPECT_EQ(n, 8u);
  BYTE b[4];
  EXPECT_FALSE(ReadFile(h, b, 4, &n, nullptr));  // a write-only handle does not read
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));  // closed handles stay invalid
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_EQ(Open(GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  h = Open(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS on an existing file succeeds and also sets ERROR_ALREADY_EXISTS, as a note rather
  // than a failure.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The 8 bytes from the CREATE_NEW write are still there.
  EXPECT_EQ(GetFileSize(h, nullptr), 8u);
  CloseHandle(h);

  h = Open(GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS reports ERROR_ALREADY_EXISTS as well, and it empties the file.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Seeded nonzero, so the test can see that the high word was written.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 0u);  // truncated
  EXPECT_EQ(high, 0u);
  CloseHandle(h);
}

TEST_F(PlatformFiles, ReadsStopAtTheEndAndTheFilePointerMoves) {
  HANDLE h = Open(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  // After the write the pointer sits at 10. Moving it to 3 leaves 7 bytes to read.
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  char buffer[16] = {};
  // The zeroed 16-byte buffer keeps a terminator after the 7 bytes, so EXPECT_STREQ can compare
  // it.
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(n, 7u);
  EXPECT_STREQ(buffer, "3456789");
  ASSERT_TRUE(ReadFile(h, buffer, 4, &n, nullptr));  // at the end: success with nothing
  EXPECT_EQ(n, 0u);
  // From the end 10 − 4 = 6. Then 6 − 2 = 4. Then 4 − 5 = −1, which lies before the start and
  // fails.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 4u);
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);  // before the start
  LONG high = 0;
  // Passing a high word makes the position 64-bit. The offset 2 fits in the low word, so high
  // comes back 0.
  EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 0);
  CloseHandle(h);
}

}  // namespace
