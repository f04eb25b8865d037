// Adding and configuring printers of the on-disk printer store, for front
// ends and tests (the spooler's own administration calls are not played).
//
// The store lives under <Windows root>/spool/printers/, one folder per
// printer; each attribute, the stored settings record and each printer data
// value is one file holding the value's type, length and a checksum, written
// whole by renaming a temporary file. A file that fails any check reads as a
// missing value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace mfp::spool {

struct PrinterSetup {
  std::u16string name;        // required; at most 220 characters, no ',', '\' or control characters
  std::u16string port;        // e.g. "FILE:", "/tmp/out.prn", "socket://host:9100"
  std::u16string driverName;
  std::u16string driverPath;  // the graphics driver module
  std::u16string configFile;  // the user-interface module
  std::u16string dataFile;    // the driver data file (resource module)
  std::u16string helpFile;
};

// Creates a printer; ERROR_PRINTER_ALREADY_EXISTS when one of that name exists
// (names compare without regard to ASCII case), ERROR_INVALID_PRINTER_NAME for
// an unusable name (also one whose file name in the store would pass 240 bytes:
// characters other than ASCII letters, digits, '-' and '_' take five bytes).
BOOL AddPrinter(const PrinterSetup& setup);

// Rewrites the attributes of an existing printer (named by setup.name);
// its settings record and printer data are kept.
BOOL ConfigurePrinter(const PrinterSetup& setup);

// Removes a printer with everything stored for it.
BOOL DeletePrinter(std::u16string_view name);

// Stores `size` bytes as the printer's default settings record as they are
// (tests store damaged records through it); size 0 removes the record.
BOOL SetStoredDevMode(std::u16string_view name, const void* record, DWORD size);

// Names of the printers in the store, in no particular order.
std::vector<std::u16string> ListPrinters();

// Where a printer's folder and one of its printer data values live on disk
// (empty when the name cannot be stored); for tests that damage files.
std::string PrinterFolder(std::u16string_view name);
std::string PrinterDataPath(std::u16string_view printer, std::u16string_view valueName);

}  // namespace mfp::spool
