/*
 * Opens a serial port for binary 8-N-1 traffic, with or without hardware flow control, and applies
 * the timeouts held in g_portTimeouts. It then sends and receives in pieces sized by a LinkPace,
 * pausing after each transfer. g_port is the handle that the frame and command code uses.
 */
#include "machinelink/port.h"

#include <cstdio>

#include "win/file.h"
#include "win/time.h"

HANDLE g_port = nullptr;
// Read only when a port is opened, so a change reaches later opens only.
PortTimeouts g_portTimeouts = kLinkTimeouts;

namespace {

void Pause(const LinkPace& pace) {
  if (pace.pauseMs) Sleep(pace.pauseMs);
}

void SetLine(DCB* dcb, const LineSettings& line) {
  // A baud of 0 keeps the port's current rate.
  if (line.baud) dcb->BaudRate = line.baud;
  dcb->fBinary = 1;
  dcb->fParity = 0;
  dcb->fOutX = 0;
  dcb->fInX = 0;
  dcb->fAbortOnError = 1;
  dcb->ByteSize = 8;
  dcb->Parity = NOPARITY;
  dcb->StopBits = ONESTOPBIT;
  // Without the handshake, DTR and RTS are held on and CTS and DSR are ignored.
  if (!line.hardwareHandshake) {
    dcb->fOutxCtsFlow = 0;
    dcb->fOutxDsrFlow = 0;
    dcb->fDsrSensitivity = 0;
    dcb->fDtrControl = DTR_CONTROL_ENABLE;
    dcb->fRtsControl = RTS_CONTROL_ENABLE;
    return;
  }
  dcb->fOutxCtsFlow = 1;
  dcb->fOutxDsrFlow = 1;
  dcb->fDsrSensitivity = 1;
  dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
  dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
  dcb->fTXContinueOnXoff = 0;
  dcb->fErrorChar = 0;
  dcb->fNull = 0;
  dcb->XonLim = 3;
  dcb->XoffLim = 12;
  dcb->XonChar = 0x11;
  dcb->XoffChar = 0x13;
  dcb->ErrorChar = 0;
  dcb->EofChar = 0;
  dcb->EvtChar = 0;
}

}  // namespace

// Null, INVALID_HANDLE_VALUE (which is -1) and any value up to 32 all count as not open.
bool PortIsOpen(HANDLE port) { return reinterpret_cast<LONG_PTR>(port) > 32; }

HANDLE OpenPort(LPCSTR name, const LineSettings& line) {
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (port == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

  // None of these setup calls is checked, and the handle is returned whatever they report.
  SetupComm(port, line.inQueue, line.outQueue);
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  DCB dcb{};
  if (GetCommState(port, &dcb)) {
    SetLine(&dcb, line);
    SetCommState(port, &dcb);  // a port that keeps its old line settings still gets its chance
  }
  COMMTIMEOUTS timeouts{g_portTimeouts.readInterval, g_portTimeouts.readMultiplier, g_portTimeouts.readConstant,
                        g_portTimeouts.writeMultiplier, g_portTimeouts.writeConstant};
  SetCommTimeouts(port, &timeouts);
  return port;
}

HANDLE OpenComPort(int comNumber, const LineSettings& line) {
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", comNumber);
  return OpenPort(name, line);
}

// The handle is cleared even when it was not open, so a second close is harmless.
void ClosePortHandle(HANDLE* port) {
  if (PortIsOpen(*port)) CloseHandle(*port);
  *port = nullptr;
}

void ClosePort() { ClosePortHandle(&g_port); }

// Changes only the rate, keeping the port's other settings. It returns -1 when reading or writing
// the settings fails and 0 otherwise.
int SetBaud(HANDLE port, DWORD rate) {
  DCB dcb{};
  if (!GetCommState(port, &dcb)) return -1;
  dcb.BaudRate = rate;
  if (!SetCommState(port, &dcb)) return -1;
  return 0;
}

PortResult SendBytes(HANDLE port, const BYTE* buffer, DWORD count, const LinkPace& pace) {
  DWORD sent = 0;
  while (sent < count) {
    // For example, sending 10 bytes with a sendPiece of 4 writes 4, then 4, then 2.
    const DWORD piece = count - sent < pace.sendPiece ? count - sent : pace.sendPiece;
    DWORD written = 0;
    // A short write counts as a failure.
    if (!WriteFile(port, buffer + sent, piece, &written, nullptr) || written != piece) return kPortFailed;
    sent += piece;
  }
  // The pause comes once, after the whole buffer has been sent.
  Pause(pace);
  return kPortOk;
}

PortResult ReceiveBytes(HANDLE port, BYTE* buffer, DWORD count, int emptyReads, const LinkPace& pace,
                        DWORD* received) {
  DWORD have = 0;
  int empty = 0;
  bool receiveBroughtBytes = false;
  PortResult result = kPortOk;
  while (have < count) {
    const DWORD piece = count - have < pace.receivePiece ? count - have : pace.receivePiece;
    DWORD got = 0;
    if (!ReadFile(port, buffer + have, piece, &got, nullptr)) {
      result = kPortFailed;
      break;
    }
    if (got == 0) {
      // With countEmptyReceives, the first empty read after a read that brought bytes ends that
      // receive and is not counted; only the empty reads after it count.
      if (pace.countEmptyReceives && receiveBroughtBytes) {
        receiveBroughtBytes = false;  // the empty read only ends a receive that brought bytes
        continue;
      }
      // With emptyReads 3, the fourth counted empty read in a row times out, and each earlier one
      // is followed by a pause.
      if (++empty > emptyReads) {
        result = kPortTimedOut;
        break;
      }
      Pause(pace);
      continue;
    }
    // Any bytes reset the count, so the limit applies to consecutive empty reads.
    empty = 0;
    receiveBroughtBytes = true;
    have += got;
  }
  // Reports the bytes gathered even after a failure or timeout.
  if (received) *received = have;
  if (result == kPortOk) Pause(pace);
  return result;
}
