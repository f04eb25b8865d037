// The "Utility Setting" sheet: which pages each machine offers, one field
// per page changed at its limit (only that field's bits change in the
// stored blocks) and past it (refused with the page's message, nothing
// stored), Cancel, OK over two pages, and the pages' own rules.
#include <algorithm>
#include <functional>

#include "fixture.h"
#include "settingsui_ids.h"
#include "user/commctrl.h"
#include "user/controls.h"

namespace {

// The full tab list in the order the sheet shows it, for a machine with every kit; tests compare
// whole vectors, so both the order and the exact titles matter.
const std::vector<std::string> kAllPages = {
    "Machine Setting",   "Paper source",      "Copy Setting(1)",    "Copy Setting(2)",
    "TX Operation",      "RX Operation",      "Communication/Report", "E-Mail Setting(1)",
    "E-Mail Setting(2)", "NetWork I-FAX/Scan", "Network Printer",   "Scanner Setting"};

// Keeps the order of kAllPages and drops each title found in `missing`; a title in `missing` that
// is not in kAllPages has no effect.
std::vector<std::string> PagesWithout(const std::vector<std::string>& missing) {
  std::vector<std::string> pages;
  for (const std::string& page : kAllPages)
    if (std::find(missing.begin(), missing.end(), page) == missing.end()) pages.push_back(page);
  return pages;
}

// The pages that disappear when the machine has no fnic kit, as the cases in MachineCases expect.
const std::vector<std::string> kFnicPages = {"E-Mail Setting(1)", "E-Mail Setting(2)", "NetWork I-FAX/Scan",
                                             "Scanner Setting"};

// Each machine configuration (with and without the document feeder, the
// fax, network and printer kits, each region) and the pages it offers.
struct MachineCase {
  Machine machine;
  // The exact tab titles, in order, that TabTitles must return for `machine`.
  std::vector<std::string> pages;
};

// Five configurations, each with a different region from 0 to 4. The third has neither fnic nor
// document feeder, so it drops the fnic pages and "Copy Setting(2)" together; the fourth drops
// only "Copy Setting(2)" for the missing feeder; the fifth keeps every page without the PCL NIC
// kit, whose printer fields are only disabled.
std::vector<MachineCase> MachineCases() {
  std::vector<std::string> withoutFnicAndAdf = kFnicPages;
  withoutFnicAndAdf.push_back("Copy Setting(2)");
  return {
      {Machine{}, kAllPages},
      {Machine{.fnic = false, .region = 1}, PagesWithout(kFnicPages)},
      {Machine{.adf = false, .fnic = false, .pclNic = false, .optionTrays = 0, .multiBypass = false, .region = 2},
       PagesWithout(withoutFnicAndAdf)},
      {Machine{.adf = false, .optionTrays = 3, .region = 3}, PagesWithout({"Copy Setting(2)"})},
      {Machine{.pclNic = false, .optionTrays = 2, .shift = true, .region = 4}, kAllPages},
  };
}

// Each configuration is loaded fresh, and Cancel must leave the blocks byte for byte as they were
// before the sheet opened.
TEST_F(SettingsUi, TheSheetOffersThePagesOfTheMachineAndCancelKeepsTheBlocks) {
  for (const MachineCase& c : MachineCases()) {
    LoadMachine(c.machine);
    const Blocks before = StoredNow();
    const INT_PTR result = WithSheet([&](HWND sheet) {
      EXPECT_EQ(ui::Text(sheet), "Utility Setting");
      EXPECT_EQ(TabTitles(sheet), c.pages);
      EXPECT_EQ(ui::CurrentPageIndex(sheet), 0);
      for (size_t i = 0; i < c.pages.size(); ++i) {
        EXPECT_TRUE(ui::SelectPage(sheet, static_cast<int>(i))) << c.pages[i];
        EXPECT_NE(ui::CurrentPage(sheet), nullptr);
      }
      ui::Click(GetDlgItem(sheet, IDCANCEL));
    });
    // Closing with Cancel alone, with nothing applied, makes ShowUtilitySetting return 0.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(StoredNow() == before) << "region " << int(c.machine.region);
  }
}

// One field of each page: what to set up, what to do on the page at the
// field's limit, where that lands in the blocks, and what to do past it
// with the message the page then shows.
struct FieldCase {
  const char* page;
  std::function<void()> prepare;  // on the stored blocks, before the sheet opens
  std::function<void(HWND page)> atLimit;
  SettingsBlockId block;
  int offset;
  Bytes expected;  // the bytes from `offset` after the change
  std::function<void(HWND page)> pastLimit;
  const char* message;  // shown on Apply after pastLimit; null: the page refuses nothing
};

// Any id other than kBlockA or kBlockB maps to block C.
BYTE* Block(SettingsBlockId id) { return id == kBlockA ? g_storedBlockA : id == kBlockB ? g_storedBlockB : g_storedBlockC; }

// The helper lambdas capture the control id and the text by value, so the closures they return
// stay valid in the vector after FieldCases returns.
std::vector<FieldCase> FieldCases() {
  auto retype = [](int id, std::string text) {
    return [id, text](HWND page) {
      HWND field = GetDlgItem(page, id);
      SetWindowTextA(field, "");
      ui::Type(field, text);
    };
  };
  // A scroll bar stops at its end: one more step past it changes nothing.
  auto scrollToEnd = [](int id) {
    return [id](HWND page) {
      ui::Scroll(GetDlgItem(page, id), SB_RIGHT);
      ui::Scroll(GetDlgItem(page, id), SB_LINERIGHT);
    };
  };
  auto click = [](int id) { return [id](HWND page) { ui::Click(GetDlgItem(page, id)); }; };
  // Worked example: 64 'a's with "@x.yz" over positions 10 to 14 give a 64-character address. The
  // case types 65 characters, and the expected block is the length byte 64 followed by those first
  // 64, so the trailing "b" must not be stored. The case's memset clears 65 bytes at 218 for the
  // same length byte plus 64 characters.
  std::string address64(64, 'a');
  address64.replace(10, 5, "@x.yz");
  const std::string emailBytes = std::string(1, char{64}) + address64;
  const Bytes email(emailBytes.begin(), emailBytes.end());
  return {
      {"Machine Setting", [] { g_storedBlockB[36] = 100; }, scrollToEnd(IDC_ENERGY_SAVING), kBlockB, 36, {240}, nullptr,
       nullptr},
      {"Paper source", [] { g_storedBlockB[45] = 1, g_storedBlockB[260] = 200, g_storedBlockB[261] = 0; },
       retype(IDC_CUSTOM_X, "432"), kBlockB, 260, {432 & 0xFF, 432 >> 8}, retype(IDC_CUSTOM_X, "433"),
       "Invalid value : must be within 140 to 432 !"},
      {"Copy Setting(1)", [] { g_storedBlockB[31] = 10; }, retype(IDC_MARGIN, "20"), kBlockB, 31, {20},
       retype(IDC_MARGIN, "21"), "Invalid value : must be within 0 to 20 !"},
      {"Copy Setting(2)", [] { g_storedBlockB[23] = 0; }, click(IDC_COPY_MANUAL), kBlockB, 23, {2}, nullptr, nullptr},
      {"TX Operation", [] { g_storedBlockA[64] = static_cast<BYTE>((g_storedBlockA[64] & ~0x38) | (1 << 3)); },
       scrollToEnd(IDC_SCAN_CONTRAST), kBlockA, 64, {}, nullptr, nullptr},
      {"RX Operation",
       [] {
         // The stored state the RX case starts from: offset 626 holds 4, 627 holds 0xE0, 628 to
         // 631 hold the digits "1234", and the two time pairs follow at 632 and 634. Typing hour
         // 23 turns the pair at 632 from 0x00 0x50 into 0x00 0xB8; 0x50 is 10 × 8 and 0xB8 is 23 ×
         // 8.
         g_storedBlockA[64] |= 0x80;  // Memory RX ON
         g_storedBlockA[65] = static_cast<BYTE>((g_storedBlockA[65] & ~0x60) | 0x40);  // forward OFF(4)
         const BYTE c[] = {4, 0xE0, '1', '2', '3', '4', 0x00, 0x50, 0x00, 0x90};  // 10:00 and 18:00
         std::memcpy(g_storedBlockC + 626, c, sizeof c);
       },
       retype(IDC_ON_HOUR, "23"), kBlockC, 632, {0x00, 0xB8}, retype(IDC_ON_HOUR, "24"),
       "Invalid value : must be within 0 to 23 !"},
      {"Communication/Report",
       [] {
         g_storedBlockA[6] |= 0x40;  // PBX
         // A length byte followed by the digits. Typing "99999" is expected to store only four
         // nines with length 4, and an empty field is refused as not an integer.
         const BYTE prefix[] = {2, '1', '2', 0, 0};
         std::memcpy(g_storedBlockC + 670, prefix, sizeof prefix);
       },
       retype(IDC_PREFIX, "99999"), kBlockC, 670, {4, '9', '9', '9', '9'}, retype(IDC_PREFIX, ""),
       "'' is not a valid integer value !"},
      {"E-Mail Setting(1)", [] { std::memset(g_storedBlockC + 218, 0, 65); }, retype(IDC_EMAIL_ADDRESS, address64 + "b"),
       kBlockC, 218, email, retype(IDC_EMAIL_ADDRESS, "nobody"),
       "E-Mail address is invalid !\n\nExample : someone@example.com"},
      {"E-Mail Setting(2)", [] { g_storedBlockC[751] = 5; }, retype(IDC_RECEPTION_MINUTES, "60"), kBlockC, 751, {60},
       retype(IDC_RECEPTION_MINUTES, "61"), "Invalid value : must be within 1 to 60 !"},
      {"NetWork I-FAX/Scan", [] { g_storedBlockC[749] = 30; }, retype(IDC_SERVER_TIMEOUT, "120"), kBlockC, 749, {120},
       retype(IDC_SERVER_TIMEOUT, "121"), "Invalid value : must be within 5 to 120 !"},
      {"Network Printer",
       [] {
         g_storedBlockB[411] = 2;  // Specify IP address
         std::memset(g_storedBlockB + 68, 0, 4);
       },
       [](HWND page) { ui::Type(GetDlgItem(page, IDC_IP_ADDRESS), "255.255.255.255"); }, kBlockB, 68,
       {255, 255, 255, 255}, nullptr, nullptr},
      {"Scanner Setting", [] { g_storedBlockA[70] = static_cast<BYTE>(g_storedBlockA[70] & ~0x18); },
       click(IDC_SCAN_600), kBlockA, 70, {}, nullptr, nullptr},
  };
}

// The bits of byte `offset` that the case's field owns: whole bytes except
// for the bit fields named here.
BYTE FieldMask(const FieldCase& c) {
  // TX contrast owns bits 3 to 5 (0x38) and the scan resolution owns bits 3 and 4 (0x18) of their
  // bytes; every other case owns whole bytes.
  if (std::string(c.page) == "TX Operation") return 0x38;
  if (std::string(c.page) == "Scanner Setting") return 0x18;
  return 0xFF;
}

// Runs every field case on every configuration that offers its page, so the refused and accepted
// paths are checked against each region's blocks.
TEST_F(SettingsUi, OneFieldPerPageAtItsLimitChangesOnlyItsBitsAndPastItIsRefused) {
  for (const MachineCase& m : MachineCases()) {
    for (const FieldCase& c : FieldCases()) {
      const auto& pages = m.pages;
      if (std::find(pages.begin(), pages.end(), c.page) == pages.end()) continue;
      // Without the PCL NIC kit the printer's addresses cannot be edited.
      if (std::string(c.page) == "Network Printer" && !m.machine.pclNic) continue;
      SCOPED_TRACE(std::string(c.page) + ", region " + std::to_string(m.machine.region));
      LoadMachine(m.machine);
      // prepare runs after LoadMachine, so the foreign-bit fill and the model pass cannot
      // overwrite the case's starting values; `before` is taken only after that.
      c.prepare();
      const Blocks before = StoredNow();

      // Past the limit first: Apply shows the message and stores nothing.
      if (c.pastLimit) {
        const INT_PTR refused = WithSheet([&](HWND sheet) {
          HWND page = OpenPage(sheet, c.page);
          ASSERT_NE(page, nullptr);
          c.pastLimit(page);
          // The expected message box is registered before Apply, since Apply raises it. The page
          // must stay current and the sheet must close with 0 without touching the blocks.
          if (c.message) ui::ExpectMessageBox(IDOK, c.message, "Local Setup - RIMO");
          ui::Click(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));
          if (c.message) {
            EXPECT_EQ(ui::CurrentPage(sheet), page);
          }
          ui::Click(GetDlgItem(sheet, IDCANCEL));
        });
        if (c.message) {
          EXPECT_EQ(refused, 0);
          EXPECT_TRUE(StoredNow() == before);
        }
        // The blocks are reloaded and prepared again, so the accepted run starts from the same
        // state as `before`.
        LoadMachine(m.machine);
        c.prepare();
      }

      // Apply followed by Cancel is expected to return 1, unlike the Cancel-only run, because
      // Apply has already stored a change.
      const INT_PTR applied = WithSheet([&](HWND sheet) {
        HWND page = OpenPage(sheet, c.page);
        ASSERT_NE(page, nullptr);
        c.atLimit(page);
        ui::Click(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));
        ui::Click(GetDlgItem(sheet, IDCANCEL));
      });
      EXPECT_EQ(applied, 1);
      const Blocks after = StoredNow();
      const BYTE mask = FieldMask(c);
      // Cases with an empty `expected` still allow the one masked byte at `offset`; the TX and
      // Scanner checks below then check its value.
      const int span = c.expected.empty() ? 1 : static_cast<int>(c.expected.size());
      // Indexing by block id assumes kBlockA, kBlockB and kBlockC are 0, 1 and 2 in that order.
      const Bytes* pairs[3][2] = {{&before.a, &after.a}, {&before.b, &after.b}, {&before.c, &after.c}};
      for (int id = kBlockA; id <= kBlockC; ++id) {
        const Bytes& was = *pairs[id][0];
        const Bytes& now = *pairs[id][1];
        for (size_t i = 0; i < was.size(); ++i) {
          // Outside the field every bit must be unchanged; inside it, only the bits in the mask
          // may differ. This catches a write that strays into the fill pattern from LoadMachine.
          const bool inField = id == c.block && static_cast<int>(i) >= c.offset && static_cast<int>(i) < c.offset + span;
          const BYTE allowed = inField ? mask : 0;
          EXPECT_EQ(was[i] & ~allowed, now[i] & ~allowed) << "block " << id << " byte " << i;
        }
      }
      for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(Block(c.block)[c.offset + i], c.expected[i]) << i;
      if (std::string(c.page) == "TX Operation") {
        // Prepare put 1 in bits 3 to 5; scrolling to the end must leave 4 there.
        EXPECT_EQ((g_storedBlockA[64] >> 3) & 7, 4);
      }
      if (std::string(c.page) == "Scanner Setting") {  // 600 DPI is bits 01
        EXPECT_EQ((g_storedBlockA[70] >> 3) & 3, 1);
      }
    }
  }
}

