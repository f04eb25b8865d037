// The spooler's property-sheet host driving a small test driver through
// every reason, as a printer driver's DrvDocumentPropertySheets and
// DrvDevicePropertySheets are driven.
#include <cstring>

#include "pages.h"
#include "user/compstui.h"

namespace {

// What the test driver saw and does.
struct Driver {
  // Each reason the document or device callback received, in order; the device callback adds the
  // printer handle's number to INIT.
  std::vector<std::string> reasons;
  HMODULE module = nullptr;
  // What INIT returns; zero or less makes INIT return before it adds any page.
  LONG initAnswer = 1;
  // When false, INIT succeeds without adding pages, which the host answers with
  // ERR_CPSUI_NO_PROPSHEETPAGE.
  bool addPages = true;
  HANDLE first = nullptr;        // the handle of the first page added
  // The host handle and function given at INIT, used later by the pages to send
  // CPSFUNC_SET_RESULT.
  HANDLE hComPropSheet = nullptr;
  PFNCOMPROPSHEET pfn = nullptr;
  // A copy of the header passed at INIT; at SET_RESULT its pdmOut and fMode decide whether working
  // is copied out.
  DOCUMENTPROPERTYHEADER seen{};
  // Stays -1 until a SET_RESULT arrives.
  LRESULT setResult = -1;
  HANDLE setResultHandle = nullptr;
  // The record the driver edits: copied from pdmIn at INIT, given dmCopies 3 by a page's apply,
  // and written to pdmOut on OK or on a call with no sheet.
  DEVMODEW working{};
  // Stays -1 until DESTROY, then holds the host's lParam: TRUE after OK and FALSE when INIT
  // failed, as the tests expect.
  LPARAM destroyParam = -1;
  Book book;
};
// The callbacks are plain functions, so they reach the current test's Driver through this pointer,
// which HostTest sets in SetUp and clears in TearDown.
Driver* g_driver = nullptr;

// A page of the test driver reports PSN_APPLY to the host, as the document
// pages do.
INT_PTR DriverPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  // On apply the page changes the working record and reports CPSUI_OK under the first page's
  // handle; the host then calls the driver with PROPSHEETUI_REASON_SET_RESULT.
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == PSN_APPLY && g_driver) {
    g_driver->working.dmCopies = 3;
    g_driver->pfn(g_driver->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(g_driver->first), CPSUI_OK);
  }
  // All other handling, the page's own apply included, is left to the sample page procedure.
  return PageProc(page, msg, wp, lp);
}

