// The machine settings dialogs: the two read-only displays, the
// administrator's password, mode and section management, and the dialogs
// the pages open, through their paths and refusals.
#include "fixture.h"
#include "settingsui_ids.h"
#include "user/controls.h"
#include "user/menu.h"

namespace {

// Stores the low 24 bits little-endian and drops anything higher; for example, 70000 = 0x011170
// becomes 70 11 01.
void PutCounter(BYTE* at, DWORD value) {
  at[0] = static_cast<BYTE>(value), at[1] = static_cast<BYTE>(value >> 8), at[2] = static_cast<BYTE>(value >> 16);
}

TEST_F(SettingsUi, TotalCounterShowsTheStoredCountersAndWritesNothing) {
  // Five three-byte counters at B+99, 102, 111, 114 and 117; 0xFFFFFF is the largest a counter can
  // hold and is shown as 16777215.
  PutCounter(g_storedBlockB + 99, 0xFFFFFF);
  PutCounter(g_storedBlockB + 102, 5);
  PutCounter(g_storedBlockB + 111, 70000);
  PutCounter(g_storedBlockB + 114, 0);
  PutCounter(g_storedBlockB + 117, 123);
  // The dialog only displays values, so after OK every stored block must still equal this
  // snapshot.
  const Blocks before = StoredNow();
  // The handler is registered before the Show call that opens the dialog; it checks the fields,
  // then closes the dialog with OK.
  ui::OnDialog("Total Counter", [](HWND dialog) {
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_COUNT_COPY)), "16777215");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_COUNT_PC)), "5");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_COUNT_FAX)), "70000");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_COUNT_REPORT)), "0");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_COUNT_TX)), "123");
    EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_counter.png"));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(ShowTotalCounter(nullptr), IDOK);
  EXPECT_TRUE(StoredNow() == before);
}

