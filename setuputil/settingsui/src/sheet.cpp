// The "Utility Setting" property sheet: one page per settings record that
// the machine configuration offers. A page decodes its record from the
// stored blocks when it is created, keeps the record in step with its
// controls, checks it when the user leaves the page or applies, and
// encodes it into the stored blocks on Apply and OK. Cancel writes nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls.h"
#include "dialogs.h"
#include "mfpsetup_ids.h"
#include "settings_ids.h"
#include "settingsui/settingsui.h"
#include "settingsui_ids.h"
#include "setupdir/dial_text.h"
#include "setupdir/filters.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setupsettings/model.h"
#include "setupsettings/config.h"
#include "user/commctrl.h"
#include "user/prsht.h"

namespace settingsui {
namespace {

// Each value indexes kPages, SheetState::changed and SheetState::contexts, and is added to
// IDS_PAGE_FIRST for the page title, so the order here must match the rows of kPages.
enum PageKind : int {
  kMachine,
  kPaper,
  kCopy1,
  kCopy2,
  kTx,
  kRx,
  kComm,
  kEmail1,
  kEmail2,
  kIfax,
  kPrinter,
  kScanner,
  kPageKinds
};

struct SheetState;

// One context exists per page kind. It travels to PageProc through the PROPSHEETPAGE lParam and is
// then kept in the page's DWLP_USER slot. While `loading` is set, OnCommand and OnScroll ignore
// notifications, so control updates made by the code itself are not taken as user edits.
struct PageContext {
  SheetState* sheet;
  PageKind kind;
  bool loading;  // controls are being set from the record
};

// Lives on ShowUtilitySetting's stack for the whole modal run of the sheet. Every page reads and
// writes its own record in `model` through the PageContext pointers into this object.
struct SheetState {
  SettingsModel model;
  BYTE adminAutoShutMode;  // the administrator's Auto Shut Mode, for "Machine Setting"
  DWORD adminPassword;     // the administration password, for "Network Printer"
  // Set by MarkChanged, or by a page's own dialog that ends with OK. On Apply, only pages whose
  // flag is set are checked and stored; the flag is cleared once the page is stored.
  bool changed[kPageKinds];
  // Indexed by PageKind, not by position in the sheet, so entries for pages the configuration does
  // not offer stay zeroed and unused.
  PageContext contexts[kPageKinds];
};

// Bundles the three global blocks for the codecs that need more than one. Pages whose records live
// in a single block pass that block directly.
SettingsBlocks StoredBlocks() { return SettingsBlocks{g_storedBlockA, g_storedBlockB, g_storedBlockC}; }

const MachineConfiguration& Config() { return g_machineConfig; }

// ---- "Machine Setting" -----------------------------------------------------------

constexpr int kResetTimes = 6;
constexpr int kLanguages = 19;
// Scroll ranges, in minutes, for the energy-saving and auto shut-off bars. EnableMachine also
// shows both values in minutes.
constexpr int kEnergyMin = 1, kEnergyMax = 240;
constexpr int kShutOffMin = 15, kShutOffMax = 240;
constexpr int kShutOffDefault = 30;

// Decodes a whole AdminSetting only to take its Auto Shut Mode. This runs when the Machine page
// loads and again each time that page becomes active.
void ReadAdminAutoShutMode(SheetState* s) {
  AdminSetting admin;
  DecodeAdminSetting(&admin, StoredBlocks());
  s->adminAutoShutMode = admin.autoShutMode;
}

// Without the administrator's Auto Shut Mode the machine always shuts off.
void ForceAutoShutOff(SheetState* s) {
  MachineSetting& m = s->model.machine;
  // With Auto Shut Mode on, the record is left alone. With it off, a record whose auto shut-off is
  // off is switched on at kShutOffDefault minutes (30). A shut-off that is already on keeps its
  // own time.
  if (s->adminAutoShutMode) return;
  if (!m.autoShutOffOn) {
    m.autoShutOffOn = 1;
    m.autoShutOffTime = kShutOffDefault;
  }
}

// Fills the IDS_VALUE_UNIT format with the number and the minutes word; snprintf cuts anything
// longer than the 64-byte buffer.
void MinutesLabel(HWND page, int id, int minutes) {
  char text[64];
  std::snprintf(text, sizeof text, SetupText(IDS_VALUE_UNIT), minutes, SetupText(IDS_MINUTES));
  SetItemText(page, id, text);
}

// Rebuilds the reset-time combo from the record. With auto reset off, the combo holds only the
// "disable" entry. With it on, it holds the kResetTimes entries, whose strings follow
// IDS_RESET_30_SEC.
void FillResetList(HWND page, const MachineSetting& m) {
  ResetCombo(page, IDC_AUTO_RESET_TIME);
  if (!m.autoResetOn) {
    AddComboItem(page, IDC_AUTO_RESET_TIME, SetupText(IDS_RESET_DISABLE));
    SelectComboItem(page, IDC_AUTO_RESET_TIME, 0);
    return;
  }
  for (int i = 0; i < kResetTimes; ++i) AddComboItem(page, IDC_AUTO_RESET_TIME, SetupText(IDS_RESET_30_SEC + i));
  // A stored time outside the list selects the first entry instead. For example, autoResetTime 9
  // selects entry 0, while 3 selects entry 3.
  SelectComboItem(page, IDC_AUTO_RESET_TIME, m.autoResetTime < kResetTimes ? m.autoResetTime : 0);
}

// Decoding comes first because ForceAutoShutOff needs both the machine record and the freshly read
// administrator mode.
void LoadMachine(SheetState* s) {
  DecodeMachineSetting(&s->model.machine, StoredBlocks());
  ReadAdminAutoShutMode(s);
  ForceAutoShutOff(s);
}

void ShowMachine(HWND page, SheetState* s) {
  const MachineSetting& m = s->model.machine;
  SetChecked(page, IDC_AUTO_RESET, m.autoResetOn);
  FillResetList(page, m);
  SetScroll(page, IDC_ENERGY_SAVING, kEnergyMin, kEnergyMax, static_cast<int>(m.energySaving));
  SetChecked(page, IDC_AUTO_SHUT_OFF, m.autoShutOffOn);
  SetScroll(page, IDC_AUTO_SHUT_OFF_TIME, kShutOffMin, kShutOffMax, m.autoShutOffTime);
  SetRadio(page, IDC_ADF_MODE1, 2, m.adfDensityMode);
  SetScroll(page, IDC_PRINT_DENSITY, 0, 4, m.printDensity);
  SetScroll(page, IDC_LCD_CONTRAST, 0, 3, m.lcdContrast);
  SetRadio(page, IDC_VOLUME_HIGH, 3, m.buzzerVolume);
  ResetCombo(page, IDC_LANGUAGE);
  // Only languages whose bit is set in languageMask are listed, so combo positions and language
  // numbers differ. For example, with mask bits 0, 2 and 5 the combo holds three items, and
  // language 5 sits at position 2.
  int selected = -1, position = 0;
  for (int n = 0; n < kLanguages; ++n) {
    if (!(m.languageMask & (1u << n))) continue;
    AddComboItem(page, IDC_LANGUAGE, SetupText(IDS_LANGUAGE_FIRST + n));
    if (n == m.language) selected = position;
    ++position;
  }
  // A stored language the machine does not offer stays as it is until the
  // user chooses one.
  SelectComboItem(page, IDC_LANGUAGE, selected);
  SetRadio(page, IDC_INITIAL_FAX, 2, m.initialMode);
}

void CollectMachine(HWND page, SheetState* s) {
  MachineSetting& m = s->model.machine;
  // The reset time is read only while auto reset is on. When it is off the list holds just the
  // "disable" entry, and reading index 0 from it would overwrite the stored time.
  m.autoResetOn = Checked(page, IDC_AUTO_RESET);
  if (m.autoResetOn) {
    const int time = ComboSelection(page, IDC_AUTO_RESET_TIME);
    if (time >= 0 && time < kResetTimes) m.autoResetTime = static_cast<BYTE>(time);
  }
  m.energySaving = static_cast<DWORD>(ScrollPosition(page, IDC_ENERGY_SAVING));
  m.autoShutOffOn = Checked(page, IDC_AUTO_SHUT_OFF);
  m.autoShutOffTime = ScrollPosition(page, IDC_AUTO_SHUT_OFF_TIME);
  if (const int i = RadioIndex(page, IDC_ADF_MODE1, 2); i >= 0) m.adfDensityMode = static_cast<BYTE>(i);
  m.printDensity = static_cast<BYTE>(ScrollPosition(page, IDC_PRINT_DENSITY));
  m.lcdContrast = static_cast<BYTE>(ScrollPosition(page, IDC_LCD_CONTRAST));
  if (const int i = RadioIndex(page, IDC_VOLUME_HIGH, 3); i >= 0) m.buzzerVolume = static_cast<BYTE>(i);
  const int chosen = ComboSelection(page, IDC_LANGUAGE);
  // Maps a combo position back to a language number by walking the same mask. With mask bits 0, 2
  // and 5, position 1 gives language 2. A selection of -1 leaves the stored language unchanged.
  for (int n = 0, position = 0; chosen >= 0 && n < kLanguages; ++n) {
    if (!(m.languageMask & (1u << n))) continue;
    if (position++ == chosen) m.language = static_cast<BYTE>(n);
  }
  if (const int i = RadioIndex(page, IDC_INITIAL_FAX, 2); i >= 0) m.initialMode = static_cast<BYTE>(i);
}

// Runs after every load, edit and scroll. It redraws the minute labels from the record and enables
// controls according to the record and the configuration.
void EnableMachine(HWND page, const SheetState* s) {
  const MachineSetting& m = s->model.machine;
  MinutesLabel(page, IDC_ENERGY_SAVING_LABEL, static_cast<int>(m.energySaving));
  // The checkbox is greyed out without the administrator's Auto Shut Mode. Together with
  // ForceAutoShutOff, this keeps auto shut-off on in that case.
  EnableItem(page, IDC_AUTO_SHUT_OFF, s->adminAutoShutMode != 0);
  EnableItem(page, IDC_AUTO_SHUT_OFF_TIME, m.autoShutOffOn != 0);
  if (m.autoShutOffOn)
    MinutesLabel(page, IDC_AUTO_SHUT_OFF_LABEL, m.autoShutOffTime);
  else
    SetItemText(page, IDC_AUTO_SHUT_OFF_LABEL, SetupText(IDS_RESET_DISABLE));
  // The two ADF density radios work only when the configuration has an ADF.
  EnableRange(page, IDC_ADF_MODE1, 2, Config().adfInstalled != 0);
}

// Toggling auto reset first copies the checkbox into the record, then rebuilds the time list.
// Returning false lets OnCommand collect again and mark the page changed; that second collect
// reads the time back from the rebuilt list.
bool CommandMachine(HWND page, SheetState* s, int id, int code) {
  if (id == IDC_AUTO_RESET && code == BN_CLICKED) {
    CollectMachine(page, s);
    FillResetList(page, s->model.machine);
  }
  return false;
}

void StoreMachine(SheetState* s) { EncodeMachineSetting(StoredBlocks(), s->model.machine); }

// ---- "Paper source" --------------------------------------------------------------

constexpr int kCustomXMin = 140, kCustomXMax = 432;
constexpr int kCustomYMin = 90, kCustomYMax = 297;

// Decoded from block B alone, using the region code.
void LoadPaper(SheetState* s) { DecodePaperSource(&s->model.paper, g_storedBlockB, g_regionCode); }

void ShowPaper(HWND page, SheetState* s) {
  const PaperSource& p = s->model.paper;
  SetRadio(page, IDC_PAPER_PLAIN, 3, p.paperType);
  SetRadio(page, IDC_MP_AUTOMATIC, 2, p.mpSizeMode);
  SetDlgItemInt(page, IDC_CUSTOM_X, p.customX, FALSE);
  SetDlgItemInt(page, IDC_CUSTOM_Y, p.customY, FALSE);
}

void CollectPaper(HWND page, SheetState* s) {
  PaperSource& p = s->model.paper;
  if (const int i = RadioIndex(page, IDC_PAPER_PLAIN, 3); i >= 0) p.paperType = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_MP_AUTOMATIC, 2); i >= 0) p.mpSizeMode = static_cast<BYTE>(i);
  p.customX = static_cast<WORD>(FieldNumber(page, IDC_CUSTOM_X));
  p.customY = static_cast<WORD>(FieldNumber(page, IDC_CUSTOM_Y));
}

