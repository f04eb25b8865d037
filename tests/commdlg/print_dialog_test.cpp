// The print dialog over a printer store of two printers with the PCL XL
// driver and file ports: the default printer, copies, page ranges, the
// settings and names blocks, and a device context that prints a page
// through the driver.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "fixture.h"
#include "gdi/printdc.h"
#include "settings_record.h"
#include "spool/printerstore.h"
#include "win/memory.h"
#include "win/profile.h"

namespace {

// Each test starts with two printers, Alpha and Beta Laser, both on the PCL XL driver and each
// writing to its own file in the test folder, with Beta Laser named as the default device in
// win.ini.
class PrintDialogTest : public CommDlgTest {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    AddPrinter(u"Alpha", "alpha.prn");
    AddPrinter(u"Beta Laser", "beta.prn");
    // The value is printer, driver and port; tests that expect Beta Laser preselected rely on it,
    // and one test removes it to see the fallback.
    ASSERT_TRUE(WritePrivateProfileStringA("windows", "device", "Beta Laser,PCL XL,FILE:", "win.ini"));
  }
  void TearDown() override {
    // TearDown frees only what pd holds, so tests that fill other records free those records'
    // blocks themselves.
    if (pd.hDC) DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    CommDlgTest::TearDown();
  }

  // The port is "FILE:" plus the file's path in the test folder, so a job on this printer lands in
  // that file; ASCII paths are widened byte by byte. An ASSERT failure here ends only this helper,
  // not SetUp.
  void AddPrinter(const std::u16string& name, const std::string& out) {
    mfp::spool::PrinterSetup setup;
    setup.name = name;
    const std::string port = "FILE:" + Path(out);
    setup.port = std::u16string(port.begin(), port.end());
    setup.driverName = u"PCL XL";
    const std::string driver = std::string(MFP_BIN_DIR) + "/libpxlrend.so";
    setup.driverPath = std::u16string(driver.begin(), driver.end());
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    const PXLDEVMODE dm = A4Record();
    ASSERT_TRUE(mfp::spool::SetStoredDevMode(name, &dm, sizeof dm));
  }

  // Every handle starts null, so PrintDlgA chooses the printer from the store and the default
  // entry rather than from blocks handed in.
  PRINTDLGA Record(DWORD flags) {
    PRINTDLGA r{};
    r.lStructSize = sizeof r;
    r.Flags = flags;
    r.nCopies = 1;
    return r;
  }

  // The texts of a names block: driver, device, port; and its default flag.
  static std::vector<std::string> Names(HGLOBAL block, WORD* isDefault) {
    // Copies the DEVNAMES header out of the locked block and reads the three NUL-terminated texts
    // at its offsets; when the block cannot be locked it returns an empty vector and leaves
    // *isDefault untouched.
    const auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return {};
    DEVNAMES dn;
    std::memcpy(&dn, p, sizeof dn);
    std::vector<std::string> out{p + dn.wDriverOffset, p + dn.wDeviceOffset, p + dn.wOutputOffset};
    *isDefault = dn.wDefault;
    GlobalUnlock(block);
    return out;
  }
  // Only the public DEVMODEA part is copied, not the driver's extra bytes after it; a block that
  // cannot be locked gives a zeroed record.
  static DEVMODEA Settings(HGLOBAL block) {
    DEVMODEA dm{};
    if (const void* p = GlobalLock(block)) {
      std::memcpy(&dm, p, sizeof dm);
      GlobalUnlock(block);
    }
    return dm;
  }

  // Results a test leaves in pd have their DC and blocks freed by TearDown.
  PRINTDLGA pd{};
};

