// What applications and the spooler ask of a printer's user-interface
// library (DRIVER_INFO_2W pConfigFile): its settings record and its device
// capabilities, and the impersonation calls of "spoolss.dll".
#pragma once

#include "win/devmode.h"
#include "win/types.h"

extern "C" {
// Loads the printer's user-interface library and calls its
// DrvDocumentPropertySheets: fMode 0 answers the size of the settings
// record; DM_PROMPT shows the document sheet through the spooler's sheet
// host and answers IDOK or IDCANCEL; otherwise the record is built (from
// pDevModeInput when DM_IN_BUFFER is given) into pDevModeOutput
// (DM_OUT_BUFFER) and IDOK is answered. hPrinter may be NULL, then
// pDeviceName is opened. -1 on failure, with the last error set.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode);

// Opens printer pDevice, loads its user-interface library and answers its
// DrvDeviceCapabilities; -1 when the printer or the library cannot be opened.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                        const DEVMODEW* pDevMode);

// The spooler's own identity and back to the client's. There is one identity
// here: RevertToPrinterSelf answers a token for ImpersonatePrinterClient,
// which takes it back (FALSE with ERROR_INVALID_HANDLE for NULL).
HANDLE RevertToPrinterSelf(void);
BOOL ImpersonatePrinterClient(HANDLE hToken);
}
