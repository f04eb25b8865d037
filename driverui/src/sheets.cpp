// The property sheets: the document sheet and the device sheet as the
// spooler's sheet host drives them, the older document-properties calls and
// the device sheet's About page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "driverui/entries.h"
#include "driverui/pages.h"
#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "printsettings/settings.h"
#include "printsettings/userlocale.h"
#include "pxlui_ids.h"
#include "spool/winspool.h"
#include "uictx.h"
#include "version.h"
#include "user/dialog.h"
#include "user/messages.h"
#include "win/error.h"
#include "win/module.h"

namespace pxlui {
extern HINSTANCE g_module;
void CopyHelpFile(HANDLE printer);
}  // namespace pxlui

using namespace pxlui;

namespace {

// The number of bytes reported to callers as the record size and written by every copy-out, so a
// caller's output buffer must hold a whole PXLDEVMODE.
constexpr LONG kRecordSize = sizeof(PXLDEVMODE);
// Copies are clamped to 1..999 before a record is shown or copied out: 0 becomes 1 and 1500
// becomes 999.
constexpr SHORT kMaxCopies = 999;
constexpr int kTitleChars = 32;  // page titles: at most 31 characters

// True when either DM_UPDATE or DM_COPY is set. Both CopyOut and the no-UI path of
// DrvDocumentPropertySheets use it to decide whether to write the caller's output record.
bool WantsCopy(DWORD mode) { return (mode & (DM_UPDATE | DM_COPY)) != 0; }

// Copies at most PRINTER_NAME_CHARS - 1 characters and always terminates, so a null name leaves an
// empty string. The document sheet later uses this buffer as its title.
void CopyName(PAGECONTEXT* context, LPCWSTR name) {
  int n = 0;
  if (name != nullptr) {
    for (; n < PRINTER_NAME_CHARS - 1 && name[n]; ++n) context->szPrinterName[n] = name[n];
  }
  context->szPrinterName[n] = 0;
}

// Value-initialised, so every field starts at zero, including dwApplied and hFirstPage. Returns
// nullptr instead of throwing when memory runs out, and every caller checks for that.
PAGECONTEXT* NewContext() { return new (std::nothrow) PAGECONTEXT{}; }

// The INIT handlers store the context in UserData and every later reason reads it back from there.
// Before INIT, and after DESTROY clears it, this returns nullptr.
PAGECONTEXT* ContextOf(const PROPSHEETUI_INFO* info) { return reinterpret_cast<PAGECONTEXT*>(info->UserData); }

void ClampCopies(PXLDEVMODE* record) {
  if (record->dm.dmCopies < 1) record->dm.dmCopies = 1;
  if (record->dm.dmCopies > kMaxCopies) record->dm.dmCopies = kMaxCopies;
}

// ---- The document sheet ----

LONG DocumentInit(PROPSHEETUI_INFO* info) {
  // lParamInit carries the caller's document-properties header, and the sheet cannot start without
  // it.
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return -1;
  PXLDEVMODE working;
  // The working record is built from the printer and the caller's input record. It is clamped and
  // copied into the context further down.
  BuildWorkingSettings(header->hPrinter, header->pszPrinterName, header->pdmIn, &working);
  // New preset and watermark ids come from the C library's generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  PAGECONTEXT* context = NewContext();
  if (context == nullptr) return -1;
  // The data file supplies the page templates and strings. If it cannot be loaded, the new context
  // is freed again and INIT fails.
  context->hDataFile = LoadDriverDataFile(header->hPrinter);
  if (context->hDataFile == nullptr) {
    delete context;
    return -1;
  }
  context->szPresetName[0] = 0;
  // The paper tables for the user's country and measurement system, and this printer's paper
  // names, are loaded before any page that lists papers is added.
  BuildOfferedPapers(GetUserCountry(), IsMetricLocale());
  LoadPaperNames(header->hPrinter);
  // The context is stored before the pages are added so that GET_INFO_HEADER, SET_RESULT and
  // DESTROY can find it.
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  context->hComPropSheet = info->hComPropSheet;
  context->pfnComPropSheet = info->pfnComPropSheet;
  ClampCopies(&working);
  context->devmode = working;
  context->hPrinter = header->hPrinter;
  CopyName(context, header->pszPrinterName);
  if (AddDocumentPages(info, context) < 0) return -1;
  const LONG preset = context->devmode.priv.lEasySet;
  // Any preset id other than 0 or -1 means a preset is in effect. For example, lEasySet 42 gives
  // PRESET_CHOSEN, while 0 or -1 gives PRESET_CHECK.
  context->wPresetState = preset != 0 && preset != -1 ? PRESET_CHOSEN : PRESET_CHECK;
  CopyHelpFile(header->hPrinter);
  return 1;
}

// Overwrites the caller's pdmOut with the full working record. It does so only when there is a
// header and an output buffer and fMode asks for a copy.
void CopyOut(const PAGECONTEXT* context, const DOCUMENTPROPERTYHEADER* header) {
  if (header != nullptr && header->pdmOut != nullptr && WantsCopy(header->fMode)) {
    std::memcpy(header->pdmOut, &context->devmode, kRecordSize);
  }
}

LONG DocumentSheet(PROPSHEETUI_INFO* info, LPARAM lParam) {
  // lParamInit holds the header for every reason. It is read here so that SET_RESULT and DESTROY
  // can copy the record out to it.
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  PAGECONTEXT* context = ContextOf(info);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return DocumentInit(info);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* out = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (out == nullptr || context == nullptr) return -1;
      out->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      // The title points into the context, which stays alive until DESTROY.
      out->pTitle = context->szPrinterName;
      out->hInst = g_module;
      out->IconID = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
      if (result == nullptr || context == nullptr) return 1;
      // Only the result for hFirstPage becomes the sheet's result; results for other handles are
      // acknowledged and ignored. CPSUI_OK also copies the working record to the caller.
      if (result->hSetResult == context->hFirstPage) {
        info->Result = static_cast<ULONG_PTR>(result->Result);
        if (result->Result == CPSUI_OK) CopyOut(context, header);
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (context != nullptr) {
        if (context->hDataFile) FreeLibrary(context->hDataFile);
        // When dwApplied is set, DESTROY reports CPSUI_OK and copies the record out. An applied
        // change therefore reaches the caller even without an OK at SET_RESULT.
        if (context->dwApplied) {
          info->Result = CPSUI_OK;
          CopyOut(context, header);
        }
        delete context;
        info->UserData = 0;
      }
      return 1;
    default:
      // Any reason not handled above answers -1.
      return -1;
  }
}

// ---- The device sheet ----

// Fills control 9902 with "Version <product version>" from this library's
// version resource; nothing when it has none.
void ShowVersion(HWND page) {
  WCHAR text[VERSION_TEXT_CHARS];
  if (ProductVersionText(text)) SetDlgItemTextW(page, IDC_ABOUT_VERSION, text);
}

// Acts only on WM_INITDIALOG. Its lParam is the PROPSHEETPAGEW that DeviceInit built, and that
// page's lParam carries the context.
INT_PTR AboutPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  const auto* context = sheetPage ? reinterpret_cast<const PAGECONTEXT*>(sheetPage->lParam) : nullptr;
  if (context == nullptr) return FALSE;
  DWORD needed = 0;
  // The first call passes no buffer and only asks for the size of the level-2 information. Sizes
  // below one PRINTER_INFO_2W or above 1 MiB are refused, and the page is then left unfilled.
  GetPrinterW(context->hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W) || needed > (1u << 20)) return FALSE;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer || !GetPrinterW(context->hPrinter, 2, buffer.get(), needed, &needed)) return FALSE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  // A printer with no name gets empty text.
  SetDlgItemTextW(page, IDC_ABOUT_PRINTER, info->pPrinterName ? info->pPrinterName : u"");
  ShowVersion(page);
  return TRUE;
}