void EnablePaper(HWND page, const SheetState* s) {
  // The custom width and height fields apply only in multi-purpose size mode 1.
  const bool custom = s->model.paper.mpSizeMode == 1;
  EnableItem(page, IDC_CUSTOM_X, custom);
  EnableItem(page, IDC_CUSTOM_Y, custom);
}

// Runs after CollectPaper, so the mode it tests is the one now on the page. The size fields are
// range-checked only in custom mode.
bool CheckPaper(HWND page, SheetState* s) {
  if (s->model.paper.mpSizeMode != 1) return true;
  return CheckNumberField(page, IDC_CUSTOM_X, kCustomXMin, kCustomXMax, IDS_SETTING_RANGE) &&
         CheckNumberField(page, IDC_CUSTOM_Y, kCustomYMin, kCustomYMax, IDS_SETTING_RANGE);
}

// The two buttons open their dialogs on the page's record; OK there counts
// as a change of the page.
bool CommandPaper(HWND page, SheetState* s, int id, int code) {
  // Only the two dialog buttons are handled here. Any other control falls back to OnCommand's
  // collect-and-mark path.
  if (code != BN_CLICKED || (id != IDC_INCH_METRIC && id != IDC_APS)) return false;
  const INT_PTR answer = id == IDC_INCH_METRIC ? RunInchMetric(page, &s->model.paper, Config())
                                               : RunApsSetting(page, &s->model.paper, Config());
  if (answer == IDOK) {
    // Returning true skips OnCommand's MarkChanged, so a dialog that changed the record in place
    // flags the page itself.
    s->changed[kPaper] = true;
    PropSheet_Changed(GetParent(page), page);
  }
  return true;
}

void StorePaper(SheetState* s) { EncodePaperSource(g_storedBlockB, s->model.paper); }

// ---- "Copy Setting(1)" -------------------------------------------------------------

constexpr int kPaperSizes = 16;
constexpr int kEraseAreas = 3;

