// The scan link's state, the status exchange and the port search.
#include <cstring>

#include "machinelink/frame.h"
#include "machinelink/port.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "status_internal.h"

// The scan link's shared state: CheckScanner stores the opened port here and reads emptyReads as
// the read allowance, NoteFeeder and CheckScanner set adfPending and coding, and CloseScanPort
// releases the port.
ScanLink g_scanLink;

namespace {

// The same command byte builds the request in SendStatusRequest and is the rule that
// ReadStatusReply checks the reply against.
constexpr BYTE kCmdStatus = 0x83;
constexpr DWORD kReplyHeader = 7;        // read first: the frame header and one more byte
// The most data bytes ever read after the header. A larger length byte is clamped to this, so the
// 7 + 128 byte buffer cannot overrun.
constexpr DWORD kStatusDataMax = 128;
// Status data bits.
constexpr DWORD kStatus0 = kFrameData;      // data byte 0
constexpr DWORD kStatus1 = kFrameData + 1;  // data byte 1
constexpr BYTE kStatus0Feeder = 0x01;
constexpr BYTE kStatus0Jbig = 0x20;
constexpr BYTE kStatus1Feeder = 0x01;
constexpr BYTE kStatus1Jam = 0x02;
constexpr BYTE kStatus1NotReady = 0x80;
// Keeps both status bytes inside the buffer, and keeps this file's buffer size equal to
// kStatusReplyBuffer, which other callers size their buffers by.
static_assert(kStatus1 < kReplyHeader + kStatusDataMax && kReplyHeader + kStatusDataMax == kStatusReplyBuffer);

}  // namespace

// Reads a status reply into `reply` (7 + 128 bytes). 1 when it came and
// starts 01 01 02 83.
int ReadStatusReply(BYTE* reply, int allowance) {
  // Bytes that never arrive keep the 0xAA fill, so a short reply can be told apart from a zeroed
  // one.
  std::memset(reply, 0xAA, kReplyHeader + kStatusDataMax);
  // The header is read first because its length byte says how many data bytes follow.
  if (ReceiveBytes(g_scanLink.port, reply, kReplyHeader, allowance, kScanPace) != kPortOk) return 0;
  DWORD n = reply[kFrameLength];
  // A length byte of 200, for example, reads only 128 data bytes.
  if (n > kStatusDataMax) n = kStatusDataMax;
  // With a length of 0 the second read is skipped, and only the header is checked.
  if (n > 0 && ReceiveBytes(g_scanLink.port, reply + kReplyHeader, n, allowance, kScanPace) != kPortOk) return 0;
  // Only the first kReplyHeader bytes are compared. A reply that arrived in full but fails the
  // rule still gives 0.
  return ReplyMatches(reply, kReplyHeader, ReplyRule{kCmdStatus}) ? 1 : 0;
}

int SendStatusRequest() {
  BYTE request[kFrameOverhead];
  // A status request carries no data, so the frame is only its overhead.
  const DWORD size = BuildFrame(request, kCmdStatus, 0, nullptr, 0);
  return SendBytes(g_scanLink.port, request, size, kScanPace) == kPortOk ? 1 : 0;
}

void CloseScanPort() { ClosePortHandle(&g_scanLink.port); }

void NoteFeeder(const BYTE* reply) {
  // Both feeder bits must be set. Byte 0 = 0x21 with byte 1 = 0x03 gives pending; byte 1 = 0x80
  // does not.
  g_scanLink.adfPending = (reply[kStatus0] & kStatus0Feeder) && (reply[kStatus1] & kStatus1Feeder);
}

// Returns kScanAnswered with the port left open in g_scanLink, or kScanNoAnswer or kScanJam with
// the port closed.
int CheckScanner(int comNumber, DWORD baud) {
  // Any port left by an earlier attempt is released first, so each attempt starts from a closed
  // handle.
  CloseScanPort();
  HANDLE port = OpenComPort(comNumber, kScanLine);
  if (port == INVALID_HANDLE_VALUE) return kScanNoAnswer;
  g_scanLink.port = port;
  if (SetBaud(port, baud) != 0 || !SendStatusRequest()) {
    CloseScanPort();
    return kScanNoAnswer;
  }
  BYTE reply[kReplyHeader + kStatusDataMax];
  // The allowance comes from emptyReads, which LocateScanner sets to 1 for the named port and to 0
  // for the search.
  if (!ReadStatusReply(reply, g_scanLink.emptyReads)) {
    CloseScanPort();
    return kScanNoAnswer;
  }
  // The feeder flag and the coding below are taken even when the scanner then reports not ready or
  // jammed.
  NoteFeeder(reply);
  // Only ever forces MH when the JBIG bit is clear; a set bit leaves the coding as it was.
  if (!(reply[kStatus0] & kStatus0Jbig)) g_scanLink.coding = kCodingMh;
  // Not ready is tested before jam, so a byte 1 of 0x82 counts as no answer.
  if (reply[kStatus1] & kStatus1NotReady) {
    CloseScanPort();
    return kScanNoAnswer;
  }
  if (reply[kStatus1] & kStatus1Jam) {
    CloseScanPort();
    return kScanJam;
  }
  return kScanAnswered;
}

// Tries the given port twice, then COM1 to COM4 in order. It always ends with the port closed and
// returns only the mapped status, with *comNumber updated when another port answered.
ScanStatus LocateScanner(int* comNumber, DWORD baud) {
  CloseScanPort();
  g_scanLink.emptyReads = 1;
  int result = CheckScanner(*comNumber, baud);
  if (result == kScanNoAnswer) result = CheckScanner(*comNumber, baud);
  if (result == kScanNoAnswer) {
    // Ports found by the search get no extra read allowance.
    g_scanLink.emptyReads = 0;
    for (int com = 1; com <= 4 && result == kScanNoAnswer; ++com) {
      // The given port was already tried twice.
      if (com == *comNumber) continue;
      result = CheckScanner(com, baud);
      // The loop stops at the first port that answers or reports a jam, so a jammed port also
      // becomes *comNumber.
      if (result != kScanNoAnswer) *comNumber = com;
    }
  }
  CloseScanPort();
  if (result == kScanNoAnswer) return kStrNotReady;
  if (result == kScanJam) return kStrJam;
  return kScanOk;
}
