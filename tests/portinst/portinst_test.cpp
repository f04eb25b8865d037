/*
 * Runs the helper's setup and uninstall entry points over the fixture's root and checks what they
 * leave in the port list, the monitor list, the uninstall key, wininit.ini and the recorded
 * message boxes. Setup copies the helper to portunin.DLL, writes the uninstall entry and takes
 * back a pending deletion of that copy. Uninstall either lists the printers still on the monitor's
 * ports and keeps the monitor, or removes the ports, the monitor and the entry and appends the
 * pending deletion to the [rename] section. Product names that are not one key name change
 * nothing, and a rename section the helper's buffer cannot hold whole is never rewritten.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "portinst_fixture.h"
#include "user/dialog.h"

namespace {

using porttest::kRemovedCaption;
using porttest::kRemovedText;
using porttest::PortInstTest;

TEST_F(PortInstTest, SetupRegistersTheUninstallEntryAndKeepsACopyOfItself) {
  WriteFile(system_ + "/portunin.DLL", "an older copy");
  EXPECT_EQ(RunSetup(), 0);  // nothing was pending
  EXPECT_EQ(ReadFile(system_ + "/portunin.DLL"), "installer helper image");
  EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "Linkway Port");
  EXPECT_EQ(UninstallValue("Linkway Port", "UninstallString"),
            "Rundll32.EXE portunin.dll,VendorUnInstall Linkway Port");
  // Setup creates no wininit.ini when there is nothing to take back.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/wininit.ini"));
}

TEST_F(PortInstTest, UninstallWithAPrinterOnAMonitorPortListsItAndKeepsTheMonitor) {
  RunSetup();
  // The port is given in lower case yet counts as LW1:; the printer on LPT1: is not listed because
  // that port belongs to another monitor.
  AddPrinterOn(u"Office", u"lw1:");
  AddPrinterOn(u"Hall", u"LPT1:");
  AnswerInUseDialog();
  // Uninstall returns 0 when printers block it, against IDOK after a full removal.
  EXPECT_EQ(Uninstall("Linkway Port"), 0);
  EXPECT_EQ(listed_, std::vector<std::string>{"Office"});
  EXPECT_EQ(message_, porttest::kReconnectText);
  // The unused port of the monitor is gone; the used one, the other
  // monitor's port, the monitor and the uninstall entry stay.
  EXPECT_EQ(PortNames(), (std::vector<std::string>{"LPT1:", "LW1:"}));
  EXPECT_TRUE(MonitorInstalled());
  EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "Linkway Port");
  // No pending deletion is written while the monitor stays.
  EXPECT_EQ(Count(WinInit(), "portunin"), 0u);
}

TEST_F(PortInstTest, UninstallWithoutPrintersRemovesEverythingAndPendsTheDeletionOnce) {
  RunSetup();
  AddPrinterOn(u"Hall", u"LPT1:");
  WriteFile(root_ + "/wininit.ini", "[other]\r\nkeep=me\r\n[rename]\r\n/tmp/new.dll=/tmp/old.dll\r\n");
  // The second run finds nothing left to remove, yet shows the same message and still leaves
  // exactly one pending entry at the end of the existing [rename] section, with the other section
  // untouched.
  for (int run = 0; run < 2; ++run) {
    mfp::ui::ExpectMessageBox(IDOK, kRemovedText, kRemovedCaption);
    EXPECT_EQ(Uninstall("Linkway Port"), IDOK) << run;
    EXPECT_EQ(PortNames(), std::vector<std::string>{"LPT1:"}) << run;
    EXPECT_FALSE(MonitorInstalled()) << run;
    EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "<no key>") << run;
    EXPECT_EQ(WinInit(), "[other]\r\nkeep=me\r\n[rename]\r\n/tmp/new.dll=/tmp/old.dll\r\n" + PendingEntry() + "\r\n")
        << run;
  }
  ASSERT_EQ(mfp::ui::MessageBoxes().size(), 2u);
  // An information icon with an OK button.
  EXPECT_EQ(mfp::ui::MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

TEST_F(PortInstTest, SetupAfterAnUninstallTakesBackThePendingDeletion) {
  // The pending entry alone: the section goes away with it.
  WriteFile(root_ + "/wininit.ini", "[boot]\r\nx=1\r\n");
  mfp::ui::ExpectMessageBox(IDOK, kRemovedText, kRemovedCaption);
  // No setup has run yet; uninstall writes the pending entry that setup then takes back.
  Uninstall("Linkway Port");
  ASSERT_EQ(Count(WinInit(), PendingEntry()), 1u);
  // Setup returns TRUE when it took a pending deletion back, against 0 in the first test.
  EXPECT_EQ(RunSetup(), TRUE);
  EXPECT_EQ(WinInit(), "[boot]\r\nx=1\r\n");
  EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "Linkway Port");

  // Beside other entries: only it goes, matched without regard to case.
  std::string upper = PendingEntry();
  // Upper-casing the whole line shows that the match ignores case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  WriteFile(root_ + "/wininit.ini", "[rename]\r\na=b\r\n" + upper + "\r\nc=d\r\n");
  EXPECT_EQ(RunSetup(), TRUE);
  EXPECT_EQ(WinInit(), "[rename]\r\na=b\r\nc=d\r\n");
}

TEST_F(PortInstTest, ProductNamesThatAreNotOneKeyNameChangeNothing) {
  RunSetup();
  HKEY other = nullptr;
  // A sibling key that a name escaping through .. would reach; it must still exist afterwards.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(porttest::kUninstallKey) + "\\Other").c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(other);
  // Empty names, .. paths, slashes and line breaks are all refused: each returns 0 and nothing
  // changes, not even a message box.
  for (const char* name : {"", "..\\Other", "Linkway Port\\..\\Other", "a/b", "Linkway\nPort"}) {
    EXPECT_EQ(Uninstall(name), 0) << name;
  }
  EXPECT_EQ(PortNames(), (std::vector<std::string>{"LPT1:", "LW1:", "LW2:"}));
  EXPECT_TRUE(MonitorInstalled());
  EXPECT_EQ(UninstallValue("Linkway Port", "DisplayName"), "Linkway Port");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(porttest::kUninstallKey) + "\\Other").c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/wininit.ini"));
  EXPECT_TRUE(mfp::ui::MessageBoxes().empty());
}

TEST_F(PortInstTest, ARenameSectionLargerThanTheBufferIsNeverCutOrOverrun) {
  // Entries past the 16384-byte buffer, the pending deletion last of all.
  std::string big = "[rename]\r\n";
  for (int i = 0; i < 400; ++i) big += "/tmp/target" + std::to_string(i) + ".dll=/tmp/source-file-name.dll\r\n";
  // Each line is at least 44 bytes, so 400 of them pass the 16384-byte buffer.
  ASSERT_GT(big.size(), 16384u);
  const std::string withPending = big + PendingEntry() + "\r\n[after]\r\nk=v\r\n";
  WriteFile(root_ + "/wininit.ini", withPending);
  // The pending entry lies past what the buffer holds, so setup does not take it back and the file
  // stays byte for byte.
  EXPECT_EQ(RunSetup(), 0);
  EXPECT_EQ(WinInit(), withPending);

  mfp::ui::ExpectMessageBox(IDOK, kRemovedText, kRemovedCaption);
  EXPECT_EQ(Uninstall("Linkway Port"), IDOK);
  // Uninstall still removes the monitor but does not rewrite a section it cannot read whole.
  EXPECT_EQ(WinInit(), withPending);
  EXPECT_FALSE(MonitorInstalled());

  // A section that fits but leaves no room for the new entry stays as it is.
  std::string full = "[rename]\r\n";
  const std::string entry = "/tmp/a=/tmp/b";  // 14 bytes with its zero in the buffer
  for (int i = 0; i < 1168; ++i) full += entry + "\r\n";  // 16352 of the 16384 bytes
  // The 32 bytes left are fewer than the pending entry's length plus two.
  ASSERT_GT(PendingEntry().size() + 2, 16384u - 16352u);
  WriteFile(root_ + "/wininit.ini", full);
  mfp::ui::ExpectMessageBox(IDOK, kRemovedText, kRemovedCaption);
  Uninstall("Linkway Port");
  // A section that fits but has no room is left as it is rather than cut.
  EXPECT_EQ(WinInit(), full);
}

TEST_F(PortInstTest, BuiltInTextsStandInForMissingResources) {
  // A copy of the library without its resource module beside it.
  const std::string lonely = root_ + "/lonely";
  std::filesystem::create_directories(lonely);
  std::filesystem::copy_file(std::string(MFP_BIN_DIR) + "/libportinst.so", lonely + "/portcopy.so");
  // This copy takes the fixture library's place; setup and uninstall must still produce the same
  // registry string and message text.
  Load(lonely + "/portcopy.so");
  RunSetup();
  EXPECT_EQ(UninstallValue("Linkway Port", "UninstallString"),
            "Rundll32.EXE portunin.dll,VendorUnInstall Linkway Port");
  mfp::ui::ExpectMessageBox(IDOK, kRemovedText, kRemovedCaption);
  EXPECT_EQ(Uninstall("Linkway Port"), IDOK);
  EXPECT_EQ(PortNames(), std::vector<std::string>{"LPT1:"});
}

}  // namespace