// Counts the entries that ShowCopy1 puts in the priority combo: the paper sizes, the MP tray, the
// installed option trays, and Multi-Bypass when present. For example, with 2 installed trays and
// Multi-Bypass this is 16 + 1 + 2 + 1 = 20.
int PriorityListLength() {
  return kPaperSizes + 1 + InstalledOptionTrays(Config().optionTrays) + (Config().multiBypass ? 1 : 0);
}

void LoadCopy1(SheetState* s) {
  CopySetting1& c = s->model.copy1;
  DecodeCopySetting1(&c, g_storedBlockB, g_regionCode, Config());
  // The record keeps the list position: Multi-Bypass sits after the
  // installed trays.
  if (c.paperPriority == kPriorityMultiBypass && Config().multiBypass)
    c.paperPriority = MultiBypassListPosition(Config().optionTrays);
  const int length = PriorityListLength();
  // Clamps to the last entry. In the 20-entry example, a stored 25 becomes 19.
  if (c.paperPriority >= length) c.paperPriority = static_cast<BYTE>(length - 1);
  // The page always opens on the first erase area.
  c.eraseArea = 0;
}

void ShowCopy1(HWND page, SheetState* s) {
  const CopySetting1& c = s->model.copy1;
  ResetCombo(page, IDC_PAPER_PRIORITY);
  for (int i = 0; i < kPaperSizes; ++i) AddComboItem(page, IDC_PAPER_PRIORITY, SetupText(IDS_PAPER_FIRST + i));
  AddComboItem(page, IDC_PAPER_PRIORITY, SetupText(IDS_PAPER_MP_TRAY));
  for (int i = 0; i < InstalledOptionTrays(Config().optionTrays); ++i)
    AddComboItem(page, IDC_PAPER_PRIORITY, SetupText(IDS_PAPER_TRAY2 + i));
  if (Config().multiBypass) AddComboItem(page, IDC_PAPER_PRIORITY, SetupText(IDS_PAPER_MULTI_BYPASS));
  SelectComboItem(page, IDC_PAPER_PRIORITY, c.paperPriority);
  SetRadio(page, IDC_DENSITY_AUTO, 3, c.densityPriority);
  SetRadio(page, IDC_LEVEL_LIGHT, 3, c.densityLevelA);
  SetScroll(page, IDC_DENSITY_LEVEL_M, 1, 5, c.densityLevelM);
  SetRadio(page, IDC_BINDING_LEFT, 2, c.bindingPosition);
  SetDlgItemInt(page, IDC_MARGIN, c.margin, FALSE);
  ResetCombo(page, IDC_ERASE_AREA);
  for (int i = 0; i < kEraseAreas; ++i) AddComboItem(page, IDC_ERASE_AREA, SetupText(IDS_ERASE_LEFT + i));
  SelectComboItem(page, IDC_ERASE_AREA, c.eraseArea);
  // The width field shows only the currently chosen erase area. Each area keeps its own width in
  // eraseWidth.
  SetDlgItemInt(page, IDC_ERASE_WIDTH, c.eraseWidth[c.eraseArea], FALSE);
}

void CollectCopy1(HWND page, SheetState* s) {
  CopySetting1& c = s->model.copy1;
  if (const int i = ComboSelection(page, IDC_PAPER_PRIORITY); i >= 0) c.paperPriority = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_DENSITY_AUTO, 3); i >= 0) c.densityPriority = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_LEVEL_LIGHT, 3); i >= 0) c.densityLevelA = static_cast<BYTE>(i);
  c.densityLevelM = static_cast<BYTE>(ScrollPosition(page, IDC_DENSITY_LEVEL_M));
  if (const int i = RadioIndex(page, IDC_BINDING_LEFT, 2); i >= 0) c.bindingPosition = static_cast<BYTE>(i);
  // Values are clamped before narrowing to a byte, so 300 is stored as 255 rather than wrapping
  // around to 44.
  const unsigned margin = FieldNumber(page, IDC_MARGIN);
  c.margin = static_cast<BYTE>(margin > 255 ? 255 : margin);
  const unsigned width = FieldNumber(page, IDC_ERASE_WIDTH);
  // The typed width belongs to whichever area is currently shown.
  c.eraseWidth[c.eraseArea] = static_cast<BYTE>(width > 255 ? 255 : width);
}

// Only the width of the area currently shown is checked. The widths of the other areas were
// checked when the user left them in CommandCopy1.
bool CheckCopy1(HWND page, SheetState*) {
  return CheckNumberField(page, IDC_MARGIN, 0, 20, IDS_SETTING_RANGE) &&
         CheckNumberField(page, IDC_ERASE_WIDTH, 5, 20, IDS_SETTING_RANGE);
}

// Choosing another erase area first checks the width of the one shown; a
// width the page refuses keeps the old area.
bool CommandCopy1(HWND page, SheetState* s, int id, int code) {
  // The combo has already moved to the new area by the time this runs. If the shown width fails
  // its check, or the index is out of range, the old area is reselected.
  if (id != IDC_ERASE_AREA || code != CBN_SELCHANGE) return false;
  CopySetting1& c = s->model.copy1;
  const int chosen = ComboSelection(page, IDC_ERASE_AREA);
  if (!CheckNumberField(page, IDC_ERASE_WIDTH, 5, 20, IDS_SETTING_RANGE) || chosen < 0 || chosen >= kEraseAreas) {
    SelectComboItem(page, IDC_ERASE_AREA, c.eraseArea);
    return true;
  }
  // Collecting before switching stores the typed width into the area being left.
  CollectCopy1(page, s);
  c.eraseArea = static_cast<BYTE>(chosen);
  // While `loading` is set, the EN_CHANGE caused by SetDlgItemInt is ignored, so it does not
  // collect into the new area or mark the page changed.
  s->contexts[kCopy1].loading = true;
  SetDlgItemInt(page, IDC_ERASE_WIDTH, c.eraseWidth[c.eraseArea], FALSE);
  s->contexts[kCopy1].loading = false;
  // Returning true means that merely switching areas does not mark the page changed.
  return true;
}

void StoreCopy1(SheetState* s) { EncodeCopySetting1(g_storedBlockB, s->model.copy1, Config()); }

// ---- "Copy Setting(2)" -------------------------------------------------------------

void LoadCopy2(SheetState* s) { DecodeCopySetting2(&s->model.copy2, g_storedBlockB); }

void ShowCopy2(HWND page, SheetState* s) {
  const CopySetting2& c = s->model.copy2;
  SetChecked(page, IDC_MIXED_ORIGINAL, c.mixedOriginal);
  SetRadio(page, IDC_COPY_APS, 3, c.copyPriority);
  SetRadio(page, IDC_OUTPUT_NON, 3, c.outputPriority);
  SetRadio(page, IDC_PATTERN1, 2, c.fourInOneOrder);
  SetChecked(page, IDC_CRISSCROSS, c.crisscross);
}

void CollectCopy2(HWND page, SheetState* s) {
  CopySetting2& c = s->model.copy2;
  c.mixedOriginal = Checked(page, IDC_MIXED_ORIGINAL);
  if (const int i = RadioIndex(page, IDC_COPY_APS, 3); i >= 0) c.copyPriority = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_OUTPUT_NON, 3); i >= 0) c.outputPriority = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_PATTERN1, 2); i >= 0) c.fourInOneOrder = static_cast<BYTE>(i);
  c.crisscross = Checked(page, IDC_CRISSCROSS);
}

// The crisscross option is unavailable when the configuration reports `shift`.
void EnableCopy2(HWND page, const SheetState*) { EnableItem(page, IDC_CRISSCROSS, !Config().shift); }

