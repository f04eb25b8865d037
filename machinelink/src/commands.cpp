/*
 * Builds the request for each machine command and checks its reply, all over the shared port
 * g_port through the frame helpers. Record reads, and the options and machine-record reads, send a
 * request without data, check a header that announces a fixed length, and then take that many data
 * bytes plus the end mark. Writes and address setting send a whole frame and check a short answer.
 * Memory reads and writes move up to one frame of data at the address set last, so SetAddress must
 * come before them.
 */
#include "machinelink/commands.h"

#include <cstring>

#include "machinelink/frame.h"
#include "machinelink/port.h"

namespace {

// Each record must fit in one frame's data, because the tail and frame buffers below are sized
// from kFrameMaxData.
static_assert(kOneTouchRecordSize <= static_cast<int>(kFrameMaxData) && kSpeedDialRecordSize <= static_cast<int>(kFrameMaxData),
              "a record travels in one frame");

// A request without data: 01 01 02 command param 00 03.
int SendShortRequest(BYTE command, BYTE param) {
  BYTE frame[kFrameOverhead];
  const DWORD size = BuildFrame(frame, command, param, nullptr, 0);
  return SendBytes(g_port, frame, size) == kPortOk ? 1 : 0;
}

// Asks for a record or a fixed reply whose header announces `size` data
// bytes, then receives the data and the end mark (not checked). `out`
// receives the data (and the end mark when `keepEndMark`) on success only.
int ReadFixedReply(BYTE command, BYTE param, BYTE size, BYTE* out, bool keepEndMark) {
  if (!SendShortRequest(command, param)) return 0;
  BYTE header[kFrameHeaderSize];
  // The header must carry the command and the announced length; its param is not compared.
  if (!ReceiveChecked(header, sizeof header, ReplyRule{command, kUnchecked, size})) return 0;
  // The spare byte holds the end mark that follows the data, so size + 1 bytes are received.
  BYTE tail[kFrameMaxData + 1];
  if (ReceiveBytes(g_port, tail, size + 1u) != kPortOk) return 0;
  // With keepEndMark, `out` must have room for size + 1 bytes.
  std::memcpy(out, tail, size + (keepEndMark ? 1u : 0u));
  return 1;
}

// Sends a record as one frame in one write and checks the 7-byte answer.
int WriteRecordFrame(BYTE command, BYTE record, const BYTE* data, BYTE size) {
  BYTE frame[kFrameMaxSize];
  const DWORD length = BuildFrame(frame, command, record, data, size);
  BYTE reply[kShortReplySize];
  // The answer is checked only for its lead bytes and command.
  return Transact(frame, length, reply, sizeof reply, ReplyRule{command});
}

}  // namespace

// When `reply` is not null, it must hold kHandshakeReplySize bytes.
int Handshake(BYTE* reply) {
  BYTE frame[kFrameOverhead];
  const DWORD size = BuildFrame(frame, kCmdHandshake, 0, nullptr, 0);
  BYTE answer[kHandshakeReplySize];
  const int ok = Transact(frame, size, answer, sizeof answer, ReplyRule{kCmdHandshake});
  if (reply) std::memcpy(reply, answer, sizeof answer);
  return ok;
}

int ReadOneTouch(BYTE record, BYTE* data) {
  // Record numbers are 1-based: 1 to 27 are accepted, while 0 or 28 return 0 before anything is
  // sent.
  if (record < 1 || record > kOneTouchRecords) return 0;
  return ReadFixedReply(kCmdReadOneTouch, record, kOneTouchRecordSize, data, false);
}

int WriteOneTouch(BYTE record, const BYTE* data) {
  if (record < 1 || record > kOneTouchRecords) return 0;
  return WriteRecordFrame(kCmdWriteOneTouch, record, data, kOneTouchRecordSize);
}

// The same rule applies with 1 to 100.
int ReadSpeedDial(BYTE record, BYTE* data) {
  if (record < 1 || record > kSpeedDialRecords) return 0;
  return ReadFixedReply(kCmdReadSpeedDial, record, kSpeedDialRecordSize, data, false);
}

int WriteSpeedDial(BYTE record, const BYTE* data) {
  if (record < 1 || record > kSpeedDialRecords) return 0;
  return WriteRecordFrame(kCmdWriteSpeedDial, record, data, kSpeedDialRecordSize);
}

// The address travels low byte first: 0x00012345 is sent as 45 23 01 00.
int SetAddress(DWORD address) {
  const BYTE bytes[4] = {static_cast<BYTE>(address), static_cast<BYTE>(address >> 8), static_cast<BYTE>(address >> 16),
                         static_cast<BYTE>(address >> 24)};
  BYTE frame[kFrameOverhead + 4];
  const DWORD size = BuildFrame(frame, kCmdSetAddress, 0, bytes, 4);
  BYTE reply[kShortReplySize];
  return Transact(frame, size, reply, sizeof reply, ReplyRule{kCmdSetAddress});
}

int ReadMemory(BYTE count, BYTE* data) {
  if (count == 0) return 0;
  if (!SendShortRequest(kCmdReadMemory, count)) return 0;
  BYTE header[kFrameHeaderSize];
  if (!ReceiveChecked(header, sizeof header, ReplyRule{kCmdReadMemory, kUnchecked, count})) return 0;
  // The end mark lands in the spare byte of this buffer, never in `data`.
  BYTE tail[kFrameMaxData + 1];
  if (ReceiveBytes(g_port, tail, count + 1u) != kPortOk) return 0;
  // Unlike ReadFixedReply, this checks the byte after the data and fails when it is not the end
  // mark.
  if (tail[count] != kEndMark) return 0;
  std::memcpy(data, tail, count);
  return 1;
}

int WriteMemory(BYTE count, const BYTE* data) {
  if (count == 0) return 0;
  // The header is built by hand because the data and its end mark go out in a second write.
  const BYTE header[kFrameHeaderSize] = {kFrameLead[0], kFrameLead[1], kFrameLead[2], kCmdWriteMemory, 0, count};
  if (SendBytes(g_port, header, sizeof header) != kPortOk) return 0;
  BYTE body[kFrameMaxData + 1];
  std::memcpy(body, data, count);
  body[count] = kEndMark;
  if (SendBytes(g_port, body, count + 1u) != kPortOk) return 0;
  BYTE reply[kShortReplySize];
  // Only the command and the end mark at offset 6 of the answer are compared.
  return ReceiveChecked(reply, sizeof reply, ReplyRule{kCmdWriteMemory, kUnchecked, kUnchecked, 6});
}

// The end mark is kept, so `record` receives kOptionsDataSize + 1 bytes.
int ReadOptions(BYTE* record) { return ReadFixedReply(kCmdReadOptions, 0, kOptionsDataSize, record, true); }

int ReadMachineRecord(BYTE* record) {
  return ReadFixedReply(kCmdReadMachineRecord, 0, kMachineRecordDataSize, record, true);
}

int FinishUpload() {
  BYTE frame[kFrameOverhead];
  const DWORD size = BuildFrame(frame, kCmdFinishUpload, 1, nullptr, 0);
  BYTE reply[kShortReplySize];
  // The request carries param 1, but the answer must carry param 0 and the end mark at offset 6.
  return Transact(frame, size, reply, sizeof reply, ReplyRule{kCmdFinishUpload, 0, kUnchecked, 6});
}
