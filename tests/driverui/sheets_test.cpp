// The document and device sheets shown through the spooler's sheet host:
// Cancel leaves the caller's record alone, OK delivers the pages' changes,
// and the device sheet's About page names the printer.
#include <cstring>
#include <string>
#include <vector>

#include "driverui_fixture.h"
#include "pxlui_ids.h"
#include "spool/printui.h"
#include "user/automation.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/prsht.h"
#include "user/tabctrl.h"
#include "user/window.h"
#include "copy_value.h"

namespace ui = mfp::ui;

namespace {

class SheetsTest : public DriverUiTest {
 protected:
  void SetUp() override {
    DriverUiTest::SetUp();
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    DriverUiTest::TearDown();
  }
  static HWND Page(HWND sheet, int index) {
    PropSheet_SetCurSel(sheet, nullptr, index);
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  LONG Show(PXLDEVMODE* out, PXLDEVMODE* in) {
    return DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out->dm, in ? &in->dm : nullptr,
                               DM_OUT_BUFFER | DM_PROMPT | (in ? DM_IN_BUFFER : 0));
  }
  static constexpr const char* kTitle = "Driver UI Test Properties";
};

TEST_F(SheetsTest, CancelLeavesTheRecordAsItWas) {
  PXLDEVMODE out;
  std::memset(&out, 0x77, sizeof out);
  const PXLDEVMODE before = out;
  ui::OnDialog(kTitle, [](HWND sheet) { EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL))); });
  EXPECT_EQ(Show(&out, nullptr), IDCANCEL);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
}

// A record with no copies is shown with 1; changing the copies to 3 and
// pressing OK delivers them.
TEST_F(SheetsTest, OkDeliversTheChangedCopies) {
  PXLDEVMODE in = Defaults();
  in.dm.dmCopies = 0;
  PXLDEVMODE out{};
  ui::OnDialog(kTitle, [](HWND sheet) {
    HWND copies = ui::FindControl(Page(sheet, 1), IDC_COPIES);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(ui::Text(copies), "1");
    SendMessageW(copies, EM_SETSEL, 0, -1);
    EXPECT_TRUE(ui::Type(copies, "3"));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(Show(&out, &in), IDOK);
  ASSERT_TRUE(IsValidSettings(&out.dm));
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 3);
}

// The older interface: the pages in a sheet of its own, captioned with the
// record's device name, starting from the driver defaults.
TEST_F(SheetsTest, AdvancedDocumentPropertiesShowsThePages) {
  PXLDEVMODE stored = Defaults();
  stored.dm.dmCopies = 9;
  StoreSettings(stored);
  // The record is copied out before the sheet shows; Cancel (0) keeps what
  // the pages changed from reaching it.
  PXLDEVMODE out{};
  ui::OnDialog("Driver UI Test", [](HWND sheet) {
    HWND copies = ui::FindControl(Page(sheet, 1), IDC_COPIES);
    SendMessageW(copies, EM_SETSEL, 0, -1);
    EXPECT_TRUE(ui::Type(copies, "44"));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL)));
  });
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out.dm, nullptr), 0);
  ASSERT_TRUE(IsValidSettings(&out.dm));
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 1);
  ui::OnDialog("Driver UI Test", [](HWND sheet) {
    HWND copies = ui::FindControl(Page(sheet, 1), IDC_COPIES);
    SendMessageW(copies, EM_SETSEL, 0, -1);
    EXPECT_TRUE(ui::Type(copies, "12"));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out.dm, nullptr), IDOK);
  ASSERT_TRUE(IsValidSettings(&out.dm));
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 12);
}

// The older device-properties call answers TRUE whatever its empty sheet does.
// The tabs carry the data file's page titles, through the sheet host and in
// the sheet of the older interface alike.
TEST_F(SheetsTest, TheTabsShowTheDataFilesPageTitles) {
  AddTestPrinter(std::string(MFP_BIN_DIR) + "/retitled.dat");
  std::vector<std::string> tabs;
  const auto readTabs = [&tabs](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_NE(tab, nullptr);
    for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
      WCHAR text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      ASSERT_TRUE(TabCtrl_GetItem(tab, i, &item));
      tabs.emplace_back(text, text + std::char_traits<char16_t>::length(text));
    }
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL)));
  };
  const std::vector<std::string> expected = {"Layout Tab", "Sheets Tab", "Output Tab", "Trays Tab"};
  PXLDEVMODE out{};
  ui::OnDialog(kTitle, readTabs);
  EXPECT_EQ(Show(&out, nullptr), IDCANCEL);
  EXPECT_EQ(tabs, expected);
  tabs.clear();
  ui::OnDialog("Driver UI Test", readTabs);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out.dm, nullptr), 0);
  EXPECT_EQ(tabs, expected);
}

TEST_F(SheetsTest, PrinterPropertiesAnswersTrue) {
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  AddTestPrinter(Path("missing.dat"));
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
}

TEST_F(SheetsTest, TheDeviceSheetNamesThePrinter) {
  std::string shown, version;
  ui::OnDialog("TITLE", [&](HWND sheet) {
    HWND about = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    shown = ui::Text(ui::FindControl(about, IDC_ABOUT_PRINTER));
    version = ui::Text(ui::FindControl(about, IDC_ABOUT_VERSION));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_TRUE(ui::ShowDevicePropertySheets(nullptr, DrvDevicePropertySheets, printer_, kPrinter));
  EXPECT_EQ(shown, "Driver UI Test");
  // The library's product version, from its own version resource.
  EXPECT_EQ(version, "Version 1.00");
  // Without its data file the sheet cannot be made.
  AddTestPrinter(Path("missing.dat"));
  EXPECT_FALSE(ui::ShowDevicePropertySheets(nullptr, DrvDevicePropertySheets, printer_, kPrinter));
}

}  // namespace
