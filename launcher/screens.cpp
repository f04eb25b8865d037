// The launcher's screens: the modeless language screen and the modal picture
// menus, their painting, the hover lighting of the buttons and the
// navigation between screens.
#include <algorithm>
#include <array>
#include <cstring>

#include "cdmenu_ids.h"
#include "gdi/gdi.h"
#include "launcher.h"
#include "user/cursor.h"
#include "user/dialog.h"
#include "win/module.h"

namespace cdmenu {
namespace {

// Each tick compares the cursor with the layout of the screen and moves the lighting to match.
constexpr UINT kHoverPeriodMs = 200;
// Every screen is given this fixed size and centred on the display.
constexpr int kScreenWidth = 604;
constexpr int kScreenHeight = 400;
constexpr char kClassName[] = "Tavoro Setup";

// Program-wide state; the launcher runs one language screen per process.
struct Program {
  HINSTANCE instance = nullptr;
  std::string folder;
  Language language = Language::kChinese;
  // Handle of english.dll, loaded by the language screen. Null when the file is missing.
  HMODULE english = nullptr;
  // Set by Exit. Each modal screen below the current one sees it on return and closes too.
  bool exit = false;
  // Id of the button drawn lit; 0 for none. One value is shared by all screens.
  int lit = 0;
  // Display size. It stays at the screen size when the display cannot be queried, which places the
  // screen at 0,0.
  SIZE screen{kScreenWidth, kScreenHeight};
  HCURSOR buttonCursor = nullptr;  // shown over the buttons of every screen
  // Set when the language screen is destroyed and the quit message is posted.
  bool quit = false;
};
Program g;

// What a button does.
enum class Action { kNone, kLanguage, kSubScreen, kManual, kSetup, kTwain, kRimo, kBack, kExit };
struct Command {
  int id;
  Action action;
  int arg;  // screen, manual string, setup program or language
};
// OnCommand searches this table in order by button id. An id missing from it does nothing.
// IDCANCEL is handled before the search.
constexpr std::array kCommands = {
    Command{IDC_CHINESE, Action::kLanguage, static_cast<int>(Language::kChinese)},
    Command{IDC_ENGLISH, Action::kLanguage, static_cast<int>(Language::kEnglish)},
    Command{IDC_QUIT, Action::kExit, 0},
    Command{IDC_OPTION, Action::kSubScreen, IDD_OPTIONS},
    Command{IDC_HWSPEC, Action::kSubScreen, IDD_HWSPEC},
    Command{IDC_INSTALL_GDI, Action::kSetup, static_cast<int>(SetupProgram::kHostDriver)},
    Command{IDC_INSTALL_ACROBAT, Action::kSetup, static_cast<int>(SetupProgram::kAcrobat)},
    Command{IDC_VIEW_4200, Action::kManual, 1},
    Command{IDC_VIEW_4200F, Action::kManual, 3},
    Command{IDC_FAXKIT, Action::kSubScreen, IDD_FAXKIT},
    Command{IDC_PCLKIT, Action::kSubScreen, IDD_PCLKIT},
    Command{IDC_NICKIT, Action::kSubScreen, IDD_NICKIT},
    Command{IDC_IFAXKIT, Action::kSubScreen, IDD_IFAXKIT},
    Command{IDC_TWAIN, Action::kTwain, 0},
    Command{IDC_RIMO, Action::kRimo, 0},
    Command{IDC_PCL_DRIVER, Action::kSetup, static_cast<int>(SetupProgram::kPclDriver)},
    Command{IDC_PCL_MANUAL, Action::kManual, 4},
    Command{IDC_NIC_MANUAL, Action::kManual, 5},
    Command{IDC_IFAX_MANUAL, Action::kManual, 6},
    Command{IDC_IFAX_KIT_MANUAL, Action::kManual, 7},
    Command{IDC_SPEC_Z4200, Action::kManual, 8},
    Command{IDC_SPEC_Z4200F, Action::kManual, 9},
    Command{IDC_SPEC_FAXKIT, Action::kManual, 10},
    Command{IDC_SPEC_PRINTKIT, Action::kManual, 11},
    Command{IDC_SPEC_PNICKIT, Action::kManual, 12},
    Command{IDC_SPEC_IFAXKIT, Action::kManual, 13},
    Command{IDC_SPEC_FAXMEM, Action::kManual, 14},
    Command{IDC_SPEC_COPIERMEM, Action::kManual, 15},
    Command{IDC_BACK, Action::kBack, 0},
    Command{IDC_EXIT, Action::kExit, 0},
};

// English pictures come from english.dll only when English is chosen and the library is loaded; in
// every other case they come from the program's own resources.
HMODULE PictureModule() {
  return g.language == Language::kEnglish && g.english ? g.english : g.instance;
}

// DWLP_USER holds the template id stored by OnInitDialog; 0 or any unknown id gives null.
const Screen* ScreenOf(HWND hwnd) { return FindScreen(static_cast<int>(GetWindowLongPtrA(hwnd, DWLP_USER))); }

// A palette from the colour table of a bitmap resource (a packed bitmap:
// info header, colours, bits). An 8-bit or smaller bitmap that gives no
// count has the full table for its depth; NULL when the bitmap has no
// colour table or its resource is too short to hold the table it claims.
HPALETTE PaletteOf(HMODULE module, int id) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
  if (!found) return nullptr;
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes, sizeof info);
  // Checking biSize against size first keeps `size - info.biSize` below from wrapping around.
  if (info.biBitCount > 8 || info.biSize < sizeof info || info.biSize > size) return nullptr;
  // With no count given, 4-bit gives 1<<4 = 16 entries and 8-bit gives 256. A stated count of 300
  // is capped to 256. The resource must then hold count 4-byte entries after the header, or the
  // result is null.
  DWORD count = info.biClrUsed ? info.biClrUsed : (1u << info.biBitCount);
  count = std::min<DWORD>(count, 256);
  if ((size - info.biSize) / sizeof(RGBQUAD) < count) return nullptr;
  std::array<BYTE, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)> storage{};
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  // 0x300 is the LOGPALETTE version value.
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  for (DWORD i = 0; i < count; ++i) {
    RGBQUAD quad;
    std::memcpy(&quad, bytes + info.biSize + i * sizeof quad, sizeof quad);
    palette->palPalEntry[i] = PALETTEENTRY{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
  }
  return CreatePalette(palette);
}

