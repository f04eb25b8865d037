// Dialog 241 (Machine Information) and the About box (231).
#include <cstdio>
#include <ctime>

#include "field_filter.h"
#include "mainwin_ids.h"
#include "setupapp/app.h"
#include "setupdata/machine_info.h"
#include "setupdir/filters.h"
#include "setupdir/dial_text.h"
#include "setupdir/texts.h"
#include "setupdoc/setupdoc.h"
#include "win/module.h"

namespace {

// The dialog edits this copy of g_machineInfo. Only OnOk copies it back, so Cancel leaves the
// shared record as it was.
MachineInfo g_working{};
// True only while OnInit writes the edit fields. The EN_CHANGE notifications those writes cause
// are then ignored instead of being filtered back into g_working.
bool g_filling = false;

// Adapts FilterName to the two-argument filter that FilterEditField takes, with the limit fixed at
// kMachineNameLimit.
int MachineNameFilter(char* text, int* caret) { return FilterName(text, caret, kMachineNameLimit); }

template <size_t N>
void StampIfEmpty(char (&field)[N], int value) {
  // A field that already holds text is kept as it is.
  if (field[0]) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  // The number is cut to N - 1 characters so the field always stays terminated. For example, 12345
  // in a char[4] field becomes "123".
  std::snprintf(field, N, "%.*s", static_cast<int>(N - 1), text);
}

// The record's date and time texts say when the machine information was
// last confirmed; empty ones take the current local time.
void StampDateAndTime(MachineInfo* info) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The whole date is stamped only when the year is empty. Even then, a month or day that already
  // has text keeps it. The time below follows the same rule, keyed on the hour.
  if (!info->year[0]) {
    // tm_mon counts from 0 and tm_year from 1900. Both are shifted to the usual numbers.
    StampIfEmpty(info->month, local.tm_mon + 1);
    StampIfEmpty(info->day, local.tm_mday);
    StampIfEmpty(info->year, local.tm_year + 1900);
  }
  if (!info->hour[0]) {
    StampIfEmpty(info->hour, local.tm_hour);
    StampIfEmpty(info->minute, local.tm_min);
    StampIfEmpty(info->second, local.tm_sec);
  }
}

void OnInit(HWND dialog) {
  CentreOnScreen(dialog);
  // RefreshMachineIdentity runs only when data is present, and before g_machineInfo is copied
  // below.
  if (g_appState.dataPresent) RefreshMachineIdentity();
  g_working = g_machineInfo;
  // Out-of-range indices fall back to 1. This keeps them inside the four port items and two speed
  // items added below, so CB_SETCURSEL always finds an item.
  if (g_working.portIndex > 3) g_working.portIndex = 1;
  if (g_working.baudIndex > 1) g_working.baudIndex = 1;
  g_filling = true;
  SetDlgItemTextA(dialog, IDC_NAME, g_working.name);
  SetDlgItemTextA(dialog, IDC_PHONE, g_working.telephone);
  g_filling = false;
  // The loops rely on IDS_COM1..IDS_COM4 and IDS_BAUD_19200..IDS_BAUD_38400 being consecutive ids.
  // The item order is what gives portIndex and baudIndex their meaning.
  for (UINT id = IDS_COM1; id <= IDS_COM4; ++id)
    SendDlgItemMessageA(dialog, IDC_PORT_BOX, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SetupText(id)));
  for (UINT id = IDS_BAUD_19200; id <= IDS_BAUD_38400; ++id)
    SendDlgItemMessageA(dialog, IDC_SPEED_BOX, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SetupText(id)));
  SendDlgItemMessageA(dialog, IDC_PORT_BOX, CB_SETCURSEL, g_working.portIndex, 0);
  SendDlgItemMessageA(dialog, IDC_SPEED_BOX, CB_SETCURSEL, g_working.baudIndex, 0);
  // The name and number live on the machine and are edited while connected;
  // the port and speed cannot change under an open connection.
  const bool online = g_appState.connected != 0;
  for (int id : {IDC_NAME_LABEL, IDC_NAME, IDC_TELEPHONE_LABEL, IDC_PHONE}) EnableWindow(GetDlgItem(dialog, id), online);
  for (int id : {IDC_PORT_BOX, IDC_SPEED_BOX}) EnableWindow(GetDlgItem(dialog, id), !online);
  FocusField(dialog, IDC_NAME);
}