// The device sheet's page title, kept while the sheet lives.
WCHAR g_DeviceTitle[kTitleChars];

LONG DeviceInit(PROPSHEETUI_INFO* info, const DEVICEPROPERTYHEADER* header) {
  PAGECONTEXT* context = NewContext();
  if (context == nullptr) return -1;
  context->hDataFile = LoadDriverDataFile(header->hPrinter);
  if (context->hDataFile == nullptr) {
    delete context;
    return -1;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  context->hComPropSheet = info->hComPropSheet;
  context->pfnComPropSheet = info->pfnComPropSheet;
  context->hPrinter = header->hPrinter;
  CopyName(context, header->pszPrinterName);
  CopyHelpFile(header->hPrinter);
  // If the string is missing, the title is empty rather than left unset. The title sits in static
  // storage because the page still points at it after DeviceInit returns.
  if (LoadStringW(context->hDataFile, IDS_SHEET_TITLE, g_DeviceTitle, kTitleChars) <= 0) g_DeviceTitle[0] = 0;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  // The IDD_ABOUT template comes from the data file, so the data file is used as the page's
  // instance instead of this module.
  page.hInstance = context->hDataFile;
  page.pszTemplate = MAKEINTRESOURCEW(IDD_ABOUT);
  page.pszTitle = g_DeviceTitle;
  page.pfnDlgProc = AboutPageProc;
  page.lParam = reinterpret_cast<LPARAM>(context);
  // The handle returned when the page is added becomes hFirstPage, which SET_RESULT compares
  // against. Without the callback no page is added, but INIT still succeeds.
  if (info->pfnComPropSheet != nullptr) {
    context->hFirstPage = reinterpret_cast<HANDLE>(
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0));
  }
  return 1;
}

}  // namespace

