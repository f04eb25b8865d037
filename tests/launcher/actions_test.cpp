// What the launcher's buttons do, against a CD folder laid out by mkcd:
// manuals through the shell or the registered reader, setup programs and
// the wait for their windows, and the installs by LZ expansion.
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "fixture.h"
#include "win/registry.h"
#include "win/sync.h"

namespace {

// Helpers for the button tests, built on LauncherTest; Start, OnMenu, Path and cd_ come from that
// fixture.
class LauncherActions : public LauncherTest {
 protected:
  // Puts a fake desktop handler on PATH (or none), so that the shell can
  // (or cannot) open documents.
  void ShellCanOpen(bool can) {
    // The chosen folder replaces PATH entirely, so when can is false no handler can be found
    // anywhere on it.
    const std::string bin = Path(can ? "handler-bin" : "empty-bin");
    fs::create_directories(bin);
    // The handler is a script that exits 0, so an open looks successful.
    if (can) MakeScript(bin + "/xdg-open");
    setenv("PATH", bin.c_str(), 1);
  }
  void MakeScript(const std::string& path) {
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    // 0755 makes the script executable so that a search of PATH can run it.
    chmod(path.c_str(), 0755);
  }
  void RegisterReader(const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key = nullptr;
    // Creates or opens the reader's App Paths key under HKEY_LOCAL_MACHINE and writes each pair as
    // a string value; an empty name sets the key's default value, and the size counts the
    // terminating zero.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, data] : values)
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
  }
  // Clicks `button` on the menu reached in `languageButton`'s language.
  void OnMenuClick(int languageButton, int button) {
    // The lambda copies the button id, since it runs later, when the menu dialog opens.
    OnMenu(Start(), languageButton, [button](HWND menu) { ui::Click(ui::FindControl(menu, button)); });
  }
  // Install targets are checked under the fixture's root_, which stands for the Windows folder.
  std::string Windows() const { return root_; }
};

TEST_F(LauncherActions, ManualOpensWithTheShellInTheChosenLanguage) {
  // One click per language gives two shell requests in click order, each naming that language's
  // manual folder on the CD.
  ShellCanOpen(true);
  OnMenuClick(IDC_CHINESE, IDC_VIEW_4200F);
  OnMenuClick(IDC_ENGLISH, IDC_VIEW_4200);
  const auto requests = mfp::win::ShellRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, "ShellExecute");
  EXPECT_EQ(requests[0].file, cd_ + "/Chinese/Manual/user manual/Z4100f and Z4200f.PDF");
  EXPECT_EQ(requests[1].file, cd_ + "/English/Manual/user manual/Z4100 and Z4200.PDF");
}

TEST_F(LauncherActions, ManualTheShellCannotOpenGoesToTheRegisteredReaderQuoted) {
  ShellCanOpen(false);
  // The reader sits in a folder whose name has a space; the request must keep the full path as a
  // single argv entry.
  const std::string reader = Path("Reader 5/AcroRd32.exe");
  MakeScript(reader);
  // The first value naming an .exe is the reader; a value without one is passed over.
  RegisterReader({{"Path", Path("Reader 5")}, {"", reader}});
  // A manual of a sub-screen.
  ui::OnDialog("Setup", [](HWND menu) {
    // Handlers are registered before the click that opens their dialog, nested in the order the
    // dialogs open: first the menu, then the sub-screen.
    ui::OnDialog("Setup", [](HWND hwSpecScreen) {
      ui::Click(ui::FindControl(hwSpecScreen, IDC_SPEC_FAXMEM));
      ui::Click(ui::FindControl(hwSpecScreen, IDC_EXIT));
    });
    ui::Click(ui::FindControl(menu, IDC_HWSPEC));
  });
  // Clicking the language starts the chain of registered handlers.
  ui::Click(ui::FindControl(Start(), IDC_ENGLISH));
  const auto requests = mfp::win::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].function, "WinExec");
  EXPECT_EQ(requests[0].argv,
            (std::vector<std::string>{reader, cd_ + "/English/Manual/install/Install_Guide_FAX Memory.PDF"}));
}

