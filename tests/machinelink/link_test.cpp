// The port layer and the commands against canned replies over a real
// pseudo-terminal: exact request bytes, and what each reply check accepts
// and refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "machinelink/frame.h"
#include "machinelink/port.h"
#include "machinelink/progress.h"
#include "peer.h"

namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<BYTE>;

// OpenPeerLine exports the line under this number, which must agree with the "COM7" name the
// fixture opens.
constexpr int kCom = 7;
// Quick empty reads: 60 ms each, no per-byte part.
constexpr PortTimeouts kQuick{20, 0, 60, 10, 100};

// SetUp installs kQuick before OpenPort, and the empty-read test reopens the port after changing
// timeouts, so the port applies them at open. TearDown joins the canned thread before closing what
// it uses and restores kLinkTimeouts for later tests.
class LinkCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPeerLine(&line_, kCom));
    g_portTimeouts = kQuick;
    g_port = OpenPort("COM7");
    ASSERT_TRUE(PortIsOpen(g_port));
    ASSERT_EQ(SetBaud(g_port, 38400), 0);
  }
  void TearDown() override {
    JoinCanned(&machine_);
    ClosePort();
    ClosePeerLine(&line_);
    g_portTimeouts = kLinkTimeouts;
  }
  PeerLine line_;
  CannedMachine machine_;
};

// Byte i is seed + 13·i modulo 256, e.g. Pattern(4, 0x31) gives 31 3E 4B 58, so shifted or dropped
// bytes show up.
Bytes Pattern(size_t n, BYTE seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 13);
  return b;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes joined(a.size() + b.size());
  for (size_t i = 0; i < a.size(); ++i) joined[i] = a[i];
  for (size_t i = 0; i < b.size(); ++i) joined[a.size() + i] = b[i];
  return joined;
}

TEST_F(LinkCommands, PortIsSetUpForTheLink) {
  DCB dcb{};
  ASSERT_TRUE(GetCommState(g_port, &dcb));
  EXPECT_EQ(dcb.BaudRate, 38400u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  COMMTIMEOUTS t{};
  ASSERT_TRUE(GetCommTimeouts(g_port, &t));
  EXPECT_EQ(t.ReadIntervalTimeout, kQuick.readInterval);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, kQuick.readConstant);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, kQuick.writeMultiplier);

  // The handle is kept to prove ClosePort really closed it, not just cleared g_port.
  HANDLE kept = g_port;
  ClosePort();
  EXPECT_EQ(g_port, nullptr);
  DCB after{};
  EXPECT_FALSE(GetCommState(kept, &after));  // really closed
  g_port = INVALID_HANDLE_VALUE;
  ClosePort();  // an invalid handle means there is nothing to close
  EXPECT_EQ(g_port, nullptr);
}

TEST_F(LinkCommands, FiveEmptyReadsAreToleratedAndTheSixthFails) {
  // Each empty read waits the read constant; give it room to tell five
  // from six reliably.
  constexpr long kRead = 300;
  // Closed directly and reopened so OpenPort takes the 300 ms read constant.
  CloseHandle(g_port);
  g_portTimeouts = PortTimeouts{20, 0, kRead, 10, 100};
  g_port = OpenPort("COM7");
  ASSERT_TRUE(PortIsOpen(g_port));
  // Time per empty read: the read constant plus the link's pause between reads.
  const long period = kRead + static_cast<long>(kLinkPauseMs);

  // The rest arrives in the middle of the sixth empty read: success.
  std::thread late([&] {
    PeerWrite(line_, {1, 2, 3, 4});
    // 20 ms after the first four bytes plus 5.5 periods lands midway through the sixth empty read,
    // so the last 16 bytes arrive in time.
    std::this_thread::sleep_for(milliseconds(20 + 5 * period + period / 2));
    PeerWrite(line_, Pattern(16, 5));
  });
  BYTE buffer[20];
  EXPECT_EQ(ReceiveBytes(g_port, buffer, 20), kPortOk);
  late.join();
  EXPECT_EQ(buffer[3], 4);
  EXPECT_EQ(buffer[19], Pattern(16, 5)[15]);

  // Nothing more arrives: failure, and not before six empty reads.
  PeerWrite(line_, {1, 2, 3, 4});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReceiveBytes(g_port, buffer, 20), kPortTimedOut);
  EXPECT_GE(ElapsedMs(start), 6 * kRead);
}

