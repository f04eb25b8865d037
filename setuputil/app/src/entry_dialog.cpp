// Dialog 212, "Register One Touch #" / "Register Speed Dial #": one fax or
// e-mail entry of the current record, and the choice of dialog for a row.
#include <array>
#include <cstdio>
#include <cstring>

#include "field_filter.h"
#include "mainwin_ids.h"
#include "setupapp/app.h"
#include "setupdir/filters.h"
#include "setupdir/registration.h"
#include "setupdir/texts.h"

namespace {

// The open dialog's state: one dialog at a time.
struct EntryDialogState {
  // The list being edited and its record index, set by RegisterEntryDialog before the dialog
  // opens.
  ListView view;
  int index;
  // The working copy that OpenEntryForm loads and ConfirmEntryForm checks and writes on OK.
  EntryForm form;
  bool filling;  // fields are being set by the dialog itself
};
// Reset on every RegisterEntryDialog call, so no field survives from the last dialog.
EntryDialogState g_entry{};

// The controls that belong to a fax entry (label and field alike).
constexpr std::array<int, 13> kFaxControls{IDC_NAME_LABEL, IDC_NAME,       IDC_BATCH_LABEL, IDC_HOUR,
                                           IDC_MINUTE,     IDC_SUB_LABEL,  IDC_SUB,         IDC_SID_LABEL,
                                           IDC_SID,        IDC_SPEED_LABEL, IDC_SPEED_9600,  IDC_SPEED_14400,
                                           IDC_SPEED_33600};
// Shown only for an e-mail entry.
constexpr std::array<int, 4> kEncodeControls{IDC_ENCODE_GROUP, IDC_ENCODE_MH, IDC_ENCODE_MR, IDC_ENCODE_MMR};
// A subset of the fax controls that Speed Dial hides again after the fax layout shows them.
constexpr std::array<int, 3> kBatchControls{IDC_BATCH_LABEL, IDC_HOUR, IDC_MINUTE};

void Show(HWND dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// Setting the text raises EN_CHANGE. The flag makes the procedure skip OnFieldChange, so
// programmatic fills are not filtered or stored back.
void SetField(HWND dialog, int id, const char* text) {
  g_entry.filling = true;
  SetDlgItemTextA(dialog, id, text);
  g_entry.filling = false;
}

void SetTitle(HWND dialog) {
  char title[128];
  const bool speedDial = g_entry.view == kListSpeedDial;
  // Speed Dial numbers take three digits and One Touch numbers two: index 4 gives 005 or 05.
  std::snprintf(title, sizeof title, speedDial ? "%s%03d" : "%s%02d",
                SetupText(speedDial ? IDS_REGISTER_SPEED_DIAL : IDS_REGISTER_ONE_TOUCH), g_entry.index + 1);
  // The append is limited to the space left in the buffer.
  if (g_entry.form.combination) std::strncat(title, SetupText(IDS_COMBINATION_KEY), sizeof title - std::strlen(title) - 1);
  SetWindowTextA(dialog, title);
}

void ApplyLayout(HWND dialog) {
  const DialEntry& e = g_entry.form.entry;
  // E-mail hides every fax control, then shows only the name again, swaps the phone field for the
  // address and shows the encoding choice.
  if (e.kind == kKindEmail) {
    SetDlgItemTextA(dialog, IDC_KIND_GROUP, SetupText(IDS_EMAIL));
    for (int id : kFaxControls) {
      Enable(dialog, id, false);
      Show(dialog, id, false);
    }
    for (int id : {IDC_NAME_LABEL, IDC_NAME}) {
      Enable(dialog, id, true);
      Show(dialog, id, true);
    }
    SetDlgItemTextA(dialog, IDC_PHONE_LABEL, SetupText(IDS_ADDRESS_LABEL));
    Show(dialog, IDC_PHONE, false);
    Show(dialog, IDC_ADDRESS, true);
    for (int id : kEncodeControls) Show(dialog, id, true);
    // An encoding above 2 is shown as MMR.
    CheckRadioButton(dialog, IDC_ENCODE_MH, IDC_ENCODE_MMR, IDC_ENCODE_MH + (e.encodeMethod > 2 ? 2 : e.encodeMethod));
    return;
  }
  SetDlgItemTextA(dialog, IDC_KIND_GROUP, SetupText(IDS_FAX));
  // A combination entry keeps its fax fields visible but disabled; OnInit focuses the phone field
  // in that case.
  const bool editable = !g_entry.form.combination;
  for (int id : kFaxControls) {
    Enable(dialog, id, editable);
    Show(dialog, id, true);
  }
  SetDlgItemTextA(dialog, IDC_PHONE_LABEL, SetupText(IDS_PHONE_LABEL));
  Show(dialog, IDC_PHONE, true);
  Show(dialog, IDC_ADDRESS, false);
  for (int id : kEncodeControls) Show(dialog, id, false);
  // Speed Dial numbers have no batch time.
  if (g_entry.view == kListSpeedDial)
    for (int id : kBatchControls) Show(dialog, id, false);
}

// The form is loaded before any field is set. The fields go through SetField, so none is filtered
// during the fill.
void OnInit(HWND dialog) {
  CentreOnScreen(dialog);
  OpenEntryForm(g_entry.view, g_entry.index, &g_entry.form);
  const DialEntry& e = g_entry.form.entry;
  SetTitle(dialog);
  CheckRadioButton(dialog, IDC_KIND_FAX, IDC_KIND_EMAIL, e.kind == kKindEmail ? IDC_KIND_EMAIL : IDC_KIND_FAX);
  SetField(dialog, IDC_NAME, e.name);
  SetField(dialog, IDC_PHONE, e.phone);
  SetField(dialog, IDC_ADDRESS, e.address);
  SetField(dialog, IDC_SUB, e.sub);
  SetField(dialog, IDC_SID, e.sid);
  SetField(dialog, IDC_HOUR, e.batchHour);
  SetField(dialog, IDC_MINUTE, e.batchMinute);
  // A stored speed above 33600 is shown as 33600.
  const int speed = e.speed > kSpeed33600 ? static_cast<int>(kSpeed33600) : static_cast<int>(e.speed);
  CheckRadioButton(dialog, IDC_SPEED_9600, IDC_SPEED_33600, IDC_SPEED_9600 + speed);
  ApplyLayout(dialog);
  FocusField(dialog, g_entry.form.combination ? IDC_PHONE : IDC_NAME);
}

// These adapters bind each filter's limit or dial kind into the two-argument form that
// FilterEditField calls.
int NameFilter(char* text, int* caret) { return FilterName(text, caret, kNameLimit); }
int PhoneFilter(char* text, int* caret) { return FilterDialString(text, caret, kDialPhone); }
int SubSidFilter(char* text, int* caret) { return FilterDialString(text, caret, kDialSubSid); }

void OnFieldChange(HWND dialog, int id) {
  DialEntry& e = g_entry.form.entry;
  switch (id) {
    // When the filter rewrites the text, FilterEditField answers 0 and the rewrite raises
    // EN_CHANGE again; that second pass stores the cleaned text.
    case IDC_NAME: FilterEditField(dialog, id, NameFilter, e.name, sizeof e.name); break;
    case IDC_PHONE: {
      char phone[sizeof e.phone];
      // A rewritten phone is stored only on the following notification. After SetFormPhone, the
      // title and layout are redrawn because both depend on form.combination.
      if (!FilterEditField(dialog, id, PhoneFilter, phone, sizeof phone)) return;
      SetFormPhone(&g_entry.form, phone);
      SetTitle(dialog);
      ApplyLayout(dialog);
      break;
    }
    case IDC_SUB: FilterEditField(dialog, id, SubSidFilter, e.sub, sizeof e.sub); break;
    case IDC_SID: FilterEditField(dialog, id, SubSidFilter, e.sid, sizeof e.sid); break;
    case IDC_HOUR: FilterEditField(dialog, id, FilterDigits, e.batchHour, sizeof e.batchHour); break;
    case IDC_MINUTE: FilterEditField(dialog, id, FilterDigits, e.batchMinute, sizeof e.batchMinute); break;
    case IDC_ADDRESS: FilterEditField(dialog, id, FilterAddress, e.address, sizeof e.address); break;
    default: break;
  }
}

// Clicking the kind already set does nothing. Otherwise the field of the kind just left is
// emptied: switching to e-mail clears the phone.
void OnKind(HWND dialog, BYTE kind) {
  if (g_entry.form.entry.kind == kind) return;
  SetFormKind(&g_entry.form, kind);
  SetField(dialog, kind == kKindEmail ? IDC_PHONE : IDC_ADDRESS, "");
  SetTitle(dialog);
  ApplyLayout(dialog);
}

// Maps the field ConfirmEntryForm rejected onto its control; any other field falls back to the
// name.
int FieldControl(FormField field) {
  switch (field) {
    case kFieldPhone: return IDC_PHONE;
    case kFieldAddress: return IDC_ADDRESS;
    case kFieldHour: return IDC_HOUR;
    case kFieldMinute: return IDC_MINUTE;
    default: return IDC_NAME;
  }
}

// On a rejected field the dialog stays open with that field focused and selected.
void OnOk(HWND dialog) {
  const FormField failed = ConfirmEntryForm(dialog, g_entry.view, g_entry.index, &g_entry.form);
  if (failed != kFieldNone) {
    FocusField(dialog, FieldControl(failed));
    return;
  }
  EndDialog(dialog, IDOK);
}

INT_PTR EntryDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    // FALSE because OnInit has already set the focus.
    case WM_INITDIALOG: OnInit(dialog); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      if (code == EN_CHANGE) {
        if (!g_entry.filling) OnFieldChange(dialog, id);
        return TRUE;
      }
      if (code != BN_CLICKED) return FALSE;
      switch (id) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_KIND_FAX: OnKind(dialog, kKindFax); return TRUE;
        case IDC_KIND_EMAIL: OnKind(dialog, kKindEmail); return TRUE;
        case IDC_SPEED_9600:
        case IDC_SPEED_14400:
        // The speed and encoding values are offsets from the first button of each group, so those
        // button ids are taken as consecutive.
        case IDC_SPEED_33600: g_entry.form.entry.speed = static_cast<BYTE>(id - IDC_SPEED_9600); return TRUE;
        case IDC_ENCODE_MH:
        case IDC_ENCODE_MR:
        case IDC_ENCODE_MMR: g_entry.form.entry.encodeMethod = static_cast<BYTE>(id - IDC_ENCODE_MH); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace

// Opens only from the One Touch or Speed Dial view, on the row selected then.
void RegisterEntryDialog(HWND owner) {
  const int view = g_appState.view;
  if (view != kViewOneTouch && view != kViewSpeedDial) return;
  g_entry = EntryDialogState{};
  g_entry.view = static_cast<ListView>(view - 1);
  g_entry.index = g_appState.selectedRow;
  DialogBoxParamA(AppResources(), MAKEINTRESOURCEA(IDD_REGISTER_ENTRY), owner, EntryDialogProc, 0);
}

// When PrepareRegistration declines, no dialog opens, yet the list is still refilled and the row
// selected again.
void OpenEntryDialog(HWND owner) {
  const int view = g_appState.view;
  const int row = g_appState.selectedRow;
  if (view == kViewMachine || row < 0) return;
  if (PrepareRegistration(owner, static_cast<ListView>(view - 1), row)) {
    if (view == kViewGroup) RegisterGroupDialog(owner);
    else RegisterEntryDialog(owner);
  }
  // The warning's Delete or the dialog may have changed other rows too.
  FillList();
  SelectRow(row);
  SetFocus(g_windows.list);
  RefreshCommandStates(g_appState);
}
