// Dialog 242, "Register Group #": the members of the Group on the current
// One Touch key, chosen from the One Touch and Speed Dial candidates.
#include <cstdio>
#include <vector>

#include "field_filter.h"
#include "mainwin_ids.h"
#include "setupapp/app.h"
#include "setupdir/codec.h"
#include "setupdir/filters.h"
#include "setupdir/registration.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"

namespace {

// The open Group dialog's record index, its working form, the Group candidates already taken, and
// the flag that mutes EN_CHANGE while the name is set.
struct GroupDialogState {
  int index;
  GroupForm form;
  bool usedGroups[kOneTouchRecords];  // Group candidates whose members were taken
  bool filling;
};
// Reset by RegisterGroupDialog each time the dialog opens.
GroupDialogState g_group{};

// A member row's value: which table, and the record's index.
constexpr LPARAM kSpeedDialRow = 0x100;

// Each of the three lists gets Number and Name columns, 50 and 120 wide, full-row selection and
// the main window's shared images.
void AddColumns(HWND list) {
  const int widths[2] = {50, 120};
  const UINT titles[2] = {IDS_COLUMN_NUMBER, IDS_COLUMN_NAME};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[c];
    column.pszText = const_cast<LPSTR>(SetupText(titles[c]));
    column.iSubItem = c;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_windows.images));
}