TEST_F(LinkCommands, RequestsAreFramedExactly) {
  const Bytes ack = Frame(0xC3, 0, {});
  // Step sizes are request lengths: 11 bytes for SetAddress, 7 for ReadMemory.
  StartCanned(&machine_, line_,
              {{11, ack}, {11, ack}, {7, Concat(Frame(0xC4, 0, {}), {})}});
  EXPECT_EQ(SetAddress(0xC01100), 1);
  EXPECT_EQ(SetAddress(0x12345678), 1);
  BYTE data[4];
  EXPECT_EQ(ReadMemory(225, data), 0);  // reply announces 0 bytes
  JoinCanned(&machine_);
  ASSERT_EQ(machine_.requests.size(), 3u);
  // The address follows length 4 little-endian, 0xC01100 as 00 11 C0 00; ReadMemory puts its
  // count, 225 = 0xE1, in the parameter byte and sends no data.
  EXPECT_EQ(machine_.requests[0], (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0x00, 0x11, 0xC0, 0x00, 0x03}));
  EXPECT_EQ(machine_.requests[1], (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0x78, 0x56, 0x34, 0x12, 0x03}));
  EXPECT_EQ(machine_.requests[2], (Bytes{0x01, 0x01, 0x02, 0xC4, 0xE1, 0x00, 0x03}));
}

// One canned reply to one command, and whether the command must accept it.
struct ReplyCase {
  const char* name;
  // Bytes the canned machine reads before it sends `reply`.
  size_t requestSize;
  Bytes reply;
  // The command's expected return: 1 accepted, 0 refused.
  int expected;
};

void RunCases(PeerLine& line, CannedMachine& machine, const std::vector<ReplyCase>& cases,
              const std::function<int()>& command) {
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both buffers are purged so reply bytes the previous case left unread cannot reach the next.
    PurgeComm(g_port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    StartCanned(&machine, line, {{c.requestSize, c.reply}});
    EXPECT_EQ(command(), c.expected);
    JoinCanned(&machine);
  }
}

TEST_F(LinkCommands, HandshakeChecksOnlyTheFirstFourBytes) {
  const Bytes good = Concat({0x01, 0x01, 0x02, 0x8E}, Pattern(16, 0xA0));
  const Bytes wrongCode = Patched(good, 3, 0x8F);
  const Bytes wrongLead = Patched(good, 2, 0x03);
  const std::vector<ReplyCase> cases = {
      {"good, rest unexamined", 7, good, 1},
      {"short but right start", 7, Bytes(good.begin(), good.begin() + 12), 0},
      {"wrong command code", 7, wrongCode, 0},
      {"wrong lead bytes", 7, wrongLead, 0},
      {"silent", 7, {}, 0},
  };
  // The 12-byte reply fails though its start is right, so Handshake waits for all 20 bytes while
  // comparing only four.
  RunCases(line_, machine_, cases, [] { return Handshake(); });
}

