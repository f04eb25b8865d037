// mfpdemo: the window system's own demo. A main window with a menu, a
// status bar and accelerators opens the basic controls, tree and list views,
// a property sheet and the common dialogs, so the layer can be tried on a
// desktop (or rendered to pictures without one).
#include <cstdio>
#include <cstring>
#include <string>

#include "demo_ids.h"
#include "user/automation.h"
#include "user/commdlg.h"
#include "user/display.h"
#include "user/menu.h"
#include "user/user.h"
#include "win/module.h"

namespace {

// The same class name registers the window class and creates the main window.
constexpr char16_t kClassName[] = u"MfpDemo";
// Set in main before any resource, dialog or property sheet is loaded from it.
HINSTANCE g_instance = nullptr;
// Stays null until WM_CREATE makes the status bar, so Status does nothing before then.
HWND g_status = nullptr;

// Writes to part 0 of the status bar; text must stay valid for the duration of the call.
void Status(const char* text) {
  if (g_status) SendMessageA(g_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

// ---- The controls dialog ----------------------------------------------------------------

void InitControls(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_NAME, "Branch office");
  // Checks IDC_RADIO_A and clears every other button in the IDC_RADIO_A to IDC_RADIO_B range.
  CheckRadioButton(dialog, IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_A);
  for (const char* paper : {"A4", "Letter", "Legal", "A5", "B5"})
    SendDlgItemMessageA(dialog, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
  // Selects index 0, so the combo box starts on "A4".
  SendDlgItemMessageA(dialog, IDC_PAPER, CB_SETCURSEL, 0, 0);
  for (const char* tray : {"Auto", "Tray 1", "Tray 2", "Bypass", "Tray 3", "Tray 4"})
    SendDlgItemMessageA(dialog, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tray));
  // The spin control runs from 1 to 999 copies and starts at 1.
  SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETRANGE32, 1, 999);
  SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETPOS32, 0, 1);
  // Fields in order: size, mask, min 0, max 100, page 20, position 40, track 0. The page of 20
  // matches the page step in ControlsProc.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 40, 0};
  SetScrollInfo(GetDlgItem(dialog, IDC_SCROLL), SB_CTL, &si, TRUE);
  // Starts the progress bar at 40, the same value as the scroll position, so the two agree before
  // any scrolling.
  SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 40, 0);
}