// Copies the part of `bitmap` that lies in `area` to the same place of hdc.
void DrawBitmapPart(HDC hdc, HBITMAP bitmap, POINT origin, const RECT& area) {
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return;
  const RECT extent{origin.x, origin.y, origin.x + info.bmWidth, origin.y + info.bmHeight};
  RECT part;
  if (!IntersectRect(&part, &extent, &area)) return;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The source offset is relative to the bitmap. With origin (10,20) and part starting at (15,20),
  // copying begins at bitmap pixel (5,0).
  BitBlt(hdc, part.left, part.top, part.right - part.left, part.bottom - part.top, memory, part.left - origin.x,
         part.top - origin.y, SRCCOPY);
  // The old object is selected back before DeleteDC, which releases the bitmap so the caller can
  // delete it.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  const Screen* screen = ScreenOf(hwnd);
  // The background is loaded on every paint and deleted afterwards. A window without a screen
  // record only validates its area.
  HBITMAP background = screen ? LoadBitmapA(PictureModule(), MAKEINTRESOURCEA(screen->background)) : nullptr;
  if (background) {
    HPALETTE palette = PaletteOf(PictureModule(), screen->background);
    // The palette is selected and realized before the copy so that the bitmap's colours map
    // through it. It is selected out again before it is deleted.
    HPALETTE oldPalette = palette ? SelectPalette(hdc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(hdc);
    DrawBitmapPart(hdc, background, POINT{0, 0}, ps.rcPaint);
    if (palette) {
      SelectPalette(hdc, oldPalette, FALSE);
      DeleteObject(palette);
    }
    DeleteObject(background);
  }
  EndPaint(hwnd, &ps);
}

void OnDrawItem(const DRAWITEMSTRUCT& item) {
  const ButtonPictures* pictures = FindPictures(static_cast<int>(item.CtlID));
  if (!pictures) return;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // A button is drawn lit while it is pressed or while the hover lighting names it.
  const bool lit = pressed || static_cast<int>(item.CtlID) == g.lit;
  HBITMAP picture = LoadBitmapA(PictureModule(), MAKEINTRESOURCEA(lit ? pictures->lit : pictures->normal));
  if (picture) {
    DrawBitmapPart(item.hDC, picture, POINT{item.rcItem.left, item.rcItem.top}, item.rcItem);
    DeleteObject(picture);
  }
  // Clearing the lit id after a press means the next hover tick sees a change, and relights the
  // button if the cursor is still on it.
  if (pressed) g.lit = 0;
}

void RepaintButton(HWND screen, int id) {
  // Id 0 means no button. The button is invalidated without erasing, because its picture covers
  // it.
  if (HWND button = id ? GetDlgItem(screen, id) : nullptr) InvalidateRect(button, nullptr, FALSE);
}

void SetLit(HWND screen, int id) {
  // Both the old and the new button are repainted, so each one redraws against the new lit id.
  if (g.lit == id) return;
  const int previous = g.lit;
  g.lit = id;
  RepaintButton(screen, previous);
  RepaintButton(screen, id);
}

void OnHoverTick(HWND hwnd) {
  const Screen* screen = ScreenOf(hwnd);
  if (!screen) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The layout rectangles are in client pixels, so the cursor is converted to match.
  ScreenToClient(hwnd, &cursor);
  int under = 0;
  // The test uses the layout table, not the button windows. Hidden buttons, such as English when
  // english.dll is missing, are skipped, and the first match wins.
  for (const LayoutEntry* entry = LayoutFor(*screen, g.language); entry->x != kLayoutEnd; ++entry) {
    HWND button = GetDlgItem(hwnd, entry->id);
    if (!button || !IsWindowVisible(button)) continue;
    const RECT rect{entry->x, entry->y, entry->x + entry->cx, entry->y + entry->cy};
    // The right and bottom edges are excluded: x 10 with cx 100 covers x 10..109.
    if (PtInRect(&rect, cursor)) {
      under = entry->id;
      break;
    }
  }
  SetLit(hwnd, under);
}

// Sizes and centres the screen and puts every button in its place.
void Place(HWND hwnd, const Screen& screen) {
  // The screen is centred on the display: on a 1024×768 display it goes to (210,184).
  SetWindowPos(hwnd, nullptr, (g.screen.cx - kScreenWidth) / 2, (g.screen.cy - kScreenHeight) / 2, kScreenWidth,
               kScreenHeight, SWP_NOZORDER);
  // Buttons move without repainting, following the table for the current language. Ids the
  // template does not have are skipped.
  for (const LayoutEntry* entry = LayoutFor(screen, g.language); entry->x != kLayoutEnd; ++entry)
    if (HWND button = GetDlgItem(hwnd, entry->id)) MoveWindow(button, entry->x, entry->y, entry->cx, entry->cy, FALSE);
}

void SetCaption(HWND hwnd) {
  char caption[64] = {};
  // The caption always comes from the program's own strings and is cut to 63 characters.
  LoadStringA(g.instance, IDS_CAPTION, caption, sizeof caption);
  SetWindowTextA(hwnd, caption);
}

void OnInitDialog(HWND hwnd, int dialog) {
  // The id is stored first, so every later message can find the screen. An unknown template gets
  // no layout and no hover timer.
  SetWindowLongPtrA(hwnd, DWLP_USER, dialog);
  const Screen* screen = FindScreen(dialog);
  if (!screen) return;
  // The button cursor is loaded once, by the language screen, and shared by all screens. OnDestroy
  // frees it.
  if (dialog == IDD_LANGUAGE) g.buttonCursor = LoadCursorA(g.instance, MAKEINTRESOURCEA(IDC_BUTTON_CURSOR));
  Place(hwnd, *screen);
  SetCaption(hwnd);
  if (dialog == IDD_LANGUAGE) {
    g.english = LoadLibraryA(CdPath("english.dll").c_str());
    if (!g.english) ShowWindow(GetDlgItem(hwnd, IDC_ENGLISH), SW_HIDE);
  }
  SetTimer(hwnd, kHoverTimer, kHoverPeriodMs, nullptr);
}

// Ends a screen: the language screen destroys itself (which ends the
// program), a sub-screen returns from its modal loop.
void CloseScreen(HWND hwnd) {
  KillTimer(hwnd, kHoverTimer);
  KillTimer(hwnd, kWaitTimer);
  if (static_cast<int>(GetWindowLongPtrA(hwnd, DWLP_USER)) == IDD_LANGUAGE) {
    g.exit = true;
    DestroyWindow(hwnd);
  } else {
    EndDialog(hwnd, 0);
  }
}

INT_PTR ScreenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Hover is stopped and the lighting cleared before the parent hides, so it does not come back with
// a stale lit button. DialogBoxParamA passes the template id to OnInitDialog and returns only when
// the sub-screen ends.
void OpenSubScreen(HWND hwnd, int dialog) {
  KillTimer(hwnd, kHoverTimer);
  SetLit(hwnd, 0);
  ShowWindow(hwnd, SW_HIDE);
  DialogBoxParamA(g.instance, MAKEINTRESOURCEA(dialog), nullptr, ScreenProc, dialog);
  // The sub-screen's hover lighting left one of its own ids here.
  g.lit = 0;
  // Exit was chosen deeper down, so this screen closes as well, one level at a time.
  if (g.exit) {
    CloseScreen(hwnd);
    return;
  }
  SetTimer(hwnd, kHoverTimer, kHoverPeriodMs, nullptr);
  ShowWindow(hwnd, SW_SHOW);
}

void OnCommand(HWND hwnd, int id) {
  const auto command = std::find_if(kCommands.begin(), kCommands.end(), [id](const Command& c) { return c.id == id; });
  // IDCANCEL, sent by WM_CLOSE, acts as Back. On the language screen Back destroys it and the
  // program ends.
  const Action action = id == IDCANCEL ? Action::kBack : command == kCommands.end() ? Action::kNone : command->action;
  switch (action) {
    case Action::kNone: break;
    case Action::kLanguage:
      // The language is set before the menu opens, so its layout and pictures use it.
      g.language = static_cast<Language>(command->arg);
      OpenSubScreen(hwnd, IDD_MENU);
      break;
    case Action::kSubScreen: OpenSubScreen(hwnd, command->arg); break;
    case Action::kManual: OpenManual(hwnd, command->arg); break;
    case Action::kSetup: RunSetup(hwnd, static_cast<SetupProgram>(command->arg)); break;
    case Action::kTwain: InstallTwain(hwnd); break;
    case Action::kRimo: InstallSetupUtility(hwnd); break;
    // The flag is set first, so each screen below closes when its modal call returns.
    case Action::kExit: g.exit = true; CloseScreen(hwnd); break;
    case Action::kBack: CloseScreen(hwnd); break;
  }
}

// The screen chooses the cursor over itself and its own buttons (the parent
// is asked first): the button cursor over a button, the arrow elsewhere.
// The buttons' shared window class is left as it is.
BOOL OnSetCursor(HWND hwnd, HWND under) {
  // A window counts as a button only when it is a direct child of this screen and has pictures.
  const bool overButton = under && GetParent(under) == hwnd && FindPictures(GetDlgCtrlID(under));
  // FALSE for any other window leaves the cursor to default handling.
  if (under != hwnd && !overButton) return FALSE;
  SetCursor(overButton && g.buttonCursor ? g.buttonCursor : LoadCursorA(nullptr, IDC_ARROW));
  // A dialog procedure returns its message result through DWLP_MSGRESULT; TRUE here marks the
  // cursor as set.
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, TRUE);
  return TRUE;
}

