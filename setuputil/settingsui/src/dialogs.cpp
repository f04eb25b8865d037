// The machine settings dialogs: the two read-only displays of the main
// window, the administrator's dialogs and the dialogs the pages open.
#include "dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "mfpsetup_ids.h"
#include "settings_ids.h"
#include "settingsui/settingsui.h"
#include "settingsui_ids.h"
#include "setupdir/filters.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "user/menu.h"

namespace settingsui {

// One more than InstalledOptionTrays reports; trays at or past this count are disabled in the tray
// dialogs.
int UsableTrays(const MachineConfiguration& config) { return 1 + InstalledOptionTrays(config.optionTrays); }

namespace {

// All the dialogs here read and write these stored blocks; nothing is sent to the machine.
SettingsBlocks StoredBlocks() { return SettingsBlocks{g_storedBlockA, g_storedBlockB, g_storedBlockC}; }

// Templates come from the settings resource module, and data reaches the procedure as the
// WM_INITDIALOG lParam.
INT_PTR Run(HWND owner, int templateId, DLGPROC proc, void* data) {
  return DialogBoxParamA(SettingsUiResources(), MAKEINTRESOURCEA(templateId), owner, proc,
                         reinterpret_cast<LPARAM>(data));
}

template <typename T>
T* Data(HWND dialog, UINT message, LPARAM lParam) {
  // At WM_INITDIALOG the data pointer is kept in DWLP_USER, and later messages read it back;
  // messages that come before it find the slot still zero and get a null pointer.
  if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// ---- "Total Counter" and "Machine Status" -------------------------------------------

void SetNumber(HWND dialog, int id, DWORD value) {
  char text[16];
  // A DWORD has at most ten decimal digits, so the 16-byte buffer always holds it.
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  SetItemText(dialog, id, text);
}

INT_PTR TotalCounterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      TotalCounters counters{};
      // The counters come from stored block B alone; the dialog only displays them.
      DecodeTotalCounters(&counters, g_storedBlockB);
      SetNumber(dialog, IDC_COUNT_COPY, counters.copyPrint);
      SetNumber(dialog, IDC_COUNT_FAX, counters.faxPrint);
      SetNumber(dialog, IDC_COUNT_REPORT, counters.reportPrint);
      SetNumber(dialog, IDC_COUNT_PC, counters.pcPrint);
      SetNumber(dialog, IDC_COUNT_TX, counters.txPages);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

void SetInstalled(HWND dialog, int id, BYTE installed) {
  SetItemText(dialog, id, SetupText(installed ? IDS_INSTALLED : IDS_NOT_INSTALLED));
}

INT_PTR MachineStatusProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // Rebuilds the global g_machineConfig, so everything that reads it afterwards sees the
      // stored block C and the option status record too.
      BuildMachineConfiguration(g_storedBlockC, g_optionStatusBlock);
      const MachineConfiguration& c = g_machineConfig;
      SetInstalled(dialog, IDC_STATUS_ADF, c.adfInstalled);
      const int trays = c.optionTrays;  // 5, 4, 3, 2 name strings 167..170
      // Five trays select IDS_TRAYS_2_TO_5 itself and two select it plus 3; for example, 3 trays
      // give IDS_TRAYS_2_TO_5 + 2, and any count outside 2..5 shows "not installed".
      if (trays >= 2 && trays <= 5)
        SetItemText(dialog, IDC_STATUS_TRAYS, SetupText(IDS_TRAYS_2_TO_5 + (5 - trays)));
      else
        SetInstalled(dialog, IDC_STATUS_TRAYS, 0);
      SetInstalled(dialog, IDC_STATUS_MULTI_BYPASS, c.multiBypass);
      SetInstalled(dialog, IDC_STATUS_SEPARATOR, c.separator);
      SetInstalled(dialog, IDC_STATUS_SHIFT, c.shift);
      SetInstalled(dialog, IDC_STATUS_PCL6, c.pcl6Kit);
      SetInstalled(dialog, IDC_STATUS_PCL_NIC, c.pclNicKit);
      SetInstalled(dialog, IDC_STATUS_FNIC, c.fnicKit);
      SetNumber(dialog, IDC_STATUS_PCL6_MEMORY, c.pcl6Memory);
      SetNumber(dialog, IDC_STATUS_FAX_MEMORY, c.faxMemory);
      SetNumber(dialog, IDC_STATUS_COPIER_MEMORY, c.copierMemory);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- "Administration Password" -------------------------------------------------------

constexpr int kAdminPasswordDigits = 6;

struct PasswordState {
  // The expected password as a number, parsed from the stored administrator record by
  // ShowAdministratorMode.
  DWORD password;
};

INT_PTR AdminPasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = Data<PasswordState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, SetupText(IDS_ADMIN_PASSWORD_TITLE));
      LimitField(dialog, IDC_ADMIN_PASSWORD, kAdminPasswordDigits);
      FocusField(dialog, IDC_ADMIN_PASSWORD);
      // Returning TRUE would let the dialog manager move the focus to its first control instead.
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ADMIN_PASSWORD:
          // Digits only and at most six of them; the write-back triggers another EN_CHANGE, which
          // passes through this filter with nothing left to change.
          if (HIWORD(wParam) == EN_CHANGE) FilterField(dialog, IDC_ADMIN_PASSWORD, kFilterDigits, kAdminPasswordDigits);
          return TRUE;
        case IDOK:
          // Compared as numbers, so leading zeros may be typed or left out.
          if (ItemText(dialog, IDC_ADMIN_PASSWORD).empty() || FieldNumber(dialog, IDC_ADMIN_PASSWORD) != state->password) {
            SayId(dialog, IDS_PASSWORD_WRONG, kMessageOk);
            FocusField(dialog, IDC_ADMIN_PASSWORD);
            // The dialog stays open for another try; only Cancel leaves without the right
            // password.
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- "Administrator Mode" ---------------------------------------------------------------

constexpr BYTE kRemoteFull = 1;
constexpr int kRemotePasswordDigits = 4;
constexpr int kShutOffDefault = 30;

// Decoded copies of the two records; they reach the stored blocks only when the dialog is closed
// with OK.
struct AdminState {
  AdminSetting admin;
  MachineSetting machine;
  // Set while the code itself changes controls, so the EN_CHANGE notifications that this causes
  // are ignored.
  bool loading;
};

// Without Auto Shut Mode the machine always shuts off.
void KeepAutoShutOff(AdminState* s) {
  // For example, with Auto Shut Mode off and the shut-off off, the shut-off is turned on with 30;
  // a shut-off that is already on keeps its own time.
  if (!s->admin.autoShutMode && !s->machine.autoShutOffOn) {
    s->machine.autoShutOffOn = 1;
    s->machine.autoShutOffTime = kShutOffDefault;
  }
}

void ShowAdmin(HWND dialog, AdminState* s) {
  s->loading = true;
  SetChecked(dialog, IDC_AUTO_SHUT_MODE, s->admin.autoShutMode);
  // remoteMonitor indexes the three radios from IDC_REMOTE_LIMIT, and only index 1 (kRemoteFull)
  // enables the password field.
  SetRadio(dialog, IDC_REMOTE_LIMIT, 3, s->admin.remoteMonitor);
  SetItemText(dialog, IDC_REMOTE_PASSWORD, s->admin.remotePassword);
  EnableItem(dialog, IDC_REMOTE_PASSWORD, s->admin.remoteMonitor == kRemoteFull);
  s->loading = false;
}

void CollectAdmin(HWND dialog, AdminState* s) {
  s->admin.autoShutMode = Checked(dialog, IDC_AUTO_SHUT_MODE);
  // With no radio checked, the previous choice is kept.
  if (const int i = RadioIndex(dialog, IDC_REMOTE_LIMIT, 3); i >= 0) s->admin.remoteMonitor = static_cast<BYTE>(i);
  // %.4s copies at most four characters and stays within the buffer, always terminated.
  std::snprintf(s->admin.remotePassword, sizeof s->admin.remotePassword, "%.4s",
                ItemText(dialog, IDC_REMOTE_PASSWORD).c_str());
  // Runs on every change, so the machine record is corrected even though no control of this dialog
  // shows it.
  KeepAutoShutOff(s);
  EnableItem(dialog, IDC_REMOTE_PASSWORD, s->admin.remoteMonitor == kRemoteFull);
}

INT_PTR AdminModeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<AdminState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      LimitField(dialog, IDC_REMOTE_PASSWORD, kRemotePasswordDigits);
      ShowAdmin(dialog, s);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (s->loading) return TRUE;
      switch (id) {
        case IDC_REMOTE_PASSWORD:
          if (code == EN_CHANGE) {
            // FilterField's write-back fires EN_CHANGE again, and the flag makes that ignored; the
            // filtered text is then collected.
            s->loading = true;
            FilterField(dialog, id, kFilterDigits, kRemotePasswordDigits);
            s->loading = false;
            CollectAdmin(dialog, s);
          }
          return TRUE;
        case IDC_AUTO_SHUT_MODE:
        case IDC_REMOTE_LIMIT:
        case IDC_REMOTE_FULL:
        case IDC_REMOTE_OFF:
          CollectAdmin(dialog, s);
          return TRUE;
        case IDC_SECTION_MANAGEMENT:
          // Section Management edits s->admin in place; its changes reach the stored blocks only
          // through this dialog's OK.
          RunSectionManagement(dialog, &s->admin);
          return TRUE;
        case IDOK:
          CollectAdmin(dialog, s);
          if (s->admin.remoteMonitor == kRemoteFull) {
            const std::string password = ItemText(dialog, IDC_REMOTE_PASSWORD);
            // Only full remote monitoring needs a password, and it must be exactly four digits;
            // other modes save whatever the field holds.
            if (password.size() != kRemotePasswordDigits) {
              SayId(dialog, IDS_PASSWORD_RANGE, kMessageOk);
              FocusField(dialog, IDC_REMOTE_PASSWORD);
              return TRUE;
            }
          }
          // Both records are written, the machine record carrying any change KeepAutoShutOff made.
          EncodeAdminSetting(StoredBlocks(), s->admin);
          EncodeMachineSetting(StoredBlocks(), s->machine);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// ---- "Section Management" ----------------------------------------------------------------

constexpr int kAccessDigits = 3;

struct SectionState {
  AdminSetting* admin;
  // Index into accessNumber and sectionCounter, one entry per section.
  int current;  // 0..19
  bool loading;
};

std::string SectionLabel(const AdminSetting& admin, int index) {
  char text[64];
  // IDS_SECTION_ID gets the 1-based section number and the section's access number; index 0 is
  // shown as section 1.
  std::snprintf(text, sizeof text, SetupText(IDS_SECTION_ID), index + 1, admin.accessNumber[index]);
  return text;
}

void ShowSection(HWND dialog, SectionState* s) {
  s->loading = true;
  SetItemText(dialog, IDC_SECTION_LABEL, SectionLabel(*s->admin, s->current));
  SetItemText(dialog, IDC_ACCESS_NUMBER, s->admin->accessNumber[s->current]);
  SetNumber(dialog, IDC_SECTION_COUNTER, s->admin->sectionCounter[s->current]);
  s->loading = false;
}

bool ThreeDigits(const std::string& text) {
  if (text.size() != kAccessDigits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // Exactly three digits, not "000": "007" passes, while "07" and "000" fail.
  return text != "000";
}

// The access number check that "&Select ID" and "&OK" run on the current
// section. True when the dialog may go on.
bool AcceptAccessNumber(HWND dialog, SectionState* s) {
  AdminSetting& admin = *s->admin;
  const std::string text = ItemText(dialog, IDC_ACCESS_NUMBER);
  char* current = admin.accessNumber[s->current];
  // Empty text clears the section, zeroing its number and its counter, and is always accepted.
  if (text.empty()) {
    current[0] = '\0';
    admin.sectionCounter[s->current] = 0;
    return true;
  }
  if (!ThreeDigits(text)) {
    // Answering no keeps the dialog on the field; yes goes on without storing the typed text.
    if (SayId(dialog, IDS_ACCESS_NUMBER_RANGE, kMessageYesNo) != kAnswerYes) {
      FocusField(dialog, IDC_ACCESS_NUMBER);
      return false;
    }
    return true;  // the section keeps the number it had
  }
  // The number may belong to only one section. For example, if the current section types "123" and
  // section 7 holds it, the question names 7, and yes empties section 7's number and counter.
  for (int other = 0; other < kSectionCount; ++other) {
    if (other == s->current || text != admin.accessNumber[other]) continue;
    char question[128];
    std::snprintf(question, sizeof question, SetupText(IDS_ACCESS_NUMBER_TAKEN), other + 1);
    if (Say(dialog, question, kMessageYesNo) != kAnswerYes) {
      FocusField(dialog, IDC_ACCESS_NUMBER);
      return false;
    }
    admin.accessNumber[other][0] = '\0';
    admin.sectionCounter[other] = 0;
  }
  // Copies into the current section bounded by the array size, so the text always ends within it.
  std::snprintf(current, sizeof admin.accessNumber[0], "%s", text.c_str());
  return true;
}

void SelectSection(HWND dialog, SectionState* s) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (int i = 0; i < kSectionCount; ++i)
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), SectionLabel(*s->admin, i).c_str());
  POINT at{};
  GetCursorPos(&at);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x, at.y, 0, dialog, nullptr));
  DestroyMenu(menu);
  // A dismissed menu keeps the current section; ShowSection then redisplays it in any case,
  // replacing the edit text with the stored number.
  if (chosen >= 1 && chosen <= kSectionCount) s->current = chosen - 1;
  ShowSection(dialog, s);
}

