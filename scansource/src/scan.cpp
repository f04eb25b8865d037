// ScanOnePage: the scan command, the scan-started reply, the data frames with
// their acknowledgements and repeats, the end frame, and the decoding.
#include <cstdlib>
#include <cstring>

#include "machinelink/frame.h"
#include "scanlink/paper.h"
#include "scanlink/assemble.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "status_internal.h"
#include "win/time.h"

ScanImage g_scanImage;
ScanStats g_scanStats;

namespace {

constexpr BYTE kCmdScan = 0x09;
constexpr BYTE kCmdScanStarted = 0x0B;
constexpr BYTE kParamData = 0xFF;   // data frame
constexpr BYTE kParamAck = 0xFE;
constexpr BYTE kParamRepeat = 0xFD;
constexpr DWORD kReplyHeader = 7;
constexpr DWORD kReplyDataMax = 128;
constexpr DWORD kStartedLineBytes = kFrameData + 4;  // data bytes 4..5 of the scan-started reply
constexpr DWORD kDataLengthLo = 5;                   // data frame: 01 01 02 09 FF lo hi
constexpr DWORD kDataLengthHi = 6;
static_assert(kStartedLineBytes + 2 <= kReplyHeader + kReplyDataMax, "the line width lies in the reply buffer");
static_assert(kDataLengthHi < kReplyHeader, "the data length lies in the frame header");
constexpr int kHeaderEmptyReads = 20;
constexpr int kDataEmptyReads = 4;
constexpr DWORD kPageCapacity = 8388608;  // 8 MiB of coded page; more is read and dropped
constexpr DWORD kFrameDataMax = 65535;
// Damaged copies of one frame before the page is given up: a line that
// damages every copy would otherwise be asked again for ever.
constexpr DWORD kFrameTries = 10;

struct Buffers {
  BYTE* page = nullptr;
  BYTE* frame = nullptr;
  ~Buffers() {
    std::free(page);
    std::free(frame);
  }
};

ScanStatus Fail(ScanStatus status) {
  CloseScanPort();
  return status;
}

bool Send(const BYTE* frame, DWORD size) { return SendBytes(g_scanLink.port, frame, size, kScanPace) == kPortOk; }

PortResult Receive(BYTE* buffer, DWORD count, int emptyReads) {
  return ReceiveBytes(g_scanLink.port, buffer, count, emptyReads, kScanPace);
}

bool SendShortFrame(BYTE param) {
  BYTE frame[kFrameOverhead];
  const DWORD size = BuildFrame(frame, kCmdScan, param, nullptr, 0);
  return Send(frame, size);
}

enum FrameOutcome { kFrameKept, kFrameDamaged, kFrameEnd, kFrameHeaderLost, kFrameReadFailed };

// Reads one frame of the page. A data frame's bytes go to `frame`
// (`*length` of them); an end frame leaves its status in `*status`.
FrameOutcome ReadPageFrame(BYTE* frame, DWORD* length, BYTE* status) {
  BYTE header[kReplyHeader] = {};
  do {  // up to the next 0x01
    const PortResult lead = Receive(header, 1, kHeaderEmptyReads);
    if (lead == kPortFailed) return kFrameReadFailed;
    if (lead == kPortTimedOut) return kFrameHeaderLost;
  } while (header[0] != kFrameLead[0]);
  const PortResult read = Receive(header + 1, kReplyHeader - 1, kHeaderEmptyReads);
  if (read == kPortFailed) return kFrameReadFailed;
  if (read == kPortTimedOut) return kFrameHeaderLost;
  if (header[kFrameParam] != kParamData) {
    *status = header[kFrameParam];
    return kFrameEnd;
  }
  *length = DWORD{header[kDataLengthLo]} | DWORD{header[kDataLengthHi]} << 8;
  // The data and the end mark, with a small allowance: a frame that stops
  // half way is asked for again.
  const PortResult body = Receive(frame, *length + 1, kDataEmptyReads);
  if (body == kPortFailed) return kFrameReadFailed;
  const bool intact = body == kPortOk && header[kFrameLead1] == kFrameLead[1] &&
                      header[kFrameLead2] == kFrameLead[2] && header[kFrameCommand] == kCmdScan &&
                      frame[*length] == kEndMark;
  return intact ? kFrameKept : kFrameDamaged;
}

}  // namespace

