// The scan exchange on the machine's side.
#include <cstring>

#include "scan_side.h"

// One page being sent: its coded bytes, how far the data frames have got, and the last data frame;
// ended is set once the end frame has been made, after which no acknowledgement or repeat request
// is answered.
struct SimScanSession {
  std::vector<BYTE> coded;
  size_t sent = 0;               // coded bytes in the frames sent so far
  std::vector<BYTE> lastFrame;   // sent again on a repeat request
  bool ended = false;
};

namespace {

constexpr BYTE kCmdScan = 0x09;
constexpr BYTE kCmdStarted = 0x0B;
constexpr BYTE kParamCommand = 0x00;
constexpr BYTE kParamAck = 0xFE;
constexpr BYTE kParamRepeat = 0xFD;
constexpr DWORD kScanDataSize = 11;

// A frame with no data: lead bytes 01 01 02, command, parameter, length 0 and the end mark 03.
std::vector<BYTE> ShortFrame(BYTE command, BYTE param) { return {0x01, 0x01, 0x02, command, param, 0x00, 0x03}; }

// The next data frame, or the end frame when the page is all sent.
std::vector<BYTE> NextFrame(SimScanSession& s, const SimScanner& scanner) {
  if (s.sent >= s.coded.size()) {
    s.ended = true;
    return ShortFrame(kCmdScan, scanner.endCode);
  }
  // A frameSize of 0 means 4096 bytes, and the two-byte length caps a frame at 0xFFFF; 10000 coded
  // bytes with frameSize 4096 go out as 4096, 4096 and 1808, then the end frame.
  const size_t size = std::min<size_t>(scanner.frameSize ? scanner.frameSize : 4096, s.coded.size() - s.sent);
  const size_t n = std::min<size_t>(size, 0xFFFF);
  std::vector<BYTE> frame{0x01, 0x01, 0x02, kCmdScan, 0xFF, static_cast<BYTE>(n & 0xFF), static_cast<BYTE>(n >> 8)};
  frame.insert(frame.end(), s.coded.begin() + static_cast<std::ptrdiff_t>(s.sent),
               s.coded.begin() + static_cast<std::ptrdiff_t>(s.sent + n));
  frame.push_back(0x03);
  s.sent += n;
  s.lastFrame = frame;
  return frame;
}

bool StartScan(SimScanSession** session, const SimScanner& scanner, const BYTE* data, std::vector<BYTE>* reply) {
  // A new scan command drops any page still being sent.
  SimScanFree(*session);
  *session = nullptr;
  if (scanner.refuseCode >= 0) {
    *reply = ShortFrame(kCmdScan, static_cast<BYTE>(scanner.refuseCode));
    return true;
  }
  // The scan command's data: resolution at 0, coding at 3, paper code at 4, and the line length in
  // bytes, low byte first, at 5 and 6.
  const BYTE resolution = data[0];
  const BYTE coding = data[3];
  const BYTE paperCode = data[4];
  const DWORD lineBytes = DWORD{data[5]} | DWORD{data[6]} << 8;
  DWORD lines = SimScanLines(resolution, paperCode);
  if (lines == 0 || lineBytes == 0) {
    *reply = ShortFrame(kCmdScan, 4);  // machine error
    return true;
  }
  if (scanner.pageLines && scanner.pageLines < lines) lines = scanner.pageLines;
  SimBitmap page;
  std::string error;
  if (!SimRenderScanPage(scanner, 8 * lineBytes, lines, &page, &error)) {
    *reply = ShortFrame(kCmdScan, 4);
    return true;
  }
  auto* s = new SimScanSession;
  s->coded = SimCodeScanPage(scanner, page, coding);
  *session = s;
  // widthDelta lets the announced line length differ from the coded one; only its low two bytes
  // are sent.
  const DWORD announced = static_cast<DWORD>(static_cast<int>(lineBytes) + scanner.widthDelta);
  *reply = std::vector<BYTE>{0x01, 0x01, 0x02, kCmdStarted, 0x00, 0x06, resolution, coding, paperCode, 0x00,
                 static_cast<BYTE>(announced & 0xFF), static_cast<BYTE>(announced >> 8 & 0xFF), 0x03};
  // The first data frame, or the end frame for an empty page, follows the started frame in the
  // same reply without waiting for an acknowledgement.
  const std::vector<BYTE> first = NextFrame(*s, scanner);
  reply->insert(reply->end(), first.begin(), first.end());
  return true;
}

}  // namespace

void SimScanFree(SimScanSession* session) { delete session; }

bool SimScanAnswer(SimScanSession** session, const SimScanner& scanner, const BYTE* frame, DWORD size,
                   std::vector<BYTE>* reply) {
  const BYTE param = frame[4];
  const BYTE length = frame[5];
  // Only a frame with parameter 0, length 11 and all its data present counts as a scan command;
  // any other is treated as an acknowledgement or repeat request.
  if (param == kParamCommand && length == kScanDataSize && size >= 6 + kScanDataSize)
    return StartScan(session, scanner, frame + 6, reply);
  SimScanSession* s = *session;
  if (!s || s->ended) return false;  // nothing is being scanned
  if (param == kParamAck) {
    *reply = NextFrame(*s, scanner);
    if (s->ended) {
      SimScanFree(s);
      *session = nullptr;
    }
    return true;
  }
  if (param == kParamRepeat) {
    *reply = s->lastFrame;
    return true;
  }
  return false;
}