// With Automatic chosen, 100 is accepted and stored in offset 260 although it is below the custom
// minimum of 140. Once Custom is chosen, the same text is refused on Apply and when changing page;
// focus goes back to the field and offset 45 stays 0.
TEST_F(SettingsUi, CustomSizeIsCheckedOnlyWhenCustomIsChosen) {
  g_storedBlockB[45] = 0;  // Automatic
  g_storedBlockB[260] = 200, g_storedBlockB[261] = 0;
  WithSheet([&](HWND sheet) {
    HWND page = OpenPage(sheet, "Paper source");
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(page, IDC_CUSTOM_X)));
    SetDlgItemTextA(page, IDC_CUSTOM_X, "100");
    ui::Click(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));  // accepted
    EXPECT_EQ(g_storedBlockB[260], 100);
    ui::Click(GetDlgItem(page, IDC_MP_CUSTOM));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(page, IDC_CUSTOM_X)));
    ui::ExpectMessageBox(IDOK, "Invalid value : must be within 140 to 432 !");
    ui::Click(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(page, IDC_CUSTOM_X)));
    EXPECT_EQ(g_storedBlockB[45], 0);
    // Leaving the page is refused as well.
    ui::ExpectMessageBox(IDOK, "Invalid value : must be within 140 to 432 !");
    EXPECT_FALSE(ui::SelectPage(sheet, 0));
    ui::Click(GetDlgItem(sheet, IDCANCEL));
  });
  EXPECT_EQ(g_storedBlockB[45], 0);
}