void FreeScanImage() {
  std::free(g_scanImage.bits);
  g_scanImage = ScanImage{};
}

void BuildLinkScanCommand(const ScanChoices& choices) {
  g_scanLink.choices = CheckedChoices(choices);
  BuildScanCommand(g_scanLink.choices, g_scanLink.coding, g_scanLink.scanCommand);
}

ScanStatus ScanOnePage(int comNumber, DWORD baud) {
  FreeScanImage();
  g_scanStats = ScanStats{};
  const int check = CheckScanner(comNumber, baud);
  if (check == kScanNoAnswer) return Fail(kStrNotReady);
  if (check == kScanJam) return Fail(kStrJam);
  g_scanLink.adfPending = FALSE;

  // The page is decoded with the coding the status replies left; the command
  // asks for that same coding even when it was built before they came.
  g_scanLink.scanCommand[kFrameData + kScanCoding] = g_scanLink.coding;
  if (!Send(g_scanLink.scanCommand, kScanCommandSize)) return Fail(kStrNotReady);
  Sleep(g_scanLink.startWaitMs);

  BYTE reply[kReplyHeader + kReplyDataMax] = {};
  if (Receive(reply, kReplyHeader, kHeaderEmptyReads) != kPortOk) return Fail(kStrReadDataError);
  DWORD n = reply[kFrameLength];
  if (n > kReplyDataMax) n = kReplyDataMax;
  if (n > 0 && Receive(reply + kReplyHeader, n, kHeaderEmptyReads) != kPortOk) return Fail(kStrReadDataError);
  if (reply[kFrameLead0] != kFrameLead[0] || reply[kFrameLead1] != kFrameLead[1] ||
      reply[kFrameLead2] != kFrameLead[2])
    return Fail(kStrNotReady);
  if (reply[kFrameCommand] == kCmdScan) return Fail(ErrorCodeMessage(reply[kFrameParam]));
  if (reply[kFrameCommand] != kCmdScanStarted) return Fail(kStrNotReady);
  const DWORD lineWidth = 8 * (DWORD{reply[kStartedLineBytes]} | DWORD{reply[kStartedLineBytes + 1]} << 8);
  g_scanStats.lineWidth = lineWidth;

  Buffers buffers;
  buffers.page = static_cast<BYTE*>(std::calloc(kPageCapacity + 256, 1));
  buffers.frame = static_cast<BYTE*>(std::malloc(kFrameDataMax + 1));
  if (!buffers.page || !buffers.frame) return Fail(kStrNoMemory);

  DWORD pageSize = 0;
  BYTE status = 0;
  DWORD damagedInARow = 0;
  for (;;) {
    DWORD length = 0;
    const FrameOutcome outcome = ReadPageFrame(buffers.frame, &length, &status);
    if (outcome == kFrameReadFailed || outcome == kFrameHeaderLost) return Fail(kStrReadDataError);
    if (outcome == kFrameEnd) break;
    if (outcome == kFrameKept) {
      const DWORD room = kPageCapacity - pageSize;
      const DWORD keep = length < room ? length : room;
      std::memcpy(buffers.page + pageSize, buffers.frame, keep);
      pageSize += keep;
      ++g_scanStats.frames;
      damagedInARow = 0;
      if (!SendShortFrame(kParamAck)) return Fail(kStrNotReady);
    } else {
      if (++damagedInARow >= kFrameTries) return Fail(kStrReadDataError);
      ++g_scanStats.repeats;
      if (!SendShortFrame(kParamRepeat)) return Fail(kStrNotReady);
    }
    g_scanStats.codedBytes = pageSize;
    if (g_scanLink.progress)
      g_scanLink.progress(g_scanLink.progressContext, pageSize, g_scanStats.frames, g_scanStats.repeats);
  }
  if (status != 0) return Fail(ErrorCodeMessage(status));

  const UINT problem = AssembleImage(buffers.page, pageSize, lineWidth, g_scanLink.choices, g_scanLink.coding,
                                     g_scanLink.pixelFlavor, &g_scanImage);
  if (problem != 0) return Fail(problem);

  // Whether more documents wait in the feeder; a failure here is no failure.
  BYTE statusReply[kStatusReplyBuffer];
  if (SendStatusRequest() && ReadStatusReply(statusReply, kHeaderEmptyReads)) NoteFeeder(statusReply);
  CloseScanPort();
  return kScanOk;
}
