// Removing the port monitor's ports and the monitor itself.
#include <cstring>
#include <strings.h>
#include <vector>

#include "portinst.h"
#include "spool/ports.h"
#include "win/error.h"

namespace {

constexpr char kEnvironment[] = "Windows 4.0";

// Fills `data` with the records of one enumeration under the two-call size
// protocol. False when the spooler could not list them; an empty list is a
// success with count 0.
template <typename EnumFn>
bool Enumerate(EnumFn enumerate, std::vector<BYTE>& data, DWORD& count) {
  count = 0;
  DWORD needed = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (enumerate(data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()), &needed, &count))
      return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= data.size()) return false;
    data.assign(needed, 0);  // the list may grow between the calls: try again
  }
  return false;
}

}  // namespace

BOOL RemovePortMonitor(HWND hwnd, BOOL bDeletePort) {
  LoadText(IDS_PORT_TYPE_NAME, "Linkway Port", QORMPortTypeName, kTypeNameSize);

  std::vector<BYTE> printerData, portData;
  DWORD printerCount = 0, portCount = 0;
  const bool listed =
      Enumerate([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
        return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, b, n, needed, count);
      }, printerData, printerCount) &&
      Enumerate([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
        return EnumPortsA(nullptr, 2, b, n, needed, count);
      }, portData, portCount);
  // Without the lists nobody can tell whether a printer still uses the
  // monitor's ports: nothing is removed then.
  if (!listed) return FALSE;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_5A*>(printerData.data());
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(portData.data());

  // Names of the printers still connected: zero-terminated, ended by an
  // empty name.
  std::vector<char> inUse;
  for (DWORD i = 0; i < portCount; ++i) {
    const PORT_INFO_2A& port = ports[i];
    if (!port.pMonitorName || !port.pPortName || strcasecmp(port.pMonitorName, QORMPortTypeName) != 0) continue;
    bool used = false;
    for (DWORD j = 0; j < printerCount; ++j) {
      const PRINTER_INFO_5A& printer = printers[j];
      if (!printer.pPortName || !printer.pPrinterName || strcasecmp(printer.pPortName, port.pPortName) != 0)
        continue;
      inUse.insert(inUse.end(), printer.pPrinterName, printer.pPrinterName + std::strlen(printer.pPrinterName) + 1);
      used = true;
    }
    if (!used && bDeletePort) DeletePortA(nullptr, hwnd, port.pPortName);
  }
  if (!inUse.empty()) {
    inUse.push_back(0);
    DialogBoxParamA(hInst, MAKEINTRESOURCEA(IDD_FILE_IN_USE), hwnd, FileInUseDlgProc,
                    reinterpret_cast<LPARAM>(inUse.data()));
    return FALSE;
  }
  LoadText(IDS_PORT_MONITOR_NAME, "Linkway", QORMPortMonitorName, kTypeNameSize);
  char environment[sizeof kEnvironment];
  std::memcpy(environment, kEnvironment, sizeof kEnvironment);
  DeleteMonitorA(nullptr, environment, QORMPortMonitorName);  // a failure is ignored
  return TRUE;
}