// A three-digit password is refused and leaves the flag byte at 0xE0. After that, a four-digit
// password with all four time fields empty is stored as 0x20 and the ASCII digits "0042" at 628.
TEST_F(SettingsUi, ClearingTheTimesStoresThatNeitherIsSetAndAShortPasswordIsRefused) {
  g_storedBlockA[64] |= 0x80;
  g_storedBlockA[65] = static_cast<BYTE>((g_storedBlockA[65] & ~0x60) | 0x40);
  const BYTE c[] = {4, 0xE0, '1', '2', '3', '4', 0x00, 0x50, 0x00, 0x90};
  std::memcpy(g_storedBlockC + 626, c, sizeof c);
  WithSheet([&](HWND sheet) {
    HWND page = OpenPage(sheet, "RX Operation");
    // The RX password field must carry ES_PASSWORD so the digits are masked.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(page, IDC_RX_PASSWORD), GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
    SetDlgItemTextA(page, IDC_RX_PASSWORD, "123");
    ui::ExpectMessageBox(IDOK, "Invalid password : must be within 0000 to 9999 !");
    ui::Click(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW));
    EXPECT_EQ(g_storedBlockC[627], 0xE0);
    SetDlgItemTextA(page, IDC_RX_PASSWORD, "0042");
    for (int id : {IDC_ON_HOUR, IDC_ON_MINUTE, IDC_OFF_HOUR, IDC_OFF_MINUTE}) SetDlgItemTextA(page, id, "");
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(g_storedBlockC[627], 0x20);  // a password, neither time
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g_storedBlockC + 628), 4), "0042");
}

