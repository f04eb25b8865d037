// The frame that every message of the link uses, in both directions:
//   01 01 02, command, parameter, data length n, n data bytes, 03
// and the one checkpoint through which every exchange of the setup
// utility's commands passes.
#pragma once

#include "win/types.h"

// Byte offsets inside a frame.
inline constexpr DWORD kFrameLead0 = 0;       // 0x01
inline constexpr DWORD kFrameLead1 = 1;       // 0x01
inline constexpr DWORD kFrameLead2 = 2;       // 0x02
inline constexpr DWORD kFrameCommand = 3;
inline constexpr DWORD kFrameParam = 4;
inline constexpr DWORD kFrameLength = 5;
inline constexpr DWORD kFrameData = 6;
inline constexpr DWORD kFrameHeaderSize = 6;  // lead bytes, command, parameter, length
inline constexpr DWORD kFrameOverhead = 7;    // header and end mark
inline constexpr DWORD kFrameMaxData = 255;
inline constexpr DWORD kFrameMaxSize = kFrameMaxData + kFrameOverhead;
inline constexpr BYTE kFrameLead[3] = {0x01, 0x01, 0x02};
inline constexpr BYTE kEndMark = 0x03;
static_assert(kFrameData == kFrameHeaderSize && kFrameLength + 1 == kFrameData);
static_assert(kFrameOverhead == kFrameHeaderSize + 1 && kFrameMaxSize == kFrameData + kFrameMaxData + 1);

// Command codes.
inline constexpr BYTE kCmdHandshake = 0x8E;
inline constexpr BYTE kCmdReadOneTouch = 0xCA;
inline constexpr BYTE kCmdWriteOneTouch = 0xC8;
inline constexpr BYTE kCmdReadSpeedDial = 0xCE;
inline constexpr BYTE kCmdWriteSpeedDial = 0xCC;
inline constexpr BYTE kCmdSetAddress = 0xC3;
inline constexpr BYTE kCmdReadMemory = 0xC4;
inline constexpr BYTE kCmdWriteMemory = 0xC6;
inline constexpr BYTE kCmdReadOptions = 0xD4;
inline constexpr BYTE kCmdReadMachineRecord = 0x83;
inline constexpr BYTE kCmdFinishUpload = 0xD2;

// Builds a frame into `out` (room for kFrameMaxSize bytes) and returns its
// length, n + 7.
DWORD BuildFrame(BYTE* out, BYTE command, BYTE param, const BYTE* data, BYTE length);

// What a reply must hold. Bytes 0..3 are always checked (the lead bytes and
// the command code of the request); the others only when asked, because the
// machine's replies carry unchecked bytes that must be accepted.
inline constexpr int kUnchecked = -1;
struct ReplyRule {
  BYTE command;
  int param = kUnchecked;   // required value of byte 4
  int length = kUnchecked;  // required value of byte 5
  int endMarkAt = kUnchecked;  // offset that must hold 0x03
};

// True when the `size` bytes of `reply` satisfy `rule`. Offsets beyond
// `size` never count as satisfied.
bool ReplyMatches(const BYTE* reply, DWORD size, const ReplyRule& rule);

// Receives `replySize` bytes from g_port into `reply` (zeroed first) and
// checks them. 1 on success, 0 on any failure.
int ReceiveChecked(BYTE* reply, DWORD replySize, const ReplyRule& rule);

// The checkpoint: sends `request` on g_port, receives `replySize` bytes into
// `reply` (zeroed first) and checks them. 1 on success, 0 on any failure.
int Transact(const BYTE* request, DWORD requestSize, BYTE* reply, DWORD replySize, const ReplyRule& rule);