LONG TestDocumentSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  Driver* d = g_driver;
  // A null info means the host is calling without a sheet, as it does when DM_PROMPT is absent.
  if (!info) {
    // No sheet: the record size, or the record itself.
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    header->cbOut = sizeof(DEVMODEW);
    // With no mode or no output buffer only the size is wanted, so ShowDocumentPropertySheets with
    // fMode 0 and no out gets sizeof(DEVMODEW).
    if (!header->fMode || !header->pdmOut) return sizeof(DEVMODEW);
    if (header->fMode & DM_OUT_BUFFER) *header->pdmOut = d->working;
    return 1;
  }
  EXPECT_EQ(info->cbSize, sizeof(PROPSHEETUI_INFO));
  EXPECT_EQ(info->Flags, PSUIINFO_UNICODE);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      d->reasons.push_back("INIT");
      EXPECT_EQ(lParam, info->lParamInit);
      // Kept by value, so the header can still be inspected after the sheet has closed.
      d->seen = *reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
      if (d->seen.pdmIn) d->working = *d->seen.pdmIn;
      d->hComPropSheet = info->hComPropSheet;
      d->pfn = info->pfnComPropSheet;
      // Given back to the driver on later reasons; GET_INFO_HEADER checks that it returns as 1234.
      info->UserData = 1234;
      if (d->initAnswer <= 0 || !d->addPages) return d->initAnswer;
      auto records = PageRecords(d->module, &d->book);
      // Drops the Quality record, leaving General and Paper, which the page count and the tab list
      // then check.
      records.pop_back();
      for (auto& r : records) {
        r.pfnDlgProc = DriverPageProc;
        const LONG_PTR handle = d->pfn(d->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&r), 0);
        EXPECT_NE(handle, 0);
        // The first handle is the one the page procedure names in CPSFUNC_SET_RESULT, so only its
        // result counts at SET_RESULT.
        if (!d->first) d->first = reinterpret_cast<HANDLE>(handle);
      }
      EXPECT_EQ(d->pfn(d->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      d->reasons.push_back("GET_INFO_HEADER");
      EXPECT_EQ(info->UserData, 1234u);
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      EXPECT_EQ(header->cbSize, sizeof(PROPSHEETUI_INFO_HEADER));
      // PSUIHDRF_NOAPPLYNOW removes the Apply button, and PSUIHDRF_PROPTITLE adds " Properties" to
      // the printer name, giving the caption "Office Printer Properties" that the test waits for.
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = d->seen.pszPrinterName;
      header->hInst = d->module;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      d->reasons.push_back("SET_RESULT");
      const auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
      d->setResultHandle = result->hSetResult;
      d->setResult = result->Result;
      // DM_OUT_BUFFER has the same value as DM_COPY, so the first test's flags let an OK result
      // copy working into pdmOut here.
      if (result->hSetResult == d->first) {
        info->Result = static_cast<ULONG_PTR>(result->Result);
        if (result->Result == CPSUI_OK && (d->seen.fMode & (DM_UPDATE | DM_COPY)) && d->seen.pdmOut)
          *d->seen.pdmOut = d->working;
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      d->reasons.push_back("DESTROY");
      d->destroyParam = lParam;
      return 1;
    // Any other reason is reported as failed.
    default: return -1;
  }
}

LONG TestDeviceSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  Driver* d = g_driver;
  // The device callback is never expected to be called without a sheet.
  if (!info) return -1;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    const auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(lParam);
    EXPECT_EQ(header->cbSize, sizeof(DEVICEPROPERTYHEADER));
    // The handle's number is recorded; kPrinter is 0x5A, so the test expects "INIT 90".
    d->reasons.push_back("INIT " + std::to_string(reinterpret_cast<ULONG_PTR>(header->hPrinter)));
    auto records = PageRecords(d->module, &d->book);
    // Only the Quality record is added, so the device sheet has a single tab.
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&records[2]), 0);
    return 1;
  }
  if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    header->Flags = PSUIHDRF_NOAPPLYNOW;
    header->pTitle = const_cast<LPWSTR>(u"TITLE");
    return 1;
  }
  // Every other reason, such as DESTROY, is only recorded.
  d->reasons.push_back(info->Reason == PROPSHEETUI_REASON_DESTROY ? "DESTROY" : "OTHER");
  return 1;
}

class HostTest : public SheetTest {
 protected:
  // The base SetUp loads the resource module first, so driver.module receives a loaded handle.
  void SetUp() override {
    SheetTest::SetUp();
    driver.module = module;
    g_driver = &driver;
  }
  // g_driver points at this test's own member, so it is cleared before the test object goes away.
  void TearDown() override {
    g_driver = nullptr;
    SheetTest::TearDown();
  }
  Driver driver;
};

// A made-up handle that the callbacks only copy and print, never use as a printer.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(0x5A);

TEST_F(HostTest, DocumentSheetWalksEveryReasonAndDeliversTheRecordOnOk) {
  DEVMODEW in{};
  in.dmCopies = 1;
  DEVMODEW out{};
  out.dmCopies = 77;
  // OnDialog answers the sheet when it appears: it checks that Apply is gone and that there are
  // two tabs, then presses OK.
  ui::OnDialog("Office Printer Properties", [&](HWND sheet) {
    EXPECT_EQ(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW), nullptr);
    EXPECT_EQ(ui::Tabs(PropSheet_GetTabControl(sheet)), (std::vector<std::string>{"General", "Paper"}));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(ui::ShowDocumentPropertySheets(nullptr, TestDocumentSheets, kPrinter, u"Office Printer", &out, &in,
                                           DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
            IDOK);
  // OK yields exactly one SET_RESULT, between GET_INFO_HEADER and DESTROY.
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "SET_RESULT", "DESTROY"}));
  EXPECT_EQ(driver.seen.cbSize, sizeof(DOCUMENTPROPERTYHEADER));
  EXPECT_EQ(driver.seen.hPrinter, kPrinter);
  EXPECT_EQ(std::u16string(driver.seen.pszPrinterName), u"Office Printer");
  EXPECT_EQ(driver.seen.pdmIn, &in);
  EXPECT_EQ(driver.seen.pdmOut, &out);
  EXPECT_EQ(driver.seen.cbOut, sizeof(DEVMODEW));
  EXPECT_EQ(driver.seen.fMode, static_cast<DWORD>(DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER));
  EXPECT_EQ(driver.setResultHandle, driver.first);
  EXPECT_EQ(driver.setResult, CPSUI_OK);
  EXPECT_EQ(driver.destroyParam, TRUE);
  // The 3 set by the page's apply reached out through SET_RESULT, replacing 77.
  EXPECT_EQ(out.dmCopies, 3);
}

