// Windows, classes and the shared helpers of the window stand-in.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "user/automation.h"
#include "user/user.h"

namespace mfp::user {

struct WndClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  bool unicode = true;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
  bool builtIn = false;
  std::vector<BYTE> extra;
};

struct ScrollState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int page = 0;
  int trackPos = 0;
};

// Control state: one per control kind, owned by the window.
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = nullptr;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  bool unicode = true;     // the procedure takes UTF-16 texts
  bool alive = true;       // false once destruction has started
  DWORD thread = 0;        // the thread whose queue gets its posted messages
  Window* parent = nullptr;
  HWND owner = nullptr;
  std::vector<Window*> children;  // in tab (creation) order
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  std::u16string text;
  RECT rect{};             // parent client coordinates (screen for top-level)
  std::vector<BYTE> extra;
  LONG_PTR userData = 0;
  HFONT font = nullptr;
  std::map<std::u16string, HANDLE> props;
  ScrollState hscroll, vscroll;
  std::unique_ptr<ControlState> control;

  // Dialogs.
  bool isDialog = false;
  DLGPROC dlgProc = nullptr;
  bool dlgUnicode = true;
  LONG_PTR msgResult = 0;
  LONG_PTR dlgUser = 0;
  bool ended = false;
  INT_PTR endResult = 0;
  HWND lastFocus = nullptr;
  int baseX = 6, baseY = 13;  // dialog base units in pixels
  int defId = 0;              // the default push button's id; 0 none
  bool ownsFont = false;      // the dialog created `font` from its template

  // Painting.
  bool invalid = false;
  bool erase = false;
  RECT invalidRect{};
  cairo_surface_t* backing = nullptr;  // top-level windows only
};

// The window behind a handle; nullptr for an unknown or destroyed one.
Window* WindowOf(HWND hwnd);
// Every live window, top-level ones first, in creation order.
std::vector<HWND> AllWindows();
Window* TopLevelOf(Window* w);
// The window's offset from its top-level window's origin.
POINT OffsetInTopLevel(Window* w);

// Window procedures running now; destroyed windows are freed at depth 0.
extern int g_procDepth;
void CollectGarbage();

// Classes.
WndClass* FindClass(LPCWSTR name);
void RegisterBuiltInClasses();

// Calling window procedures across the ANSI/Unicode boundary: texts in and
// out of the messages that carry them are converted when the caller and
// the procedure differ.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode);
// Sends WM_COMMAND with a notification code to a control's parent.
void NotifyParent(Window* control, int code);

// Texts.
std::u16string Widen(LPCSTR text);
std::u16string Widen(std::string_view text);
std::string Narrow(std::u16string_view text);      // to the ANSI code page
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Copies `text` into a caller's buffer of `size` units, terminated; answers
// the units copied.
int CopyText(std::u16string_view text, LPWSTR out, int size);
int CopyText(std::u16string_view text, LPSTR out, int size);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// Focus bookkeeping.
void ForgetFocus(Window* w);

// The message queue and timers.
void PostToThread(DWORD thread, const MSG& msg);
void DropTimersOf(HWND hwnd);
void ResetQueues();
// Dispatches the queued messages of this thread; messages for a dialog (or
// its controls) go through IsDialogMessage first.
void PumpQueue();
// Fires the earliest timer due at or before `until`; false when none is.
bool FireNextTimer(ULONGLONG until);
bool HasTimers();
ULONGLONG ClockNow();
void SetClock(ULONGLONG now);

// Shift held down by the automation interface while it presses keys.
bool ShiftDown();
void SetShift(bool down);

// Modal loops in progress (innermost last).
std::vector<HWND>& ModalStack();

// Automation's records.
void RecordFailure(std::string text);
bool RunDialogScript(HWND dialog);
int AnswerMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
void RecordHelp(HWND hwnd, std::u16string_view file, UINT command, ULONG_PTR data);
void ResetAutomation();

// Menus, keyboard, cursor and clipboard (menu*.cpp, accel.cpp, cursor.cpp,
// clipboard.cpp): the height of a window's menu bar above its client area
// (0 without one), drawing the bar and open popups on a top-level window,
// and the reset and failures of their automation state.
int MenuBarHeight(const Window* w);
void PaintMenus(Window* top);
void ResetInputState();
void TakeInputFailures(std::vector<std::string>* failures);
// GetKeyState's answer: 0x8000 while held, 0x0001 for a lock key that is on.
SHORT KeyStateOf(int vk);

// Painting.
void InvalidateTree(Window* w);
void PaintTree(Window* w);
void DropBacking(Window* w);
cairo_surface_t* BackingOf(Window* top);
HBRUSH ControlColor(Window* control, HDC hdc, UINT message);
// Before a picture repaints `root` and its descendants: status bars among
// them keep what programs drew into them from outside a paint.
void KeepOutsideDrawing(Window* root);
// Sends WM_DRAWITEM for an owner-drawn control to its parent.
void DrawItem(Window* control, HDC hdc, UINT type, UINT itemId, UINT action, UINT state, RECT rect,
              ULONG_PTR data);

// Dialog internals.
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND CreateDialogFromResource(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param,
                              bool unicode);
// Builds a dialog from a template of `size` bytes in memory.
// `asChild`: a page of a property sheet, made a child control-parent
// dialog of `owner` at its origin, whatever the template's own style.
HWND CreateDialogFromTemplate(HINSTANCE instance, const void* data, std::size_t size, HWND owner, DLGPROC proc,
                              LPARAM param, bool unicode, bool asChild = false);
// The bytes a template in memory claims to span (its header, items and
// texts); 0 for one that is not a dialog template or claims more than
// kMaxTemplateSize.
constexpr std::size_t kMaxTemplateSize = 1 << 20;
std::size_t TemplateExtent(const void* data);
INT_PTR RunModal(HWND dialog, HWND owner);

// Control procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
// Common controls.
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT IpAddressProc(HWND, UINT, WPARAM, LPARAM);

// The state of a control of the given kind, created on first use.
template <typename T>
T* StateOf(Window* w) {
  if (!w) return nullptr;
  if (!w->control) w->control = std::make_unique<T>();
  return dynamic_cast<T*>(w->control.get());
}

// The desktop display, when a program uses one (display.cpp): what changes
// of top-level windows it hears, and the wall clock and wait of its loop.
void DisplayShown(Window* w, bool visible);
void DisplayDestroyed(Window* w);
void DisplayPlaced(Window* w);
void DisplayRetitled(Window* w);
void DisplayInvalidated(Window* w);
bool DisplayActive();
ULONGLONG DisplayClock();
void DisplayWait(DWORD timeoutMs);
void StartDisplayClock();
// Hands one fetched message to its window: a dialog's own keys first, then
// TranslateMessage and DispatchMessage.
void DispatchFetched(MSG* msg);

// Font and text helpers for control painting.
HFONT FontOf(Window* w);
RECT ClientRect(Window* w);

}  // namespace mfp::user