INT_PTR ControlsProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: InitControls(dialog); return TRUE;
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lp);
      // Scroll messages from any other bar are left to the default handling.
      if (GetDlgCtrlID(bar) != IDC_SCROLL) return FALSE;
      int pos = GetScrollPos(bar, SB_CTL);
      // Arrows move by 1 and page clicks by 20. A thumb drag takes its position from HIWORD(wp),
      // which only carries 16 bits.
      switch (LOWORD(wp)) {
        case SB_LINELEFT: pos -= 1; break;
        case SB_LINERIGHT: pos += 1; break;
        case SB_PAGELEFT: pos -= 20; break;
        case SB_PAGERIGHT: pos += 20; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = HIWORD(wp); break;
        default: break;
      }
      // The position is read back with GetScrollPos instead of using pos, so the progress bar
      // shows the value the scroll bar actually kept. For example, a line-left at 0 asks for -1
      // but the bar stays at 0.
      SetScrollPos(bar, SB_CTL, pos, TRUE);
      SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(GetScrollPos(bar, SB_CTL)), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        // Ends with the button's id, so OnCommand can tell OK from Cancel.
        EndDialog(dialog, LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// ---- The lists dialog --------------------------------------------------------------------

HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char16_t* text) {
  // Returns the new item's handle so that children can be inserted under it.
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void InitLists(HWND dialog) {
  HWND tree = GetDlgItem(dialog, IDC_TREE);
  HTREEITEM machine = AddTreeItem(tree, TVI_ROOT, u"Machine");
  AddTreeItem(tree, machine, u"One Touch");
  AddTreeItem(tree, machine, u"Speed Dial");
  AddTreeItem(tree, machine, u"Group");
  // Expands only after the three children exist, so the tree opens showing them.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machine));

  HWND rows = GetDlgItem(dialog, IDC_ROWS);
  // A mask of 0 applies the given extended styles as they are: grid lines and whole-row selection.
  SendMessageW(rows, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const char16_t* headings[] = {u"No.", u"Name", u"Fax number"};
  const int widths[] = {40, 120, 130};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<LPWSTR>(headings[c]);
    column.cx = widths[c];
    column.iSubItem = c;
    SendMessageW(rows, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  const char16_t* names[] = {u"HEAD OFFICE", u"BRANCH", u"WAREHOUSE", u"ACCOUNTS", u"SALES"};
  // Fills 40 rows. Row r shows r+1, cycles through the five names and gets fax 03-1234-(5600+r).
  // For example, r=0 gives "1", HEAD OFFICE, 03-1234-5600 and r=5 gives "6", HEAD OFFICE,
  // 03-1234-5605.
  for (int r = 0; r < 40; ++r) {
    std::u16string number;
    // The digits are ASCII, so each char widens to char16_t directly.
    for (char c : std::to_string(r + 1)) number.push_back(static_cast<char16_t>(c));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    item.pszText = number.data();
    // Inserts the row with its number text. The other columns are filled through LVM_SETITEMTEXTW,
    // which takes the row in wparam and the column in iSubItem.
    SendMessageW(rows, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    std::u16string fax = u"03-1234-";
    for (char c : std::to_string(5600 + r)) fax.push_back(static_cast<char16_t>(c));
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = const_cast<LPWSTR>(names[r % 5]);
    SendMessageW(rows, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell));
    cell.iSubItem = 2;
    cell.pszText = fax.data();
    SendMessageW(rows, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell));
  }
}

INT_PTR ListsProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: InitLists(dialog); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        // OK and Cancel both end with IDOK, because OnCommand ignores this dialog's result.
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// ---- The property sheet ------------------------------------------------------------------

INT_PTR GeneralPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: SetDlgItemTextA(page, IDC_NAME, "OFFICE-1"); return TRUE;
    case WM_COMMAND:
      // Any edit change or button click marks this page as changed on the sheet.
      if (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == BN_CLICKED) PropSheet_Changed(GetParent(page), page);
      return FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      // PSN_KILLACTIVE comes when the page is about to be left. Putting TRUE in DWLP_MSGRESULT
      // keeps the page active, so an empty name blocks leaving it until one is typed.
      if (hdr->code == PSN_KILLACTIVE) {
        // A machine needs a name.
        const bool empty = GetWindowTextLengthW(GetDlgItem(page, IDC_NAME)) == 0;
        if (empty) MessageBoxA(page, "The machine needs a name.", "Settings", MB_OK | MB_ICONEXCLAMATION);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, empty ? TRUE : FALSE);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

INT_PTR NetworkPageProc(HWND page, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioButton(page, IDC_DHCP, IDC_FIXED, IDC_FIXED);
      SendDlgItemMessageW(page, IDC_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_DHCP || LOWORD(wp) == IDC_FIXED) {
        // The address field is enabled only while Fixed is checked; choosing DHCP greys it out.
        EnableWindow(GetDlgItem(page, IDC_ADDRESS), IsDlgButtonChecked(page, IDC_FIXED) == BST_CHECKED);
        PropSheet_Changed(GetParent(page), page);
      }
      return FALSE;
    default: return FALSE;
  }
}

void ShowSettings(HWND owner) {
  // The pages are zero-initialised, so every field not set below stays 0.
  PROPSHEETPAGEW pages[2] = {};
  const int templates[] = {IDD_PAGE_GENERAL, IDD_PAGE_NETWORK};
  const DLGPROC procs[] = {GeneralPageProc, NetworkPageProc};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].hInstance = g_instance;
    pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
    pages[i].pfnDlgProc = procs[i];
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = owner;
  header.hInstance = g_instance;
  header.pszCaption = u"Settings";
  header.nPages = 2;
  header.ppsp = pages;
  // Runs modally until the sheet closes.
  const INT_PTR result = PropertySheetW(&header);
  // A positive result is reported as applied; zero or a negative result counts as unchanged.
  Status(result > 0 ? "Settings applied." : "Settings left as they were.");
}

// ---- The common dialogs -------------------------------------------------------------------

void OpenFile(HWND owner) {
  // Starts empty, so the dialog opens without a suggested name.
  char path[1024] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // Each filter is a description and a pattern separated by NULs, and the list ends with a double
  // NUL.
  ofn.lpstrFilter = "Data files (*.DAT)\0*.DAT\0All files (*.*)\0*.*\0\0";
  ofn.lpstrFile = path;
  // The buffer length in characters, which for this ANSI call equals its byte size.
  ofn.nMaxFile = sizeof path;
  // Added to a typed name that has no extension.
  ofn.lpstrDefExt = "DAT";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameA(&ofn)) {
    const std::string text = std::string("Chosen: ") + path;
    Status(text.c_str());
  }
}

void ChooseAFont(HWND owner) {
  LOGFONTW font{};
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &font;
  cf.Flags = CF_SCREENFONTS;
  if (ChooseFontW(&cf)) Status("Font chosen.");
}

// ---- The main window ---------------------------------------------------------------------

