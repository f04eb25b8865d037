// The source's dialogs, driven as a person would: the main dialog and its
// lists, Scan, Close, Setup, Help and About; the profile, damaged or out of
// range; the optional language library.
#include "twain_fixture.h"
#include "win/module.h"
#include "win/profile.h"
#include "copy_value.h"

namespace {

// Control ids of the main dialog's four lists, found through ui::FindControl and read or set by
// id.
constexpr int kPaper = 706, kResolution = 707, kBrightness = 708, kScanType = 709;
constexpr int kScan = 701, kClose = 702, kSetup = 703, kHelp = 704, kAbout = 705;
// Ids in the Setup dialog: its port and baud lists and its two leaving buttons. As the Setup tests
// show, OK keeps the new choice and Exit restores the earlier one.
constexpr int kPort = 723, kBaud = 724, kSetupOk = 721, kSetupExit = 722;

// Renders a window into MFP_UI_PNG_DIR when that is set, for a person to
// look at.
void KeepPicture(HWND window, const char* name) {
  // When the variable is unset nothing is rendered. When it is set, the file path is the folder
  // and the name joined by a slash, and a failed render counts only as a non-fatal failure.
  if (const char* keep = std::getenv("MFP_UI_PNG_DIR")) {
    EXPECT_TRUE(ui::RenderToPng(window, (std::string(keep) + "/" + name).c_str()));
  }
}

// Adds to TwainTest two helpers: one brings up the main dialog, the other reads back the profile
// section the source leaves after closing.
class TwainDialogs : public TwainTest {
 protected:
  // Opens the source, enables it with its user interface and finds the main dialog by title. The
  // checks here are only EXPECTs, so callers assert that the returned handle is non-null before
  // using it.
  HWND OpenWithUi() {
    OpenSource();
    EXPECT_EQ(Enable(true), TWRC_SUCCESS);
    const HWND main = ui::FindWindowByTitle("Twain Scan Driver");
    EXPECT_NE(main, nullptr);
    // The Initializing window must already be destroyed by the time the main dialog can be found.
    EXPECT_EQ(ui::FindWindowByTitle("Initializing"), nullptr) << "gone once the dialog is up";
    return main;
  }
  HWND Control(HWND main, int id) { return ui::FindControl(main, id); }
  // The entries of the source's profile section.
  std::vector<std::string> Section() {
    // GetPrivateProfileSectionA fills the buffer with NUL-terminated "key=value" entries and ends
    // the list with one more NUL. Zero-filling the buffer first makes a missing or empty section
    // read as no entries.
    char buffer[1024] = {};
    GetPrivateProfileSectionA(kProduct, buffer, sizeof buffer, "ROVIRI.INI");
    std::vector<std::string> entries;
    // Each step skips past one string and its terminator, and the walk stops at the empty string
    // that ends the list. The file's order is kept, so tests can compare whole vectors.
    for (const char* p = buffer; *p; p += std::strlen(p) + 1) entries.push_back(p);
    return entries;
  }
};

TEST_F(TwainDialogs, MainDialogShowsTheProfilesChoicesAndTakesNewOnes) {
  // Each value in the profile is a list index: Quality=2, Bright=1 and Mode=1 come back as
  // selections 2, 1 and 1. Size=15 is past the twelve paper entries.
  WriteProfile("[Tavoro Z4100/Z4200]\nSize=15\nQuality=2\nBright=1\nMode=1\n");
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  const std::vector<std::string> papers = ui::Items(Control(main, kPaper));
  ASSERT_EQ(papers.size(), 12u);
  EXPECT_EQ(papers.front(), "A5C");
  EXPECT_EQ(papers.back(), "11 X 17");
  EXPECT_EQ(ui::Selection(Control(main, kPaper)), 1) << "Size=15 is out of range: A5L";
  EXPECT_EQ(ui::Items(Control(main, kResolution)),
            (std::vector<std::string>{"200dpi x 100dpi", "200dpi x 200dpi", "300dpi x 300dpi"}));
  EXPECT_EQ(ui::Selection(Control(main, kResolution)), 2);
  EXPECT_EQ(ui::Items(Control(main, kBrightness)), (std::vector<std::string>{"Normal", "Light", "Dark"}));
  EXPECT_EQ(ui::Selection(Control(main, kBrightness)), 1);
  EXPECT_EQ(ui::Items(Control(main, kScanType)), (std::vector<std::string>{"B/W", "Photo"}));
  EXPECT_EQ(ui::Selection(Control(main, kScanType)), 1);
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_INDICATORS, MSG_GET).items[0]), 1u) << "the dialog is up";
  KeepPicture(main, "twain_main.png");

  ASSERT_TRUE(ui::Choose(Control(main, kPaper), "Letter L"));
  ASSERT_TRUE(ui::Choose(Control(main, kResolution), "200dpi x 200dpi"));
  ASSERT_TRUE(ui::Choose(Control(main, kBrightness), "Dark"));
  ASSERT_TRUE(ui::Choose(Control(main, kScanType), "B/W"));
  // The Dark choice in the dialog must already show through ICAP_BRIGHTNESS, as fixed-point 3,
  // before the source is disabled.
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_BRIGHTNESS, MSG_GETCURRENT).items[0]), TwainFix32Item(TwainFix32(3)));
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(ui::FindWindowByTitle("Twain Scan Driver"), nullptr);
  // The section is read only after CloseSource. It holds list indices: Letter L is paper item 9,
  // 200x200 is item 1, Dark is 2 and B/W is 0. Port=1 and Speed=1 (COM2, 38400) stay at their
  // defaults because Setup was never opened.
  CloseSource();
  EXPECT_EQ(Section(), (std::vector<std::string>{"Size=9", "Quality=1", "Bright=2", "Mode=0", "Port=1", "Speed=1"}));
}