void StoreCopy2(SheetState* s) { EncodeCopySetting2(g_storedBlockB, s->model.copy2); }

// ---- "TX Operation" ---------------------------------------------------------------

void LoadTx(SheetState* s) {
  DecodeTxOperation(&s->model.tx, g_storedBlockA);
  // Without an ADF, the default transmission is forced to choice 0, and EnableTx greys out
  // IDC_ADF_TX.
  if (!Config().adfInstalled) s->model.tx.defaultTx = 0;
}

void ShowTx(HWND page, SheetState* s) {
  const TxOperation& t = s->model.tx;
  SetScroll(page, IDC_SCAN_CONTRAST, 0, 4, t.scanContrast);
  ResetCombo(page, IDC_RESOLUTION);
  for (int i = 0; i < 3; ++i) AddComboItem(page, IDC_RESOLUTION, SetupText(IDS_RESOLUTION_STD + i));
  SelectComboItem(page, IDC_RESOLUTION, t.resolution);
  SetChecked(page, IDC_HALFTONE, t.halftone);
  SetRadio(page, IDC_MEMORY_TX, 2, t.defaultTx);
  SetChecked(page, IDC_HEADER, t.header);
  SetChecked(page, IDC_OT_DIAL, t.otDialInCopy);
}

void CollectTx(HWND page, SheetState* s) {
  TxOperation& t = s->model.tx;
  t.scanContrast = static_cast<BYTE>(ScrollPosition(page, IDC_SCAN_CONTRAST));
  if (const int i = ComboSelection(page, IDC_RESOLUTION); i >= 0) t.resolution = static_cast<BYTE>(i);
  t.halftone = Checked(page, IDC_HALFTONE);
  if (const int i = RadioIndex(page, IDC_MEMORY_TX, 2); i >= 0) t.defaultTx = static_cast<BYTE>(i);
  t.header = Checked(page, IDC_HEADER);
  t.otDialInCopy = Checked(page, IDC_OT_DIAL);
}

void EnableTx(HWND page, const SheetState*) { EnableItem(page, IDC_ADF_TX, Config().adfInstalled != 0); }

void StoreTx(SheetState* s) { EncodeTxOperation(g_storedBlockA, s->model.tx); }

// ---- "RX Operation" ---------------------------------------------------------------

constexpr int kRxPasswordLength = 4;
// The highest forwardMode value that CommandRx puts back on the three forward buttons when it
// restores them.
constexpr BYTE kForwardOff = 2;

void LoadRx(SheetState* s) {
  // Decodes the RX record together with the forward destination, using the one-touch and
  // speed-dial tables.
  DecodeRxOperation(&s->model.rx, &s->model.forward, StoredBlocks(), g_oneTouchTable, g_speedDialTable);
}

// Unset times are shown as empty fields. CheckRx treats four empty fields as "no times set".
void SetTimeFields(HWND page, int hourId, int minuteId, bool set, BYTE hour, BYTE minute) {
  if (set) {
    SetDlgItemInt(page, hourId, hour, FALSE);
    SetDlgItemInt(page, minuteId, minute, FALSE);
  } else {
    SetItemText(page, hourId, "");
    SetItemText(page, minuteId, "");
  }
}

void RingsLabel(HWND page, int rings) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", rings);
  SetItemText(page, IDC_RINGS_LABEL, text);
}

void ShowRx(HWND page, SheetState* s) {
  const RxOperation& r = s->model.rx;
  SetRadio(page, IDC_MEMORY_RX_OFF, 2, r.memoryRxOn);
  SetItemText(page, IDC_RX_PASSWORD, r.password);
  SetTimeFields(page, IDC_ON_HOUR, IDC_ON_MINUTE, r.onTimeSet, r.onHour, r.onMinute);
  SetTimeFields(page, IDC_OFF_HOUR, IDC_OFF_MINUTE, r.offTimeSet, r.offHour, r.offMinute);
  SetRadio(page, IDC_REDUCTION_ON, 3, r.reductionRx);
  SetRadio(page, IDC_RX_PRINT_MEMORY, 2, r.rxPrintingMode);
  SetRadio(page, IDC_RX_AUTO, 2, r.rxMode);
  SetRadio(page, IDC_FORWARD_ON3, 3, r.forwardMode);
  SetChecked(page, IDC_FOOTER, r.footer);
  // The rings bar runs from 1 to the record's own maxRings.
  SetScroll(page, IDC_RINGS, 1, r.maxRings, r.rings);
}

void CollectRx(HWND page, SheetState* s) {
  RxOperation& r = s->model.rx;
  if (const int i = RadioIndex(page, IDC_MEMORY_RX_OFF, 2); i >= 0) r.memoryRxOn = static_cast<BYTE>(i);
  const std::string password = ItemText(page, IDC_RX_PASSWORD);
  // The password is limited to four characters, and snprintf also limits it to the size of the
  // buffer.
  std::snprintf(r.password, sizeof r.password, "%.4s", password.c_str());
  // Only the low byte of each number is kept here; the ranges are enforced later, by CheckRx.
  r.onHour = static_cast<BYTE>(FieldNumber(page, IDC_ON_HOUR) & 0xFF);
  r.onMinute = static_cast<BYTE>(FieldNumber(page, IDC_ON_MINUTE) & 0xFF);
  r.offHour = static_cast<BYTE>(FieldNumber(page, IDC_OFF_HOUR) & 0xFF);
  r.offMinute = static_cast<BYTE>(FieldNumber(page, IDC_OFF_MINUTE) & 0xFF);
  if (const int i = RadioIndex(page, IDC_REDUCTION_ON, 3); i >= 0) r.reductionRx = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_RX_PRINT_MEMORY, 2); i >= 0) r.rxPrintingMode = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_RX_AUTO, 2); i >= 0) r.rxMode = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_FORWARD_ON3, 3); i >= 0) r.forwardMode = static_cast<BYTE>(i);
  r.footer = Checked(page, IDC_FOOTER);
  r.rings = static_cast<BYTE>(ScrollPosition(page, IDC_RINGS));
}

void EnableRx(HWND page, const SheetState* s) {
  // Turning memory RX off greys out the password and all four time fields.
  const bool memory = s->model.rx.memoryRxOn != 0;
  for (int id : {IDC_RX_PASSWORD, IDC_ON_HOUR, IDC_ON_MINUTE, IDC_OFF_HOUR, IDC_OFF_MINUTE}) EnableItem(page, id, memory);
  RingsLabel(page, s->model.rx.rings);
}

