// DocumentPropertiesW and DeviceCapabilitiesW through the printer's
// user-interface library, and the impersonation calls.
#include "spool/printui.h"

#include <vector>

#include "spool/winspool.h"
#include "win/error.h"
#include "win/module.h"

namespace {

// Windows' sheet host records, as far as this file fills them.
struct DocumentHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
// With 8-byte pointers the layout is 2+2 bytes, 4 bytes of padding, four pointers and two DWORDs,
// 48 bytes in all.
static_assert(sizeof(DocumentHeader) == 48);

using SheetFn = LONG (*)(void* info, LPARAM lParam);
using CommonSheetFn = LONG (*)(HWND owner, SheetFn fn, LPARAM lParam, DWORD* result);
using DeviceCapsFn = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);

// This is the result the sheet host writes for an accepted sheet. kIdOk and kIdCancel are the
// dialog results this file returns for it.
constexpr DWORD kCpsuiOk = 1;
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;

// The printer opened for the call (when the caller gave no handle) and its
// user-interface library.
struct UiLibrary {
  // This is either the caller's handle or one that Open opened itself; ownsPrinter tells the
  // destructor which.
  HANDLE printer = nullptr;
  bool ownsPrinter = false;
  HMODULE module = nullptr;
  // The printer's name as a zero-terminated UTF-16 buffer, handed to the library.
  std::vector<WCHAR> name;

  // The library is freed before the printer is closed. The destructor also runs after a failed
  // Open, so a printer opened before the failure is still closed.
  ~UiLibrary() {
    if (module) FreeLibrary(module);
    if (ownsPrinter) ClosePrinter(printer);
  }

  // A given handle is used as it is and never closed. Without a handle a name is required, and the
  // printer is opened here. The name is copied from the argument, or else read from the printer.
  // The buffer always ends in a zero and holds only that zero if the read fails.
  bool Open(HANDLE given, LPCWSTR printerName) {
    printer = given;
    if (printer == nullptr) {
      if (printerName == nullptr || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return false;
      ownsPrinter = true;
    }
    if (printerName != nullptr) {
      for (const WCHAR* c = printerName; *c; ++c) name.push_back(*c);
    } else {
      ReadPrinterName();
    }
    name.push_back(0);
    DWORD needed = 0;
    // The first call passes no buffer and only reports the needed size. A size smaller than the
    // fixed record means there is no usable driver record.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (info->pConfigFile == nullptr || info->pConfigFile[0] == 0) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return false;
    }
    // pConfigFile names the driver's user-interface library, which stays loaded until the
    // destructor runs.
    module = LoadLibraryW(info->pConfigFile);
    return module != nullptr;
  }

  // Reads the name from PRINTER_INFO_2W with the same size-then-fetch calls. On any failure the
  // name stays empty.
  void ReadPrinterName() {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (const WCHAR* c = info->pPrinterName; c && *c; ++c) name.push_back(*c);
  }
};

}  // namespace

extern "C" LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                    DEVMODEW* pDevModeInput, DWORD fMode) {
  UiLibrary ui;
  if (!ui.Open(hPrinter, pDeviceName)) return -1;
  auto sheets = reinterpret_cast<SheetFn>(GetProcAddress(ui.module, "DrvDocumentPropertySheets"));
  if (sheets == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return -1;
  }
  // The input settings are passed only with DM_MODIFY, and the output buffer only with DM_COPY.
  // All bits of fMode still reach the library.
  DocumentHeader header{};
  header.cbSize = sizeof header;
  header.hPrinter = ui.printer;
  header.pszPrinterName = ui.name.data();
  header.pdmIn = (fMode & DM_MODIFY) ? pDevModeInput : nullptr;
  header.pdmOut = (fMode & DM_COPY) ? pDevModeOutput : nullptr;
  header.fMode = fMode;
  // fMode 0 asks for the output size. The result is cbOut when the library set it, otherwise its
  // positive return value. For example, cbOut 0 and a return of 220 gives 220.
  if (fMode == 0) {
    const LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    return size > 0 ? static_cast<LONG>(header.cbOut ? header.cbOut : size) : -1;
  }
  // Without DM_PROMPT the library is called directly and no sheet is shown.
  if (!(fMode & DM_PROMPT)) return sheets(nullptr, reinterpret_cast<LPARAM>(&header)) > 0 ? kIdOk : -1;
  // The sheet host lives in the window system's library, which the
  // user-interface library has brought in already.
  HMODULE user = LoadLibraryW(u"libmfp_user.so");
  auto host = user ? reinterpret_cast<CommonSheetFn>(GetProcAddress(user, "CommonPropertySheetUIW")) : nullptr;
  if (host == nullptr) {
    if (user) FreeLibrary(user);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return -1;
  }
  // The host runs `sheets` with the header, and the host library is freed as soon as it returns. A
  // negative result is failure; otherwise kCpsuiOk in `result` means the user accepted.
  DWORD result = 0;
  const LONG shown = host(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result);
  FreeLibrary(user);
  if (shown < 0) return -1;
  return result == kCpsuiOk ? kIdOk : kIdCancel;
}

// The printer is always opened by name, since no handle is taken. The driver's result is passed
// through, cast to int.
extern "C" int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                   const DEVMODEW* pDevMode) {
  UiLibrary ui;
  if (!ui.Open(nullptr, pDevice)) return -1;
  auto caps = reinterpret_cast<DeviceCapsFn>(GetProcAddress(ui.module, "DrvDeviceCapabilities"));
  if (caps == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return -1;
  }
  return static_cast<int>(
      caps(ui.printer, ui.name.data(), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)));
}

namespace {
// The one identity's token.
int g_token;
}  // namespace

// The handle is the address of g_token, so it is non-null and the same on every call.
extern "C" HANDLE RevertToPrinterSelf(void) { return reinterpret_cast<HANDLE>(&g_token); }

// Only a null handle is refused. Any other handle is accepted, and nothing else changes.
extern "C" BOOL ImpersonatePrinterClient(HANDLE hToken) {
  if (hToken == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