TEST_F(TwainDialogs, ScanFindsTheMachineAndTellsTheApplication) {
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  // Prepared before the click because the box comes up during it. The machine has not been started
  // yet, so the click reports not ready and nothing reaches the application.
  ui::ExpectMessageBox(IDOK, "Scanner not ready, please check !", kProduct);
  ASSERT_TRUE(ui::Click(Control(main, kScan)));
  EXPECT_TRUE(g_delivered.messages.empty());
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  // Masking the box type with 0xF0 keeps only its icon bits, so this checks that a stop icon was
  // shown.
  EXPECT_EQ(ui::MessageBoxes()[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));

  // Once the machine is running, a click sends MSG_XFERREADY, and DAT_IMAGEINFO then succeeds in
  // state 6.
  StartMachine();
  ASSERT_TRUE(ui::Click(Control(main, kScan)));
  EXPECT_EQ(mfptest::Copy(g_delivered.messages), std::vector<TW_UINT16>{MSG_XFERREADY});
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << "state 6";
  Dib dib;
  ASSERT_EQ(NativeTransfer(&dib), TWRC_XFERDONE);
  // The width of the native transfer must match the width DAT_IMAGEINFO gave beforehand.
  EXPECT_EQ(mfptest::Copy(dib.width),mfptest::Copy(info.ImageWidth));
  TW_UINT16 count = 0;
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  // After MSG_ENDXFER the main dialog is still visible.
  EXPECT_TRUE(ui::IsVisible(main));
}

TEST_F(TwainDialogs, CloseAndTheCloseBoxAskTheApplicationToCloseTheSource) {
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui::Click(Control(main, kClose)));
  ASSERT_TRUE(ui::Close(main));
  // The Close button and the close box each send one MSG_CLOSEDSREQ. ui::Close still succeeds
  // after the button, so the two requests arrive in order.
  EXPECT_EQ(mfptest::Copy(g_delivered.messages), (std::vector<TW_UINT16>{MSG_CLOSEDSREQ, MSG_CLOSEDSREQ}));
}

// Without a callback the manager wakes the application's window and answers
// its next MSG_PROCESSEVENT with the source's message.
int g_wakeups = 0;
// Holds the window procedure that SetWindowLongPtrA replaced. CountWakeups forwards every message
// to it, and the test puts it back at the end.
WNDPROC g_staticProc = nullptr;
LRESULT CountWakeups(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NULL is the wake-up the manager posts to the application's window. It is counted, then
  // passed on like every other message.
  if (message == WM_NULL) ++g_wakeups;
  return CallWindowProcA(reinterpret_cast<LPVOID>(g_staticProc), hwnd, message, wParam, lParam);
}

