// UI automation: how tests and scripts see and drive windows, as a person
// in front of the screen would, plus the test clock and the answers to
// message boxes and modal dialogs.
//
// Every action is synchronous: it delivers its input (posting keystrokes
// and clicks where the platform would queue them) and then dispatches the
// thread's queued messages the way a well-behaved message loop does, passing
// them through IsDialogMessage for dialogs. Actions answer false when the
// control cannot take them (unknown, disabled, hidden or the wrong kind).
//
// Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "user/user.h"

namespace mfp::ui {

// ---- Mode ----------------------------------------------------------------------

enum class Mode {
  kHeadless,  // message boxes and modal dialogs are answered by scripts only
  kTerminal,  // message boxes are shown on the terminal and answered there
};
void SetMode(Mode mode);
Mode GetMode();

// ---- Finding windows ---------------------------------------------------------------

// A top-level window by its exact title, or by its class name; NULL if none.
HWND FindWindowByTitle(std::string_view title);
HWND FindWindowByClass(std::string_view className);
// A control by id among the descendants of `parent` (children first).
HWND FindControl(HWND parent, int id);
std::vector<HWND> TopLevelWindows();

// ---- Reading state ------------------------------------------------------------------

std::string Text(HWND hwnd);
std::string ClassName(HWND hwnd);
// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
int CheckState(HWND button);
bool IsEnabled(HWND hwnd);
bool IsVisible(HWND hwnd);
bool HasFocus(HWND hwnd);
// The items of a list box or combo box, in order.
std::vector<std::string> Items(HWND list);
// The selected item of a single-selection list box or a combo box; -1 none.
int Selection(HWND list);
// The selected rows of a list box, in order.
std::vector<int> SelectedRows(HWND list);
// A scroll bar's (or up-down control's) position.
int Position(HWND control);
// The text of the tooltip showing now; empty when none is.
std::string TooltipText();

// ---- Acting ------------------------------------------------------------------------

// Focuses the control and types `text`, one character (one change) at a time.
bool Type(HWND control, std::string_view text);
// Focuses the control and presses a key (virtual-key code).
bool PressKey(HWND control, int vk, bool shift = false);
// Presses Enter or Escape on the focused control of the window's dialog.
bool PressEnter(HWND window);
bool PressEscape(HWND window);
bool Click(HWND control);
bool DoubleClick(HWND control);
// Toolbar: clicks the button with this command id (it must be shown and
// enabled), as the mouse would.
bool ClickToolbarButton(HWND toolbar, int command);
// Combo box: opens the list, chooses the item and closes the list.
bool Choose(HWND combo, int index);
bool Choose(HWND combo, std::string_view itemText);
// List box: clicks a row (replacing the selection); with `extend`, adds it
// to an extended selection as a Ctrl+click does.
bool SelectRow(HWND list, int row, bool extend = false);
bool SelectRows(HWND list, const std::vector<int>& rows);
bool DoubleClickRow(HWND list, int row);
// Scroll bar: sends the scroll request a click on the bar would (SB_LINEUP,
// SB_PAGEDOWN ...); SB_THUMBTRACK drags the thumb to `thumb` and releases it.
// Given a window with its own bars, uses its vertical bar, else its
// horizontal one.
bool Scroll(HWND scrollBar, int code, int thumb = 0);
// Up-down: presses an arrow; it repeats while held, on the test clock.
bool PressArrow(HWND upDown, bool up);
bool ReleaseArrow(HWND upDown);
bool ClickArrow(HWND upDown, bool up);
// Moves the mouse over the middle of a window (or to a screen point): the
// window under it gets WM_MOUSEMOVE, one it leaves WM_MOUSELEAVE if tracked.
bool MoveMouse(HWND hwnd);
void MoveMouseTo(POINT screen);
// The close box: WM_CLOSE.
bool Close(HWND window);
// Dispatches the queued messages of this thread.
void PumpMessages();

// ---- Message boxes, modal dialogs and help ----------------------------------------------

struct MessageBoxRecord {
  std::string caption;
  std::string text;
  UINT type = 0;
  int answer = 0;
};

// The next message box is answered with `answer`; a non-empty `text` or
// `caption` must equal what the box shows, or a failure is recorded.
void ExpectMessageBox(int answer, std::string text = {}, std::string caption = {});
// When a modal dialog whose title is `title` opens, `script` runs once it
// is initialized; it should end the dialog. Scripts are used once, in order.
void OnDialog(std::string title, std::function<void(HWND dialog)> script);
std::vector<MessageBoxRecord> MessageBoxes();

struct HelpRecord {
  HWND hwnd = nullptr;
  std::string file;
  UINT command = 0;
  ULONG_PTR data = 0;
};
std::vector<HelpRecord> HelpRequests();

// Failures: unanswered or unexpected message boxes and dialogs, message
// loops that would wait forever, scripts left unused. Takes and clears them.
std::vector<std::string> TakeFailures();

// Destroys every window, drops scripts, records and failures, kills timers
// and resets the test clock, so one test cannot leak into the next. From
// then on the programs and documents a window asks the shell to open are
// recorded (mfp::win::ShellRequests), not started.
void Reset();

// ---- Test clock ---------------------------------------------------------------------

// Moves the clock on by `ms`, firing every timer of this thread that falls
// due on the way, in order, as often as its period allows.
void AdvanceClock(DWORD ms);
ULONGLONG Clock();

// ---- Pictures ----------------------------------------------------------------------

// Paints the window and its children and writes what they show as a PNG.
bool RenderToPng(HWND hwnd, const char* path);

// ---- Menus, keys, mouse and cursor --------------------------------------------------

// When a popup menu opens (TrackPopupMenu, or a popup of a menu bar opened
// from the keyboard), `script` runs with the open menu and answers the id
// of the item to choose (its popups are opened on the way), or 0 to
// dismiss the menu. A greyed or disabled item is not taken. Scripts are
// used once, in order; a popup that opens with none left is dismissed with
// a failure recorded in headless mode, and offered at the terminal in
// terminal mode. The open popup shows in RenderToPng.
void OnPopupMenu(std::function<UINT(HMENU menu)> script);
// Chooses an item through the window's menu bar as a person would:
// WM_INITMENU, WM_INITMENUPOPUP for each popup on the way, then WM_COMMAND.
// False (and no command) when the item is missing, greyed or disabled.
bool ChooseMenuItem(HWND window, UINT id);

struct MenuItemRecord {
  UINT id = 0;  // 0 for separators and popups
  std::string text;
  bool separator = false;
  bool popup = false;
  bool checked = false;
  bool grayed = false;  // greyed or disabled
  std::vector<MenuItemRecord> items;  // a popup's items
};
std::vector<MenuItemRecord> MenuItems(HMENU menu);

// Presses a key with modifiers held (kShift | kControl | kAlt) on the
// window, or on its focused descendant; Alt and F10 make system keys
// (WM_SYSKEYDOWN). Lock keys pressed this way toggle their state.
enum KeyModifier : UINT { kShift = 1, kControl = 2, kAlt = 4 };
bool PressKeys(HWND hwnd, int vk, UINT mods = 0);
// Sets the toggle state of VK_CAPITAL, VK_NUMLOCK or VK_SCROLL.
void SetLockKey(int vk, bool on);
// The accelerators the program's message loop applies to the window
// (TranslateAccelerator also remembers them): keystrokes the automation
// interface delivers go through them first.
void UseAccelerators(HWND hwnd, HACCEL table);

// A right click at a client point of the window (button down and up);
// DefWindowProc turns the release into WM_CONTEXTMENU.
bool RightClick(HWND hwnd, POINT client);
// Left button down at `from`, a few moves with the button held, up at `to`
// (client coordinates of `hwnd`); the capture window, while there is one,
// gets the mouse messages.
bool Drag(HWND hwnd, POINT from, POINT to);
// The cursor set by the last WM_SETCURSOR processing or SetCursor call.
HCURSOR CurrentCursor();

}  // namespace mfp::ui
