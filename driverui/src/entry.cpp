// The library's start, the entry points that do nothing but answer, and what
// every sheet shares: the working settings record, the help file, the
// applied report of a page.
#include <cstring>
#include <memory>
#include <new>

#include "driverui/entries.h"
#include "driverui/pages.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "printsettings/userlocale.h"
#include "spool/winspool.h"
#include "uictx.h"
#include "win/module.h"

namespace pxlui {

extern HINSTANCE g_module;
WCHAR g_HelpFile[MAX_PATH];

void BuildWorkingSettings(HANDLE printer, LPCWSTR printerName, const DEVMODEW* in, PXLDEVMODE* out) {
  if (!GetPrinterSettings(printer, out)) SetDefaultSettings(printer, printerName, out);
  if (in != nullptr) MergeSettings(printer, printerName, out, in);
}

void ReportPageApplied(PAGECONTEXT* context) {
  context->dwApplied = 1;
  if (context->pfnComPropSheet != nullptr) {
    context->pfnComPropSheet(context->hComPropSheet, CPSFUNC_SET_RESULT,
                             reinterpret_cast<LPARAM>(context->hFirstPage), CPSUI_OK);
  }
}

// Copies the driver's help file path (DRIVER_INFO_3W pHelpFile) into the
// process-wide buffer; empty when it cannot be read.
void CopyHelpFile(HANDLE printer) {
  g_HelpFile[0] = 0;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W) || needed > (1u << 20)) return;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer || !GetPrinterDriverW(printer, nullptr, 3, buffer.get(), needed, &needed)) return;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.get());
  if (info->pHelpFile == nullptr) return;
  int n = 0;
  for (; n < MAX_PATH - 1 && info->pHelpFile[n]; ++n) g_HelpFile[n] = info->pHelpFile[n];
  g_HelpFile[n] = 0;
}

// Until the document pages are built into the library, a sheet has none and
// the entry points take their no-sheet paths; the pages' own definitions
// replace these.
__attribute__((weak)) LONG AddDocumentPages(PROPSHEETUI_INFO*, PAGECONTEXT*) { return 0; }
__attribute__((weak)) int FillDocumentPages(PAGECONTEXT*, PROPSHEETPAGEW*, int) { return 0; }

}  // namespace pxlui

using namespace pxlui;

extern "C" BOOL DllInitialize(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    BuildOfferedPapers(GetUserCountry(), IsMetricLocale());
  } else if (reason == DLL_PROCESS_DETACH && module == g_module) {
    // The handle ends with this load; code still linked into the process
    // finds the library from its own address instead.
    g_module = nullptr;
  }
  return TRUE;
}

// The platform's loader calls DllMain.
extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return DllInitialize(module, reason, reserved);
}

extern "C" BOOL DrvUpgradePrinter(DWORD, LPBYTE) { return TRUE; }

extern "C" BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO) { return TRUE; }