// Appends at the end, using the current count as the index. The number is three digits (7 gives
// "007"), and the name goes into column 1 of the row actually inserted.
void AddRow(HWND list, int number, const char* name, int image, LPARAM value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", number);
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = text;
  item.iImage = image;
  item.lParam = value;
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  LVITEMA cell{};
  cell.iSubItem = 1;
  cell.pszText = const_cast<LPSTR>(name);
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// A program dial shows a fixed text instead of its name.
const char* EntryName(const DialEntry& e) { return e.programDial ? SetupText(IDS_PROGRAM_DIAL) : e.name; }

// All three lists are rebuilt from the form after every change, so they always match it.
void FillLists(HWND dialog) {
  HWND oneTouch = GetDlgItem(dialog, IDC_OT_CANDIDATES);
  HWND speedDial = GetDlgItem(dialog, IDC_SD_CANDIDATES);
  HWND members = GetDlgItem(dialog, IDC_GROUP_MEMBERS);
  for (HWND list : {oneTouch, speedDial, members}) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  DialEntry e{};
  for (int i = 0; i < kOneTouchRecords; ++i) {
    // Groups whose members were taken are left out. DecodeGroup is used so that a Group row can be
    // shown with the Group image.
    if (g_group.usedGroups[i] || !IsOneTouchCandidate(&g_group.form, g_group.index, i)) continue;
    DecodeGroup(&e, g_oneTouchTable, i);
    const int image = e.type == kTypeGroup ? kImageGroup : e.kind == kKindEmail ? kImageOneTouchEmail : kImageOneTouch;
    AddRow(oneTouch, i + 1, EntryName(e), image, i);
  }
  for (int i = 0; i < kSpeedDialRecords; ++i) {
    if (!IsSpeedDialCandidate(&g_group.form, i)) continue;
    DecodeSpeedDial(&e, g_speedDialTable, i);
    AddRow(speedDial, i + 1, EntryName(e), e.kind == kKindEmail ? kImageSpeedDialEmail : kImageSpeedDial, i);
  }
  // Members are listed with One Touch first, then Speed Dial.
  for (int k = 0; k < g_group.form.oneTouchCount; ++k) {
    const int at = g_group.form.oneTouch[k].index;
    DecodeOneTouch(&e, g_oneTouchTable, at);
    AddRow(members, at + 1, EntryName(e), e.kind == kKindEmail ? kImageOneTouchEmail : kImageOneTouch, at);
  }
  for (int k = 0; k < g_group.form.speedDialCount; ++k) {
    const int at = g_group.form.speedDial[k].index;
    DecodeSpeedDial(&e, g_speedDialTable, at);
    AddRow(members, at + 1, EntryName(e), e.kind == kKindEmail ? kImageSpeedDialEmail : kImageSpeedDial,
           kSpeedDialRow | at);
  }
}

// Starting from -1 makes LVM_GETNEXTITEM begin at the first row. The values are collected before
// any change, because FillLists then rebuilds the list.
std::vector<LPARAM> SelectedValues(HWND list) {
  std::vector<LPARAM> values;
  int row = -1;
  while ((row = static_cast<int>(
              SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    values.push_back(item.lParam);
  }
  return values;
}

int MemberTotal() { return g_group.form.oneTouchCount + g_group.form.speedDialCount; }

void AddOneTouch(HWND dialog) {
  for (LPARAM candidate : SelectedValues(GetDlgItem(dialog, IDC_OT_CANDIDATES))) {
    // Adding stops once the member total reaches kGroupMemberLimit; the remaining selected rows
    // are ignored.
    if (MemberTotal() >= kGroupMemberLimit) break;
    const int at = static_cast<int>(candidate);
    DialEntry e{};
    DecodeGroup(&e, g_oneTouchTable, at);
    AddOneTouchCandidate(&g_group.form, g_group.index, at);
    // A Group's row goes once its members are taken; it is never a member.
    if (e.type == kTypeGroup) g_group.usedGroups[at] = true;
  }
  FillLists(dialog);
}

void AddSpeedDial(HWND dialog) {
  for (LPARAM candidate : SelectedValues(GetDlgItem(dialog, IDC_SD_CANDIDATES))) {
    if (MemberTotal() >= kGroupMemberLimit) break;
    AddSpeedDialCandidate(&g_group.form, static_cast<int>(candidate));
  }
  FillLists(dialog);
}

void DeleteSelected(HWND dialog) {
  for (LPARAM member : SelectedValues(GetDlgItem(dialog, IDC_GROUP_MEMBERS)))
    RemoveFormMember(&g_group.form, (member & kSpeedDialRow) != 0, static_cast<int>(member & 0xFF));
  FillLists(dialog);
}

int GroupNameFilter(char* text, int* caret) { return FilterName(text, caret, kNameLimit); }

// The form is opened before the title, columns and lists are built from it.
void OnInit(HWND dialog) {
  CentreOnScreen(dialog);
  OpenGroupForm(g_group.index, &g_group.form);
  char title[64];
  std::snprintf(title, sizeof title, "%s%03d", SetupText(IDS_REGISTER_GROUP), g_group.index + 1);
  SetWindowTextA(dialog, title);
  for (int id : {IDC_OT_CANDIDATES, IDC_SD_CANDIDATES, IDC_GROUP_MEMBERS}) AddColumns(GetDlgItem(dialog, id));
  g_group.filling = true;
  SetDlgItemTextA(dialog, IDC_NAME, g_group.form.name);
  g_group.filling = false;
  FillLists(dialog);
  FocusField(dialog, IDC_NAME);
}

void OnOk(HWND dialog) {
  const FormField failed = ConfirmGroupForm(dialog, g_group.index, &g_group.form);
  if (failed == kFieldNone) {
    EndDialog(dialog, IDOK);
    return;
  }
  // A rejected member list takes the focus itself; any other failure focuses and selects the name.
  if (failed == kFieldMembers) SetFocus(GetDlgItem(dialog, IDC_GROUP_MEMBERS));
  else FocusField(dialog, IDC_NAME);
}

// Double-click or Enter on a row acts as the button beside its list.
INT_PTR OnNotify(HWND dialog, const NMHDR* hdr) {
  // Only a double-click or Enter acts; every other notification goes to default handling.
  if (hdr->code != NM_DBLCLK && hdr->code != NM_RETURN) return FALSE;
  switch (hdr->idFrom) {
    case IDC_OT_CANDIDATES: AddOneTouch(dialog); return TRUE;
    case IDC_SD_CANDIDATES: AddSpeedDial(dialog); return TRUE;
    case IDC_GROUP_MEMBERS: DeleteSelected(dialog); return TRUE;
    default: return FALSE;
  }
}

INT_PTR GroupDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: OnInit(dialog); return FALSE;
    case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lp));
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (HIWORD(wp) == EN_CHANGE) {
        if (id == IDC_NAME && !g_group.filling)
          FilterEditField(dialog, id, GroupNameFilter, g_group.form.name, sizeof g_group.form.name);
        return TRUE;
      }
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      switch (id) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_ADD_ONE_TOUCH: AddOneTouch(dialog); return TRUE;
        case IDC_ADD_SPEED_DIAL: AddSpeedDial(dialog); return TRUE;
        case IDC_DELETE_SELECTED: DeleteSelected(dialog); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace

// Opens only from the Group view with a row selected, which is the One Touch key that holds the
// Group.
void RegisterGroupDialog(HWND owner) {
  if (g_appState.view != kViewGroup || g_appState.selectedRow < 0) return;
  g_group = GroupDialogState{};
  g_group.index = g_appState.selectedRow;
  DialogBoxParamA(AppResources(), MAKEINTRESOURCEA(IDD_REGISTER_GROUP), owner, GroupDialogProc, 0);
}