void OnCommand(HWND hwnd, int id) {
  switch (id) {
    case IDM_CONTROLS:
      // The status line changes only when the dialog ends with IDOK.
      if (DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_CONTROLS), hwnd, ControlsProc, 0) == IDOK)
        Status("Controls: OK.");
      break;
    case IDM_LISTS: DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_LISTS), hwnd, ListsProc, 0); break;
    case IDM_SETTINGS: ShowSettings(hwnd); break;
    case IDM_OPEN: OpenFile(hwnd); break;
    case IDM_FONT: ChooseAFont(hwnd); break;
    case IDM_ABOUT: {
      char text[256] = {};
      // The buffer is zeroed, so a missing string leaves the box with empty text instead of
      // garbage.
      LoadStringA(g_instance, IDS_ABOUT, text, sizeof text);
      MessageBoxA(hwnd, text, "About", MB_OK | MB_ICONINFORMATION);
      break;
    }
    // Destroying the window sends WM_DESTROY, which posts the quit message that ends the loop in
    // main.
    case IDM_EXIT: DestroyWindow(hwnd); break;
    default: break;
  }
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      // Creating the status bar here, during CreateWindowExW, means it exists before the window is
      // first shown.
      g_status = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, nullptr, hwnd, IDC_STATUS);
      char text[128] = {};
      LoadStringA(g_instance, IDS_READY, text, sizeof text);
      Status(text);
      return 0;
    }
    case WM_SIZE:
      // Forwarding WM_SIZE lets the status bar move itself back to the bottom edge.
      if (g_status) SendMessageW(g_status, WM_SIZE, 0, 0);
      return 0;
    case WM_COMMAND: OnCommand(hwnd, LOWORD(wp)); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// Exits 0 after --help and 2 after a usage error.
int Usage(FILE* out) {
  std::fputs(
      "usage: mfpdemo [--png FOLDER]\n"
      "Opens the window system's demo window on the desktop (DISPLAY or WAYLAND_DISPLAY).\n"
      "The File menu opens the basic controls, tree and list views, a property sheet and\n"
      "the common dialogs.\n"
      "  --png FOLDER   without a desktop: render the main window and each dialog to\n"
      "                 PNG files in FOLDER and exit\n",
      out);
  return out == stdout ? 0 : 2;
}

// Renders one modal dialog to a picture and closes it.
void RenderDialog(const char* title, const std::string& path) {
  // The lambda copies path because it runs later, when the matching dialog opens, after
  // RenderDialog has returned.
  mfp::ui::OnDialog(title, [path](HWND dialog) {
    mfp::ui::RenderToPng(dialog, path.c_str());
    mfp::ui::PressEscape(dialog);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string pngFolder;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) return Usage(stdout);
    // --png must be followed by a folder; any other word, or a bare --png, is a usage error.
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) pngFolder = argv[++i];
    else return Usage(stderr);
  }
  g_instance = GetModuleHandleW(nullptr);
  // With --png the desktop is never asked for.
  const bool desktop = pngFolder.empty() && mfp::ui::UseDesktopDisplay();
  if (!desktop && pngFolder.empty()) {
    std::fputs("mfpdemo: no desktop display (set DISPLAY or WAYLAND_DISPLAY, or use --png FOLDER)\n", stderr);
    return 1;
  }

  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = g_instance;
  // The system-colour brush convention is the colour index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return 1;
  HMENU menu = LoadMenuW(g_instance, MAKEINTRESOURCEW(IDM_MAIN));
  HWND main = CreateWindowExW(0, kClassName, u"Window system demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 300, nullptr, menu, g_instance, nullptr);
  if (!main) {
    std::fputs("mfpdemo: cannot create the main window (is mfpdemo.res beside the program?)\n", stderr);
    return 1;
  }
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);

  // Picture mode. Each RenderDialog is set up before the OnCommand that opens its modal dialog,
  // because that call only returns once the callback has pressed Escape.
  if (!pngFolder.empty()) {
    mfp::ui::RenderToPng(main, (pngFolder + "/main.png").c_str());
    RenderDialog("Controls", pngFolder + "/controls.png");
    OnCommand(main, IDM_CONTROLS);
    RenderDialog("Lists", pngFolder + "/lists.png");
    OnCommand(main, IDM_LISTS);
    RenderDialog("Settings", pngFolder + "/settings.png");
    OnCommand(main, IDM_SETTINGS);
    DestroyWindow(main);
    std::printf("mfpdemo: pictures written to %s\n", pngFolder.c_str());
    return 0;
  }

  HACCEL accelerators = LoadAcceleratorsW(g_instance, MAKEINTRESOURCEW(IDA_MAIN));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Accelerator keys are translated and dispatched here and skip the normal translate and
    // dispatch.
    if (accelerators && TranslateAcceleratorW(main, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // After the loop, this is the wParam of WM_QUIT, which is 0 from PostQuitMessage.
  return static_cast<int>(msg.wParam);
}
