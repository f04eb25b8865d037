// The port layer of both links to the machine (the setup link and the scan
// link): opening, configuring and closing a serial port, and moving bytes
// with a link's send and receive rules. It knows nothing of frames.
#pragma once

#include "win/serial.h"
#include "win/types.h"

// The open port of the setup link; 0 when closed. A value of 32 or below
// (including INVALID_HANDLE_VALUE) never stands for an open port.
extern HANDLE g_port;

// Time limits (ms) that OpenPort gives the port. g_portTimeouts starts as
// kLinkTimeouts; only tests and the scanner backend's configuration change it.
struct PortTimeouts {
  DWORD readInterval;
  DWORD readMultiplier;
  DWORD readConstant;
  DWORD writeMultiplier;
  DWORD writeConstant;
};
inline constexpr PortTimeouts kLinkTimeouts{20, 1, 500, 10, 100};
extern PortTimeouts g_portTimeouts;

// The line settings a link opens its port with; both links run 8N1 without
// software flow control.
struct LineSettings {
  DWORD inQueue;
  DWORD outQueue;
  DWORD baud;              // 0 leaves the rate to SetBaud
  bool hardwareHandshake;  // CTS/DSR watched, DTR and RTS as handshake lines; else both lines simply on
};
inline constexpr LineSettings kSetupLine{4096, 2048, 0, false};
inline constexpr LineSettings kScanLine{131072, 64, CBR_38400, true};

// How a link moves bytes once the port is open.
struct LinkPace {
  DWORD sendPiece;     // largest single write
  DWORD receivePiece;  // largest single read (a read's time limit grows with the bytes asked for)
  DWORD pauseMs;       // after every send, every completed receive and every empty read
  // The scan link counts receives, not reads: a receive reads until the
  // bytes are there or a read brings nothing, and only a receive that brings
  // nothing at all is empty. The setup link counts every empty read.
  bool countEmptyReceives;
};
inline constexpr DWORD kLinkPauseMs = 4;
inline constexpr LinkPace kSetupPace{2048, 4096, kLinkPauseMs, false};
inline constexpr LinkPace kScanPace{0xFFFFFFFFu, 1024, 0, true};
inline constexpr int kEmptyReadsTolerated = 5;  // the setup link: the next consecutive empty read fails

// The result of every transfer of the port layer.
enum PortResult : int {
  kPortOk = 0,
  kPortTimedOut = 1,  // more empty reads in a row than allowed
  kPortFailed = 2,    // a read or write failed, or moved fewer bytes than asked
};

// True when `port` stands for an open port (its value is above 32).
bool PortIsOpen(HANDLE port);

// Opens `name` ("COMn") for exclusive read and write and sets it up with
// `line`: queues, both directions purged, 8N1, the handshake lines, the
// baud rate when `line` names one, and g_portTimeouts. A port that keeps
// its old line settings still gets its chance. Returns the handle, or
// INVALID_HANDLE_VALUE.
HANDLE OpenPort(LPCSTR name, const LineSettings& line = kSetupLine);
// The same for "COM<comNumber>".
HANDLE OpenComPort(int comNumber, const LineSettings& line);

// Closes g_port when it is open and sets it to 0.
void ClosePort();
// Closes `*port` when it is open and sets it to 0.
void ClosePortHandle(HANDLE* port);

// Replaces the baud rate of `port`. 0 on success, -1 when the state cannot
// be read or written.
int SetBaud(HANDLE port, DWORD rate);

// Writes `count` bytes in pieces of at most pace.sendPiece, then pauses.
// kPortOk, or kPortFailed when a write fails or moves fewer bytes than asked.
PortResult SendBytes(HANDLE port, const BYTE* buffer, DWORD count, const LinkPace& pace = kSetupPace);

// Reads exactly `count` bytes in pieces of at most pace.receivePiece, then
// pauses. More than `emptyReads` empty reads (or receives, see LinkPace) in
// a row time it out. `*received`, when given, is how many bytes arrived;
// the buffer then holds them. kPortOk, kPortTimedOut or kPortFailed.
PortResult ReceiveBytes(HANDLE port, BYTE* buffer, DWORD count, int emptyReads = kEmptyReadsTolerated,
                        const LinkPace& pace = kSetupPace, DWORD* received = nullptr);