void OnOk(HWND dialog) {
  // Only the working copy is stamped, and before it replaces g_machineInfo, so the date and time
  // are set only on confirmation.
  StampDateAndTime(&g_working);
  g_machineInfo = g_working;
  // The identity, the tree's root label and the connection pane are refreshed after the copy, so
  // they read the new name, number, port and speed.
  SetMachineIdentity(g_working.name, g_working.telephone);
  RefreshRootLabel();
  RefreshConnectionPane();
  EndDialog(dialog, IDOK);
}

INT_PTR InfoDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    // FALSE keeps the focus that FocusField set in OnInit.
    case WM_INITDIALOG: OnInit(dialog); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      if (code == EN_CHANGE) {
        if (g_filling) return TRUE;
        // FilterEditField receives the working field and its size as the bound for the filtered
        // text.
        if (id == IDC_NAME) FilterEditField(dialog, id, MachineNameFilter, g_working.name, sizeof g_working.name);
        if (id == IDC_PHONE)
          FilterEditField(dialog, id, FilterTelephone, g_working.telephone, sizeof g_working.telephone);
        return TRUE;
      }
      if (code == CBN_SELCHANGE) {
        const LRESULT chosen = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
        // A negative result means no item is selected; g_working is then left unchanged.
        if (chosen < 0) return TRUE;
        // The bounds match the item counts, four ports and two speeds.
        if (id == IDC_PORT_BOX && chosen <= 3) g_working.portIndex = static_cast<BYTE>(chosen);
        if (id == IDC_SPEED_BOX && chosen <= 1) g_working.baudIndex = static_cast<BYTE>(chosen);
        return TRUE;
      }
      // Returning FALSE passes every other notification on to the dialog manager.
      if (code != BN_CLICKED) return FALSE;
      if (id == IDOK) OnOk(dialog);
      else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
      else return FALSE;
      return TRUE;
    }
    default: return FALSE;
  }
}

// The version lines come from the program itself, whatever language library
// supplies the rest.
void ExecutableText(UINT id, char* text, int size) {
  // The language library's text is used when the executable has no such string, since LoadStringA
  // returns 0 in that case.
  if (LoadStringA(AppExecutable(), id, text, size) <= 0) std::snprintf(text, static_cast<size_t>(size), "%s", SetupText(id));
}

INT_PTR AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CentreOnScreen(dialog);
      char text[256];
      // Double-byte mode has a product line of its own.
      ExecutableText(g_doubleByteMode ? IDS_PRODUCT_LINE_DBCS : IDS_PRODUCT_LINE, text, sizeof text);
      SetDlgItemTextA(dialog, IDC_ABOUT_PRODUCT, text);
      ExecutableText(IDS_VERSION, text, sizeof text);
      SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, text);
      SetDlgItemTextA(dialog, IDC_ABOUT_LINE1, SetupText(IDS_ABOUT_LINE1));
      SetDlgItemTextA(dialog, IDC_ABOUT_LINE2, SetupText(IDS_ABOUT_LINE2));
      SetDlgItemTextA(dialog, IDC_ABOUT_LINE3, SetupText(IDS_ABOUT_LINE3));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        // Both OK and Cancel end the box with IDOK.
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

void MachineInfoDialog(HWND owner) {
  // The call is modal and returns once EndDialog runs. The template comes from AppResources, so a
  // separate language library can supply it.
  DialogBoxParamA(AppResources(), MAKEINTRESOURCEA(IDD_MACHINE_INFO), owner, InfoDialogProc, 0);
}

void AboutDialog(HWND owner) { DialogBoxParamA(AppResources(), MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutProc, 0); }