// SB_PAGERIGHT moves energy saving from 100 to 110. OK alone must store both this change and the
// margin change made on another page.
TEST_F(SettingsUi, OkStoresEveryChangedPageBeforeClosing) {
  g_storedBlockB[36] = 100;
  g_storedBlockB[31] = 10;
  const INT_PTR result = WithSheet([&](HWND sheet) {
    HWND machine = OpenPage(sheet, "Machine Setting");
    ui::Scroll(GetDlgItem(machine, IDC_ENERGY_SAVING), SB_PAGERIGHT);
    EXPECT_EQ(ui::Text(GetDlgItem(machine, IDC_ENERGY_SAVING_LABEL)), "110 min");
    HWND copy = OpenPage(sheet, "Copy Setting(1)");
    SetDlgItemTextA(copy, IDC_MARGIN, "7");
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_storedBlockB[36], 110);
  EXPECT_EQ(g_storedBlockB[31], 7);
}

// The paper priority list follows the installed trays and Multi-Bypass,
// and Multi-Bypass goes back to the block as 21 wherever it sits.
TEST_F(SettingsUi, PaperPriorityListFollowsTheTraysAndKeepsMultiBypass) {
  struct Case {
    BYTE trays;
    bool bypass;
    int length;
  };
  // Worked example: with 2 trays and no Multi-Bypass, installed is 1, the list has 18 items ending
  // in "Tray 2", and choosing the last item stores 16 + 1 = 17. With Multi-Bypass the last item
  // always stores 21.
  for (const Case& c : {Case{0, true, 18}, Case{3, true, 20}, Case{5, true, 22}, Case{2, false, 18}}) {
    const int installed = c.trays == 0 ? 0 : c.trays - 1;
    LoadMachine(Machine{.optionTrays = c.trays, .multiBypass = c.bypass});
    // Byte 22 holds the priority index; 6 must appear as the list's selection.
    g_storedBlockB[22] = 6;
    WithSheet([&](HWND sheet) {
      HWND page = OpenPage(sheet, "Copy Setting(1)");
      HWND list = GetDlgItem(page, IDC_PAPER_PRIORITY);
      const auto items = ui::Items(list);
      ASSERT_EQ(static_cast<int>(items.size()), c.length);
      EXPECT_EQ(items.back(), c.bypass ? "Multi-Bypass" : "Tray " + std::to_string(installed + 1));
      EXPECT_EQ(ui::Selection(list), 6);
      ui::Choose(list, c.length - 1);
      ui::Click(GetDlgItem(sheet, IDOK));
    });
    EXPECT_EQ(g_storedBlockB[22], c.bypass ? 21 : 16 + installed) << int(c.trays);
  }
}

// The machine has no feeder, no fnic and no PCL NIC, and has shift. With offsets 54 = 1 and 37 =
// 0, Auto Shut Off is shown disabled but checked at 30 min, and OK writes 30 back into 37.
TEST_F(SettingsUi, EnableRulesFollowTheMachine) {
  LoadMachine(Machine{.adf = false, .fnic = false, .pclNic = false, .shift = true});
  g_storedBlockB[54] = 1;  // the administrator turned Auto Shut Mode off
  g_storedBlockB[37] = 0;  // and Auto Shut Off is off
  const INT_PTR result = WithSheet([&](HWND sheet) {
    HWND machine = OpenPage(sheet, "Machine Setting");
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(machine, IDC_ADF_MODE1)));
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(machine, IDC_AUTO_SHUT_OFF)));
    EXPECT_EQ(ui::CheckState(GetDlgItem(machine, IDC_AUTO_SHUT_OFF)), BST_CHECKED);
    EXPECT_EQ(ui::Text(GetDlgItem(machine, IDC_AUTO_SHUT_OFF_LABEL)), "30 min");
    ui::Click(GetDlgItem(machine, IDC_AUTO_RESET));
    const bool resetOn = ui::CheckState(GetDlgItem(machine, IDC_AUTO_RESET)) == BST_CHECKED;
    // Clicking toggles Auto Reset, so the expected item count is taken from the state after the
    // click: 6 times when on, 1 when off.
    EXPECT_EQ(ui::Items(GetDlgItem(machine, IDC_AUTO_RESET_TIME)).size(), resetOn ? 6u : 1u);
    HWND tx = OpenPage(sheet, "TX Operation");
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(tx, IDC_ADF_TX)));
    EXPECT_EQ(ui::CheckState(GetDlgItem(tx, IDC_MEMORY_TX)), BST_CHECKED);
    HWND printer = OpenPage(sheet, "Network Printer");
    for (int id : {IDC_DHCP, IDC_SPECIFY_IP, IDC_IP_ADDRESS}) EXPECT_FALSE(ui::IsEnabled(GetDlgItem(printer, id)));
    ui::Click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_storedBlockB[37], 30);
}

