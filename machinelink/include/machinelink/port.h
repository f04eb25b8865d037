// The port layer: opening, configuring and closing the serial port, and
// moving bytes with the link's send and receive rules. It knows nothing of
// frames.
#pragma once

#include "win/serial.h"
#include "win/types.h"

// The open port of the process; 0 when closed. A value of 32 or below
// (including INVALID_HANDLE_VALUE) never stands for an open port.
extern HANDLE g_port;

// Time limits (ms) that OpenPort gives the port. g_portTimeouts starts as
// kLinkTimeouts; only tests shorten it, to keep silent-machine cases quick.
struct PortTimeouts {
  DWORD readInterval;
  DWORD readMultiplier;
  DWORD readConstant;
  DWORD writeMultiplier;
  DWORD writeConstant;
};
inline constexpr PortTimeouts kLinkTimeouts{20, 1, 500, 10, 100};
extern PortTimeouts g_portTimeouts;

inline constexpr DWORD kPortInQueue = 4096;
inline constexpr DWORD kPortOutQueue = 2048;
inline constexpr DWORD kSendPiece = 2048;       // largest single write
inline constexpr DWORD kReceivePiece = 4096;    // largest single read
inline constexpr DWORD kLinkPauseMs = 4;        // after every send, receive and empty read
inline constexpr int kEmptyReadsTolerated = 5;  // the next consecutive empty read fails

// True when `port` stands for an open port (its value is above 32).
bool PortIsOpen(HANDLE port);

// Opens `name` ("COMn") for exclusive read and write and sets it up: queues
// 4096 in / 2048 out, both directions purged, 8N1 without flow control with
// DTR and RTS on, and the link's time limits. The baud rate is left to
// SetBaud. Returns the handle, or INVALID_HANDLE_VALUE.
HANDLE OpenPort(LPCSTR name);

// Closes g_port when it is open and sets it to 0.
void ClosePort();

// Replaces the baud rate of `port`. 0 on success, -1 when the state cannot
// be read or written.
int SetBaud(HANDLE port, DWORD rate);

// Writes `count` bytes in pieces of at most 2048, then pauses 4 ms.
// 0 on success; -1 when a write fails or moves fewer bytes than asked.
int SendBytes(HANDLE port, const BYTE* buffer, DWORD count);

// Reads exactly `count` bytes in pieces of at most 4096, then pauses 4 ms.
// An empty read pauses 4 ms and tries again; the sixth empty read in a row
// fails. Returns `count`, or -1 (the buffer may then hold part of the bytes).
int ReceiveBytes(HANDLE port, BYTE* buffer, DWORD count);