TEST_F(TwainDialogs, WithoutACallbackTheMessageComesThroughProcessEvent) {
  OpenSource(false);
  g_wakeups = 0;
  // The window is subclassed before enabling, so the wake-up sent during the Close click is
  // counted.
  g_staticProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountWakeups)));
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  const HWND main = ui::FindWindowByTitle("Twain Scan Driver");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui::Click(Control(main, kClose)));  // its pump delivers the wake-up
  // One MSG_CLOSEDSREQ gives exactly one wake-up.
  EXPECT_EQ(g_wakeups, 1);
  // Any next message for the window, handed to MSG_PROCESSEVENT, makes the manager answer
  // TWRC_DSEVENT and hand over the waiting MSG_CLOSEDSREQ.
  MSG msg{window_, WM_NULL, 0, 0, 0, {}};
  TW_EVENT event{&msg, MSG_NULL};
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
  EXPECT_EQ(mfptest::Copy(event.TWMessage), MSG_CLOSEDSREQ);
  event.TWMessage = MSG_NULL;
  // After delivery the message is gone, so the same call now returns TWRC_NOTDSEVENT.
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_staticProc));
}

TEST_F(TwainDialogs, PortSetupExitRestoresComTwoAndOkKeepsTheChoice) {
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  // Registered before the click that opens Setup, so the handler runs on that dialog. The second
  // handler below confirms that Exit dropped COM4 and 19200.
  ui::OnDialog("Setup", [](HWND setup) {
    EXPECT_EQ(ui::Items(ui::FindControl(setup, kPort)), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    // Selection 1 is COM2, from the default Port=1.
    EXPECT_EQ(ui::Selection(ui::FindControl(setup, kPort)), 1);
    EXPECT_EQ(ui::Items(ui::FindControl(setup, kBaud)), (std::vector<std::string>{"19200", "38400"}));
    EXPECT_TRUE(ui::Choose(ui::FindControl(setup, kPort), "COM4"));
    EXPECT_TRUE(ui::Choose(ui::FindControl(setup, kBaud), "19200"));
    EXPECT_TRUE(ui::Click(ui::FindControl(setup, kSetupExit)));
  });
  ASSERT_TRUE(ui::Click(Control(main, kSetup)));
  ui::OnDialog("Setup", [](HWND setup) {
    EXPECT_EQ(ui::Selection(ui::FindControl(setup, kPort)), 1) << "Exit went back to COM2";
    EXPECT_EQ(ui::Selection(ui::FindControl(setup, kBaud)), 1) << "and 38400";
    KeepPicture(setup, "twain_setup.png");
    EXPECT_TRUE(ui::Choose(ui::FindControl(setup, kPort), "COM3"));
    EXPECT_TRUE(ui::Choose(ui::FindControl(setup, kBaud), "19200"));
    // OK keeps COM3 and 19200. After closing they are saved as Port=2 and Speed=0, their list
    // indices.
    EXPECT_TRUE(ui::Click(ui::FindControl(setup, kSetupOk)));
  });
  ASSERT_TRUE(ui::Click(Control(main, kSetup)));
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  CloseSource();
  const std::vector<std::string> section = Section();
  // The section always lists Size, Quality, Bright, Mode, Port and Speed in that order, so Port
  // and Speed sit at indices 4 and 5.
  ASSERT_EQ(section.size(), 6u);
  EXPECT_EQ(section[4], "Port=2");
  EXPECT_EQ(section[5], "Speed=0");
}

TEST_F(TwainDialogs, ExitAfterChoosingComFourLeavesComTwo) {
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  ui::OnDialog("Setup", [](HWND setup) {
    EXPECT_TRUE(ui::Choose(ui::FindControl(setup, kPort), "COM4"));
    // Closing Setup with its close box acts like Exit: COM4 is dropped and Port stays 1.
    EXPECT_TRUE(ui::Close(setup));
  });
  ASSERT_TRUE(ui::Click(Control(main, kSetup)));
  CloseSource();
  const std::vector<std::string> section = Section();
  ASSERT_EQ(section.size(), 6u);
  EXPECT_EQ(section[4], "Port=1");
}

TEST_F(TwainDialogs, AboutBoxAndHelp) {
  const HWND main = OpenWithUi();
  ASSERT_NE(main, nullptr);
  ui::OnDialog("About", [](HWND about) {
    // The about box shows the same product line and version text as the Initializing window
    // checked in the next test.
    EXPECT_EQ(ui::Text(ui::FindControl(about, 732)), "Z4100/Z4200 TWAIN_32");
    EXPECT_EQ(ui::Text(ui::FindControl(about, 736)), "V1.00.05");
    EXPECT_FALSE(ui::Text(ui::FindControl(about, 733)).empty());
    KeepPicture(about, "twain_about.png");
    EXPECT_TRUE(ui::Click(ui::FindControl(about, IDOK)));
  });
  ASSERT_TRUE(ui::Click(Control(main, kAbout)));
  ASSERT_TRUE(ui::Click(Control(main, kHelp)));
  const auto help = ui::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  // The help file path is built from the fixture's root_ under the language folder, and the help
  // command is HELP_INDEX.
  EXPECT_EQ(mfptest::Copy(help[0].file), root_ + "\\TWAIN_32\\KORDA\\KORDA.HLP");
  EXPECT_EQ(mfptest::Copy(help[0].command), static_cast<UINT>(HELP_INDEX));
}

// The exported "Initializing" procedure, on its template.
TEST_F(TwainDialogs, InitializingWindowShowsTheNameAndVersion) {
  // Loads the source module itself, so its exported dialog procedure can run outside any TWAIN
  // session.
  const HMODULE module = LoadLibraryA(Path("TWAIN_32/mfpscan.ds").c_str());
  ASSERT_NE(module, nullptr);
  const auto proc = reinterpret_cast<DLGPROC>(GetProcAddress(module, "WaitMess"));
  ASSERT_NE(proc, nullptr);
  // Template 730 from the module's resources, created modeless and without an owner.
  const HWND window = CreateDialogParamA(module, MAKEINTRESOURCEA(730), nullptr, proc, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ui::Text(ui::FindControl(window, 732)), "Z4100/Z4200 TWAIN_32");
  EXPECT_EQ(ui::Text(ui::FindControl(window, 736)), "V1.00.05");
  // The window is destroyed before the module is freed, because its procedure lives in the module.
  DestroyWindow(window);
  FreeLibrary(module);
}

TEST_F(TwainDialogs, ADamagedProfileGivesTheDefaultsAndIsWrittenClean) {
  // The profile mixes several kinds of damage: bytes before the header, non-numeric and empty
  // values, a line with no key, a negative port, an unclosed second header and a key with no "=".
  WriteProfile(
      "\x01\x02\xff garbage\n[Tavoro Z4100/Z4200]\nSize=abc\nQuality=7\nBright=\nMode=1x\n=3\n"
      "junk line\nPort=-4\n[Tavoro Z4100/Z4200\nSpeed");
  OpenSource();
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  // A right edge of 8 whole inches is the A4L default width.
  EXPECT_EQ(mfptest::Copy(layout.Frame.Right.Whole), 8) << "A4L, the default";
  // Resolution falls back to 200 dpi.
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_XRESOLUTION, MSG_GETCURRENT).items[0]), TwainFix32Item(TwainFix32(200)));
  CloseSource();
  // Closing rewrites the section with only the six known keys, all at their defaults; the junk is
  // dropped.
  EXPECT_EQ(Section(), (std::vector<std::string>{"Size=3", "Quality=1", "Bright=0", "Mode=0", "Port=1", "Speed=1"}));
}