// With sheet info the call goes to DocumentSheet. With a null info, lParam is itself the
// document-properties header and the call runs without any UI.
extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo != nullptr) return DocumentSheet(pPSUIInfo, lParam);
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // cbOut is always set first. A zero fMode or a missing output buffer means the caller only wants
  // the size.
  header->cbOut = kRecordSize;
  if (header->fMode == 0 || header->pdmOut == nullptr) return kRecordSize;
  PXLDEVMODE working;
  BuildWorkingSettings(header->hPrinter, header->pszPrinterName, header->pdmIn, &working);
  // The record is copied only when the mode asks for it, but the call returns 1 in either case.
  if (WantsCopy(header->fMode)) std::memcpy(header->pdmOut, &working, kRecordSize);
  return 1;
}

extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo == nullptr) return -1;
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit);
  if (header == nullptr) return -1;
  PAGECONTEXT* context = ContextOf(pPSUIInfo);
  switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return DeviceInit(pPSUIInfo, header);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* out = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (out == nullptr) return -1;
      out->Flags = PSUIHDRF_NOAPPLYNOW;
      out->pTitle = const_cast<LPWSTR>(u"TITLE");
      out->hInst = g_module;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
      if (result != nullptr && context != nullptr && result->hSetResult == context->hFirstPage) {
        pPSUIInfo->Result = static_cast<ULONG_PTR>(result->Result);
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (context != nullptr) {
        if (context->hDataFile) FreeLibrary(context->hDataFile);
        delete context;
        pPSUIInfo->UserData = 0;
      }
      return 1;
    // Unlike the document sheet, unknown reasons answer 1 here.
    default:
      return 1;
  }
}

extern "C" LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                      DEVMODEW* pdmInput, DWORD fMode) {
  // A zero fMode only asks for the record size.
  if (fMode == 0) return kRecordSize;
  if (pdmOutput == nullptr && (fMode & DM_COPY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto context = std::unique_ptr<PAGECONTEXT>(NewContext());
  if (!context) return -1;
  // The record starts from the printer's defaults, merges the input record over them and is
  // clamped. Without DM_PROMPT it is returned with IDOK and the data file is never loaded.
  SetDefaultSettings(hPrinter, pDeviceName, &context->devmode);
  if (pdmInput != nullptr) MergeSettings(hPrinter, pDeviceName, &context->devmode, pdmInput);
  ClampCopies(&context->devmode);
  if ((fMode & DM_COPY) && pdmOutput) std::memcpy(pdmOutput, &context->devmode, kRecordSize);
  if (!(fMode & DM_PROMPT)) return IDOK;
  context->hPrinter = hPrinter;
  CopyName(context.get(), pDeviceName);
  context->hDataFile = LoadDriverDataFile(hPrinter);
  // On failure the unique_ptr frees the context.
  if (context->hDataFile == nullptr) return -1;
  PROPSHEETPAGEW pages[DOCUMENT_PAGE_COUNT] = {};
  // If FillDocumentPages yields no pages, no sheet is shown and the result stays IDOK.
  const int count = FillDocumentPages(context.get(), pages, DOCUMENT_PAGE_COUNT);
  LONG result = IDOK;
  if (count > 0) {
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hwndParent = hWnd;
    sheet.hInstance = context->hDataFile;
    sheet.pszCaption = context->devmode.dm.dmDeviceName;
    sheet.nPages = static_cast<UINT>(count);
    sheet.ppsp = pages;
    result = static_cast<LONG>(PropertySheetW(&sheet));
  }
  FreeLibrary(context->hDataFile);
  // Only IDOK copies the edited record out, overwriting the copy made before the sheet was shown.
  if (result == IDOK && pdmOutput) std::memcpy(pdmOutput, &context->devmode, kRecordSize);
  return result;
}

extern "C" LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                              DEVMODEW* pdmOutput, DEVMODEW* pdmInput) {
  // The same path as DrvDocumentProperties, always copying and always prompting.
  return DrvDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, DM_COPY | DM_PROMPT);
}

extern "C" BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  // If the level-2 information cannot be read, the call returns TRUE without showing anything.
  // Every path returns TRUE.
  if (needed < sizeof(PRINTER_INFO_2W) || needed > (1u << 20)) return TRUE;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer || !GetPrinterW(hPrinter, 2, buffer.get(), needed, &needed)) return TRUE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  HMODULE data = LoadDriverDataFile(hPrinter);
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  sheet.hwndParent = hWnd;
  sheet.hInstance = data;
  sheet.pszCaption = info->pPrinterName;
  PropertySheetW(&sheet);
  // The data file is freed after the sheet closes, and only if it loaded.
  if (data) FreeLibrary(data);
  return TRUE;
}