TEST_F(HostTest, CancelLeavesTheRecordAndSendsNoResult) {
  DEVMODEW out{};
  out.dmCopies = 77;
  ui::OnDialog("Office Printer Properties",
               [&](HWND sheet) { EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL))); });
  DWORD result = 99;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = kPrinter;
  header.pszPrinterName = const_cast<LPWSTR>(u"Office Printer");
  header.pdmOut = &out;
  header.fMode = DM_OUT_BUFFER | DM_PROMPT;
  // Cancel returns CPSUI_CANCEL and sends no SET_RESULT, so out keeps its 77.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, TestDocumentSheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "DESTROY"}));
  EXPECT_EQ(out.dmCopies, 77);

  // Without DM_PROMPT the driver is called once, with no sheet.
  driver.working.dmCopies = 5;
  // The no-sheet path returns 1 and copies working out, so out takes the 5 just set.
  EXPECT_EQ(ui::ShowDocumentPropertySheets(nullptr, TestDocumentSheets, kPrinter, u"P", &out, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dmCopies, 5);
  EXPECT_EQ(ui::ShowDocumentPropertySheets(nullptr, TestDocumentSheets, kPrinter, u"P", nullptr, nullptr, 0),
            static_cast<LONG>(sizeof(DEVMODEW)));
}

TEST_F(HostTest, DeviceSheet) {
  ui::OnDialog("TITLE", [&](HWND sheet) {
    EXPECT_EQ(ui::Tabs(PropSheet_GetTabControl(sheet)), (std::vector<std::string>{"Quality"}));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_TRUE(ui::ShowDevicePropertySheets(nullptr, TestDeviceSheets, kPrinter, u"Office Printer"));
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT 90", "DESTROY"}));
}

TEST_F(HostTest, FailuresEndWithDestroyAndAnError) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.pszPrinterName = const_cast<LPWSTR>(u"P");
  const LPARAM lp = reinterpret_cast<LPARAM>(&header);
  DWORD result = 99;

  // When INIT fails, the host goes straight to DESTROY with FALSE and reports
  // ERR_CPSUI_GETLASTERROR, with CPSUI_CANCEL as the result.
  driver.initAnswer = -1;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, TestDocumentSheets, lp, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "DESTROY"}));
  EXPECT_EQ(driver.destroyParam, FALSE);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));

  driver.reasons.clear();
  driver.initAnswer = 1;
  driver.addPages = false;
  // When INIT adds no page, GET_INFO_HEADER is still sent before the host gives up.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, TestDocumentSheets, lp, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "DESTROY"}));

  SetLastError(0);
  // A null callback fails with ERROR_INVALID_PARAMETER as the last error, and
  // ShowDocumentPropertySheets reports the same case as -1.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, lp, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ui::ShowDocumentPropertySheets(nullptr, nullptr, kPrinter, u"P", nullptr, nullptr, DM_PROMPT), -1);
  // A handle the host never gave out is refused.
  EXPECT_EQ(driver.pfn(reinterpret_cast<HANDLE>(0x1234), CPSFUNC_GET_PAGECOUNT, 0, 0), 0);
  // None of the failures above leaves a window behind.
  EXPECT_TRUE(ui::TopLevelWindows().empty());
}

}  // namespace