TEST_F(LauncherActions, MissingManualOrReaderIsToldToTheUser) {
  ShellCanOpen(false);
  // Each expected message box is registered before the click that raises it; three are counted at
  // the end.
  ui::ExpectMessageBox(IDOK, "Please install Acrobat Reader at first !", "Setup");
  OnMenuClick(IDC_ENGLISH, IDC_VIEW_4200);

  // A registered reader whose file is gone is no reader.
  RegisterReader({{"", Path("gone/AcroRd32.exe")}});
  ui::ExpectMessageBox(IDOK, "Please install Acrobat Reader at first !", "Setup");
  OnMenuClick(IDC_ENGLISH, IDC_VIEW_4200);

  const std::string manual = cd_ + "/Chinese/Manual/user manual/Z4100 and Z4200.PDF";
  // With the manual gone, the message names the missing path, and neither the shell nor a reader
  // is tried.
  fs::remove(manual);
  ui::ExpectMessageBox(IDOK, manual + " is not found !", "Setup");
  OnMenuClick(IDC_CHINESE, IDC_VIEW_4200);
  EXPECT_TRUE(mfp::win::ShellRequests().empty());
  EXPECT_EQ(ui::MessageBoxes().size(), 3u);
}

TEST_F(LauncherActions, MenuStaysHiddenUntilTheSetupWindowHasComeAndGone) {
  // The window shows in this process, or is signalled by a program of its own.
  for (bool sameProcess : {true, false}) {
    // The body runs once with a window in this process and once with a named mutex held as the
    // signal.
    SCOPED_TRACE(sameProcess ? "window" : "signal");
    const std::u16string title = u"Tavoro Z4100/Z4200 Printer Driver Setup";
    OnMenu(Start(), IDC_ENGLISH, [&](HWND menu) {
      ui::Click(ui::FindControl(menu, IDC_INSTALL_GDI));
      EXPECT_FALSE(ui::IsVisible(menu));
      EXPECT_EQ(fs::current_path(), fs::path(cd_ + "/English/GDI"));
      // A setup that never shows its window leaves the menu hidden.
      ui::AdvanceClock(10000);
      EXPECT_FALSE(ui::IsVisible(menu));

      HWND window = nullptr;
      HANDLE signal = nullptr;
      // The window carries the setup title; the mutex name is derived from the same title by
      // WindowSignalName.
      if (sameProcess) {
        window = CreateWindowExW(0, u"STATIC", reinterpret_cast<LPCWSTR>(title.c_str()), WS_POPUP, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
      } else {
        signal = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(cdmenu::WindowSignalName(title).c_str()));
      }
      // While the window or mutex exists the menu stays hidden; after it is gone, 1000 more ticks
      // bring the menu back and clear the waiting screen.
      ui::AdvanceClock(3000);
      EXPECT_FALSE(ui::IsVisible(menu));
      if (window) DestroyWindow(window);
      if (signal) CloseHandle(signal);
      ui::AdvanceClock(1000);
      EXPECT_TRUE(ui::IsVisible(menu));
      EXPECT_EQ(cdmenu::WaitingScreen(), nullptr);
    });
  }
  // Two requests are recorded, one per pass; the first names the English GDI setup program, run
  // from its own folder.
  const auto requests = mfp::win::ShellRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, "WinExec");
  EXPECT_EQ(requests[0].file, cd_ + "/English/GDI/GDIENSetup.exe");
}

TEST_F(LauncherActions, SetupProgramsOfEachKindAndLanguage) {
  struct Case {
    int language;
    int button;
    bool onPclKit;
    std::string program;
  } cases[] = {
      {IDC_CHINESE, IDC_INSTALL_GDI, false, "/Chinese/GDI/GDICHSetup.exe"},
      {IDC_ENGLISH, IDC_INSTALL_ACROBAT, false, "/English/AcroRead/ar500enu.exe"},
      {IDC_CHINESE, IDC_INSTALL_ACROBAT, false, "/Chinese/AcroRead/ar500chs.exe"},
      {IDC_ENGLISH, IDC_PCL_DRIVER, true, "/English/PCL/PCL6ENSetup.exe"},
  };
  // Each case gives the language, the button, whether that button sits on the PCL kit screen, and
  // the program path expected under the CD folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Each case expects exactly one recorded request, naming its program.
    mfp::win::RecordShellRequests(true);
    ui::OnDialog("Setup", [&](HWND menu) {
      HWND screen = menu;
      auto press = [&c](HWND where) {
        ui::Click(ui::FindControl(where, c.button));
        EXPECT_FALSE(ui::IsVisible(where));
        // The hidden screen's Exit, as if the setup program's window had come and gone.
        SendMessageA(where, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
      };
      // Most setup buttons are pressed on the main menu; the PCL driver is reached through Options
      // and then the PCL kit screen.
      if (!c.onPclKit) return press(screen);
      ui::OnDialog("Setup", [&](HWND options) {
        // press becomes the handler for the kit screen that the following click opens.
        ui::OnDialog("Setup", press);
        ui::Click(ui::FindControl(options, IDC_PCLKIT));
      });
      ui::Click(ui::FindControl(menu, IDC_OPTION));
    });
    ui::Click(ui::FindControl(Start(), c.language));
    const auto requests = mfp::win::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, cd_ + c.program);
  }
}

