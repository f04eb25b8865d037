// The scanner's port set-up and its send and receive rules.
#include <cstdio>

#include "machinelink/port.h"
#include "scanlink/link.h"
#include "scanlink/transport.h"
#include "win/file.h"

ScanLink g_scanLink;

namespace {
constexpr DWORD kScanReadSlice = 1024;
}  // namespace

HANDLE OpenScanPort(int comNumber, DWORD /*baud: set by the caller*/) {
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", comNumber);
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (port == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  SetupComm(port, kScanInQueue, kScanOutQueue);
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  DCB dcb{};
  if (GetCommState(port, &dcb)) {
    dcb.BaudRate = CBR_38400;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 1;
    dcb.fOutxDsrFlow = 1;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fDsrSensitivity = 1;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fAbortOnError = 1;
    dcb.XonLim = 3;
    dcb.XoffLim = 12;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    SetCommState(port, &dcb);
  }
  COMMTIMEOUTS timeouts{g_portTimeouts.readInterval, g_portTimeouts.readMultiplier, g_portTimeouts.readConstant,
                        g_portTimeouts.writeMultiplier, g_portTimeouts.writeConstant};
  SetCommTimeouts(port, &timeouts);
  return port;
}

void CloseScanPort() {
  if (PortIsOpen(g_scanLink.port)) CloseHandle(g_scanLink.port);
  g_scanLink.port = nullptr;
}

int ScanSend(const BYTE* frame, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(g_scanLink.port, frame, size, &written, nullptr)) return 0;
  return written == size ? 1 : 0;
}

int ScanReceive(BYTE* buffer, DWORD count, DWORD* received) {
  DWORD got = 0;
  while (got < count) {
    // The port's total read limit grows with the bytes asked for (a
    // millisecond each): asked for a whole 65,535-byte frame at once, a
    // read that finds the line quiet would wait over a minute. Asking in
    // slices keeps every wait near the constant part of the limit.
    const DWORD slice = count - got < kScanReadSlice ? count - got : kScanReadSlice;
    DWORD n = 0;
    if (!ReadFile(g_scanLink.port, buffer + got, slice, &n, nullptr)) {
      *received = got;
      return 0;
    }
    if (n == 0) break;
    got += n;
  }
  *received = got;
  return 1;
}

int ScanReadExact(BYTE* buffer, DWORD count, int allowance) {
  DWORD have = 0;
  int empty = 0;
  while (have < count) {
    DWORD got = 0;
    if (!ScanReceive(buffer + have, count - have, &got)) return kReadFailed;
    if (got == 0) {
      if (++empty > allowance) return kReadTimedOut;
      continue;
    }
    empty = 0;
    have += got;
  }
  return kReadOk;
}
