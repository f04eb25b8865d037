// The entry points of the printer driver's user-interface library, as the
// spooler, the property-sheet host and an application's printer DC call them,
// with the codes they take.
#pragma once

#include "user/compstui.h"
#include "win/devmode.h"
#include "win/types.h"

// Device capabilities.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20

// Each DC_BINNAMES entry in the caller's buffer is a fixed slot of 24 WCHARs. BinNames in
// devcaps.cpp writes a terminator into the last one, so a bin name keeps at most 23 characters.
constexpr int DC_BINNAME_CHARS = 24;
// Each DC_PAPERNAMES entry is a fixed slot of 64 WCHARs. PaperNames zero-fills the whole slot
// before it copies a name in, so the unused tail is always zero.
constexpr int DC_PAPERNAME_CHARS = 64;

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
// DrvConvertDevMode acts only on CDM_CONVERT and CDM_DRIVER_DEFAULT. For this mode it returns TRUE
// without opening the printer or touching either record.
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// DrvDocumentEvent events and answers.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_FAILURE (-1)
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_SUCCESS 1

// DrvPrinterEvent events.
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5

// The private escapes the graphics driver answers.
#define ESCAPE_GETDEVMODE 8200
#define ESCAPE_WATERMARK_BEGIN 8201
#define ESCAPE_WATERMARK_END 8202
#define ESCAPE_USERNAME 8203

struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
using PFN_DrvDocumentEvent = int (*)(HANDLE, HDC, int, ULONG, void*, ULONG, void*);

extern "C" {
BOOL DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
// The answer is 0xFFFFFFFF for any capability not in its switch, such as DC_TRUETYPE, DC_BINADJUST
// and DC_EMF_COMPLIANT. For the list capabilities, a null pOutput still returns the entry count,
// so a caller can size its buffer before asking again.
DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD capability, void* pOutput,
                            DEVMODEW* pDevMode);
// *pcbNeeded carries the caller's buffer size in and the driver's record size out. A null pdmOut
// or a smaller buffer fails with ERROR_INSUFFICIENT_BUFFER, and nothing is written into pdmOut.
BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode);
LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                           DEVMODEW* pdmInput, DWORD fMode);
LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                   DEVMODEW* pdmInput);
BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter);
BOOL DrvUpgradePrinter(DWORD level, LPBYTE pDriverUpgradeInfo);
BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
// The answer is one of the DOCUMENTEVENT_FAILURE, DOCUMENTEVENT_UNSUPPORTED or
// DOCUMENTEVENT_SUCCESS values defined above, for the iEsc event it was given.
int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
BOOL DrvPrinterEvent(LPWSTR pPrinterName, int iDriverEvent, DWORD dwFlags, LPARAM lParam);
}