TEST_F(LauncherActions, MissingSetupProgramDoesNothing) {
  // With the program gone, the click leaves the menu visible and records no request.
  fs::remove(cd_ + "/English/GDI/GDIENSetup.exe");
  OnMenu(Start(), IDC_ENGLISH, [](HWND menu) {
    ui::Click(ui::FindControl(menu, IDC_INSTALL_GDI));
    EXPECT_TRUE(ui::IsVisible(menu));
  });
  EXPECT_TRUE(mfp::win::ShellRequests().empty());
}

// ---- Installs -------------------------------------------------------------------------

using Bytes = std::string;

// Every seventh byte is random; the others alternate in 32-byte halves between a cycle of five
// letters and random values 0 to 3.
Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size, '\0');
  // Runs and repeats, so the compressor has matches to find.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i % 7 == 0 ? random() & 0xFF : (i % 64 < 32 ? 'a' + i % 5 : random() % 4));
  return bytes;
}

class LauncherInstall : public LauncherActions {
 protected:
  // Puts `original` on the CD under `relative`, compressed by mscompress.
  void PutCompressed(const std::string& relative, const Bytes& original) {
    // The compressor's output is the path with an underscore appended; renaming it over the
    // original leaves only the compressed file under the plain name.
    const std::string path = cd_ + "/" + relative;
    WriteFile(path, original);
    fs::remove(path + "_");
    ASSERT_TRUE(RunProgram({"mscompress", path}));
    fs::rename(path + "_", path);
  }
  // Runs the fax kit's install button `button` in English.
  void InstallFromFaxKit(int button) {
    // The nested handlers follow the path menu, Options, fax kit; the innermost clicks the install
    // button and then Exit.
    ui::OnDialog("Setup", [button](HWND menu) {
      ui::OnDialog("Setup", [button](HWND options) {
        ui::OnDialog("Setup", [button](HWND faxKit) {
          ui::Click(ui::FindControl(faxKit, button));
          ui::Click(ui::FindControl(faxKit, IDC_EXIT));
        });
        ui::Click(ui::FindControl(options, IDC_FAXKIT));
      });
      ui::Click(ui::FindControl(menu, IDC_OPTION));
    });
    ui::Click(ui::FindControl(Start(), IDC_ENGLISH));
    // Each install run must end with a quit posted.
    EXPECT_TRUE(cdmenu::QuitPosted());
  }
};

TEST_F(LauncherInstall, ScannerSourceExpandsIntoPlaceAndAgainOverwrites) {
  const char* names[] = {"mfpscan.DS", "korda.hlp", "korda.dll"};
  std::vector<Bytes> originals;
  for (int i = 0; i < 3; ++i) {
    // Three files of 5000, 8000 and 11000 bytes, each from its own seed.
    originals.push_back(RandomBytes(5000 + 3000 * i, i + 1));
    PutCompressed(std::string("English/twain/") + names[i], originals.back());
  }
  const std::string target = Windows() + "/twain_32/korda/";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The second round first puts stale contents in every target, which the install must
    // overwrite.
    if (round == 1)
      for (const char* name : names) WriteFile(target + name, "left from an older install");
    ui::ExpectMessageBox(IDOK, "Z4100_Z4200 Twain Installed succeed !", "Setup");
    InstallFromFaxKit(IDC_TWAIN);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(target + names[i]), originals[i]) << names[i];
  }
}