// Nothing is checked while memory RX is off. Otherwise the password must be either empty or full
// length, and the times must be either all empty or all valid.
bool CheckRx(HWND page, SheetState* s) {
  RxOperation& r = s->model.rx;
  if (!r.memoryRxOn) return true;
  const size_t password = ItemText(page, IDC_RX_PASSWORD).size();
  // For example, a 2-digit password is refused, while 0 or 4 digits pass. The field rule caps the
  // field at 4 digits.
  if (password > 0 && password < kRxPasswordLength) {
    SayId(page, IDS_PASSWORD_RANGE, kMessageOk);
    FocusField(page, IDC_RX_PASSWORD);
    return false;
  }
  bool allEmpty = true;
  for (int id : {IDC_ON_HOUR, IDC_ON_MINUTE, IDC_OFF_HOUR, IDC_OFF_MINUTE})
    if (!ItemText(page, id).empty()) allEmpty = false;
  // Four empty fields clear both "time set" flags, so the times are not treated as valid when
  // stored.
  if (allEmpty) {
    r.onTimeSet = r.offTimeSet = 0;
    return true;
  }
  // Each field is checked in turn: hours 0 to 23, minutes 0 to 59. The first failure shows its
  // message and stops the check.
  if (!CheckNumberField(page, IDC_ON_HOUR, 0, 23, IDS_BATCH_HOUR_RANGE) ||
      !CheckNumberField(page, IDC_ON_MINUTE, 0, 59, IDS_BATCH_MINUTE_RANGE) ||
      !CheckNumberField(page, IDC_OFF_HOUR, 0, 23, IDS_BATCH_HOUR_RANGE) ||
      !CheckNumberField(page, IDC_OFF_MINUTE, 0, 59, IDS_BATCH_MINUTE_RANGE))
    return false;
  r.onTimeSet = r.offTimeSet = 1;
  return true;
}

// Choosing an ON forward mode asks where to; cancelling that restores the
// previous choice.
bool CommandRx(HWND page, SheetState* s, int id, int code) {
  RxOperation& r = s->model.rx;
  if (code != BN_CLICKED) return false;
  // The fax tray dialog edits the RX record in place. As in CommandPaper, OK flags the page
  // changed itself.
  if (id == IDC_FAX_TRAY_BUTTON) {
    if (RunFaxTray(page, &r, Config()) == IDOK) {
      s->changed[kRx] = true;
      PropSheet_Changed(GetParent(page), page);
    }
    return true;
  }
  if (id != IDC_FORWARD_ON3 && id != IDC_FORWARD_ON_PRINT) return false;
  const BYTE previous = r.forwardMode;
  // On OK, returning false lets OnCommand collect the newly chosen forward mode and mark the page
  // changed.
  if (RunForwardLocation(page, &s->model.forward, Config()) == IDOK) return false;  // the click stands
  // On cancel, the radios are put back under `loading` so that the change does not re-enter
  // OnCommand. A previous value beyond the three buttons is passed as -1.
  s->contexts[kRx].loading = true;
  if (previous <= kForwardOff)
    SetRadio(page, IDC_FORWARD_ON3, 3, previous);
  else
    SetRadio(page, IDC_FORWARD_ON3, 3, -1);
  s->contexts[kRx].loading = false;
  return true;
}

void StoreRx(SheetState* s) { EncodeRxOperation(StoredBlocks(), s->model.rx, s->model.forward); }

// ---- "Communication/Report" ----------------------------------------------------------

void LoadComm(SheetState* s) { DecodeCommReport(&s->model.comm, StoredBlocks()); }

void ShowComm(HWND page, SheetState* s) {
  const CommReport& c = s->model.comm;
  SetRadio(page, IDC_DIAL_TONE, 3, c.dialMode);
  SetRadio(page, IDC_MONITOR_HIGH, 3, c.lineMonitor);
  SetRadio(page, IDC_PSTN, 2, c.pbx);
  SetItemText(page, IDC_PREFIX, c.prefix);
  SetChecked(page, IDC_ACTIVITY_REPORT, c.activityReport);
  SetChecked(page, IDC_RESERVATION_REPORT, c.reservationReport);
  SetChecked(page, IDC_TX_RESULT_REPORT, c.txResultReport);
  SetChecked(page, IDC_RX_RESULT_REPORT, c.rxResultReport);
}

void CollectComm(HWND page, SheetState* s) {
  CommReport& c = s->model.comm;
  if (const int i = RadioIndex(page, IDC_DIAL_TONE, 3); i >= 0) c.dialMode = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_MONITOR_HIGH, 3); i >= 0) c.lineMonitor = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_PSTN, 2); i >= 0) c.pbx = static_cast<BYTE>(i);
  // At most four characters of the prefix are kept.
  std::snprintf(c.prefix, sizeof c.prefix, "%.4s", ItemText(page, IDC_PREFIX).c_str());
  c.activityReport = Checked(page, IDC_ACTIVITY_REPORT);
  c.reservationReport = Checked(page, IDC_RESERVATION_REPORT);
  c.txResultReport = Checked(page, IDC_TX_RESULT_REPORT);
  c.rxResultReport = Checked(page, IDC_RX_RESULT_REPORT);
}

// The prefix field is enabled only when the PBX choice is not 0.
void EnableComm(HWND page, const SheetState* s) { EnableItem(page, IDC_PREFIX, s->model.comm.pbx != 0); }

bool CheckComm(HWND page, SheetState* s) {
  // The prefix must be a number from 0 to 9999, and only with PBX on; otherwise the field is not
  // checked.
  return !s->model.comm.pbx || CheckNumberField(page, IDC_PREFIX, 0, 9999, IDS_SETTING_RANGE);
}

void StoreComm(SheetState* s) { EncodeCommReport(StoredBlocks(), s->model.comm); }

// ---- "E-Mail Setting(1)" and "(2)" ---------------------------------------------------

// The page shows the sender name in the PC's characters; the record in the
// blocks holds the machine's.
void LoadEmail1(SheetState* s) {
  // Decoding yields the machine's characters; they are converted so that the field shows PC text.
  DecodeEmailSetting1(&s->model.email1, StoredBlocks());
  FromMachineText(s->model.email1.senderName);
}

void ShowEmail1(HWND page, SheetState* s) {
  const EmailSetting1& e = s->model.email1;
  SetItemText(page, IDC_SENDER_NAME, e.senderName);
  SetItemText(page, IDC_EMAIL_ADDRESS, e.emailAddress);
  SetItemText(page, IDC_SMTP_SERVER, e.smtpServer);
  SetChecked(page, IDC_TEXT_INSERT, e.textInsert);
  SetItemText(page, IDC_DEFAULT_SUBJECT, e.defaultSubject);
}

