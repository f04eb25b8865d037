// The spooler's property-sheet host: drives a driver's sheet function
// through its reasons, gathers the pages it adds and shows them as one
// modal property sheet.
#include <set>
#include <vector>

#include "user/compstui.h"
#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// Per-call state of one CommonPropertySheetUIW run. It lives on that function's stack, and its
// address is the handle the driver gets as hComPropSheet.
struct Host {
  PFNPROPSHEETUI fn = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;  // added and not yet handed to a sheet
  // Counts the pages the host has accepted, whether queued or passed straight to an open sheet.
  // CPSFUNC_GET_PAGECOUNT returns it.
  UINT added = 0;
  HWND sheet = nullptr;               // while the sheet is up
};

// The hosts whose run is in progress, so ComPropSheet can refuse any handle that is not one of
// them. The set is allocated once and never deleted.
std::set<Host*>& Hosts() {
  static auto* hosts = new std::set<Host*>;
  return *hosts;
}

// The host whose sheet is being created on this thread, for the sheet
// callback that learns the sheet's window.
thread_local Host* t_creating = nullptr;

int SheetCallback(HWND sheet, UINT msg, LPARAM) {
  // The window learned here lets AddPage hand later pages to the sheet that is already up.
  if (msg == PSCB_INITIALIZED && t_creating) t_creating->sheet = sheet;
  return 0;
}

// Returns the page handle as a nonzero success, or 0 for a null page or one the open sheet
// refused. A refused page is destroyed here and the count is restored.
LONG_PTR AddPage(Host* h, HPROPSHEETPAGE page) {
  if (!page) return 0;
  ++h->added;
  if (h->sheet && IsWindow(h->sheet)) {
    // The sheet is up: it takes the page over at once.
    if (!SendMessageW(h->sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page))) {
      DestroyPropertySheetPage(page);
      --h->added;
      return 0;
    }
  } else {
    h->pages.push_back(page);
  }
  return reinterpret_cast<LONG_PTR>(page);
}

LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto* h = static_cast<Host*>(handle);
  // A handle passes only while its CommonPropertySheetUIW call is running; Finish removes it.
  if (!h || !Hosts().count(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return AddPage(h, CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1)));
    case CPSFUNC_ADD_PROPSHEETPAGEA:
      return AddPage(h, CreatePropertySheetPageA(reinterpret_cast<LPCPROPSHEETPAGEA>(lParam1)));
    case CPSFUNC_ADD_HPROPSHEETPAGE: return AddPage(h, reinterpret_cast<HPROPSHEETPAGE>(lParam1));
    case CPSFUNC_SET_RESULT: {
      SETRESULT_INFO sri{};
      sri.cbSize = sizeof sri;
      sri.hSetResult = reinterpret_cast<HANDLE>(lParam1);
      sri.Result = lParam2;
      // Reason is overwritten before the driver is called back, so the driver sees SET_RESULT
      // during this nested call.
      h->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
      return h->fn(&h->info, reinterpret_cast<LPARAM>(&sri));
    }
    case CPSFUNC_GET_PAGECOUNT: return h->added;
    default: SetLastError(ERROR_NOT_SUPPORTED); return 0;
  }
}