// As the setup utility prints its directory lists.
TEST_F(PrintDialogTest, DefaultPrinterIsPreselectedAndTheDcPrintsThroughTheDriver) {
  // PD_NOSELECTION and PD_DISABLEPRINTTOFILE are why the callback finds the selection button and
  // the print-to-file box disabled.
  pd = Record(PD_RETURNDC | PD_NOSELECTION | PD_COLLATE | PD_DISABLEPRINTTOFILE);
  // The callback runs once the window titled Print appears, while PrintDlgA below is still
  // waiting.
  ui::OnDialog("Print", [](HWND d) {
    EXPECT_EQ(ui::Items(ui::FindControl(d, cmb4)), (std::vector<std::string>{"Alpha", "Beta Laser"}));
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb4)), "Beta Laser");
    EXPECT_FALSE(ui::IsEnabled(ui::FindControl(d, rad2)));
    EXPECT_FALSE(ui::IsEnabled(ui::FindControl(d, chx1)));
    EXPECT_EQ(ui::CheckState(ui::FindControl(d, rad1)), BST_CHECKED);
    EXPECT_EQ(ui::CheckState(ui::FindControl(d, chx2)), BST_CHECKED);
    EXPECT_EQ(ui::Text(ui::FindControl(d, edt3)), "1");
    // Choosing Alpha must update the status text to show Alpha's port file.
    ui::Choose(ui::FindControl(d, cmb4), "Alpha");
    EXPECT_NE(ui::Text(ui::FindControl(d, stc12)).find("alpha.prn"), std::string::npos);
    HWND copies = ui::FindControl(d, edt3);
    // Selecting all first makes the typed 3 replace the 1 instead of being added to it.
    SendMessageW(copies, EM_SETSEL, 0, -1);
    ui::Type(copies, "3");
    ui::Click(ui::FindControl(d, IDOK));
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd.nCopies, 3);
  // With All left checked, PD_COLLATE is the only one of the three flags that comes back.
  EXPECT_EQ(pd.Flags & (PD_COLLATE | PD_PAGENUMS | PD_SELECTION), static_cast<DWORD>(PD_COLLATE));
  // It starts at 1, so reading 0 afterwards proves that Names wrote it.
  WORD isDefault = 1;
  EXPECT_EQ(Names(pd.hDevNames, &isDefault),
            (std::vector<std::string>{"PCL XL", "Alpha", "FILE:" + Path("alpha.prn")}));
  // Alpha is not the win.ini default, so wDefault is 0.
  EXPECT_EQ(isDefault, 0);
  const DEVMODEA dm = Settings(pd.hDevMode);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Alpha");
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(dm.dmDriverExtra, 200);
  EXPECT_EQ(dm.dmPaperSize, 9);
  // The block holds the public record followed by the driver's 200 extra bytes.
  EXPECT_EQ(GlobalSize(pd.hDevMode), sizeof(DEVMODEA) + 200);

  ASSERT_NE(pd.hDC, nullptr);
  // No output file is named, so the job goes to the printer's own port, alpha.prn.
  DOCINFOW info{sizeof(DOCINFOW), u"RIMO documents", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(pd.hDC, &info), 0);
  ASSERT_GT(StartPage(pd.hDC), 0);
  EXPECT_TRUE(Rectangle(pd.hDC, 100, 100, 1000, 600));
  EXPECT_GT(EndPage(pd.hDC), 0);
  EXPECT_GT(EndDoc(pd.hDC), 0);
  const std::string job = ReadFile(Path("alpha.prn"));
  EXPECT_NE(job.find(") HP-PCL XL;2;0"), std::string::npos);
  // Beta's file staying empty shows the job went only to the printer chosen in the dialog.
  EXPECT_EQ(ReadFile(Path("beta.prn")), "");
}

