// The spooler's ports and port monitors, and the ANSI listing of printers
// with their ports.
//
// Ports and monitors live in the printer store: <root>/spool/ports/<key> and
// <root>/spool/monitors/<key>, one value file each (see printerstore.h).
// Names compare without regard to ASCII case. ANSI texts are in the ANSI
// code page (win/codepage.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "spool/winspool.h"
#include "win/types.h"

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040

#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008

#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif
#ifndef ERROR_INVALID_ENVIRONMENT
#define ERROR_INVALID_ENVIRONMENT 1805L
#endif
#ifndef ERROR_UNKNOWN_PRINT_MONITOR
#define ERROR_UNKNOWN_PRINT_MONITOR 3000L
#endif
#ifndef ERROR_PRINT_MONITOR_ALREADY_INSTALLED
#define ERROR_PRINT_MONITOR_ALREADY_INSTALLED 3006L
#endif
#ifndef ERROR_PRINT_MONITOR_IN_USE
#define ERROR_PRINT_MONITOR_IN_USE 3008L
#endif

struct PRINTER_INFO_5A {
  LPSTR pPrinterName;
  LPSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
using PPRINTER_INFO_5A = PRINTER_INFO_5A*;
static_assert(sizeof(PRINTER_INFO_5A) == 32);
static_assert(offsetof(PRINTER_INFO_5A, pPortName) == 8);
static_assert(offsetof(PRINTER_INFO_5A, Attributes) == 16);
static_assert(offsetof(PRINTER_INFO_5A, TransmissionRetryTimeout) == 24);

struct PORT_INFO_1A {
  LPSTR pName;
};
static_assert(sizeof(PORT_INFO_1A) == 8);

struct PORT_INFO_2A {
  LPSTR pPortName;
  LPSTR pMonitorName;
  LPSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
using PPORT_INFO_2A = PORT_INFO_2A*;
static_assert(sizeof(PORT_INFO_2A) == 32);
static_assert(offsetof(PORT_INFO_2A, pDescription) == 16);
static_assert(offsetof(PORT_INFO_2A, fPortType) == 24);

extern "C" {
// Level 5 of the printers of the store when `flags` holds PRINTER_ENUM_LOCAL
// (no other kind of printer exists here, so other flags list none). `name`
// must be NULL or empty. The records come first, then their texts.
// *pcbNeeded always receives the size needed; a smaller cbBuf fails with
// ERROR_INSUFFICIENT_BUFFER and *pcReturned 0. Other levels fail with
// ERROR_INVALID_LEVEL.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);

// Levels 1 and 2 of the registered ports, by name, under the same protocol.
BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// ERROR_UNKNOWN_PORT for a port that is not registered; a port that a
// printer still prints to is refused with ERROR_BUSY.
BOOL DeletePortA(LPSTR name, HWND window, LPSTR portName);

// Removes a monitor and the ports it provides. `environment` NULL stands for
// any; one that differs from the monitor's fails with
// ERROR_INVALID_ENVIRONMENT. ERROR_UNKNOWN_PRINT_MONITOR for an unknown
// monitor; ERROR_PRINT_MONITOR_IN_USE while a printer prints to one of its
// ports.
BOOL DeleteMonitorA(LPSTR name, LPSTR environment, LPSTR monitorName);
}

namespace mfp::spool {

struct PortSetup {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  DWORD type = PORT_TYPE_WRITE;
};

struct MonitorSetup {
  std::u16string name;
  std::u16string environment;  // e.g. "Windows 4.0"
  std::u16string dll;          // the monitor's library file name
};

// Registers a port or a monitor, for front ends and tests (the monitor's own
// port configuration is not played). ERROR_ALREADY_EXISTS and
// ERROR_PRINT_MONITOR_ALREADY_INSTALLED for a name in use;
// ERROR_INVALID_NAME for an empty name or one holding control characters.
BOOL AddPort(const PortSetup& setup);
BOOL AddMonitor(const MonitorSetup& setup);

// What is registered, sorted by name (damaged entries are left out).
std::vector<PortSetup> ListPorts();
std::vector<MonitorSetup> ListMonitors();

}  // namespace mfp::spool