// DESTROY, then the host and the pages no sheet took are released.
void Finish(Host* h, bool shown) {
  // The driver hears DESTROY with TRUE only when the sheet was shown. Pages still queued here were
  // never given to a sheet, so they are destroyed.
  h->info.Reason = PROPSHEETUI_REASON_DESTROY;
  h->fn(&h->info, shown ? TRUE : FALSE);
  Hosts().erase(h);
  for (HPROPSHEETPAGE page : h->pages) DestroyPropertySheetPage(page);
  h->pages.clear();
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI fn, LPARAM lParam, DWORD* result) {
  // Every failure path leaves CPSUI_CANCEL in *result.
  if (result) *result = CPSUI_CANCEL;
  if (!fn) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Host host;
  host.fn = fn;
  host.info.cbSize = sizeof(PROPSHEETUI_INFO);
  host.info.Version = PROPSHEETUI_INFO_VERSION;
  host.info.Flags = PSUIINFO_UNICODE;
  host.info.Reason = PROPSHEETUI_REASON_INIT;
  host.info.hComPropSheet = &host;
  host.info.pfnComPropSheet = ComPropSheet;
  host.info.lParamInit = lParam;
  Hosts().insert(&host);
  // The driver reports failure with a value of 0 or less. It still gets DESTROY through Finish.
  if (fn(&host.info, lParam) <= 0) {
    Finish(&host, false);
    return ERR_CPSUI_GETLASTERROR;
  }
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  host.info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  if (fn(&host.info, reinterpret_cast<LPARAM>(&header)) <= 0) {
    Finish(&host, false);
    return ERR_CPSUI_GETLASTERROR;
  }
  if (host.pages.empty()) {
    Finish(&host, false);
    return ERR_CPSUI_NO_PROPSHEETPAGE;
  }
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = PSH_USECALLBACK;
  if (header.Flags & PSUIHDRF_NOAPPLYNOW) sheet.dwFlags |= PSH_NOAPPLYNOW;
  if (header.Flags & PSUIHDRF_PROPTITLE) sheet.dwFlags |= PSH_PROPTITLE;
  if (header.Flags & PSUIHDRF_USEHICON) {
    sheet.dwFlags |= PSH_USEHICON;
    sheet.hIcon = header.hIcon;
  } else if (header.IconID) {
    sheet.dwFlags |= PSH_USEICONID;
    sheet.pszIcon = MAKEINTRESOURCEW(static_cast<WORD>(header.IconID));
  }
  // The driver's header may name another parent; without one the caller's owner is used.
  sheet.hwndParent = header.hWndParent ? header.hWndParent : owner;
  sheet.hInstance = header.hInst;
  sheet.pszCaption = header.pTitle;
  // The sheet takes the pages over.
  std::vector<HPROPSHEETPAGE> pages;
  // Swapping moves the pages out of the host, so Finish will not destroy pages the sheet now owns.
  // The local vector must outlive PropertySheetW because phpage points into it.
  pages.swap(host.pages);
  sheet.nPages = static_cast<UINT>(pages.size());
  sheet.phpage = pages.data();
  sheet.pfnCallback = SheetCallback;
  // The previous value is kept and restored so that a sheet created during this one on the same
  // thread does not leave t_creating pointing at a finished host.
  Host* outer = t_creating;
  t_creating = &host;
  const INT_PTR shown = PropertySheetW(&sheet);
  t_creating = outer;
  // With the window cleared, an AddPage after the sheet closes queues the page instead of sending
  // to a dead window.
  host.sheet = nullptr;
  // Captured before Finish, because the driver's DESTROY callback may change the last error.
  const DWORD error = GetLastError();
  Finish(&host, shown >= 0);
  if (shown < 0) {
    SetLastError(error);
    return ERR_CPSUI_CREATEPROPPAGE_FAILED;
  }
  LONG outcome = CPSUI_OK;
  if (shown == 0) outcome = CPSUI_CANCEL;
  else if (shown == ID_PSREBOOTSYSTEM) outcome = CPSUI_REBOOTSYSTEM;
  else if (shown == ID_PSRESTARTWINDOWS) outcome = CPSUI_RESTARTWINDOWS;
  if (result) *result = static_cast<DWORD>(outcome);
  return outcome;
}

namespace mfp::ui {

// The driver is first called with a null info to learn its record's size. Mode 0 returns that
// size, a mode without DM_PROMPT calls the driver directly, and DM_PROMPT shows the sheet. Returns
// -1 on failure.
LONG ShowDocumentPropertySheets(HWND owner, PFNPROPSHEETUI drv, HANDLE printer, LPCWSTR printerName,
                                DEVMODEW* out, const DEVMODEW* in, DWORD mode) {
  if (!drv) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = const_cast<LPWSTR>(printerName);
  header.pdmIn = const_cast<DEVMODEW*>(in);
  header.pdmOut = out;
  // The size of the driver's record first, as the spooler asks for it.
  const LONG size = drv(nullptr, reinterpret_cast<LPARAM>(&header));
  if (size <= 0) return -1;
  if (mode == 0) return size;
  header.cbOut = static_cast<DWORD>(size);
  header.fMode = mode;
  if (!(mode & DM_PROMPT)) return drv(nullptr, reinterpret_cast<LPARAM>(&header));
  DWORD result = CPSUI_CANCEL;
  if (CommonPropertySheetUIW(owner, drv, reinterpret_cast<LPARAM>(&header), &result) < 0) return -1;
  // Only a cancel maps to IDCANCEL. OK, reboot and restart outcomes all give IDOK.
  return result == CPSUI_CANCEL ? IDCANCEL : IDOK;
}

BOOL ShowDevicePropertySheets(HWND owner, PFNPROPSHEETUI drv, HANDLE printer, LPCWSTR printerName, WORD flags) {
  if (!drv) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = flags;
  header.hPrinter = printer;
  header.pszPrinterName = const_cast<LPWSTR>(printerName);
  DWORD result = CPSUI_CANCEL;
  // Reports only whether the sheet could be run: TRUE unless CommonPropertySheetUIW returns a
  // negative value. The user's choice is not passed back.
  return CommonPropertySheetUIW(owner, drv, reinterpret_cast<LPARAM>(&header), &result) >= 0 ? TRUE : FALSE;
}

}  // namespace mfp::ui
