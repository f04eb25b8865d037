// ScanPage: the scan command, the scan-started reply, the data frames with
// their acknowledgements and repeats, the end frame, and the decoding.
#include <cstdlib>
#include <cstring>

#include "machinelink/frame.h"
#include "scanlink/paper.h"
#include "scanlink/assemble.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "scanlink/transport.h"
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

int Fail(HWND owner, UINT message) {
  CloseScanPort();
  ShowScanMessage(owner, message);
  return 0;
}

int SendShortFrame(BYTE param) {
  BYTE frame[kFrameOverhead];
  const DWORD size = BuildFrame(frame, kCmdScan, param, nullptr, 0);
  return ScanSend(frame, size);
}

enum FrameOutcome { kFrameKept, kFrameDamaged, kFrameEnd, kFrameHeaderLost, kFrameReadFailed };

// Reads one frame of the page. A data frame's bytes go to `frame`
// (`*length` of them); an end frame leaves its status in `*status`.
FrameOutcome ReadPageFrame(BYTE* frame, DWORD* length, BYTE* status) {
  BYTE header[kReplyHeader] = {};
  int empty = 0;
  for (;;) {  // up to the next 0x01
    DWORD got = 0;
    if (!ScanReceive(header, 1, &got)) return kFrameReadFailed;
    if (got == 0) {
      if (++empty > kHeaderEmptyReads) return kFrameHeaderLost;
      continue;
    }
    empty = 0;
    if (header[0] == kFrameLead[0]) break;
  }
  const int read = ScanReadExact(header + 1, kReplyHeader - 1, kHeaderEmptyReads);
  if (read == kReadFailed) return kFrameReadFailed;
  if (read == kReadTimedOut) return kFrameHeaderLost;
  if (header[kFrameParam] != kParamData) {
    *status = header[kFrameParam];
    return kFrameEnd;
  }
  *length = DWORD{header[kDataLengthLo]} | DWORD{header[kDataLengthHi]} << 8;
  // The data and the end mark, with a small allowance: a frame that stops
  // half way is asked for again.
  const int body = ScanReadExact(frame, *length + 1, kDataEmptyReads);
  if (body == kReadFailed) return kFrameReadFailed;
  const bool intact = body == kReadOk && header[kFrameLead1] == kFrameLead[1] &&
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

int ScanPage(HWND owner, int comNumber, DWORD baud) {
  FreeScanImage();
  g_scanStats = ScanStats{};
  const int check = CheckScanner(owner, comNumber, baud);
  if (check == kScanNoAnswer) return Fail(owner, kStrNotReady);
  if (check == kScanJam) return Fail(owner, kStrJam);
  g_scanLink.adfPending = FALSE;

  // The page is decoded with the coding the status replies left; the command
  // asks for that same coding even when it was built before they came.
  g_scanLink.scanCommand[kFrameData + kScanCoding] = g_scanLink.coding;
  if (!ScanSend(g_scanLink.scanCommand, kScanCommandSize)) return Fail(owner, kStrNotReady);
  Sleep(g_scanLink.startWaitMs);

  BYTE reply[kReplyHeader + kReplyDataMax] = {};
  if (ScanReadExact(reply, kReplyHeader, kHeaderEmptyReads) != kReadOk) return Fail(owner, kStrReadDataError);
  DWORD n = reply[kFrameLength];
  if (n > kReplyDataMax) n = kReplyDataMax;
  if (n > 0 && ScanReadExact(reply + kReplyHeader, n, kHeaderEmptyReads) != kReadOk)
    return Fail(owner, kStrReadDataError);
  if (reply[kFrameLead0] != kFrameLead[0] || reply[kFrameLead1] != kFrameLead[1] ||
      reply[kFrameLead2] != kFrameLead[2])
    return Fail(owner, kStrNotReady);
  if (reply[kFrameCommand] == kCmdScan) {
    CloseScanPort();
    ShowErrorCodeMessage(owner, reply[kFrameParam]);
    return 0;
  }
  if (reply[kFrameCommand] != kCmdScanStarted) return Fail(owner, kStrNotReady);
  const DWORD lineWidth = 8 * (DWORD{reply[kStartedLineBytes]} | DWORD{reply[kStartedLineBytes + 1]} << 8);
  g_scanStats.lineWidth = lineWidth;

  Buffers buffers;
  buffers.page = static_cast<BYTE*>(std::calloc(kPageCapacity + 256, 1));
  buffers.frame = static_cast<BYTE*>(std::malloc(kFrameDataMax + 1));
  if (!buffers.page || !buffers.frame) return Fail(owner, kStrNoMemory);

  DWORD pageSize = 0;
  BYTE status = 0;
  DWORD damagedInARow = 0;
  for (;;) {
    DWORD length = 0;
    const FrameOutcome outcome = ReadPageFrame(buffers.frame, &length, &status);
    if (outcome == kFrameReadFailed || outcome == kFrameHeaderLost) return Fail(owner, kStrReadDataError);
    if (outcome == kFrameEnd) break;
    if (outcome == kFrameKept) {
      const DWORD room = kPageCapacity - pageSize;
      const DWORD keep = length < room ? length : room;
      std::memcpy(buffers.page + pageSize, buffers.frame, keep);
      pageSize += keep;
      ++g_scanStats.frames;
      damagedInARow = 0;
      if (!SendShortFrame(kParamAck)) return Fail(owner, kStrNotReady);
    } else {
      if (++damagedInARow >= kFrameTries) return Fail(owner, kStrReadDataError);
      ++g_scanStats.repeats;
      if (!SendShortFrame(kParamRepeat)) return Fail(owner, kStrNotReady);
    }
    g_scanStats.codedBytes = pageSize;
    if (g_scanLink.progress)
      g_scanLink.progress(g_scanLink.progressContext, pageSize, g_scanStats.frames, g_scanStats.repeats);
  }
  if (status != 0) {
    CloseScanPort();
    ShowErrorCodeMessage(owner, status);
    return 0;
  }

  const UINT problem = AssembleImage(buffers.page, pageSize, lineWidth, g_scanLink.choices, g_scanLink.coding,
                                     g_scanLink.pixelFlavor, &g_scanImage);
  if (problem != 0) return Fail(owner, problem);

  // Whether more documents wait in the feeder; a failure here is no failure.
  BYTE statusReply[kStatusReplyBuffer];
  if (SendStatusRequest() && ReadStatusReply(statusReply, kHeaderEmptyReads)) NoteFeeder(statusReply);
  CloseScanPort();
  return 1;
}
