#include "machinelink/port.h"

#include "win/file.h"
#include "win/time.h"

HANDLE g_port = nullptr;
PortTimeouts g_portTimeouts = kLinkTimeouts;

bool PortIsOpen(HANDLE port) { return reinterpret_cast<LONG_PTR>(port) > 32; }

HANDLE OpenPort(LPCSTR name) {
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (port == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

  SetupComm(port, kPortInQueue, kPortOutQueue);
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  DCB dcb{};
  if (GetCommState(port, &dcb)) {
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDsrSensitivity = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fBinary = 1;
    dcb.fAbortOnError = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    SetCommState(port, &dcb);  // a port that keeps its old line settings still gets its chance
  }
  COMMTIMEOUTS timeouts{g_portTimeouts.readInterval, g_portTimeouts.readMultiplier, g_portTimeouts.readConstant,
                        g_portTimeouts.writeMultiplier, g_portTimeouts.writeConstant};
  SetCommTimeouts(port, &timeouts);
  return port;
}

void ClosePort() {
  if (PortIsOpen(g_port)) CloseHandle(g_port);
  g_port = nullptr;
}

int SetBaud(HANDLE port, DWORD rate) {
  DCB dcb{};
  if (!GetCommState(port, &dcb)) return -1;
  dcb.BaudRate = rate;
  if (!SetCommState(port, &dcb)) return -1;
  return 0;
}

int SendBytes(HANDLE port, const BYTE* buffer, DWORD count) {
  DWORD sent = 0;
  while (sent < count) {
    const DWORD piece = count - sent < kSendPiece ? count - sent : kSendPiece;
    DWORD written = 0;
    if (!WriteFile(port, buffer + sent, piece, &written, nullptr) || written != piece) return -1;
    sent += piece;
  }
  Sleep(kLinkPauseMs);
  return 0;
}

int ReceiveBytes(HANDLE port, BYTE* buffer, DWORD count) {
  DWORD received = 0;
  int emptyReads = 0;
  while (received < count) {
    const DWORD piece = count - received < kReceivePiece ? count - received : kReceivePiece;
    DWORD got = 0;
    if (!ReadFile(port, buffer + received, piece, &got, nullptr)) return -1;
    if (got == 0) {
      if (++emptyReads > kEmptyReadsTolerated) return -1;
      Sleep(kLinkPauseMs);
      continue;
    }
    emptyReads = 0;
    received += got;
  }
  Sleep(kLinkPauseMs);
  return static_cast<int>(count);
}