// Copies a field's text into a record buffer of `size` bytes, zero-filled.
void CopyField(HWND page, int id, char* out, size_t size) {
  // Zero-fills the buffer, then copies at most size - 1 bytes, so the last byte stays zero. For
  // example, a 25-character entry into a 21-byte buffer keeps 20 characters. `size` must be at
  // least 1.
  std::memset(out, 0, size);
  const std::string text = ItemText(page, id);
  std::memcpy(out, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

void CollectEmail1(HWND page, SheetState* s) {
  EmailSetting1& e = s->model.email1;
  CopyField(page, IDC_SENDER_NAME, e.senderName, sizeof e.senderName);
  CopyField(page, IDC_EMAIL_ADDRESS, e.emailAddress, sizeof e.emailAddress);
  CopyField(page, IDC_SMTP_SERVER, e.smtpServer, sizeof e.smtpServer);
  e.textInsert = Checked(page, IDC_TEXT_INSERT);
  CopyField(page, IDC_DEFAULT_SUBJECT, e.defaultSubject, sizeof e.defaultSubject);
}

bool CheckEmail1(HWND page, SheetState* s) {
  const char* address = s->model.email1.emailAddress;
  // An empty address is accepted; a non-empty one must pass CheckEmail.
  if (!*address || CheckEmail(address)) return true;
  SayId(page, IDS_ADDRESS_INVALID, kMessageOk);
  FocusField(page, IDC_EMAIL_ADDRESS);
  return false;
}

void StoreEmail1(SheetState* s) {
  // Converting a copy leaves the page's record in PC characters for further edits after Apply.
  EmailSetting1 record = s->model.email1;
  ToMachineText(record.senderName);
  EncodeEmailSetting1(StoredBlocks(), record);
}

void LoadEmail2(SheetState* s) { DecodeEmailSetting2(&s->model.email2, StoredBlocks()); }

void ShowEmail2(HWND page, SheetState* s) {
  const EmailSetting2& e = s->model.email2;
  SetItemText(page, IDC_POP3_SERVER, e.pop3Server);
  SetItemText(page, IDC_POP3_ACCOUNT, e.pop3Account);
  SetItemText(page, IDC_POP3_PASSWORD, e.pop3Password);
  SetChecked(page, IDC_AUTO_RECEPTION, e.autoReceptionOn);
  SetDlgItemInt(page, IDC_RECEPTION_MINUTES, e.autoReceptionMinutes, FALSE);
  SetItemText(page, IDC_REPLY_ADDRESS, e.replyAddress);
  SetChecked(page, IDC_HEADER_PRINT, e.headerPrint);
}

void CollectEmail2(HWND page, SheetState* s) {
  EmailSetting2& e = s->model.email2;
  CopyField(page, IDC_POP3_SERVER, e.pop3Server, sizeof e.pop3Server);
  CopyField(page, IDC_POP3_ACCOUNT, e.pop3Account, sizeof e.pop3Account);
  CopyField(page, IDC_POP3_PASSWORD, e.pop3Password, sizeof e.pop3Password);
  e.autoReceptionOn = Checked(page, IDC_AUTO_RECEPTION);
  const unsigned minutes = FieldNumber(page, IDC_RECEPTION_MINUTES);
  // Clamped to 255 before narrowing; CheckEmail2 then limits the value to 1 through 60.
  e.autoReceptionMinutes = static_cast<BYTE>(minutes > 255 ? 255 : minutes);
  CopyField(page, IDC_REPLY_ADDRESS, e.replyAddress, sizeof e.replyAddress);
  e.headerPrint = Checked(page, IDC_HEADER_PRINT);
}

void EnableEmail2(HWND page, const SheetState* s) {
  EnableItem(page, IDC_RECEPTION_MINUTES, s->model.email2.autoReceptionOn != 0);
}

bool CheckEmail2(HWND page, SheetState* s) {
  // The interval is checked only while auto reception is on.
  return !s->model.email2.autoReceptionOn ||
         CheckNumberField(page, IDC_RECEPTION_MINUTES, 1, 60, IDS_BATCH_MINUTE_RANGE);
}

void StoreEmail2(SheetState* s) { EncodeEmailSetting2(StoredBlocks(), s->model.email2); }

// ---- "NetWork I-FAX/Scan" and "Network Printer" ------------------------------------------

void LoadIfax(SheetState* s) { DecodeNetworkFax(&s->model.networkFax, StoredBlocks()); }

void ShowIfax(HWND page, SheetState* s) {
  const NetworkFax& n = s->model.networkFax;
  SetRadio(page, IDC_DHCP, 2, n.addressMode);
  SetAddress(page, IDC_IP_ADDRESS, n.ipAddress);
  SetAddress(page, IDC_SUBNET_MASK, n.subnetMask);
  SetAddress(page, IDC_GATEWAY, n.gateway);
  SetRadio(page, IDC_DNS_OFF, 2, n.dnsOn);
  SetAddress(page, IDC_DNS_ADDRESS, n.dnsAddress);
  SetDlgItemInt(page, IDC_SERVER_TIMEOUT, n.serverTimeout, FALSE);
}

void CollectIfax(HWND page, SheetState* s) {
  NetworkFax& n = s->model.networkFax;
  if (const int i = RadioIndex(page, IDC_DHCP, 2); i >= 0) n.addressMode = static_cast<BYTE>(i);
  n.ipAddress = Address(page, IDC_IP_ADDRESS);
  n.subnetMask = Address(page, IDC_SUBNET_MASK);
  n.gateway = Address(page, IDC_GATEWAY);
  if (const int i = RadioIndex(page, IDC_DNS_OFF, 2); i >= 0) n.dnsOn = static_cast<BYTE>(i);
  n.dnsAddress = Address(page, IDC_DNS_ADDRESS);
  const unsigned timeout = FieldNumber(page, IDC_SERVER_TIMEOUT);
  n.serverTimeout = static_cast<BYTE>(timeout > 255 ? 255 : timeout);
}

void EnableIfax(HWND page, const SheetState* s) {
  // Address mode 1 enables the three address controls that start at IDC_IP_ADDRESS.
  const bool specify = s->model.networkFax.addressMode == 1;
  EnableRange(page, IDC_IP_ADDRESS, 3, specify);
  EnableItem(page, IDC_DNS_ADDRESS, s->model.networkFax.dnsOn != 0);
}

bool CheckIfax(HWND page, SheetState*) {
  // The server timeout is checked on every leave and apply, whatever the other settings.
  return CheckNumberField(page, IDC_SERVER_TIMEOUT, 5, 120, IDS_RANGE_48);
}

void StoreIfax(SheetState* s) { EncodeNetworkFax(StoredBlocks(), s->model.networkFax); }

void LoadPrinter(SheetState* s) {
  DecodeNetworkPrinter(&s->model.networkPrinter, g_storedBlockB);
  AdminSetting admin;
  DecodeAdminSetting(&admin, StoredBlocks());
  // The administrator's password text is parsed as a decimal number for RunAdminPassword. Text
  // that does not start with digits gives 0.
  s->adminPassword = static_cast<DWORD>(std::strtoul(admin.adminPassword, nullptr, 10));
}

void ShowPrinter(HWND page, SheetState* s) {
  const NetworkPrinter& n = s->model.networkPrinter;
  SetRadio(page, IDC_DHCP, 2, n.addressMode);
  SetAddress(page, IDC_IP_ADDRESS, n.ipAddress);
  SetAddress(page, IDC_SUBNET_MASK, n.subnetMask);
  SetAddress(page, IDC_GATEWAY, n.gateway);
}

void CollectPrinter(HWND page, SheetState* s) {
  NetworkPrinter& n = s->model.networkPrinter;
  if (const int i = RadioIndex(page, IDC_DHCP, 2); i >= 0) n.addressMode = static_cast<BYTE>(i);
  n.ipAddress = Address(page, IDC_IP_ADDRESS);
  n.subnetMask = Address(page, IDC_SUBNET_MASK);
  n.gateway = Address(page, IDC_GATEWAY);
}

void EnablePrinter(HWND page, const SheetState* s) {
  // Without the PCL NIC kit, every address control stays greyed out. With it, the address fields
  // are enabled only in mode 1.
  const bool kit = Config().pclNicKit != 0;
  EnableRange(page, IDC_DHCP, 2, kit);
  EnableRange(page, IDC_IP_ADDRESS, 3, kit && s->model.networkPrinter.addressMode == 1);
}

bool CommandPrinter(HWND page, SheetState* s, int id, int code) {
  if (id != IDC_ADMIN_MODIFY || code != BN_CLICKED) return false;
  // Administrator Mode opens only after the password dialog returns IDOK. Returning true keeps the
  // click from marking this page changed.
  if (RunAdminPassword(page, s->adminPassword) == IDOK) RunAdministratorMode(page);
  return true;
}

void StorePrinter(SheetState* s) { EncodeNetworkPrinter(g_storedBlockB, s->model.networkPrinter); }

// ---- "Scanner Setting" ------------------------------------------------------------

void LoadScanner(SheetState* s) { DecodeScannerSetting(&s->model.scanner, g_storedBlockA); }

void ShowScanner(HWND page, SheetState* s) {
  const ScannerSetting& n = s->model.scanner;
  SetRadio(page, IDC_SCAN_200, 3, n.resolution);
  SetRadio(page, IDC_FORMAT_TIFF, 2, n.imageFormat);
  SetRadio(page, IDC_CODING_MH, 3, n.codingMethod);
}

void CollectScanner(HWND page, SheetState* s) {
  ScannerSetting& n = s->model.scanner;
  if (const int i = RadioIndex(page, IDC_SCAN_200, 3); i >= 0) n.resolution = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_FORMAT_TIFF, 2); i >= 0) n.imageFormat = static_cast<BYTE>(i);
  if (const int i = RadioIndex(page, IDC_CODING_MH, 3); i >= 0) n.codingMethod = static_cast<BYTE>(i);
}

