// GetPrinterW and GetPrinterDriverW: the printer's description packed into the
// caller's buffer (the record first, then the texts and the settings record it
// points to), under the two-call size protocol.
#include <cstring>

#include "store.h"
#include "win/error.h"

using namespace mfp::spool::detail;

namespace {

// Lays out the variable part behind a fixed record. Run once to measure
// (buffer null) and once to write; both runs place everything identically.
class Packer {
 public:
  // The variable part starts right after the fixed record, so offsets match in both runs; a null
  // buffer makes every call only count bytes.
  Packer(BYTE* buffer, std::size_t fixedSize) : buffer_(buffer), used_(fixedSize) {}

  // Reserves the characters plus a zero terminator at a WCHAR boundary, so "RAW" takes 8 bytes;
  // while measuring it returns null and copies nothing.
  LPWSTR Text(const std::u16string& text) {
    Align(alignof(WCHAR));
    const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    LPWSTR where = buffer_ ? reinterpret_cast<LPWSTR>(buffer_ + used_) : nullptr;
    if (where) {
      std::memcpy(where, text.data(), text.size() * sizeof(WCHAR));
      where[text.size()] = 0;
    }
    used_ += bytes;
    return where;
  }

  // An empty record reserves nothing and yields a null pDevMode. Otherwise its offset from the
  // buffer start is rounded up to a multiple of 8 first.
  LPDEVMODEW Bytes(const std::vector<BYTE>& data) {
    if (data.empty()) return nullptr;
    Align(8);
    BYTE* where = buffer_ ? buffer_ + used_ : nullptr;
    if (where) std::memcpy(where, data.data(), data.size());
    used_ += data.size();
    return reinterpret_cast<LPDEVMODEW>(where);
  }

  std::size_t Used() const { return used_; }

 private:
  // Rounds up to a multiple of n: used_ 139 with n 8 becomes 144, and 144 stays 144.
  void Align(std::size_t n) { used_ = (used_ + n - 1) / n * n; }
  BYTE* buffer_;
  std::size_t used_;
};

// The common checks and the size protocol. Fill(packer, record) lays out the
// record; it runs a second time only when the caller's buffer is big enough.
template <typename Record, typename FillFn>
BOOL Deliver(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, FillFn fill) {
  // The measuring run fills a throwaway record whose pointers all come back null; only the byte
  // count it leaves matters.
  Packer measure(nullptr, sizeof(Record));
  Record scratch{};
  fill(measure, scratch);
  // The count is a size_t, and *pcbNeeded can only hold 32 bits.
  if (measure.Used() > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(measure.Used());
  *pcbNeeded = needed;
  // The size is checked before the buffer, so the usual first call with a null buffer and cbBuf 0
  // gets ERROR_INSUFFICIENT_BUFFER together with the size.
  if (cbBuf < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  // Zeroing first leaves the alignment gaps between texts as zero bytes.
  std::memset(buffer, 0, needed);
  Packer write(buffer, sizeof(Record));
  Record record{};
  // Packer never writes into the first sizeof(Record) bytes. So the record is built locally and
  // then copied over the front, with pointers already aimed into the caller's buffer.
  fill(write, record);
  std::memcpy(buffer, &record, sizeof(Record));
  return TRUE;
}

// Every driver reports this environment; GetPrinterDriverW ignores its pEnvironment argument.
const std::u16string kEnvironment = u"Windows NT x86";

}  // namespace

extern "C" BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  OpenedPrinter printer;
  if (!LookupHandle(hPrinter, printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Everything is read once, before Deliver. Both fill runs then see the same texts, and the
  // measured size matches what is written.
  const std::u16string port = ReadAttribute(printer.folder, "port");
  const std::u16string driver = ReadAttribute(printer.folder, "driver");
  std::vector<BYTE> devMode;
  // A record that cannot be read is dropped, so pDevMode is left NULL rather than failing the
  // call.
  if (!ReadStoredDevMode(printer.folder, devMode)) devMode.clear();
  // Layout: the 136-byte record, then the texts and the settings record, each in the order given
  // below.
  return Deliver<PRINTER_INFO_2W>(pPrinter, cbBuf, pcbNeeded, [&](Packer& pack, PRINTER_INFO_2W& info) {
    info.pPrinterName = pack.Text(printer.name);
    info.pShareName = pack.Text(u"");
    info.pPortName = pack.Text(port);
    info.pDriverName = pack.Text(driver);
    info.pComment = pack.Text(u"");
    info.pLocation = pack.Text(u"");
    info.pDevMode = pack.Bytes(devMode);
    info.pSepFile = pack.Text(u"");
    info.pPrintProcessor = pack.Text(u"WinPrint");
    info.pDatatype = pack.Text(u"RAW");
    info.pParameters = pack.Text(u"");
    // Fields not set here, such as Status and cJobs, stay zero from the value-initialised record.
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    info.Priority = 1;
    info.DefaultPriority = 1;
  });
}

extern "C" BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR /*pEnvironment*/, DWORD Level, LPBYTE pDriverInfo,
                                  DWORD cbBuf, LPDWORD pcbNeeded) {
  OpenedPrinter printer;
  if (!LookupHandle(hPrinter, printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (Level < 1 || Level > 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string name = ReadAttribute(printer.folder, "driver");
  const std::u16string driverPath = ReadAttribute(printer.folder, "driverpath");
  const std::u16string dataFile = ReadAttribute(printer.folder, "datafile");
  const std::u16string configFile = ReadAttribute(printer.folder, "configfile");
  const std::u16string helpFile = ReadAttribute(printer.folder, "helpfile");
  // Levels 2 and 3 begin with the same members, so this generic lambda fills either record.
  auto fill2 = [&](Packer& pack, auto& info) {
    info.cVersion = 3;
    info.pName = pack.Text(name);
    info.pEnvironment = pack.Text(kEnvironment);
    info.pDriverPath = pack.Text(driverPath);
    info.pDataFile = pack.Text(dataFile);
    info.pConfigFile = pack.Text(configFile);
  };
  switch (Level) {
    case 1:
      return Deliver<DRIVER_INFO_1W>(pDriverInfo, cbBuf, pcbNeeded,
                                     [&](Packer& pack, DRIVER_INFO_1W& info) { info.pName = pack.Text(name); });
    case 2:
      return Deliver<DRIVER_INFO_2W>(pDriverInfo, cbBuf, pcbNeeded, fill2);
    default:
      // Level 3 adds the help file and default data type; pDependentFiles and pMonitorName stay
      // null.
      return Deliver<DRIVER_INFO_3W>(pDriverInfo, cbBuf, pcbNeeded, [&](Packer& pack, DRIVER_INFO_3W& info) {
        fill2(pack, info);
        info.pHelpFile = pack.Text(helpFile);
        info.pDefaultDataType = pack.Text(u"RAW");
      });
  }
}