TEST_F(PrintDialogTest, DevmodeCopiesAndPageRanges) {
  // With this flag, copies and collation travel in the settings block, so nCopies stays 1 and
  // PD_COLLATE stays clear in Flags.
  pd = Record(PD_USEDEVMODECOPIESANDCOLLATE);
  pd.nMinPage = 1;
  pd.nMaxPage = 5;
  ui::OnDialog("Print", [](HWND d) {
    // Typing a From page switches the range buttons to Pages, which the next line checks.
    ui::Type(ui::FindControl(d, edt1), "2");
    EXPECT_EQ(ui::CheckState(ui::FindControl(d, rad3)), BST_CHECKED);
    // 9 is above nMaxPage 5, so OK shows the message box and the dialog stays open.
    ui::Type(ui::FindControl(d, edt2), "9");
    ui::ExpectMessageBox(IDOK, "This value is not within the page range.\nEnter a number between 1 and 5.", "Print");
    ui::Click(ui::FindControl(d, IDOK));
    HWND to = ui::FindControl(d, edt2);
    SendMessageW(to, EM_SETSEL, 0, -1);
    ui::Type(to, "4");
    HWND copies = ui::FindControl(d, edt3);
    SendMessageW(copies, EM_SETSEL, 0, -1);
    // 0 is outside 1 to 9999, so OK is refused again.
    ui::Type(copies, "0");
    ui::ExpectMessageBox(IDOK, "Enter a number of copies between 1 and 9999.", "Print");
    ui::Click(ui::FindControl(d, IDOK));
    SendMessageW(copies, EM_SETSEL, 0, -1);
    ui::Type(copies, "2");
    ui::Click(ui::FindControl(d, chx2));
    ui::Click(ui::FindControl(d, IDOK));
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_COLLATE), static_cast<DWORD>(PD_PAGENUMS));
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 4);
  EXPECT_EQ(pd.nCopies, 1);
  const DEVMODEA dm = Settings(pd.hDevMode);
  EXPECT_EQ(dm.dmCopies, 2);
  EXPECT_EQ(dm.dmCollate, 1);
  EXPECT_TRUE(dm.dmFields & DM_COPIES);
  // No PD_RETURNDC was asked for, so no DC comes back.
  EXPECT_EQ(pd.hDC, nullptr);

  // The blocks handed back choose the printer next time; the default flag
  // follows the printer.
  ui::OnDialog("Print", [](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb4)), "Beta Laser");
    EXPECT_EQ(ui::Text(ui::FindControl(d, edt3)), "2");
    ui::PressEscape(d);
  });
  // Escape makes PrintDlgA return FALSE with extended error 0, which is a cancel, not a failure.
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(PrintDialogTest, ReturnDefaultAnswersWithoutADialog) {
  // No OnDialog is registered here, because the answer comes without any window.
  pd = Record(PD_RETURNDEFAULT | PD_RETURNDC);
  ASSERT_TRUE(PrintDlgA(&pd));
  WORD isDefault = 0;
  EXPECT_EQ(Names(pd.hDevNames, &isDefault)[1], "Beta Laser");
  EXPECT_EQ(isDefault, DN_DEFAULTPRN);
  EXPECT_NE(pd.hDC, nullptr);
  // Blocks handed in are an error with PD_RETURNDEFAULT.
  PRINTDLGA again = Record(PD_RETURNDEFAULT);
  // The handed-in block still belongs to pd, which TearDown frees.
  again.hDevNames = pd.hDevNames;
  EXPECT_FALSE(PrintDlgA(&again));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
  // Without a default entry the first printer by name is the default.
  ASSERT_TRUE(WritePrivateProfileStringA("windows", "device", nullptr, "win.ini"));
  PRINTDLGA first = Record(PD_RETURNDEFAULT);
  ASSERT_TRUE(PrintDlgA(&first));
  EXPECT_EQ(Names(first.hDevNames, &isDefault)[1], "Alpha");
  // first is a local record, so its blocks are freed here.
  GlobalFree(first.hDevNames);
  GlobalFree(first.hDevMode);
}

