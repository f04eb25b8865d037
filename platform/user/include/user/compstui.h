// The print spooler's property-sheet host, as a printer driver's user
// interface library meets it: CommonPropertySheetUIW calls the driver's
// sheet function (DrvDocumentPropertySheets, DrvDevicePropertySheets) with
// a PROPSHEETUI_INFO whose Reason walks through INIT (the driver adds its
// pages with pfnComPropSheet and CPSFUNC_ADD_PROPSHEETPAGEW), GET_INFO_HEADER
// (the driver names the sheet), then shows the pages as one modal sheet,
// passes on every CPSFUNC_SET_RESULT as SET_RESULT, and ends with DESTROY.
//
// Records keep the Windows field order and 64-bit sizes.
#pragma once

#include "user/prsht.h"
#include "win/devmode.h"

// PROPSHEETUI_INFO.Reason.
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

#define PROPSHEETUI_INFO_VERSION 0x0100
// PROPSHEETUI_INFO.Flags.
#define PSUIINFO_UNICODE 0x0001

// PROPSHEETUI_INFO_HEADER.Flags.
#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

// pfnComPropSheet functions.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9
#define CPSFUNC_ADD_PROPSHEETPAGEA 15

// Results of a sheet (SET_RESULT, CommonPropertySheetUIW's *pResult).
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// Failures of CommonPropertySheetUIW.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NULL_HINST (-5)
#define ERR_CPSUI_NULL_CALLERNAME (-6)
#define ERR_CPSUI_NULL_OPTITEMNAME (-7)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)

// DEVICEPROPERTYHEADER.Flags.
#define DPS_NOPERMISSION 0x0001

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
static_assert(offsetof(PROPSHEETUI_INFO, lParamInit) == 24 && offsetof(PROPSHEETUI_INFO, Result) == 40);

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24 && offsetof(PROPSHEETUI_INFO_HEADER, hIcon) == 32);

// SET_RESULT's lParam: the handle CPSFUNC_SET_RESULT named and its result.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, Result) == 16);

struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
using PDEVICEPROPERTYHEADER = DEVICEPROPERTYHEADER*;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);

// A driver's sheet function: DrvDocumentPropertySheets, DrvDevicePropertySheets.
using PFNPROPSHEETUI = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lParam);

extern "C" {
// Drives `fn` through its reasons and shows the pages it adds as one modal
// sheet owned by `owner`. The INIT call gets `lParam` both as lParamInit
// and as its second argument; GET_INFO_HEADER a PROPSHEETUI_INFO_HEADER;
// SET_RESULT a SETRESULT_INFO; DESTROY TRUE after a sheet was shown, FALSE
// when setting up failed. *result (optional) is CPSUI_OK when the sheet's
// changes were applied (CPSUI_RESTARTWINDOWS / CPSUI_REBOOTSYSTEM when a
// page asked for that), CPSUI_CANCEL otherwise. Answers CPSUI_OK or
// CPSUI_CANCEL likewise, or an ERR_CPSUI_ failure: a NULL `fn`
// (ERR_CPSUI_GETLASTERROR, ERROR_INVALID_PARAMETER), INIT or
// GET_INFO_HEADER answering 0 or less (ERR_CPSUI_GETLASTERROR), no pages
// (ERR_CPSUI_NO_PROPSHEETPAGE), a sheet that cannot be shown
// (ERR_CPSUI_CREATEPROPPAGE_FAILED, the sheet's error kept).
//
// pfnComPropSheet answers: ADD_PROPSHEETPAGEW / ADD_PROPSHEETPAGEA /
// ADD_HPROPSHEETPAGE (lParam1 the record or page) a page handle, 0 on
// failure; SET_RESULT (lParam1 a handle, lParam2 the result) the sheet
// function's answer to SET_RESULT; GET_PAGECOUNT the pages added; anything
// else 0 (ERROR_NOT_SUPPORTED).
LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI fn, LPARAM lParam, DWORD* result);
}

namespace mfp::ui {

// What the spooler does to show a printer driver's document settings:
// asks the driver for its record size (fMode 0, no sheet), then, with
// DM_PROMPT in `mode`, shows DrvDocumentPropertySheets through
// CommonPropertySheetUIW over a DOCUMENTPROPERTYHEADER carrying the
// printer handle, its name, `in` and `out` and `mode`; without DM_PROMPT
// the driver is called once with no sheet. Answers IDOK or IDCANCEL for a
// sheet, the driver's answer without one, and -1 on failure.
LONG ShowDocumentPropertySheets(HWND owner, PFNPROPSHEETUI drvDocumentPropertySheets, HANDLE printer,
                                LPCWSTR printerName, DEVMODEW* out, const DEVMODEW* in, DWORD mode);
// The printer's own settings: DrvDevicePropertySheets over a
// DEVICEPROPERTYHEADER. TRUE when the sheet was shown, FALSE on failure.
BOOL ShowDevicePropertySheets(HWND owner, PFNPROPSHEETUI drvDevicePropertySheets, HANDLE printer,
                              LPCWSTR printerName, WORD flags = 0);

}  // namespace mfp::ui
