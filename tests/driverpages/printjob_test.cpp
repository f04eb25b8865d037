// Settings chosen in the document sheet, stored as the printer's defaults
// (as pxlopts properties stores them), reach a job printed by pxlprint.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"
#include "preview.h"
#include "spool/printerstore.h"
#include "spool/printui.h"
#include "spool/winspool.h"
#include "user/controls.h"
#include "copy_value.h"

namespace {

// Runs pxlprint through the shell with both names in single quotes and its output discarded, and
// expects exit status 0. It then reads the output file back whole, in binary, so the PJL lines can
// be searched as text.
std::string PrintBlankPage(const std::string& printer, const std::string& output) {
  const std::string command = std::string(MFP_BIN_DIR) + "/pxlprint --printer '" + printer + "' --output '" + output +
                              "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(output, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A plain substring search anywhere in the job, so the line need not start at a line boundary.
bool Has(const std::string& job, const std::string& line) { return job.find(line) != std::string::npos; }

// A printer with the driver, its interface library and its data file, as pxlprint sets one up.
HANDLE AddOfficePrinter() {
  const std::string bin = MFP_BIN_DIR;
  mfp::spool::PrinterSetup setup;
  setup.name = u"Office";
  setup.port = u"FILE:";
  setup.driverName = u"Z4200 PCL XL";
  setup.driverPath = mfptest::Widen(bin + "/libpxlrend.so");
  setup.configFile = mfptest::Widen(bin + "/libpxlui.so");
  setup.dataFile = mfptest::Widen(bin + "/pxlui.dat");
  EXPECT_TRUE(mfp::spool::AddPrinter(setup));
  // The handle stays null when opening fails, because the EXPECTs only record the failure; callers
  // check the result for null themselves.
  HANDLE office = nullptr;
  std::u16string name = u"Office";
  // Administer access is requested along with use.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER};
  EXPECT_TRUE(OpenPrinterW(name.data(), &office, &access));
  return office;
}

}  // namespace

TEST_F(PagesTest, SheetSettingsReachThePrintedJob) {
  HANDLE office = AddOfficePrinter();
  ASSERT_NE(office, nullptr);
  std::u16string name = u"Office";

  // The baseline job is printed before any settings are stored, and shows economy mode off and a
  // quantity of 1.
  const std::string before = PrintBlankPage("Office", std::string(std::getenv("MFP_WINDIR")) + "/before.prn");
  EXPECT_TRUE(Has(before, "@PJL SET ECONOMODE=OFF"));
  EXPECT_TRUE(Has(before, "@PJL SET QTY=1"));

  // A person opens the sheet, sets three uncollated copies, toner saving and the bypass.
  ui::OnDialog("Office Properties", [](HWND sheet) {
    // Each page switch comes first because PropSheet_GetCurrentPageHwnd returns the page just made
    // current, and the controls are looked up on that page.
    PropSheet_SetCurSel(sheet, nullptr, pxlui::PAGE_PAPER);
    HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
    HWND copies = GetDlgItem(paper, IDC_COPIES);
    SetFocus(copies);
    // Selecting all the text first makes the typed "3" replace the existing count rather than join
    // it.
    SendMessageW(copies, EM_SETSEL, 0, -1);
    ui::Type(copies, "3");
    ui::Click(GetDlgItem(paper, IDC_UNCOLLATED));
    PropSheet_SetCurSel(sheet, nullptr, pxlui::PAGE_QUALITY);
    ui::Click(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), IDC_TONER_ON));
    PropSheet_SetCurSel(sheet, nullptr, pxlui::PAGE_SETUP);
    HWND setupPage = PropSheet_GetCurrentPageHwnd(sheet);
    ui::Choose(GetDlgItem(setupPage, IDC_SOURCE), 2);  // Bypass
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  PXLDEVMODE chosen{};
  // The handler registered above runs when DM_PROMPT shows the "Office Properties" sheet. With
  // DM_OUT_BUFFER the result lands in chosen.dm, and the checks below also read chosen.priv, so
  // the whole PXLDEVMODE is filled through that pointer.
  ASSERT_EQ(DocumentPropertiesW(nullptr, office, name.data(), &chosen.dm, nullptr, DM_OUT_BUFFER | DM_PROMPT), IDOK);
  EXPECT_EQ(mfptest::Copy(chosen.dm.dmCopies), 3);
  EXPECT_EQ(mfptest::Copy(chosen.priv.wCollate), 0);
  EXPECT_EQ(mfptest::Copy(chosen.priv.wTonerSave), 1);
  EXPECT_EQ(mfptest::Copy(chosen.dm.dmDefaultSource), DMBIN_MANUAL);
  // Storing the chosen record as the printer's defaults is what lets the next pxlprint run see it;
  // the handle is closed only after the store.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(u"Office", &chosen, sizeof chosen));
  ClosePrinter(office);

  const std::string after = PrintBlankPage("Office", std::string(std::getenv("MFP_WINDIR")) + "/after.prn");
  // With collation off, the three copies appear as COPIES=3 while QTY stays at 1.
  EXPECT_TRUE(Has(after, "@PJL SET ECONOMODE=ON"));
  EXPECT_TRUE(Has(after, "@PJL SET QTY=1"));
  EXPECT_TRUE(Has(after, "@PJL SET COPIES=3"));
  // Both jobs must contain a MEDIASOURCE line, because substr throws std::out_of_range when find
  // returns npos. The 40 characters from that line differ once the bypass is chosen.
  EXPECT_NE(after.substr(after.find("@PJL SET MEDIASOURCE=")).substr(0, 40),
            before.substr(before.find("@PJL SET MEDIASOURCE=")).substr(0, 40));
}

// One job's sheet starts from the job's own record and returns what OK leaves.
TEST_F(PagesTest, JobSheetStartsFromTheJobsRecord) {
  // The job record starts from the fixture's record with 7 copies and four-up set, values the
  // sheet should show and keep.
  PXLDEVMODE job = context->devmode;
  job.dm.dmCopies = 7;
  job.priv.w2Up4Up = pxlui::NUP_4;
  HANDLE office = AddOfficePrinter();
  ASSERT_NE(office, nullptr);
  std::u16string name = u"Office";
  std::string shownCopies;
  ui::OnDialog("Office Properties",
               [&shownCopies](HWND sheet) {
                 PropSheet_SetCurSel(sheet, nullptr, pxlui::PAGE_PAPER);
                 HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
                 shownCopies = ui::Text(GetDlgItem(paper, IDC_COPIES));
                 ui::Click(GetDlgItem(paper, IDC_LANDSCAPE));
                 ui::Click(GetDlgItem(sheet, IDOK));
               });
  PXLDEVMODE chosen{};
  // DM_IN_BUFFER makes the sheet open from job.dm, which is why the copies field reads "7". Only
  // the orientation is changed, so copies and four-up come back as given and the landscape click
  // yields orientation 2.
  EXPECT_EQ(DocumentPropertiesW(nullptr, office, name.data(), &chosen.dm, &job.dm,
                                DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT),
            IDOK);
  ClosePrinter(office);
  EXPECT_EQ(shownCopies, "7");
  EXPECT_EQ(mfptest::Copy(chosen.dm.dmCopies), 7);
  EXPECT_EQ(mfptest::Copy(chosen.priv.w2Up4Up), pxlui::NUP_4);
  EXPECT_EQ(mfptest::Copy(chosen.dm.dmOrientation), 2);
}
