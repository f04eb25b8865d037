/*
 * Lays out frames as three lead bytes, a command, a param, a length, the data and an end mark, and
 * checks replies against a ReplyRule whose fields set to kUnchecked are skipped. ReceiveChecked
 * receives a reply and checks it, and Transact sends a request before doing the same.
 */
#include "machinelink/frame.h"

#include <cstring>

#include "machinelink/port.h"

// `out` must hold length + kFrameOverhead bytes. For example, 4 data bytes make a frame of 4 +
// kFrameOverhead bytes, with the end mark right after the data.
DWORD BuildFrame(BYTE* out, BYTE command, BYTE param, const BYTE* data, BYTE length) {
  out[kFrameLead0] = kFrameLead[0];
  out[kFrameLead1] = kFrameLead[1];
  out[kFrameLead2] = kFrameLead[2];
  out[kFrameCommand] = command;
  out[kFrameParam] = param;
  out[kFrameLength] = length;
  if (length > 0) std::memcpy(out + kFrameData, data, length);
  out[kFrameData + length] = kEndMark;
  return length + kFrameOverhead;
}

bool ReplyMatches(const BYTE* reply, DWORD size, const ReplyRule& rule) {
  // The reply must reach past the command byte before the lead bytes and the command can be
  // compared.
  if (size <= kFrameCommand) return false;
  if (reply[kFrameLead0] != kFrameLead[0] || reply[kFrameLead1] != kFrameLead[1] ||
      reply[kFrameLead2] != kFrameLead[2] || reply[kFrameCommand] != rule.command)
    return false;
  // An offset outside the received bytes makes the check fail instead of reading past the reply.
  auto holds = [&](int offset, int value) {
    return offset >= 0 && static_cast<DWORD>(offset) < size && reply[offset] == value;
  };
  if (rule.param != kUnchecked && !holds(static_cast<int>(kFrameParam), rule.param)) return false;
  if (rule.length != kUnchecked && !holds(static_cast<int>(kFrameLength), rule.length)) return false;
  if (rule.endMarkAt != kUnchecked && !holds(rule.endMarkAt, kEndMark)) return false;
  return true;
}

int ReceiveChecked(BYTE* reply, DWORD replySize, const ReplyRule& rule) {
  // The reply is zero-filled first, so a short or failed receive leaves no bytes from an earlier
  // reply.
  std::memset(reply, 0, replySize);
  if (ReceiveBytes(g_port, reply, replySize) != kPortOk) return 0;
  return ReplyMatches(reply, replySize, rule) ? 1 : 0;
}

int Transact(const BYTE* request, DWORD requestSize, BYTE* reply, DWORD replySize, const ReplyRule& rule) {
  if (SendBytes(g_port, request, requestSize) != kPortOk) return 0;
  return ReceiveChecked(reply, replySize, rule);
}