TEST_F(SettingsUi, MachineStatusShowsTheConfigurationOfTheStoredBlocks) {
  struct Case {
    Machine machine;
    const char* trays;
  };
  // The tray text lists trays 2 up to optionTrays, so 5 gives "2,3,4,5" and 3 gives "2,3"; 0 gives
  // "Not Installed".
  for (const Case& c : {Case{Machine{.optionTrays = 5}, "2,3,4,5 Tray Installed"},
                        Case{Machine{.adf = false, .fnic = false, .optionTrays = 3, .multiBypass = false, .shift = true},
                             "2,3 Tray Installed"},
                        Case{Machine{.optionTrays = 0}, "Not Installed"}}) {
    LoadMachine(c.machine);
    // These are set after LoadMachine; C[4] is shown as fax memory and C[8] as copier memory.
    g_storedBlockC[4] = 8, g_storedBlockC[8] = 16;
    ui::OnDialog("Machine Status", [&](HWND dialog) {
      auto shown = [&](int id) { return ui::Text(GetDlgItem(dialog, id)); };
      auto installed = [](bool on) { return std::string(on ? "Installed" : "Not Installed"); };
      EXPECT_EQ(shown(IDC_STATUS_ADF), installed(c.machine.adf));
      EXPECT_EQ(shown(IDC_STATUS_TRAYS), c.trays);
      EXPECT_EQ(shown(IDC_STATUS_MULTI_BYPASS), installed(c.machine.multiBypass));
      EXPECT_EQ(shown(IDC_STATUS_SHIFT), installed(c.machine.shift));
      EXPECT_EQ(shown(IDC_STATUS_PCL_NIC), installed(c.machine.pclNic));
      EXPECT_EQ(shown(IDC_STATUS_FNIC), installed(c.machine.fnic));
      EXPECT_EQ(shown(IDC_STATUS_FAX_MEMORY), "8");
      EXPECT_EQ(shown(IDC_STATUS_COPIER_MEMORY), "16");
      // Only the fully equipped case is rendered to an image.
      if (c.machine.optionTrays == 5) {
        EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_status.png"));
      }
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(ShowMachineStatus(nullptr), IDOK);
  }
}

// The administration password 001234 is kept as the number 1234.
void SetAdminPassword(DWORD number) { PutCounter(g_storedBlockB + 186, number); }

// Both "001234" and "1234" must open Administrator Mode for the stored number 1234, while an empty
// field and "1235" are refused.
TEST_F(SettingsUi, AdministrationPasswordIsComparedAsANumber) {
  SetAdminPassword(1234);
  for (const char* typed : {"001234", "1234"}) {
    ui::OnDialog("Administration Password", [&](HWND dialog) {
      HWND field = GetDlgItem(dialog, IDC_ADMIN_PASSWORD);
      EXPECT_EQ(GetWindowLongA(field, GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
      EXPECT_TRUE(ui::HasFocus(field));
      ui::ExpectMessageBox(IDOK, "Password is not correct !", "Local Setup - RIMO");
      ui::Click(GetDlgItem(dialog, IDOK));  // nothing typed
      // The field takes digits only, so the 'x' is dropped and "12x35" becomes "1235".
      ui::Type(field, "12x35");             // digits only
      EXPECT_EQ(ui::Text(field), "1235");
      ui::ExpectMessageBox(IDOK, "Password is not correct !");
      ui::Click(GetDlgItem(dialog, IDOK));
      EXPECT_TRUE(ui::HasFocus(field));
      // Clears the refused digits so the field holds only `typed` before OK.
      SetWindowTextA(field, "");
      ui::Type(field, typed);
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    // The correct password opens Administrator Mode; cancelling it makes ShowAdministratorMode
    // return IDCANCEL.
    ui::OnDialog("Administrator Mode", [](HWND dialog) { ui::Click(GetDlgItem(dialog, IDCANCEL)); });
    EXPECT_EQ(ShowAdministratorMode(nullptr), IDCANCEL);
  }
  // Closing the password dialog without OK also returns IDCANCEL and never reaches Administrator
  // Mode, so no handler is needed for it.
  ui::OnDialog("Administration Password", [](HWND dialog) { ui::Close(dialog); });
  EXPECT_EQ(ShowAdministratorMode(nullptr), IDCANCEL);
}

// B[54] is Auto Shut Mode (0 = on), B[37] is Auto Shut Off, bits 5 and 6 of A[70] are the remote
// monitor mode (0 = Limit), and C+190 holds the four-character remote password.
TEST_F(SettingsUi, AdministratorModeStoresRemoteMonitorAndAutoShutMode) {
  SetAdminPassword(0);
  g_storedBlockB[54] = 0;   // Auto Shut Mode on
  g_storedBlockB[37] = 0;   // Auto Shut Off off
  g_storedBlockA[70] = static_cast<BYTE>(g_storedBlockA[70] & ~0x60);  // Limit
  std::memcpy(g_storedBlockC + 190, "9999", 4);
  const Blocks before = StoredNow();

  // Cancel writes nothing, whatever was changed.
  ui::OnDialog("Administration Password", [](HWND dialog) {
    // With the stored password 0, both "0" here and "000000" below are accepted, since the
    // password is compared as a number.
    ui::Type(GetDlgItem(dialog, IDC_ADMIN_PASSWORD), "0");
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::OnDialog("Administrator Mode", [](HWND dialog) {
    ui::Click(GetDlgItem(dialog, IDC_AUTO_SHUT_MODE));
    ui::Click(GetDlgItem(dialog, IDC_REMOTE_OFF));
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(ShowAdministratorMode(nullptr), IDCANCEL);
  EXPECT_TRUE(StoredNow() == before);

  ui::OnDialog("Administration Password", [](HWND dialog) {
    ui::Type(GetDlgItem(dialog, IDC_ADMIN_PASSWORD), "000000");
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::OnDialog("Administrator Mode", [](HWND dialog) {
    HWND password = GetDlgItem(dialog, IDC_REMOTE_PASSWORD);
    EXPECT_EQ(GetWindowLongA(password, GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
    // Under Limit the remote password field is disabled; choosing Full enables it.
    EXPECT_FALSE(ui::IsEnabled(password));
    ui::Click(GetDlgItem(dialog, IDC_AUTO_SHUT_MODE));  // off: Auto Shut Off comes on
    ui::Click(GetDlgItem(dialog, IDC_REMOTE_FULL));
    EXPECT_TRUE(ui::IsEnabled(password));
    SetWindowTextA(password, "");
    ui::Type(password, "123");
    // "123" is refused because the remote password needs four digits, and focus returns to the
    // field.
    ui::ExpectMessageBox(IDOK, "Invalid password : must be within 0000 to 9999 !");
    ui::Click(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(ui::HasFocus(password));
    SetWindowTextA(password, "");
    ui::Type(password, "1234");
    EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_admin.png"));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(ShowAdministratorMode(nullptr), IDOK);
  // Turning Auto Shut Mode off stores 1 in B[54] and 30 in B[37], and Full is stored as 1 in bits
  // 5 and 6 of A[70].
  EXPECT_EQ(g_storedBlockB[54], 1);
  EXPECT_EQ(g_storedBlockB[37], 30);
  EXPECT_EQ((g_storedBlockA[70] >> 5) & 3, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g_storedBlockC + 190), 4), "1234");
}

// Section Management inside Administrator Mode, which stores on OK.
class SectionManagement : public SettingsUi {
 protected:
  // Each section has a little-endian two-byte access number at B+266+2*id and a three-byte counter
  // at B+189+3*id, starting at 100+id; ID 02 and ID 05 get numbers and all others are 0.
  void SetUp() override {
    SettingsUi::SetUp();
    SetAdminPassword(0);
    for (int id = 0; id < kSectionCount; ++id) {
      g_storedBlockB[266 + 2 * id] = 0, g_storedBlockB[267 + 2 * id] = 0;
      PutCounter(g_storedBlockB + 189 + 3 * id, 100 + id);
    }
    g_storedBlockB[266 + 2 * 1] = 12;  // ID 02: 012
    g_storedBlockB[266 + 2 * 4] = 77;  // ID 05: 077
  }
  // Opens Section Management through the administrator's dialogs, runs
  // `script` on it, and ends Administrator Mode with `adminAnswer`.
  template <typename Script>
  void Run(Script script, int adminAnswer) {
    ui::OnDialog("Administration Password", [](HWND dialog) {
      ui::Type(GetDlgItem(dialog, IDC_ADMIN_PASSWORD), "0");
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::OnDialog("Administrator Mode", [&](HWND dialog) {
      // The Section Management handler is registered inside the Administrator Mode handler, before
      // the button that opens it, and adminAnswer then decides whether Administrator Mode stores
      // the result.
      ui::OnDialog("Section Management", [&](HWND section) { script(section); });
      ui::Click(GetDlgItem(dialog, IDC_SECTION_MANAGEMENT));
      ui::Click(GetDlgItem(dialog, adminAnswer));
    });
    ShowAdministratorMode(nullptr);
  }
  static WORD AccessNumber(int id) { return static_cast<WORD>(g_storedBlockB[266 + 2 * id] | g_storedBlockB[267 + 2 * id] << 8); }
  static DWORD Counter(int id) {
    const BYTE* at = g_storedBlockB + 189 + 3 * id;
    return at[0] | at[1] << 8 | at[2] << 16;
  }
  // The menu must list 20 IDs, with numbers shown as three digits; the handler picks command id+1,
  // so an id counted from 0 selects "ID #<id+1>".
  static void SelectId(HWND section, int id) {
    ui::OnPopupMenu([id](HMENU menu) {
      const auto items = ui::MenuItems(menu);
      EXPECT_EQ(items.size(), 20u);
      if (items.size() == 20u) {
        EXPECT_EQ(items[4].text, "ID #05 : 077");
      }
      return static_cast<UINT>(id + 1);
    });
    ui::Click(GetDlgItem(section, IDC_SELECT_ID));
  }
};

// Typing ID 05's number 077 for ID 02 asks first: No keeps focus on the field, and Yes moves the
// number, leaving ID 05 with number 0 and counter 0 while ID 02 keeps its counter 101.
TEST_F(SectionManagement, AnAccessNumberTakenByAnotherSectionIsMovedOnYes) {
  Run(
      [](HWND section) {
        // A stored number of 0 is shown blank.
        EXPECT_EQ(ui::Text(GetDlgItem(section, IDC_SECTION_LABEL)), "ID #01 : ");
        SelectId(section, 1);
        EXPECT_EQ(ui::Text(GetDlgItem(section, IDC_SECTION_LABEL)), "ID #02 : 012");
        EXPECT_EQ(ui::Text(GetDlgItem(section, IDC_SECTION_COUNTER)), "101");
        HWND field = GetDlgItem(section, IDC_ACCESS_NUMBER);
        SetWindowTextA(field, "");
        ui::Type(field, "077");
        // No keeps the dialog on the field.
        ui::ExpectMessageBox(IDNO, "This Access No. is exist(ID05), Do you want overwrite it ?");
        ui::Click(GetDlgItem(section, IDOK));
        EXPECT_TRUE(ui::HasFocus(field));
        ui::ExpectMessageBox(IDYES, "This Access No. is exist(ID05), Do you want overwrite it ?");
        EXPECT_TRUE(ui::RenderToPng(section, MFP_BIN_DIR "/settingsui_section.png"));
        ui::Click(GetDlgItem(section, IDOK));
      },
      IDOK);
  EXPECT_EQ(AccessNumber(1), 77);
  EXPECT_EQ(AccessNumber(4), 0);
  EXPECT_EQ(Counter(4), 0u);
  EXPECT_EQ(Counter(1), 101u);
}

// "12" is refused even though 12 lies within 1 to 999, because the number must be typed as three
// digits.
TEST_F(SectionManagement, ShortNumbersEmptyNumbersClearAndCancel) {
  Run(
      [](HWND section) {
        SelectId(section, 1);
        HWND field = GetDlgItem(section, IDC_ACCESS_NUMBER);
        SetWindowTextA(field, "");
        ui::Type(field, "12");
        ui::ExpectMessageBox(IDNO, "Invalid access number : must be within 001 to 999 !");
        // After No, the refusal keeps the dialog on the field and the ID menu doesn't open.
        ui::Click(GetDlgItem(section, IDC_SELECT_ID));  // refused: no menu
        EXPECT_TRUE(ui::HasFocus(field));
        // Yes keeps the old number of ID 02.
        ui::ExpectMessageBox(IDYES, "Invalid access number : must be within 001 to 999 !");
        SelectId(section, 2);
        EXPECT_EQ(ui::Text(GetDlgItem(section, IDC_SECTION_LABEL)), "ID #03 : ");
        // Clear zeroes ID 03's counter.
        ui::Click(GetDlgItem(section, IDC_SECTION_CLEAR));
        EXPECT_EQ(ui::Text(GetDlgItem(section, IDC_SECTION_COUNTER)), "0");
        SelectId(section, 4);
        // Emptying the number of ID 05 clears both its number and its counter on OK.
        SetWindowTextA(GetDlgItem(section, IDC_ACCESS_NUMBER), "");  // ID 05 loses its number and counter
        ui::Click(GetDlgItem(section, IDOK));
      },
      IDOK);
  EXPECT_EQ(AccessNumber(1), 12);
  EXPECT_EQ(Counter(2), 0u);
  EXPECT_EQ(AccessNumber(4), 0);
  EXPECT_EQ(Counter(4), 0u);

  // Administrator Mode's Cancel drops what Section Management changed.
  const Blocks before = StoredNow();
  // Cancelling Administrator Mode drops the Clear and the mode change made inside Section
  // Management.
  Run(
      [](HWND section) {
        ui::Click(GetDlgItem(section, IDC_SECTION_CLEAR));
        ui::Click(GetDlgItem(section, IDC_SECTION_MANAGE_MODE));
        ui::Click(GetDlgItem(section, IDCANCEL));
      },
      IDCANCEL);
  EXPECT_TRUE(StoredNow() == before);
}

// The tray dialogs: with no option trays only Tray1 can change; OK keeps
// the choice (and the page applies it), Cancel restores it.
TEST_F(SettingsUi, TrayDialogsOfferTheInstalledTraysOnly) {
  // With no option trays and no Multi-Bypass, only Tray1 controls stay enabled; B[40..44] holds
  // inch/metric per tray (1 = Metric) and B[48..53] holds APS (1 = Fixed), and the low five bits
  // of A[65] are the fax trays.
  LoadMachine(Machine{.optionTrays = 0, .multiBypass = false});
  for (int i = 0; i < 5; ++i) g_storedBlockB[40 + i] = 1;      // Metric
  for (int i = 0; i < 6; ++i) g_storedBlockB[48 + i] = 1;      // Fixed
  g_storedBlockA[65] = static_cast<BYTE>(g_storedBlockA[65] & ~0x1F);  // no fax tray
  WithSheet([&](HWND sheet) {
    HWND paper = OpenPage(sheet, "Paper source");
    // Each handler is registered before the click that opens its dialog; this one picks Inch for
    // Tray1 and then cancels.
    ui::OnDialog("Inch/Metric Setting", [](HWND dialog) {
      EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_TRAY1_INCH)));
      // Trays 2 to 5 use controls +2 to +9 and must all be disabled.
      for (int id = IDC_TRAY1_INCH + 2; id < IDC_TRAY1_INCH + 10; ++id) EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, id)));
      ui::Click(GetDlgItem(dialog, IDC_TRAY1_INCH));
      EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_inch.png"));
      ui::Click(GetDlgItem(dialog, IDCANCEL));
    });
    ui::Click(GetDlgItem(paper, IDC_INCH_METRIC));
    ui::OnDialog("Inch/Metric Setting", [](HWND dialog) {
      // After Cancel, Metric (+1) is still checked; Inch is then chosen and kept with OK.
      EXPECT_EQ(ui::CheckState(GetDlgItem(dialog, IDC_TRAY1_INCH + 1)), BST_CHECKED);  // the Cancel restored it
      ui::Click(GetDlgItem(dialog, IDC_TRAY1_INCH));
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::Click(GetDlgItem(paper, IDC_INCH_METRIC));
    ui::OnDialog("APS Setting", [](HWND dialog) {
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_APS1_ENABLE + 3)));   // Tray2
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_APS1_ENABLE + 15)));  // Multi-Bypass
      EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_APS1_ENABLE + 2)));
      ui::Click(GetDlgItem(dialog, IDC_APS1_ENABLE));  // APS Enable for Tray1
      // Enabling APS for Tray1 disables its +2 control.
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_APS1_ENABLE + 2)));
      EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_aps.png"));
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::Click(GetDlgItem(paper, IDC_APS));
    HWND rx = OpenPage(sheet, "RX Operation");
    // The title is matched exactly, including its trailing space.
    ui::OnDialog("Tray for FAX Receiving ", [](HWND dialog) {
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_FAX_TRAY1_DISABLE + 3)));
      ui::Click(GetDlgItem(dialog, IDC_FAX_TRAY1_DISABLE + 1));
      EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_faxtray.png"));
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::Click(GetDlgItem(rx, IDC_FAX_TRAY_BUTTON));
    // The sheet's OK applies the pages to the stored blocks, which are checked after WithSheet
    // returns.
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  // Only Tray1 switched to Inch (0), and only Tray1's APS became enabled (0).
  EXPECT_EQ(g_storedBlockB[40], 0);  // Tray1 Inch
  for (int i = 1; i < 5; ++i) EXPECT_EQ(g_storedBlockB[40 + i], 1) << i;
  EXPECT_EQ(g_storedBlockB[48], 0);  // Tray1 APS enabled
  EXPECT_EQ(g_storedBlockB[49], 1);
  EXPECT_EQ(g_storedBlockA[65] & 0x1F, 0x01);
}

// Without the FNIC kit the e-mail choice is disabled; starting from OFF (mode 2) with a direct
// number of length 0, choosing a forwarding mode opens Forward Location, and Cancel restores OFF.
TEST_F(SettingsUi, ForwardLocationAsksForADestinationAndCancelRestoresTheMode) {
  LoadMachine(Machine{.fnic = false});
  g_storedBlockA[65] = static_cast<BYTE>((g_storedBlockA[65] & ~0x60) | 0x40);  // OFF(4)
  // C[1227] 0x10 marks the direct number form, and C[1226] 0 gives it no digits.
  g_storedBlockC[1227] = 0x10, g_storedBlockC[1226] = 0;                         // no number
  WithSheet([&](HWND sheet) {
    HWND rx = OpenPage(sheet, "RX Operation");
    ui::OnDialog("Forward Location", [](HWND dialog) { ui::Click(GetDlgItem(dialog, IDCANCEL)); });
    ui::Click(GetDlgItem(rx, IDC_FORWARD_ON3));
    EXPECT_EQ(ui::CheckState(GetDlgItem(rx, IDC_FORWARD_OFF)), BST_CHECKED);
    EXPECT_EQ(ui::CheckState(GetDlgItem(rx, IDC_FORWARD_ON3)), BST_UNCHECKED);

    ui::OnDialog("Forward Location", [](HWND dialog) {
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_FORWARD_EMAIL)));
      EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_FORWARD_LABEL)), "&Phone Number:");
      // An empty number is refused and focus returns to the number field.
      ui::ExpectMessageBox(IDOK, "Phone number must be specified !");
      ui::Click(GetDlgItem(dialog, IDOK));
      HWND number = GetDlgItem(dialog, IDC_FORWARD_NUMBER);
      EXPECT_TRUE(ui::HasFocus(number));
      // The field takes digits only, so "0123x456" stores 7 digits.
      ui::Type(number, "0123x456");
      EXPECT_EQ(ui::Text(number), "0123456");
      EXPECT_TRUE(ui::RenderToPng(dialog, MFP_BIN_DIR "/settingsui_forward.png"));
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::Click(GetDlgItem(rx, IDC_FORWARD_ON_PRINT));
    EXPECT_EQ(ui::CheckState(GetDlgItem(rx, IDC_FORWARD_ON_PRINT)), BST_CHECKED);
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  // ON_PRINT is stored as mode 1 in bits 5 and 6 of A[65].
  EXPECT_EQ((g_storedBlockA[65] >> 5) & 3, 1);
  EXPECT_EQ(g_storedBlockC[1227], 0x10);
  EXPECT_EQ(g_storedBlockC[1226], 7);
  EXPECT_EQ(g_storedBlockC[1228], 0x10);  // '0' low, '1' high: two digits a byte
}

TEST_F(SettingsUi, ForwardLocationByEmailIsChecked) {
  g_storedBlockA[65] = static_cast<BYTE>((g_storedBlockA[65] & ~0x60) | 0x40);
  WithSheet([&](HWND sheet) {
    HWND rx = OpenPage(sheet, "RX Operation");
    ui::OnDialog("Forward Location", [](HWND dialog) {
      ui::Click(GetDlgItem(dialog, IDC_FORWARD_EMAIL));
      EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_FORWARD_LABEL)), " A&ddress:");
      EXPECT_TRUE(ui::IsVisible(GetDlgItem(dialog, IDC_FORWARD_ADDRESS)));
      EXPECT_FALSE(ui::IsVisible(GetDlgItem(dialog, IDC_FORWARD_NUMBER)));
      HWND address = GetDlgItem(dialog, IDC_FORWARD_ADDRESS);
      SetWindowTextA(address, "");
      ui::ExpectMessageBox(IDOK, "E-Mail address  must be specified !");
      ui::Click(GetDlgItem(dialog, IDOK));
      ui::Type(address, "nobody");
      ui::ExpectMessageBox(IDOK, "E-Mail address is invalid !\n\nExample : someone@example.com");
      ui::Click(GetDlgItem(dialog, IDOK));
      EXPECT_TRUE(ui::HasFocus(address));
      SetWindowTextA(address, "");
      ui::Type(address, "nobody@example.org");
      ui::Click(GetDlgItem(dialog, IDOK));
    });
    ui::Click(GetDlgItem(rx, IDC_FORWARD_ON3));
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  // The e-mail form is stored as 0x11 with a length of 18, followed by the address's bytes
  // unpacked from C[1228].
  EXPECT_EQ(g_storedBlockC[1227], 0x11);
  EXPECT_EQ(g_storedBlockC[1226], 18);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g_storedBlockC + 1228), 18), "nobody@example.org");
}

}  // namespace