TEST_F(PrintDialogTest, DamagedRecordsAndMissingPrintersAreRefused) {
  PRINTDLGA r = Record(0);
  // Any size other than sizeof(PRINTDLGA) is refused before anything else is looked at.
  r.lStructSize = 66;
  EXPECT_FALSE(PrintDlgA(&r));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

  r = Record(PD_ENABLEPRINTHOOK);
  // The hook flag is set but no hook function is given.
  EXPECT_FALSE(PrintDlgA(&r));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));

  r = Record(PD_ENABLEPRINTTEMPLATE);
  r.hInstance = module;
  r.lpPrintTemplateName = "NOSUCHDIALOG";
  EXPECT_FALSE(PrintDlgA(&r));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));

  // A settings block shorter than the record it claims.
  r = Record(0);
  // The block is zeroed and freed here, because r is not freed by TearDown.
  r.hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  EXPECT_FALSE(PrintDlgA(&r));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_INITFAILURE));
  GlobalFree(r.hDevMode);

  // A names block naming a printer the store does not have, and one whose
  // device name runs past its end.
  const char names[] = "\x08\x00\x0C\x00\x11\x00\x00\x00PCL\0Gone\0FILE:";
  // The first pass hands in the whole array and the second only its first 14 bytes; the expected
  // error is chosen by that size.
  for (std::size_t size : {sizeof names, std::size_t{14}}) {
    r = Record(0);
    r.hDevNames = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(r.hDevNames), names, size);
    GlobalUnlock(r.hDevNames);
    EXPECT_FALSE(PrintDlgA(&r));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(size == 14 ? PDERR_INITFAILURE : PDERR_PRINTERNOTFOUND));
    GlobalFree(r.hDevNames);
  }

  // A stored settings record shorter than the public record is not handed
  // on; the printer is still offered and its DC made from the driver's
  // defaults.
  PXLDEVMODE shortRecord = A4Record();
  shortRecord.dm.dmSize = 100;
  shortRecord.dm.dmDriverExtra = 0;
  // Only 100 bytes are stored, matching the dmSize written above.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(u"Beta Laser", &shortRecord, 100));
  r = Record(PD_RETURNDEFAULT | PD_RETURNDC);
  ASSERT_TRUE(PrintDlgA(&r));
  // There is no settings block, yet a DC and a names block still come back, and both are freed
  // here.
  EXPECT_EQ(r.hDevMode, nullptr);
  EXPECT_NE(r.hDC, nullptr);
  DeleteDC(r.hDC);
  GlobalFree(r.hDevNames);

  ASSERT_TRUE(mfp::spool::DeletePrinter(u"Alpha"));
  ASSERT_TRUE(mfp::spool::DeletePrinter(u"Beta Laser"));
  r = Record(PD_RETURNDC);
  // With the store empty, even a call that would show the dialog fails, with PDERR_NODEFAULTPRN.
  EXPECT_FALSE(PrintDlgA(&r));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_NODEFAULTPRN));
}

TEST_F(PrintDialogTest, CallersTemplateAndTerminalMode) {
  pd = Record(PD_ENABLEPRINTTEMPLATE);
  pd.hInstance = module;
  // The caller's template replaces the built-in one; its caption is Print List, which is the title
  // the callback waits for.
  pd.lpPrintTemplateName = MAKEINTRESOURCEA(IDD_SETUP_PRINT);
  ui::OnDialog("Print List", [](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb4)), "Beta Laser");
    ui::Click(ui::FindControl(d, IDOK));
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(pd.nCopies, 1);

  ui::SetMode(ui::Mode::kTerminal);
  std::istringstream input("1\n4\n");
  // In terminal mode the answers are read from std::cin; cin is restored before any ASSERT can
  // return, because the local input buffer dies with this scope.
  std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
  PRINTDLGA t = Record(0);
  const BOOL ok = PrintDlgA(&t);
  std::cin.rdbuf(saved);
  ASSERT_TRUE(ok);
  WORD isDefault = 0;
  EXPECT_EQ(Names(t.hDevNames, &isDefault)[1], "Alpha");
  EXPECT_EQ(t.nCopies, 4);
  GlobalFree(t.hDevNames);
  GlobalFree(t.hDevMode);
}

TEST_F(PrintDialogTest, PictureShowsThePrinterRangeAndCopies) {
  pd = Record(PD_NOSELECTION);
  ui::OnDialog("Print", [&](HWND d) {
    Picture picture;
    // Render saves the picture to commdlg_print.png; each listed control must then show more than
    // 20 dark pixels inside its own rectangle, and SCOPED_TRACE names the failing id.
    ASSERT_TRUE(Render(d, "commdlg_print.png", &picture));
    for (int id : {cmb4, grp1, grp2, rad1, edt3, IDOK, IDCANCEL}) {
      SCOPED_TRACE(id);
      EXPECT_GT(picture.DarkPixels(InPicture(ui::FindControl(d, id))), 20);
    }
    ui::PressEscape(d);
  });
  EXPECT_FALSE(PrintDlgA(&pd));
}

}  // namespace