void StoreScanner(SheetState* s) { EncodeScannerSetting(g_storedBlockA, s->model.scanner); }

// ---- The page table ------------------------------------------------------------------

bool Always(const MachineConfiguration&) { return true; }
// Offer predicates for kPages: the Copy2 page needs an ADF; the E-mail, I-FAX and Scanner pages
// need the fnic kit.
bool WithAdf(const MachineConfiguration& c) { return c.adfInstalled != 0; }
bool WithFnic(const MachineConfiguration& c) { return c.fnicKit != 0; }

// A page is driven through these hooks. `load` and `show` run once, when the page is created.
// `collect`, then `enable`, run on each edit. `check` runs on leaving the page and on Apply.
// `store` runs on Apply, only for a changed page.
struct PageOps {
  int templateId;
  bool (*offered)(const MachineConfiguration&);
  void (*load)(SheetState*);
  void (*show)(HWND, SheetState*);
  void (*collect)(HWND, SheetState*);
  void (*enable)(HWND, const SheetState*);       // may be null
  bool (*check)(HWND, SheetState*);               // may be null
  bool (*command)(HWND, SheetState*, int, int);   // may be null; true: handled
  void (*store)(SheetState*);
};

// Rows must follow PageKind order, because ShowUtilitySetting and every handler index this table
// by kind.
constexpr PageOps kPages[kPageKinds] = {
    {IDD_PAGE_MACHINE, Always, LoadMachine, ShowMachine, CollectMachine, EnableMachine, nullptr, CommandMachine,
     StoreMachine},
    {IDD_PAGE_PAPER, Always, LoadPaper, ShowPaper, CollectPaper, EnablePaper, CheckPaper, CommandPaper, StorePaper},
    {IDD_PAGE_COPY1, Always, LoadCopy1, ShowCopy1, CollectCopy1, nullptr, CheckCopy1, CommandCopy1, StoreCopy1},
    {IDD_PAGE_COPY2, WithAdf, LoadCopy2, ShowCopy2, CollectCopy2, EnableCopy2, nullptr, nullptr, StoreCopy2},
    {IDD_PAGE_TX, Always, LoadTx, ShowTx, CollectTx, EnableTx, nullptr, nullptr, StoreTx},
    {IDD_PAGE_RX, Always, LoadRx, ShowRx, CollectRx, EnableRx, CheckRx, CommandRx, StoreRx},
    {IDD_PAGE_COMM, Always, LoadComm, ShowComm, CollectComm, EnableComm, CheckComm, nullptr, StoreComm},
    {IDD_PAGE_EMAIL1, WithFnic, LoadEmail1, ShowEmail1, CollectEmail1, nullptr, CheckEmail1, nullptr, StoreEmail1},
    {IDD_PAGE_EMAIL2, WithFnic, LoadEmail2, ShowEmail2, CollectEmail2, EnableEmail2, CheckEmail2, nullptr,
     StoreEmail2},
    {IDD_PAGE_IFAX, WithFnic, LoadIfax, ShowIfax, CollectIfax, EnableIfax, CheckIfax, nullptr, StoreIfax},
    {IDD_PAGE_PRINTER, Always, LoadPrinter, ShowPrinter, CollectPrinter, EnablePrinter, nullptr, CommandPrinter,
     StorePrinter},
    {IDD_PAGE_SCANNER, WithFnic, LoadScanner, ShowScanner, CollectScanner, nullptr, nullptr, nullptr, StoreScanner},
};

// The edit fields and how each filters what is typed.
struct FieldRule {
  PageKind page;
  int id;
  FieldFilter filter;
  int limit;
};

// Each entry caps a field's length when its page opens, and filters its text on each EN_CHANGE.
// Fields not listed here are neither capped nor filtered.
constexpr FieldRule kFieldRules[] = {
    {kPaper, IDC_CUSTOM_X, kFilterDigits, 3},
    {kPaper, IDC_CUSTOM_Y, kFilterDigits, 3},
    {kCopy1, IDC_MARGIN, kFilterDigits, 2},
    {kCopy1, IDC_ERASE_WIDTH, kFilterDigits, 2},
    {kRx, IDC_RX_PASSWORD, kFilterDigits, 4},
    {kRx, IDC_ON_HOUR, kFilterDigits, 2},
    {kRx, IDC_ON_MINUTE, kFilterDigits, 2},
    {kRx, IDC_OFF_HOUR, kFilterDigits, 2},
    {kRx, IDC_OFF_MINUTE, kFilterDigits, 2},
    {kComm, IDC_PREFIX, kFilterDigits, 4},
    {kEmail1, IDC_SENDER_NAME, kFilterName, 20},
    {kEmail1, IDC_EMAIL_ADDRESS, kFilterText, 64},
    {kEmail1, IDC_SMTP_SERVER, kFilterText, 64},
    {kEmail1, IDC_DEFAULT_SUBJECT, kFilterText, 20},
    {kEmail2, IDC_POP3_SERVER, kFilterText, 64},
    {kEmail2, IDC_POP3_ACCOUNT, kFilterText, 64},
    {kEmail2, IDC_POP3_PASSWORD, kFilterText, 32},
    {kEmail2, IDC_RECEPTION_MINUTES, kFilterDigits, 2},
    {kEmail2, IDC_REPLY_ADDRESS, kFilterText, 64},
    {kIfax, IDC_SERVER_TIMEOUT, kFilterDigits, 3},
};

// A linear search by page and control. Returns null when a field has no rule, in which case
// OnCommand skips filtering.
const FieldRule* FindRule(PageKind page, int id) {
  for (const FieldRule& rule : kFieldRules)
    if (rule.page == page && rule.id == id) return &rule;
  return nullptr;
}

// ---- The page procedure --------------------------------------------------------------

void Refresh(HWND page, PageContext* ctx) {
  // `enable` is optional, so pages without one simply keep their controls as laid out.
  const PageOps& ops = kPages[ctx->kind];
  if (ops.enable) ops.enable(page, ctx->sheet);
}

// Besides setting the page's flag, this tells the sheet a page changed, which enables the Apply
// button.
void MarkChanged(HWND page, PageContext* ctx) {
  ctx->sheet->changed[ctx->kind] = true;
  PropSheet_Changed(GetParent(page), page);
}