void OnDestroy(HWND hwnd) {
  // Sub-screens end through EndDialog. Only the language screen frees the shared library and
  // cursor and ends the message loop.
  if (static_cast<int>(GetWindowLongPtrA(hwnd, DWLP_USER)) != IDD_LANGUAGE) return;
  if (g.english) FreeLibrary(g.english);
  g.english = nullptr;
  if (g.buttonCursor) DestroyCursor(g.buttonCursor);
  g.buttonCursor = nullptr;
  g.quit = true;
  // Quit code 0 becomes the return value of RunLauncher.
  PostQuitMessage(0);
}

INT_PTR ScreenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // lp is the template id passed to CreateDialogParamA or DialogBoxParamA.
    case WM_INITDIALOG: OnInitDialog(hwnd, static_cast<int>(lp)); return TRUE;
    case WM_PAINT: OnPaint(hwnd); return TRUE;
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return TRUE;
    case WM_TIMER:
      if (wp == kHoverTimer) OnHoverTick(hwnd);
      if (wp == kWaitTimer) OnWaitTick(hwnd);
      return TRUE;
    case WM_COMMAND:
      // Only clicks are acted on. Other button notifications are ignored.
      if (HIWORD(wp) == BN_CLICKED) OnCommand(hwnd, LOWORD(wp));
      return TRUE;
    case WM_SETCURSOR: return OnSetCursor(hwnd, reinterpret_cast<HWND>(wp));
    case WM_CLOSE: OnCommand(hwnd, IDCANCEL); return TRUE;
    case WM_DESTROY: OnDestroy(hwnd); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

