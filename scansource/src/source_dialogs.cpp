// The source's windows: the main dialog (`Setting`), the port set-up
// dialog (`Diagnostic`), the "Initializing" window (`WaitMess`), the about
// box (`AboutDlg`) and the "SCANNING" window shown while a page comes in.
#include <string>

#include "../../resources/mfpscan/mfpscan_ids.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "source.h"
#include "user/user.h"
#include "win/module.h"
#include "win/sysdir.h"

namespace {

// A path below the Windows directory; WindowsPath prefixes it.
constexpr char kHelpFile[] = "\\TWAIN_32\\KORDA\\KORDA.HLP";
// The scanning dialog is found by this resource name rather than by a numeric ID.
constexpr char kScanningTemplate[] = "SCANNING";

// One list of a dialog: its control, the string of its first item, the
// number of items and the choice it shows and changes.
struct ChoiceList {
  int control;
  UINT firstString;
  int count;
  // Points into g_source.choices, so taking a selection writes the choice straight into the
  // source's shared state.
  int* choice;
};

void FillList(HWND dialog, const ChoiceList& list) {
  // The list is emptied first, so filling it again never doubles its items.
  SendDlgItemMessageA(dialog, list.control, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < list.count; ++i) {
    char text[64];
    // A missing string still adds an empty item, so item positions stay equal to choice numbers.
    if (LoadStringA(SourceResources(), list.firstString + static_cast<UINT>(i), text, sizeof text) <= 0) text[0] = '\0';
    SendDlgItemMessageA(dialog, list.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessageA(dialog, list.control, CB_SETCURSEL, static_cast<WPARAM>(*list.choice), 0);
}

// Takes the list's selection as the choice; false when the control is not
// one of `lists`.
template <size_t N>
bool TakeSelection(HWND dialog, int control, const ChoiceList (&lists)[N]) {
  for (const ChoiceList& list : lists) {
    if (list.control != control) continue;
    const LRESULT index = SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
    // CB_ERR (-1) or an index past `count` leaves the choice as it was, yet the control still
    // counts as handled.
    if (index >= 0 && index < list.count) *list.choice = static_cast<int>(index);
    return true;
  }
  return false;
}

void SetText(HWND dialog, int control, UINT stringId) {
  char text[128];
  if (LoadStringA(SourceResources(), stringId, text, sizeof text) <= 0) text[0] = '\0';
  SetDlgItemTextA(dialog, control, text);
}

std::string WindowsPath(const char* tail) {
  char windows[kMaxPath];
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  // When the directory cannot be read or does not fit in kMaxPath bytes, the tail alone is
  // returned.
  return n == 0 || n >= sizeof windows ? std::string(tail) : std::string(windows) + tail;
}

// ---- Main dialog ------------------------------------------------------------

void MainLists(ChoiceList (&lists)[4]) {
  ScanChoices& scan = g_source.choices.scan;
  lists[0] = {IDC_PAPER, kStrPaperFirst, kPaperCount, &scan.paper};
  // The resolution list has three items, quality 0..2, though ICAP_XRESOLUTION sets only 0 or 2.
  lists[1] = {IDC_RESOLUTION, IDS_RESOLUTION_FIRST, 3, &scan.quality};
  lists[2] = {IDC_BRIGHTNESS, IDS_BRIGHTNESS_FIRST, 3, &scan.brightness};
  lists[3] = {IDC_SCANTYPE, IDS_SCANTYPE_FIRST, 2, &scan.mode};
}

void OnMainInit(HWND dialog) {
  // The choices go through CheckedChoices before their numbers select list items.
  g_source.choices.scan = CheckedChoices(g_source.choices.scan);
  ChoiceList lists[4];
  MainLists(lists);
  for (const ChoiceList& list : lists) FillList(dialog, list);
  CenterOnScreen(dialog);
}

// "Scan": find the machine with the chosen port and speed, then tell the
// application an image is ready.
void OnScan(HWND dialog) {
  // The command is built before the search, from the choices the dialog now shows.
  BuildLinkScanCommand(g_source.choices.scan);
  int com = g_source.choices.port + 1;
  // Ports are kept 0-based and FindScanner takes a COM number, so choice 1 is COM2; FindScanner
  // may return a different port, which is stored back.
  if (!FindScanner(dialog, &com, kSpeeds[g_source.choices.speed])) return;
  g_source.choices.port = com - 1;
  // State 6 is set before MSG_XFERREADY so the source is already in that state when the manager
  // answers.
  g_source.state = kState6;
  NotifyManager(MSG_XFERREADY);
}

void OnClose() {
  CloseScanPort();
  NotifyManager(MSG_CLOSEDSREQ);
}

void OnMainCommand(HWND dialog, int id, int code) {
  if (code == CBN_SELCHANGE) {
    ChoiceList lists[4];
    MainLists(lists);
    if (TakeSelection(dialog, id, lists)) {
      // After any list change the resolution and brightness capabilities are derived from the
      // choices again, so capability reads agree with the dialog.
      g_source.caps.resolution = static_cast<TW_UINT16>(QualityDpi(g_source.choices.scan.quality));
      g_source.caps.brightnessCode = kBrightnessCodes[g_source.choices.scan.brightness];
    }
    return;
  }
  switch (id) {
    case IDC_SCAN: OnScan(dialog); break;
    case IDC_CLOSE:
    case IDCANCEL: OnClose(); break;
    case IDC_SETUP:
      // The port dialog is modal, owned by the main dialog.
      DialogBoxParamA(SourceResources(), MAKEINTRESOURCEA(IDD_DIAGNOSTIC), dialog, Diagnostic, 0);
      break;
    case IDC_HELP_BUTTON: WinHelpA(dialog, WindowsPath(kHelpFile).c_str(), HELP_INDEX, 0); break;
    case IDC_ABOUT: DialogBoxParamA(SourceResources(), MAKEINTRESOURCEA(IDD_ABOUT), dialog, AboutDlg, 0); break;
    default: break;
  }
}

// ---- Port set-up dialog -----------------------------------------------------

void SetupLists(ChoiceList (&lists)[2]) {
  lists[0] = {IDC_PORT, IDS_PORT_FIRST, kPortCount, &g_source.choices.port};
  lists[1] = {IDC_BAUD, IDS_BAUD_FIRST, kSpeedCount, &g_source.choices.speed};
}

// "Exit" and the close box go back to the source's port and speed.
void LeaveSetup(HWND dialog) {
  // These are fixed values, COM2 and 38400 baud, not the ones held before the dialog opened;
  // selections already taken by TakeSelection are overwritten.
  g_source.choices.port = 1;
  g_source.choices.speed = 1;
  EndDialog(dialog, IDC_SETUP_EXIT);
}

// ---- "SCANNING" window --------------------------------------------------------

INT_PTR ScanningProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  // The feeder mark is taken from the scan link when the window is made.
  g_source.scanFromFeeder = g_scanLink.adfPending;
  SetText(dialog, IDC_SCANNING_TEXT, g_scanLink.adfPending ? IDS_ADF_SCANNING : IDS_FLATBED_SCANNING);
  CenterOnScreen(dialog);
  return TRUE;
}

}  // namespace

void CenterOnScreen(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The window is centred on the screen size kept in g_source; for example a 400-pixel-wide window
  // on a 1024-pixel screen goes to x 312.
  SetWindowPos(window, nullptr, (g_source.screenWidth - width) / 2, (g_source.screenHeight - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

HWND CreateMainDialog() {
  // A modeless dialog with no owner; its messages go to Setting.
  const HWND dialog = CreateDialogParamA(SourceResources(), MAKEINTRESOURCEA(IDD_SETTING), nullptr, Setting, 0);
  if (dialog) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

HWND ShowInitializingWindow() {
  const HWND window = CreateDialogParamA(SourceResources(), MAKEINTRESOURCEA(IDD_WAITMESS), nullptr, WaitMess, 0);
  if (window) {
    ShowWindow(window, SW_SHOW);
    // UpdateWindow paints the window at once instead of waiting for the message loop.
    UpdateWindow(window);
  }
  return window;
}

HWND ShowScanningWindow(HWND owner) {
  // The scanning window is owned by `owner`, so it stays above it.
  const HWND window = CreateDialogParamA(SourceResources(), kScanningTemplate, owner, ScanningProc, 0);
  if (!window) {
    // The feeder mark is what the pending transfers count on.
    g_source.scanFromFeeder = g_scanLink.adfPending;
    return nullptr;
  }
  ShowWindow(window, SW_SHOW);
  // HWND_TOP raises it above its siblings without moving or resizing it.
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(window);
  return window;
}

extern "C" {

// Every WM_COMMAND is reported as handled, whether or not a branch acted on it.
__attribute__((visibility("default"))) INT_PTR Setting(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OnMainInit(dialog); return TRUE;
    case WM_COMMAND: OnMainCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    default: return FALSE;
  }
}

__attribute__((visibility("default"))) INT_PTR Diagnostic(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The lists hold only pointers into g_source.choices, so they are rebuilt on each message.
  ChoiceList lists[2];
  SetupLists(lists);
  switch (message) {
    case WM_INITDIALOG:
      for (const ChoiceList& list : lists) FillList(dialog, list);
      CenterOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      // A selection change returns whether the control was one of the two lists.
      if (HIWORD(wParam) == CBN_SELCHANGE) return TakeSelection(dialog, LOWORD(wParam), lists);
      // OK keeps the selections TakeSelection already wrote into the choices.
      if (LOWORD(wParam) == IDC_SETUP_OK || LOWORD(wParam) == IDOK) EndDialog(dialog, IDC_SETUP_OK);
      else if (LOWORD(wParam) == IDC_SETUP_EXIT || LOWORD(wParam) == IDCANCEL) LeaveSetup(dialog);
      return TRUE;
    case WM_CLOSE: LeaveSetup(dialog); return TRUE;
    default: return FALSE;
  }
}

__attribute__((visibility("default"))) INT_PTR WaitMess(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  // An empty display name leaves the text the dialog template carries.
  if (g_source.displayName[0]) SetDlgItemTextA(dialog, IDC_DISPLAYNAME, g_source.displayName);
  SetText(dialog, IDC_VERSION, IDS_VERSION);
  CenterOnScreen(dialog);
  return TRUE;
}

__attribute__((visibility("default"))) INT_PTR AboutDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_DISPLAYNAME, g_source.displayName);
      SetText(dialog, IDC_VERSION, IDS_VERSION);
      // The three notices use consecutive control IDs and consecutive string IDs.
      for (int i = 0; i < 3; ++i) SetText(dialog, IDC_NOTICE1 + i, IDS_NOTICE_FIRST + static_cast<UINT>(i));
      CenterOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
  }
}

}  // extern "C"
