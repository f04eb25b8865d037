// Choosing the printer of a job.
#include <algorithm>
#include <string>
#include <vector>

#include "printjob.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/error.h"

namespace pxlprint {

namespace {

std::u16string Widen(const std::string& s) {
  // Printer names are ASCII in practice; bytes above 0x7F are taken as Latin-1.
  std::u16string w;
  for (unsigned char c : s) w.push_back(c);
  return w;
}

// The driver module the stored printer names, empty when it cannot be read.
std::u16string StoredDriverPath(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  return info->pDriverPath ? std::u16string(info->pDriverPath) : std::u16string();
}

// The port the stored printer prints to, or the default port.
std::u16string StoredPort(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return kDefaultPort;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return kDefaultPort;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return info->pPortName && *info->pPortName ? std::u16string(info->pPortName) : std::u16string(kDefaultPort);
}

}  // namespace

bool OpenJobPrinter(const Request& request, const std::string& driverPath, HANDLE* printer,
                    std::u16string* name, std::string* error) {
  *name = request.printer.empty() ? std::u16string(kDefaultPrinter) : Widen(request.printer);
  if (request.printer.empty()) {
    const std::vector<std::u16string> known = mfp::spool::ListPrinters();
    if (std::find(known.begin(), known.end(), *name) == known.end()) {
      mfp::spool::PrinterSetup setup;
      setup.name = *name;
      setup.port = kDefaultPort;
      setup.driverName = kDefaultPrinter;
      setup.driverPath = Widen(driverPath);
      if (!mfp::spool::AddPrinter(setup)) {
        *error = "cannot create the default printer (error " + std::to_string(GetLastError()) + ")";
        return false;
      }
    }
  }
  if (!OpenPrinterW(name->data(), printer, nullptr)) {
    *error = "no printer \"" + request.printer + "\" in the printer store";
    return false;
  }
  // The built-in default printer always uses the driver beside this program:
  // one stored by an earlier build, moved or removed since, would otherwise
  // name a module that is gone. Its port is kept.
  if (request.printer.empty() && StoredDriverPath(*printer) != Widen(driverPath)) {
    mfp::spool::PrinterSetup setup;
    setup.name = *name;
    setup.port = StoredPort(*printer);
    setup.driverName = kDefaultPrinter;
    setup.driverPath = Widen(driverPath);
    ClosePrinter(*printer);
    *printer = nullptr;
    if (!mfp::spool::ConfigurePrinter(setup) || !OpenPrinterW(name->data(), printer, nullptr)) {
      *error = "cannot update the default printer (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace pxlprint