HWND StartLauncher(HINSTANCE instance, const std::string& cdFolder) {
  // State is reset on every start, so repeated starts in one process begin alike.
  g = Program{};
  g.instance = instance;
  g.folder = cdFolder;
  if (HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    g.screen = SIZE{GetDeviceCaps(display, HORZRES), GetDeviceCaps(display, VERTRES)};
    DeleteDC(display);
  }
  WNDCLASSA wc{};
  // The class uses the dialog window procedure and the extra bytes that dialog windows need.
  wc.lpfnWndProc = DefDlgProcA;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CDMENU));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // A class left from an earlier start in this process (tests start the
  // launcher many times) may name a module and icon that are gone.
  UnregisterClassA(kClassName, instance);
  RegisterClassA(&wc);
  // The language screen is modeless and gets its template id as its init parameter.
  HWND screen = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_LANGUAGE), nullptr, ScreenProc, IDD_LANGUAGE);
  if (screen) ShowWindow(screen, SW_SHOW);
  return screen;
}

int RunLauncher(HINSTANCE instance, const std::string& cdFolder) {
  HWND screen = StartLauncher(instance, cdFolder);
  if (!screen) return 1;
  MSG msg;
  // The loop ends on WM_QUIT, when GetMessageA returns 0, and also on an error, when it returns
  // -1.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The language screen is destroyed before the quit message arrives, so its handle is checked
    // first.
    if (IsWindow(screen) && IsDialogMessageA(screen, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

Language CurrentLanguage() { return g.language; }
int LitButton() { return g.lit; }
bool QuitPosted() { return g.quit; }
bool EnglishAvailable() { return g.english != nullptr; }
const std::string& CdFolder() { return g.folder; }
HINSTANCE ProgramInstance() { return g.instance; }

}  // namespace cdmenu
