// EnumPrintersA (level 5), EnumPortsA (levels 1 and 2), DeletePortA and
// DeleteMonitorA over the printer store.
#include <cstring>
#include <string>
#include <vector>

#include "ports_store.h"
#include "spool/ports.h"
#include "store.h"
#include "win/codepage.h"
#include "win/error.h"

using namespace mfp::spool;
using namespace mfp::spool::detail;

namespace {

// Spooler defaults of the two level-5 timeouts, in milliseconds.
constexpr DWORD kDeviceNotSelectedTimeout = 15000;
constexpr DWORD kTransmissionRetryTimeout = 45000;

// The first call only measures, with an explicit length, so the result carries no terminator; a
// failed measure yields an empty string.
std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// With length -1 the count n includes the terminator, so n of 1 or less means there is no text.
// "LPT1:" gives n 6, which is resized to 5 characters.
std::u16string FromAnsi(LPCSTR text) {
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Packs `count` fixed records followed by their texts under the two-call
// size protocol. Fill(index, record, text) is called for each record; `text`
// places an ANSI text behind the records and returns where it went.
template <typename Record, typename FillFn>
BOOL DeliverRecords(std::size_t count, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned,
                    FillFn fill) {
  // pcReturned is cleared before the other checks, so every later failure reports zero records.
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  // The size is the record array plus each text and its NUL, with no alignment. For example, two
  // 8-byte PORT_INFO_1A records with "COM1:" and "FILE:" need 16 + 6 + 6 = 28 bytes.
  std::size_t needed = count * sizeof(Record);
  auto measure = [&needed](const std::string& text) -> LPSTR {
    needed += text.size() + 1;
    return nullptr;
  };
  for (std::size_t i = 0; i < count; ++i) {
    Record scratch{};
    fill(i, scratch, measure);
  }
  if (needed > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *pcbNeeded = static_cast<DWORD>(needed);
  // A null buffer fails only when something must be written. With zero records, a null buffer
  // succeeds and returns 0.
  if (cbBuf < needed || (needed > 0 && !buffer)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Texts are placed behind the array in the same order they were measured, so they end exactly at
  // *pcbNeeded.
  std::size_t used = count * sizeof(Record);
  auto place = [buffer, &used](const std::string& text) -> LPSTR {
    LPSTR where = reinterpret_cast<LPSTR>(buffer + used);
    std::memcpy(where, text.c_str(), text.size() + 1);
    used += text.size() + 1;
    return where;
  };
  for (std::size_t i = 0; i < count; ++i) {
    Record record{};
    fill(i, record, place);
    // Each record is built locally and then copied into its slot; its text pointers already point
    // into the buffer.
    std::memcpy(buffer + i * sizeof(Record), &record, sizeof(Record));
  }
  *pcReturned = static_cast<DWORD>(count);
  return TRUE;
}

// Only the local server is served, named by NULL or an empty string.
bool LocalServer(LPCSTR name) { return !name || !*name; }

// A port is in use when any printer in the store names it, compared with SameName.
bool PortInUse(std::u16string_view port) {
  for (const PrinterPort& p : PrinterPorts())
    if (SameName(p.port, port)) return true;
  return false;
}

}  // namespace

extern "C" BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE pPrinterEnum, DWORD cbBuf,
                              LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (level != 5) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!LocalServer(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  std::vector<PrinterPort> printers;
  // Without PRINTER_ENUM_LOCAL the list stays empty, and the call succeeds with zero records.
  if (flags & PRINTER_ENUM_LOCAL) printers = PrinterPorts();
  std::vector<std::pair<std::string, std::string>> texts;
  // The texts are converted once, before DeliverRecords, so both of its runs measure and write the
  // same strings.
  for (const PrinterPort& p : printers) texts.emplace_back(ToAnsi(p.printer), ToAnsi(p.port));
  return DeliverRecords<PRINTER_INFO_5A>(
      texts.size(), pPrinterEnum, cbBuf, pcbNeeded, pcReturned, [&](std::size_t i, PRINTER_INFO_5A& r, auto&& text) {
        r.pPrinterName = text(texts[i].first);
        r.pPortName = text(texts[i].second);
        r.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        r.DeviceNotSelectedTimeout = kDeviceNotSelectedTimeout;
        r.TransmissionRetryTimeout = kTransmissionRetryTimeout;
      });
}

extern "C" BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                           LPDWORD pcReturned) {
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!LocalServer(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  struct Texts {
    std::string name, monitor, description;
    DWORD type;
  };
  std::vector<Texts> ports;
  for (const PortSetup& p : ListPorts())
    ports.push_back(Texts{ToAnsi(p.name), ToAnsi(p.monitor), ToAnsi(p.description), p.type});
  // Level 1 carries only the port names; level 2 adds the monitor, description and type.
  if (level == 1) {
    return DeliverRecords<PORT_INFO_1A>(ports.size(), pPorts, cbBuf, pcbNeeded, pcReturned,
                                        [&](std::size_t i, PORT_INFO_1A& r, auto&& text) {
                                          r.pName = text(ports[i].name);
                                        });
  }
  return DeliverRecords<PORT_INFO_2A>(ports.size(), pPorts, cbBuf, pcbNeeded, pcReturned,
                                      [&](std::size_t i, PORT_INFO_2A& r, auto&& text) {
                                        r.pPortName = text(ports[i].name);
                                        r.pMonitorName = text(ports[i].monitor);
                                        r.pDescription = text(ports[i].description);
                                        r.fPortType = ports[i].type;
                                        r.Reserved = 0;
                                      });
}

extern "C" BOOL DeletePortA(LPSTR name, HWND /*window*/, LPSTR portName) {
  if (!LocalServer(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const std::u16string port = FromAnsi(portName);
  // An empty or unconvertible name yields an empty path, which reports ERROR_UNKNOWN_PORT.
  const std::string path = port.empty() ? std::string() : PortPath(port);
  PortSetup existing;
  if (path.empty() || !ReadPort(path, existing)) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  // A port that any printer still names is not removed.
  if (PortInUse(existing.name)) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  if (!RemoveFile(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL DeleteMonitorA(LPSTR name, LPSTR environment, LPSTR monitorName) {
  if (!LocalServer(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const std::u16string monitor = FromAnsi(monitorName);
  const std::string path = monitor.empty() ? std::string() : MonitorPath(monitor);
  MonitorSetup existing;
  if (path.empty() || !ReadMonitor(path, existing)) {
    SetLastError(ERROR_UNKNOWN_PRINT_MONITOR);
    return FALSE;
  }
  // The environment is compared only when the caller gives one.
  if (environment && *environment && !SameName(FromAnsi(environment), existing.environment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  // The monitor's ports go with it; a printer still printing to one of them
  // keeps the monitor installed.
  std::vector<PortSetup> own;
  // The monitor's ports are all collected and checked before anything is removed. If one is in
  // use, the monitor and all its ports are kept.
  for (PortSetup& p : ListPorts())
    if (SameName(p.monitor, existing.name)) own.push_back(std::move(p));
  for (const PortSetup& p : own) {
    if (PortInUse(p.name)) {
      SetLastError(ERROR_PRINT_MONITOR_IN_USE);
      return FALSE;
    }
  }
  // The monitor file goes first. Failures in the port removals that follow are ignored, and the
  // call still succeeds.
  if (!RemoveFile(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  for (const PortSetup& p : own) RemoveFile(PortPath(p.name));
  return TRUE;
}
