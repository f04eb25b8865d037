// Serial ports: "COM1".."COM255" opened with CreateFileA (win/file.h).
//
// Port n is the device that the environment variable MFP_COMn names, else
// /dev/ttyS<n-1>, so a pseudo-terminal, a USB adapter and a real port all
// work. The port is opened for exclusive use and set to raw 8N1; the DCB is
// mapped to termios, and modem lines are set where the device supports them
// (a pseudo-terminal refuses them, which is not an error). ReadFile and
// WriteFile follow the COMMTIMEOUTS rules below.
#pragma once

#include <cstddef>

#include "win/file.h"
#include "win/types.h"

#define MAXDWORD 0xFFFFFFFFu

// Baud rates.
#define CBR_110 110u
#define CBR_300 300u
#define CBR_600 600u
#define CBR_1200 1200u
#define CBR_2400 2400u
#define CBR_4800 4800u
#define CBR_9600 9600u
#define CBR_14400 14400u
#define CBR_19200 19200u
#define CBR_38400 38400u
#define CBR_57600 57600u
#define CBR_115200 115200u

// DCB.Parity
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

// DCB.StopBits
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

// DCB.fDtrControl
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2

// DCB.fRtsControl
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3

// PurgeComm flags.
#define PURGE_TXABORT 0x0001u
#define PURGE_RXABORT 0x0002u
#define PURGE_TXCLEAR 0x0004u
#define PURGE_RXCLEAR 0x0008u

// EscapeCommFunction codes.
#define SETXOFF 1u
#define SETXON 2u
#define SETRTS 3u
#define CLRRTS 4u
#define SETDTR 5u
#define CLRDTR 6u
#define SETBREAK 8u
#define CLRBREAK 9u

// The port's line settings, 28 bytes.
struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
using LPDCB = DCB*;
static_assert(sizeof(DCB) == 28);
static_assert(offsetof(DCB, BaudRate) == 4 && offsetof(DCB, wReserved) == 12 && offsetof(DCB, XonLim) == 14 &&
              offsetof(DCB, XoffLim) == 16 && offsetof(DCB, ByteSize) == 18 && offsetof(DCB, Parity) == 19 &&
              offsetof(DCB, StopBits) == 20 && offsetof(DCB, XonChar) == 21 && offsetof(DCB, XoffChar) == 22 &&
              offsetof(DCB, ErrorChar) == 23 && offsetof(DCB, EofChar) == 24 && offsetof(DCB, EvtChar) == 25 &&
              offsetof(DCB, wReserved1) == 26);

// Read and write time limits of a port, in milliseconds.
//
// Reading n bytes: the total limit is ReadTotalTimeoutMultiplier * n +
// ReadTotalTimeoutConstant, counted from the call (no total limit when both
// are 0). ReadIntervalTimeout, when not 0, ends the read once that long has
// passed between two bytes, counted from the first byte received. A read
// that ends by a limit succeeds with the bytes that arrived, possibly none.
// Special cases: ReadIntervalTimeout MAXDWORD with both totals 0 returns at
// once with what is already there; ReadIntervalTimeout and
// ReadTotalTimeoutMultiplier both MAXDWORD with 0 < ReadTotalTimeoutConstant
// < MAXDWORD returns as soon as any byte is there, or empty after the
// constant. All five 0 means no limits: a read waits for all n bytes.
//
// Writing n bytes: limit WriteTotalTimeoutMultiplier * n +
// WriteTotalTimeoutConstant (none when both are 0); a write that ends by the
// limit succeeds with the bytes written.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;
static_assert(sizeof(COMMTIMEOUTS) == 20);

extern "C" {
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL GetCommState(HANDLE port, LPDCB dcb);
// Fails with ERROR_INVALID_PARAMETER for a byte size other than 5..8, an
// unknown parity or stop-bit code, or a baud rate the device cannot take.
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
}

namespace mfp {

// Platform internals used by win/file.cpp.

// True for "COMn" or "\\.\COMn" with n in 1..255 (case-insensitive).
bool ParseCommName(LPCSTR name, int* number);
// Opens port `number` into `object` (fd, comm state). FALSE with the last
// error set when the device cannot be opened or is in use.
BOOL OpenCommPort(int number, HandleObject* object);
void FreeCommPort(CommPort* comm);
BOOL ReadCommPort(HandleObject& object, BYTE* buffer, DWORD count, DWORD* done);
BOOL WriteCommPort(HandleObject& object, const BYTE* buffer, DWORD count, DWORD* done);

}  // namespace mfp
