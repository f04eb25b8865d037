// The four document pages handed to the sheet: by the spooler's sheet host,
// or as page records for PropertySheetW.
#include "driverui/pages.h"
#include "pages_common.h"
#include "pxlui_ids.h"
#include "win/module.h"

namespace pxlui {
namespace {

struct PageTemplate {
  int dialog;
  int title;  // string in the data file
  DLGPROC procedure;
};

constexpr PageTemplate kDocumentPages[DOCUMENT_PAGE_COUNT] = {
    {IDD_SETUP, IDS_PAGE_SETUP, SetDlgProc},
    {IDD_PAPER, IDS_PAGE_PAPER, JobDlgProc},
    {IDD_QUALITY, IDS_PAGE_QUALITY, QualityDlgProc},
    {IDD_DEVICE_OPTION, IDS_PAGE_DEVICE_OPTION, PrnDlgProc}};

constexpr int kTitleChars = 32;  // page titles: at most 31 characters

// The pages' titles as loaded from the data file, kept while the sheet lives;
// a title that cannot be loaded is empty.
WCHAR g_PageTitles[DOCUMENT_PAGE_COUNT][kTitleChars];

PROPSHEETPAGEW PageRecord(PAGECONTEXT* context, int index) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = PSP_USETITLE;
  page.hInstance = context->hDataFile;
  page.pszTemplate = MAKEINTRESOURCEW(kDocumentPages[index].dialog);
  WCHAR* title = g_PageTitles[index];
  if (LoadStringW(context->hDataFile, static_cast<UINT>(kDocumentPages[index].title), title, kTitleChars) <= 0) {
    title[0] = 0;
  }
  page.pszTitle = title;
  page.pfnDlgProc = kDocumentPages[index].procedure;
  page.lParam = reinterpret_cast<LPARAM>(context);
  return page;
}

}  // namespace

LONG AddDocumentPages(PROPSHEETUI_INFO* info, PAGECONTEXT* context) {
  if (info == nullptr || context == nullptr || info->pfnComPropSheet == nullptr) return -1;
  LONG added = 0;
  for (int i = 0; i < DOCUMENT_PAGE_COUNT; ++i) {
    PROPSHEETPAGEW page = PageRecord(context, i);
    const LONG_PTR handle = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                  reinterpret_cast<LPARAM>(&page), 0);
    if (handle == 0) return added == 0 ? -1 : added;
    if (added == 0) context->hFirstPage = reinterpret_cast<HANDLE>(handle);
    ++added;
  }
  return added;
}

int FillDocumentPages(PAGECONTEXT* context, PROPSHEETPAGEW* pages, int max) {
  if (context == nullptr || pages == nullptr || max <= 0) return 0;
  int filled = 0;
  for (int i = 0; i < DOCUMENT_PAGE_COUNT && filled < max; ++i) pages[filled++] = PageRecord(context, i);
  return filled;
}

}  // namespace pxlui
