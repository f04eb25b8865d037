// Printer data values: typed values kept per printer.
#include <cstring>

#include "store.h"
#include "win/error.h"
#include "win/windir.h"

using namespace mfp::spool::detail;

namespace {

// The value's file for a handle and name, or an error code.
DWORD ValuePath(HANDLE hPrinter, LPWSTR pValueName, bool administer, std::string& path) {
  // The checks run in a fixed order: an unknown handle, then missing administer access when
  // `administer` asks for it, then a null or keyless value name. An unknown handle therefore
  // reports ERROR_INVALID_HANDLE whatever the name is.
  OpenedPrinter printer;
  if (!LookupHandle(hPrinter, printer)) return ERROR_INVALID_HANDLE;
  if (administer && !(printer.access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (pValueName == nullptr) return ERROR_INVALID_PARAMETER;
  path = DataPath(printer.folder, pValueName);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

}  // namespace

// *pcbNeeded and *pType are set before the size check, so a call with nSize 0 learns a non-empty
// value's size from ERROR_MORE_DATA. A missing or damaged file reads as ERROR_FILE_NOT_FOUND.
extern "C" DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded) {
  std::string path;
  if (const DWORD error = ValuePath(hPrinter, pValueName, false, path)) return error;
  if (pcbNeeded == nullptr || (nSize > 0 && pData == nullptr)) return ERROR_INVALID_PARAMETER;
  Value value;
  if (!ReadValueFile(path, value)) return ERROR_FILE_NOT_FOUND;
  const DWORD size = static_cast<DWORD>(value.data.size());
  *pcbNeeded = size;
  if (pType) *pType = value.type;
  if (nSize < size) return ERROR_MORE_DATA;
  if (size > 0) std::memcpy(pData, value.data.data(), size);
  return ERROR_SUCCESS;
}

extern "C" DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  std::string path;
  if (const DWORD error = ValuePath(hPrinter, pValueName, true, path)) return error;
  // The size limit is checked here, before WriteValueFile, so an oversized value reports
  // ERROR_INVALID_PARAMETER and not ERROR_CANTWRITE. The path is <folder>/data/<key>, so the part
  // before its last '/' is the data folder.
  if ((cbData > 0 && pData == nullptr) || cbData > kMaxValueSize) return ERROR_INVALID_PARAMETER;
  // A printer whose data folder went missing gets it back on the next write.
  if (!mfp::MakeDirs(path.substr(0, path.rfind('/')))) return ERROR_CANTWRITE;
  return WriteValueFile(path, Type, pData, cbData) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Deleting needs administer access. Any unlink failure, not only a missing file, reports
// ERROR_FILE_NOT_FOUND.
extern "C" DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  std::string path;
  if (const DWORD error = ValuePath(hPrinter, pValueName, true, path)) return error;
  return RemoveFile(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}