INT_PTR SectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<SectionState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      LimitField(dialog, IDC_ACCESS_NUMBER, kAccessDigits);
      SetChecked(dialog, IDC_SECTION_MANAGE_MODE, s->admin->sectionManageMode);
      ShowSection(dialog, s);
      return TRUE;
    case WM_COMMAND:
      if (s->loading) return TRUE;
      switch (LOWORD(wParam)) {
        case IDC_SECTION_MANAGE_MODE:
          s->admin->sectionManageMode = Checked(dialog, IDC_SECTION_MANAGE_MODE);
          return TRUE;
        case IDC_ACCESS_NUMBER:
          if (HIWORD(wParam) == EN_CHANGE) {
            s->loading = true;
            FilterField(dialog, IDC_ACCESS_NUMBER, kFilterDigits, kAccessDigits);
            s->loading = false;
          }
          return TRUE;
        case IDC_SECTION_CLEAR:
          // The counter is zeroed at once in the shared record, not when OK is pressed.
          s->admin->sectionCounter[s->current] = 0;
          SetNumber(dialog, IDC_SECTION_COUNTER, 0);
          return TRUE;
        case IDC_SELECT_ID:
          if (AcceptAccessNumber(dialog, s)) SelectSection(dialog, s);
          return TRUE;
        case IDOK:
          if (AcceptAccessNumber(dialog, s)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          // Cancel closes without putting back changes already made to *admin, such as the mode
          // check box, cleared counters and numbers accepted by Select ID.
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- Tray dialogs --------------------------------------------------------------------------

struct TrayState {
  // Only the pointer for the record being edited is set; the other is null.
  PaperSource* paper;
  RxOperation* rx;
  const MachineConfiguration* config;
  // Copies taken before the dialog opens; Cancel restores the edited record from them.
  PaperSource paperSaved;
  RxOperation rxSaved;
};

// Inch/Metric and Tray for FAX Receiving: one radio pair per tray.
void ShowTrayPairs(HWND dialog, int first, const BYTE* values, int usable) {
  for (int tray = 0; tray < kTrayCount; ++tray) {
    // Tray n uses ids first + 2n and first + 2n + 1; for example, the third tray (index 2) uses
    // first + 4 and first + 5. Trays at or past usable still show their values but are disabled.
    SetRadio(dialog, first + 2 * tray, 2, values[tray]);
    EnableRange(dialog, first + 2 * tray, 2, tray < usable);
  }
}

void CollectTrayPairs(HWND dialog, int first, BYTE* values) {
  for (int tray = 0; tray < kTrayCount; ++tray)
    if (const int i = RadioIndex(dialog, first + 2 * tray, 2); i >= 0) values[tray] = static_cast<BYTE>(i);
}

INT_PTR InchMetricProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<TrayState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      ShowTrayPairs(dialog, IDC_TRAY1_INCH, s->paper->trayUnit, UsableTrays(*s->config));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Writes straight into the caller's record; Cancel undoes this by copying the whole saved
        // PaperSource back.
        CollectTrayPairs(dialog, IDC_TRAY1_INCH, s->paper->trayUnit);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        *s->paper = s->paperSaved;
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR FaxTrayProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<TrayState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      ShowTrayPairs(dialog, IDC_FAX_TRAY1_DISABLE, s->rx->faxTray, UsableTrays(*s->config));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        CollectTrayPairs(dialog, IDC_FAX_TRAY1_DISABLE, s->rx->faxTray);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        *s->rx = s->rxSaved;
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

bool ApsSourceUsable(const TrayState* s, int source) {
  // The last source is the multi bypass, usable only when installed; the others follow the usable
  // tray count.
  if (source == kApsSourceCount - 1) return s->config->multiBypass != 0;
  return source < UsableTrays(*s->config);
}

void EnableAps(HWND dialog, const TrayState* s) {
  for (int source = 0; source < kApsSourceCount; ++source) {
    // Three ids per source: the check box, then its two mode radios; for example, source 1 uses
    // IDC_APS1_ENABLE + 3 through + 5.
    const int first = IDC_APS1_ENABLE + 3 * source;
    const bool usable = ApsSourceUsable(s, source);
    EnableItem(dialog, first, usable);
    // The radios are enabled only for a usable source whose check box is not checked.
    EnableRange(dialog, first + 1, 2, usable && !Checked(dialog, first));
  }
}

INT_PTR ApsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<TrayState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      for (int source = 0; source < kApsSourceCount; ++source) {
        const int first = IDC_APS1_ENABLE + 3 * source;
        SetChecked(dialog, first, s->paper->apsEnable[source]);
        SetRadio(dialog, first + 1, 2, s->paper->apsMode[source]);
      }
      EnableAps(dialog, s);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (int source = 0; source < kApsSourceCount; ++source) {
          const int first = IDC_APS1_ENABLE + 3 * source;
          s->paper->apsEnable[source] = Checked(dialog, first);
          if (const int i = RadioIndex(dialog, first + 1, 2); i >= 0) s->paper->apsMode[source] = static_cast<BYTE>(i);
        }
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        *s->paper = s->paperSaved;
        EndDialog(dialog, IDCANCEL);
      } else if (HIWORD(wParam) == BN_CLICKED) {
        EnableAps(dialog, s);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- "Forward Location" ------------------------------------------------------------------

constexpr BYTE kKindFax = 0;
constexpr BYTE kKindEmail = 1;

struct ForwardState {
  ForwardDestination* forward;
  const MachineConfiguration* config;
  ForwardDestination saved;
  // Set while the dialog fills its controls or writes filtered text back, so the resulting
  // notifications are ignored.
  bool loading;
};

void ShowForwardKind(HWND dialog, ForwardState* s) {
  const bool email = s->forward->kind == kKindEmail;
  SetItemText(dialog, IDC_FORWARD_LABEL, SetupText(email ? IDS_ADDRESS_LABEL : IDS_PHONE_LABEL));
  // Only the field for the chosen kind is visible, and the label text follows it.
  ShowWindow(GetDlgItem(dialog, IDC_FORWARD_NUMBER), email ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dialog, IDC_FORWARD_ADDRESS), email ? SW_SHOW : SW_HIDE);
}

INT_PTR ForwardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = Data<ForwardState>(dialog, message, lParam);
  // Null before WM_INITDIALOG, when DWLP_USER is still empty.
  ForwardDestination* f = s ? s->forward : nullptr;
  switch (message) {
    case WM_INITDIALOG:
      s->loading = true;
      // Without the FNIC kit the destination is forced to fax, and the e-mail radio is disabled
      // below.
      if (!s->config->fnicKit) f->kind = kKindFax;
      LimitField(dialog, IDC_FORWARD_NUMBER, kForwardNumberLimit);
      LimitField(dialog, IDC_FORWARD_ADDRESS, kForwardEmailLimit);
      SetRadio(dialog, IDC_FORWARD_FAX, 2, f->kind == kKindEmail ? 1 : 0);
      EnableItem(dialog, IDC_FORWARD_EMAIL, s->config->fnicKit != 0);
      SetItemText(dialog, IDC_FORWARD_NUMBER, f->number);
      SetItemText(dialog, IDC_FORWARD_ADDRESS, f->email);
      ShowForwardKind(dialog, s);
      s->loading = false;
      return TRUE;
    case WM_COMMAND: {
      if (s->loading) return TRUE;
      const int id = LOWORD(wParam);
      switch (id) {
        case IDC_FORWARD_FAX:
        case IDC_FORWARD_EMAIL:
          f->kind = id == IDC_FORWARD_EMAIL ? kKindEmail : kKindFax;
          ShowForwardKind(dialog, s);
          return TRUE;
        case IDC_FORWARD_NUMBER:
        case IDC_FORWARD_ADDRESS:
          if (HIWORD(wParam) == EN_CHANGE) {
            s->loading = true;
            if (id == IDC_FORWARD_NUMBER) {
              FilterField(dialog, id, kFilterPhone, kForwardNumberLimit);
              // The record follows every change, so the OK checks read it directly and Cancel
              // restores saved.
              std::snprintf(f->number, sizeof f->number, "%s", ItemText(dialog, id).c_str());
            } else {
              FilterField(dialog, id, kFilterAddress, kForwardEmailLimit);
              std::snprintf(f->email, sizeof f->email, "%s", ItemText(dialog, id).c_str());
            }
            s->loading = false;
          }
          return TRUE;
        case IDOK:
          // Fax needs a number; e-mail needs an address that CheckEmail accepts, with separate
          // messages for an empty and for a rejected address.
          if (f->kind == kKindFax && !f->number[0]) {
            SayId(dialog, IDS_PHONE_REQUIRED, kMessageOk);
            FocusField(dialog, IDC_FORWARD_NUMBER);
            return TRUE;
          }
          if (f->kind == kKindEmail && (!f->email[0] || !CheckEmail(f->email))) {
            SayId(dialog, f->email[0] ? IDS_ADDRESS_INVALID : IDS_ADDRESS_REQUIRED, kMessageOk);
            FocusField(dialog, IDC_FORWARD_ADDRESS);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          *f = s->saved;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunInchMetric(HWND owner, PaperSource* paper, const MachineConfiguration& config) {
  // rxSaved is value-initialised because this dialog never restores rx.
  TrayState state{paper, nullptr, &config, *paper, {}};
  return Run(owner, IDD_INCH_METRIC, InchMetricProc, &state);
}

INT_PTR RunApsSetting(HWND owner, PaperSource* paper, const MachineConfiguration& config) {
  TrayState state{paper, nullptr, &config, *paper, {}};
  return Run(owner, IDD_APS_SETTING, ApsProc, &state);
}

INT_PTR RunFaxTray(HWND owner, RxOperation* rx, const MachineConfiguration& config) {
  TrayState state{nullptr, rx, &config, {}, *rx};
  return Run(owner, IDD_FAX_TRAY, FaxTrayProc, &state);
}

INT_PTR RunForwardLocation(HWND owner, ForwardDestination* forward, const MachineConfiguration& config) {
  ForwardState state{forward, &config, *forward, false};
  return Run(owner, IDD_FORWARD_LOCATION, ForwardProc, &state);
}

INT_PTR RunAdminPassword(HWND owner, DWORD password) {
  PasswordState state{password};
  return Run(owner, IDD_ADMIN_PASSWORD, AdminPasswordProc, &state);
}

INT_PTR RunAdministratorMode(HWND owner) {
  AdminState state{};
  // Both records come from the stored blocks, and the auto shut-off rule is applied before
  // anything is shown.
  DecodeAdminSetting(&state.admin, StoredBlocks());
  DecodeMachineSetting(&state.machine, StoredBlocks());
  KeepAutoShutOff(&state);
  // Cancel leaves the stored blocks as they are: nothing is written before OK.
  return Run(owner, IDD_ADMIN_MODE, AdminModeProc, &state);
}

INT_PTR RunSectionManagement(HWND owner, AdminSetting* admin) {
  // The dialog always opens on the first section.
  SectionState state{admin, 0, false};
  return Run(owner, IDD_SECTION_MANAGEMENT, SectionProc, &state);
}

}  // namespace settingsui

INT_PTR ShowTotalCounter(HWND owner) {
  // Both read-only dialogs pass no data; their procedures use only globals.
  return settingsui::Run(owner, IDD_TOTAL_COUNTER, settingsui::TotalCounterProc, nullptr);
}

INT_PTR ShowMachineStatus(HWND owner) {
  return settingsui::Run(owner, IDD_MACHINE_STATUS, settingsui::MachineStatusProc, nullptr);
}

INT_PTR ShowAdministratorMode(HWND owner) {
  AdminSetting admin;
  DecodeAdminSetting(&admin, SettingsBlocks{g_storedBlockA, g_storedBlockB, g_storedBlockC});
  // strtoul stops at the first non-digit, so an empty stored password gives 0 and "000123" gives
  // 123.
  const DWORD password = static_cast<DWORD>(std::strtoul(admin.adminPassword, nullptr, 10));
  // Administrator Mode opens only after the password dialog ends with OK; any other result counts
  // as IDCANCEL.
  if (settingsui::RunAdminPassword(owner, password) != IDOK) return IDCANCEL;
  return settingsui::RunAdministratorMode(owner);
}