TEST_F(LinkCommands, ReadMemoryChecksCodeCountAndEndMarkAndKeepsTheEndMarkOut) {
  const Bytes data = Pattern(4, 0x31);
  const Bytes good = Frame(0xC4, 0x77, data);  // byte 4 is never examined
  const Bytes wrongCode = Patched(good, 3, 0xC5);
  // Byte 5 is the count: 5 instead of the 4 asked for.
  const Bytes wrongCount = Patched(good, 5, 5);
  // -1 patches the last byte, the end mark.
  const Bytes badEnd = Patched(good, -1, 0x00);
  const std::vector<ReplyCase> cases = {
      {"good", 7, good, 1},
      {"wrong command code", 7, wrongCode, 0},
      {"count differs from the one asked", 7, wrongCount, 0},
      {"end mark not 03", 7, badEnd, 0},
      {"data cut short", 7, Bytes(good.begin(), good.end() - 2), 0},
      {"silent", 7, {}, 0},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    PurgeComm(g_port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    // 0xEE sentinels show what the command wrote: four data bytes on success, nothing on refusal,
    // and never byte 4.
    BYTE buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    StartCanned(&machine_, line_, {{c.requestSize, c.reply}});
    EXPECT_EQ(ReadMemory(4, buffer), c.expected);
    JoinCanned(&machine_);
    if (c.expected) EXPECT_EQ(Bytes(buffer, buffer + 4), data);
    else EXPECT_EQ(buffer[0], 0xEE);  // a refused reply changes nothing
    EXPECT_EQ(buffer[4], 0xEE);  // nothing past the count, not even the end mark
  }
}

TEST_F(LinkCommands, RecordReadsCheckTheLengthButNotTheEndMark) {
  const Bytes record = Pattern(150, 0x10);
  const Bytes badEnd = Patched(Frame(0xCA, 3, record), -1, 0x55);
  // The length byte should be 150 (0x96); 0x95 claims 149.
  const Bytes wrongLength = Patched(Frame(0xCA, 3, record), 5, 0x95);
  const std::vector<ReplyCase> cases = {
      {"good", 7, Frame(0xCA, 3, record), 1},
      {"end mark unchecked", 7, badEnd, 1},
      {"length byte not 150", 7, wrongLength, 0},
  };
  BYTE out[150];
  RunCases(line_, machine_, cases, [&] { return ReadOneTouch(3, out); });
  // Holds the record copied by the accepted cases.
  EXPECT_EQ(Bytes(out, out + 150), record);
  // The record number 3 travels in the parameter byte with no data.
  EXPECT_EQ(machine_.requests.at(0), (Bytes{0x01, 0x01, 0x02, 0xCA, 0x03, 0x00, 0x03}));
}

TEST_F(LinkCommands, WriteRepliesCheckWhatTheProtocolSays) {
  // WriteMemory: header, then data and end mark; byte 6 must be 03.
  const Bytes memoryBadEnd = Patched(Frame(0xC6, 0, {}), 6, 0x04);
  const std::vector<ReplyCase> memoryCases = {
      {"good", 6 + 3 + 1, Frame(0xC6, 9, {}), 1},
      {"byte 6 not 03", 10, memoryBadEnd, 0},
      {"wrong code", 10, Frame(0xC7, 0, {}), 0},
  };
  const Bytes three = {0xAA, 0xBB, 0xCC};
  // The accepted reply carries 9 in its parameter byte, so that byte is not checked; the request
  // is 6 header bytes, 3 data bytes and the end mark.
  RunCases(line_, machine_, memoryCases, [&] { return WriteMemory(3, three.data()); });
  EXPECT_EQ(machine_.requests.at(0), (Bytes{0x01, 0x01, 0x02, 0xC6, 0x00, 0x03, 0xAA, 0xBB, 0xCC, 0x03}));

  // FinishUpload: code, byte 4 = 0 and byte 6 = 03.
  const Bytes finishParam = Frame(0xD2, 1, {});
  const Bytes finishEnd = Patched(Frame(0xD2, 0, {}), 6, 0);
  const std::vector<ReplyCase> finishCases = {
      {"good", 7, Frame(0xD2, 0, {}), 1},
      {"byte 4 not 0", 7, finishParam, 0},
      {"byte 6 not 03", 7, finishEnd, 0},
      {"wrong code", 7, Frame(0xD3, 0, {}), 0},
  };
  RunCases(line_, machine_, finishCases, [] { return FinishUpload(); });
  // FinishUpload sends parameter 1 with no data, yet its reply must carry 0 there.
  EXPECT_EQ(machine_.requests.at(0), (Bytes{0x01, 0x01, 0x02, 0xD2, 0x01, 0x00, 0x03}));
}

TEST_F(LinkCommands, OptionsAndMachineRecordKeepDataAndEndMarkOnlyOnSuccess) {
  const Bytes options = Pattern(23, 0x40);
  BYTE record[256];
  std::memset(record, 0x5A, sizeof record);
  StartCanned(&machine_, line_, {{7, Frame(0xD4, 0, options)}});
  ASSERT_EQ(ReadOptions(record), 1);
  JoinCanned(&machine_);
  EXPECT_EQ(Bytes(record, record + 23), options);
  // ReadOptions copies the 23 option bytes plus the end mark, 24 in all, and stops, leaving
  // record[24] at 0x5A.
  EXPECT_EQ(record[23], 0x03);
  EXPECT_EQ(record[24], 0x5A);

  // Count byte patched to 46 against 47 data bytes, so the reply is refused and the record keeps
  // the options.
  const Bytes wrong = Patched(Frame(0x83, 0, Pattern(47, 1)), 5, 46);
  StartCanned(&machine_, line_, {{7, wrong}});
  EXPECT_EQ(ReadMachineRecord(record), 0);
  JoinCanned(&machine_);
  EXPECT_EQ(Bytes(record, record + 23), options);  // unchanged
}

TEST_F(LinkCommands, BlockTransfersAreChunkedAt255) {
  // 512 bytes: chunks of 255, 255 and 2 at advancing addresses.
  const Bytes memory = Pattern(512, 0x07);
  // Each chunk costs a SetAddress (11-byte request, ack reply) then a ReadMemory (7-byte request)
  // answered with the chunk's slice.
  std::vector<CannedStep> steps;
  DWORD offset = 0;
  for (DWORD chunk : {255u, 255u, 2u}) {
    steps.push_back({11, Frame(0xC3, 0, {})});
    steps.push_back({7, Frame(0xC4, 0, Bytes(memory.begin() + offset, memory.begin() + offset + chunk))});
    offset += chunk;
  }
  StartCanned(&machine_, line_, steps);
  BYTE block[512 + 1];
  block[512] = 0xEE;
  ProgressBegin(512);
  ASSERT_EQ(ReadSettingsB(std::span<BYTE>(block, 512)), 1);
  JoinCanned(&machine_);
  EXPECT_EQ(ProgressRunning(), 512u);
  ProgressEnd();
  EXPECT_EQ(Bytes(block, block + 512), memory);
  EXPECT_EQ(block[512], 0xEE);
  ASSERT_EQ(machine_.requests.size(), 6u);
  // The third request is the second SetAddress: FF 03 C0 00 reads as 0xC003FF, which is 0xC00300 +
  // 255.
  EXPECT_EQ(machine_.requests[2], (Bytes{0x01, 0x01, 0x02, 0xC3, 0x00, 0x04, 0xFF, 0x03, 0xC0, 0x00, 0x03}));
  // The last ReadMemory asks for the 2 remaining bytes.
  EXPECT_EQ(machine_.requests[5], (Bytes{0x01, 0x01, 0x02, 0xC4, 0x02, 0x00, 0x03}));

  // A buffer smaller than the area is refused before anything is sent.
  BYTE small[100];
  // 100 bytes is less than the 512-byte area, so nothing is sent and no canned steps are needed.
  EXPECT_EQ(ReadSettingsB(std::span<BYTE>(small)), 0);
  EXPECT_EQ(ReadBlock(small, 0xC00300, 0), 1);  // nothing to move
}

TEST(LinkProgress, RunningCountNeverPassesTheTotal) {
  struct Seen {
    DWORD maxRunning = 0;
    DWORD maxExtent = 0;
    int ends = 0;
  } seen;
  // The draw callback tracks the largest running count and extent, and the end callback counts
  // calls, both through the context pointer &seen.
  ProgressView view{nullptr,
                    [](void* c, DWORD running, DWORD total) {
                      auto* s = static_cast<Seen*>(c);
                      s->maxRunning = std::max(s->maxRunning, running);
                      s->maxExtent = std::max(s->maxExtent, ProgressExtent(running, total, 200));
                    },
                    [](void* c) { ++static_cast<Seen*>(c)->ends; }, &seen};
  SetProgressView(&view);
  ProgressBegin(1000);
  ProgressAdvance(600);
  ProgressAdvance(600);
  // Advances of 600, 600 and 0xFFFFFFFF all clamp at the 1000 total instead of wrapping, and a
  // full run maps to the whole 200 extent.
  ProgressAdvance(0xFFFFFFFFu);
  EXPECT_EQ(ProgressRunning(), 1000u);
  EXPECT_EQ(seen.maxRunning, 1000u);
  EXPECT_EQ(seen.maxExtent, 200u);
  ProgressEnd();
  ProgressEnd();  // a second end draws nothing
  EXPECT_EQ(seen.ends, 1);
  ProgressBegin(0);
  ProgressAdvance(10);
  // With a total of 0 the extent is 0 whatever the running count.
  EXPECT_EQ(ProgressExtent(ProgressRunning(), 0, 200), 0u);  // an empty range draws nothing
  ProgressEnd();
  // Cleared so later code draws nothing through this stack-held view.
  SetProgressView(nullptr);
}

}  // namespace