TEST_F(SettingsUi, PasswordFieldsShowNoDigits) {
  // A length byte of 6 followed by the six characters.
  std::memcpy(g_storedBlockC + 434, "\x06sesame", 7);  // POP3 password
  WithSheet([&](HWND sheet) {
    HWND page = OpenPage(sheet, "E-Mail Setting(2)");
    HWND field = GetDlgItem(page, IDC_POP3_PASSWORD);
    EXPECT_EQ(GetWindowLongA(field, GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
    // The picture shows the mask; the field still holds the text.
    const std::string png = std::string(MFP_BIN_DIR) + "/settingsui_pop3.png";
    // The PNG is written beside the binaries; the field text is read afterwards to check the
    // masked picture did not change it.
    EXPECT_TRUE(ui::RenderToPng(page, png.c_str()));
    EXPECT_EQ(ui::Text(field), "sesame");
    ui::Click(GetDlgItem(sheet, IDCANCEL));
  });
}

TEST_F(SettingsUi, EveryPageRendersToPng) {
  WithSheet([&](HWND sheet) {
    const auto titles = TabTitles(sheet);
    for (size_t i = 0; i < titles.size(); ++i) {
      ASSERT_TRUE(ui::SelectPage(sheet, static_cast<int>(i)));
      // One file per tab index, so each page's picture is kept separately.
      const std::string path = std::string(MFP_BIN_DIR) + "/settingsui_page" + std::to_string(i) + ".png";
      EXPECT_TRUE(ui::RenderToPng(sheet, path.c_str())) << titles[i];
    }
    ui::Click(GetDlgItem(sheet, IDCANCEL));
  });
}

}  // namespace