class TwainLanguage : public TwainDialogs {};

TEST_F(TwainLanguage, TheLanguageLibraryNamesTheProductAndHoldsTheDialogs) {
  // Puts the compiled resources at the language library's path, so the source takes its strings
  // and dialogs from there.
  WriteFile(Path("TWAIN_32/KORDA/KORDA.DLL"), ReadFile(std::string(MFP_BIN_DIR) + "/test_twain_korda.res"));
  OpenSource();
  EXPECT_STREQ(source_.ProductName, "Tavoro Z4100/Z4200 KO");
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  const HWND main = ui::FindWindowByTitle("Twain Scan Driver KO");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ui::Items(ui::FindControl(main, kResolution)).front(), "200 x 100 KO");
  // Error messages are translated too: DAT_IMAGEINFO in state 5 fails with the library's sequence
  // text and caption.
  ui::ExpectMessageBox(IDOK, "General failure in transfer KO.  Out of sequence KO.", "Tavoro Z4100/Z4200 KO");
  TW_IMAGEINFO info{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
}

TEST_F(TwainLanguage, WithoutTheLibraryTheSourcesOwnStringsAreUsed) {
  OpenSource();
  EXPECT_STREQ(source_.ProductName, kProduct);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  const HWND main = ui::FindWindowByTitle("Twain Scan Driver");
  ASSERT_NE(main, nullptr);
  // Without the file, the source's own resources give the untranslated list text.
  EXPECT_EQ(ui::Items(ui::FindControl(main, kResolution)).front(), "200dpi x 100dpi");
}

}  // namespace
