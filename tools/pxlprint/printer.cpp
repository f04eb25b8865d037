// Choosing the printer of a job.
#include <algorithm>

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
  return true;
}

}  // namespace pxlprint