TEST_F(LauncherInstall, TheLaidOutScannerSourceExpandsToTheBuiltOne) {
  // Skips when the build did not produce the scanner source.
  if (!fs::exists(MFP_BIN_DIR "/mfpscan.ds")) GTEST_SKIP() << "mfpscan.ds is not built";
  ui::ExpectMessageBox(IDOK, "Z4100_Z4200 Twain Installed succeed !", "Setup");
  InstallFromFaxKit(IDC_TWAIN);
  EXPECT_EQ(ReadFile(Windows() + "/twain_32/korda/mfpscan.DS"), ReadFile(MFP_BIN_DIR "/mfpscan.ds"));
  EXPECT_EQ(ReadFile(Windows() + "/twain_32/korda/mfpscan.res"), ReadFile(MFP_BIN_DIR "/mfpscan.res"));
  // The independent expander reads the CD's compressed file the same way.
  const std::string peer = Path("peer/mfpscan.DS");
  // The CD's compressed file is copied elsewhere under the underscore name and expanded there; the
  // result must equal the built file.
  WriteFile(peer + "_", ReadFile(cd_ + "/English/twain/mfpscan.DS"));
  ASSERT_TRUE(RunProgram({"msexpand", peer + "_"}));
  EXPECT_EQ(ReadFile(peer), ReadFile(MFP_BIN_DIR "/mfpscan.ds"));
}

TEST_F(LauncherInstall, AFailedCopyStopsAndKeepsWhatWasThere) {
  const Bytes source = RandomBytes(4000, 7);
  PutCompressed("English/twain/mfpscan.DS", source);
  // Removing the second file makes the install fail after the first is copied; the files after it
  // are not created.
  fs::remove(cd_ + "/English/twain/korda.hlp");
  ui::ExpectMessageBox(IDOK, "Z4100_Z4200 Twain Installed Failed !", "Setup");
  InstallFromFaxKit(IDC_TWAIN);
  const std::string target = Windows() + "/twain_32/korda/";
  EXPECT_EQ(ReadFile(target + "mfpscan.DS"), source);  // copied before the failure
  EXPECT_FALSE(fs::exists(target + "korda.hlp"));
  EXPECT_FALSE(fs::exists(target + "korda.dll"));

  // A damaged compressed file fails and leaves the installed copy whole.
  const std::string damaged = cd_ + "/English/twain/mfpscan.DS";
  const Bytes compressed = ReadFile(damaged);
  // Cutting the compressed file in half damages it; the install must fail, keep the earlier copy,
  // and leave no .part file behind.
  WriteFile(damaged, compressed.substr(0, compressed.size() / 2));
  ui::ExpectMessageBox(IDOK, "Z4100_Z4200 Twain Installed Failed !", "Setup");
  InstallFromFaxKit(IDC_TWAIN);
  EXPECT_EQ(ReadFile(target + "mfpscan.DS"), source);
  EXPECT_FALSE(fs::exists(target + "mfpscan.DS.part"));
}

TEST_F(LauncherInstall, SetupUtilityInstallsWithItsStartMenuShortcuts) {
  const char* names[] = {"mfpsetup.exe", "Kordarimo.hlp", "Kordarimo.dll"};
  std::vector<Bytes> originals;
  for (int i = 0; i < 3; ++i) {
    originals.push_back(RandomBytes(3000 + 1000 * i, 20 + i));
    PutCompressed(std::string("English/rimo/") + names[i], originals.back());
  }
  const std::string target = Windows() + "/Z4100_Z4200 RIMO/";
  const std::string menu = Windows() + "/Start Menu/Programs/Z4100_Z4200 RIMO/";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ui::ExpectMessageBox(IDOK, "Z4100_Z4200 RIMO Installed succeed !", "Setup");
    InstallFromFaxKit(IDC_RIMO);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(target + names[i]), originals[i]) << names[i];
    struct stat st {};
    // The installed program must keep owner execute permission.
    ASSERT_EQ(stat((target + "mfpsetup.exe").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // Both shortcut files must name their target file, and the program's shortcut must carry the
    // comment line.
    const Bytes program = ReadFile(menu + "Z4100_Z4200 RIMO.desktop");
    const Bytes help = ReadFile(menu + "Z4100_Z4200 RIMO Help.desktop");
    EXPECT_NE(program.find("mfpsetup.exe"), std::string::npos) << program;
    EXPECT_NE(program.find("Comment=Z4100_Z4200 RIMO"), std::string::npos) << program;
    EXPECT_NE(help.find("Kordarimo.hlp"), std::string::npos) << help;
  }

  // With the third file gone, the install must report failure.
  fs::remove(cd_ + "/English/rimo/Kordarimo.dll");
  ui::ExpectMessageBox(IDOK, "Z4100_Z4200 RIMO Installed Failed !", "Setup");
  InstallFromFaxKit(IDC_RIMO);
}

}  // namespace
