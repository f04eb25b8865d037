// Typed reads of printer data and opening the driver data file.
#include "printsettings/printerdata.h"

#include <memory>
#include <new>

#include "spool/winspool.h"
#include "win/error.h"
#include "win/module.h"

BOOL ReadPrinterValue(HANDLE printer, LPCWSTR name, DWORD type, void* buffer, DWORD size) {
  if (buffer == nullptr || name == nullptr) return FALSE;
  DWORD storedType = REG_NONE;
  DWORD needed = 0;
  const DWORD result = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &storedType,
                                       static_cast<LPBYTE>(buffer), size, &needed);
  return result == ERROR_SUCCESS && storedType == type && needed == size;
}

HMODULE LoadDriverDataFile(HANDLE printer) {
  // Two calls: the size first, then the record into a buffer of that size.
  constexpr DWORD kMaxInfoSize = 1u << 20;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W) || needed > kMaxInfoSize) return nullptr;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer) return nullptr;
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.get(), needed, &needed)) return nullptr;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.get());
  if (info->pDataFile == nullptr || info->pDataFile[0] == 0) return nullptr;
  return LoadLibraryW(info->pDataFile);
}