BOOL OnInitDialog(HWND page, PageContext* ctx) {
  // The context pointer must be saved before anything else, because later messages find it only
  // through DWLP_USER.
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
  const PageOps& ops = kPages[ctx->kind];
  for (const FieldRule& rule : kFieldRules)
    if (rule.page == ctx->kind) LimitField(page, rule.id, rule.limit);
  // A page's record is decoded here, when the sheet creates the page. A page the user never opens
  // is never decoded, and so is never marked changed.
  ctx->loading = true;
  ops.load(ctx->sheet);
  ops.show(page, ctx->sheet);
  Refresh(page, ctx);
  ctx->loading = false;
  return TRUE;
}

void OnCommand(HWND page, PageContext* ctx, int id, int code) {
  if (ctx->loading) return;
  const PageOps& ops = kPages[ctx->kind];
  // Typing into a listed field is filtered under `loading`, so the filter's own text change is not
  // handled again. The edit then flows on like a click.
  if (code == EN_CHANGE) {
    const FieldRule* rule = FindRule(ctx->kind, id);
    if (rule) {
      ctx->loading = true;
      FilterField(page, id, rule->filter, rule->limit);
      ctx->loading = false;
    }
  } else if (code != BN_CLICKED && code != CBN_SELCHANGE) {
    return;
  }
  // A page command that returns true has done its own work. Only `enable` is rerun, and the page
  // is not marked changed here.
  if (ops.command && ops.command(page, ctx->sheet, id, code)) {
    Refresh(page, ctx);
    return;
  }
  // Otherwise the whole page is copied into its record, controls are re-enabled, and the page is
  // marked changed.
  ops.collect(page, ctx->sheet);
  Refresh(page, ctx);
  MarkChanged(page, ctx);
}

void OnScroll(HWND page, PageContext* ctx, WPARAM wParam, HWND bar) {
  // Only scroll bars sent by a control are handled; messages with a null bar are ignored.
  if (ctx->loading || !bar) return;
  const int id = GetDlgCtrlID(bar);
  const bool minutes = id == IDC_ENERGY_SAVING || id == IDC_AUTO_SHUT_OFF_TIME;
  // The energy-saving and auto shut-off bars pass 10 rather than 1 to HandleScroll.
  HandleScroll(bar, wParam, minutes ? 10 : 1);
  kPages[ctx->kind].collect(page, ctx->sheet);
  Refresh(page, ctx);
  MarkChanged(page, ctx);
}

// Property sheet notifications take their result from DWLP_MSGRESULT, not from the dialog
// procedure's return value.
void Answer(HWND page, LONG_PTR result) { SetWindowLongPtrA(page, DWLP_MSGRESULT, result); }

// The controls are collected first so that `check` sees what is on the page now. A page without
// `check` always passes.
bool RunCheck(HWND page, PageContext* ctx) {
  const PageOps& ops = kPages[ctx->kind];
  ops.collect(page, ctx->sheet);
  return !ops.check || ops.check(page, ctx->sheet);
}

BOOL OnNotify(HWND page, PageContext* ctx, const NMHDR* header) {
  HWND sheet = GetParent(page);
  switch (header->code) {
    // Only the Machine page does anything on activation. It re-reads Auto Shut Mode, because the
    // Administrator Mode dialog on the printer page may have changed it.
    case PSN_SETACTIVE:
      if (ctx->kind == kMachine) {
        // The administrator may have changed Auto Shut Mode meanwhile.
        ReadAdminAutoShutMode(ctx->sheet);
        const BYTE wasOn = ctx->sheet->model.machine.autoShutOffOn;
        ForceAutoShutOff(ctx->sheet);
        // The controls are redrawn only if ForceAutoShutOff actually switched auto shut-off on.
        // Refresh always reruns, so the checkbox follows the current administrator mode.
        if (ctx->sheet->model.machine.autoShutOffOn != wasOn) {
          ctx->loading = true;
          kPages[kMachine].show(page, ctx->sheet);
          ctx->loading = false;
        }
        Refresh(page, ctx);
      }
      Answer(page, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // A failed check answers TRUE, which keeps the user on this page.
      Answer(page, RunCheck(page, ctx) ? FALSE : TRUE);
      return TRUE;
    case PSN_APPLY: {
      // Pages that are unchanged are neither checked nor written, so Apply leaves their parts of
      // the stored blocks as they were.
      if (ctx->sheet->changed[ctx->kind]) {
        if (!RunCheck(page, ctx)) {
          // A page that fails its check is brought to the front, and the answer tells the sheet to
          // stay open on that page.
          PropSheet_SetCurSel(sheet, nullptr, PropSheet_HwndToIndex(sheet, page));
          Answer(page, PSNRET_INVALID_NOCHANGEPAGE);
          return TRUE;
        }
        kPages[ctx->kind].store(ctx->sheet);
        ctx->sheet->changed[ctx->kind] = false;
        PropSheet_UnChanged(sheet, page);
      }
      Answer(page, PSNRET_NOERROR);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Messages that arrive before WM_INITDIALOG find no context and are left to the default handling.
INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a property sheet page, WM_INITDIALOG's lParam is the page's PROPSHEETPAGEA; its own
    // lParam carries the PageContext that ShowUtilitySetting set.
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    return OnInitDialog(page, reinterpret_cast<PageContext*>(sheetPage->lParam));
  }
  auto* ctx = reinterpret_cast<PageContext*>(GetWindowLongPtrA(page, DWLP_USER));
  if (!ctx) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnCommand(page, ctx, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      OnScroll(page, ctx, wParam, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(page, ctx, reinterpret_cast<const NMHDR*>(lParam));
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace settingsui

// Builds the sheet with only the pages the machine configuration offers, then runs it modally.
// Returns PropertySheetA's result.
INT_PTR ShowUtilitySetting(HWND owner) {
  using namespace settingsui;
  // `state` must outlive PropertySheetA, because every page holds pointers into it.
  SheetState state{};
  PROPSHEETPAGEA pages[kPageKinds] = {};
  UINT count = 0;
  // Pages are packed into `pages` in kind order, skipping any that are not offered, so a page's
  // position in the sheet can differ from its kind.
  for (int kind = 0; kind < kPageKinds; ++kind) {
    const PageOps& ops = kPages[kind];
    if (!ops.offered(Config())) continue;
    state.contexts[kind] = PageContext{&state, static_cast<PageKind>(kind), false};
    PROPSHEETPAGEA& page = pages[count++];
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = SettingsUiResources();
    page.pszTemplate = MAKEINTRESOURCEA(ops.templateId);
    // The title still uses the kind, so skipped pages do not shift the titles of the pages after
    // them.
    page.pszTitle = SetupText(IDS_PAGE_FIRST + kind);
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(&state.contexts[kind]);
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOCONTEXTHELP;
  header.hwndParent = owner;
  header.hInstance = SettingsUiResources();
  header.pszCaption = SetupText(IDS_UTILITY_SETTING);
  header.nPages = count;
  header.nStartPage = 0;
  header.ppsp = pages;
  // Blocks until the sheet closes. The stored blocks hold whatever Apply or OK wrote; Cancel
  // writes nothing.
  const INT_PTR result = PropertySheetA(&header);
  // Focus goes back to the owner window once the sheet is gone.
  if (owner) SetForegroundWindow(owner);
  return result;
}
