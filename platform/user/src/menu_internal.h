// Menus behind HMENU handles, shared by the menu calls, the menu loop, the
// menu drawing and the accelerators.
#pragma once

#include <string>
#include <vector>

#include "user/menu.h"
#include "user_internal.h"

namespace mfp::user {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_* (MFT_SEPARATOR, MFT_RADIOCHECK ...)
  UINT state = 0;          // MFS_* and MF_DISABLED as given
  UINT id = 0;
  HMENU sub = nullptr;     // the popup the item opens
  std::u16string text;
  ULONG_PTR data = 0;
};

struct Menu {
  HMENU handle = nullptr;
  bool popup = false;  // CreatePopupMenu rather than CreateMenu
  std::vector<MenuItem> items;
};

// Popups nest at most this deep (the bar or the tracked menu is level 1).
constexpr int kMaxMenuDepth = 16;
// The height of one row of a menu bar.
constexpr int kMenuBarHeight = 20;

// The menu behind a handle; nullptr (ERROR_INVALID_MENU_HANDLE set) for an
// unknown or destroyed one.
Menu* MenuOf(HMENU menu);
// Finds an item by position or (recursively) by command id; `owner` is the
// menu that holds it.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr, int* position = nullptr);
// The popups from `menu` down to the one holding `id`, the first popup of
// the path first, each with its position in its parent; false when the id
// is not there.
struct MenuStep {
  HMENU menu;
  int position;
};
bool PathTo(HMENU menu, UINT id, std::vector<MenuStep>* path);

// The displayed item text without '&' marks, and its mnemonic (0 none).
std::u16string DisplayText(const std::u16string& text, char16_t* mnemonic);

// Drawing: the bar on its window's backing pixels, and the open popups.
void PaintMenuBar(Window* top);
void PaintOpenPopups(Window* top);
void PaintOpenPopupsOf(Window* top, void (*draw)(Window*, HMENU, POINT));
SIZE PopupSize(HMENU menu);
// The item at a point of a popup (its own pixels, corner at 0,0); -1 off
// every item.
int PopupItemAt(HMENU menu, POINT offset);
// On a desktop: the person chooses from the popup shown at `corner`
// (screen); the chosen command, 0 when dismissed.
UINT ChooseOnDesktop(HWND owner, HMENU popup, POINT corner);
// The screen rectangle of an item of the window's bar.
RECT BarItemRect(Window* top, int position);
// The bar item under a screen point; -1 off every item.
int BarItemAt(Window* top, POINT screen);

// While alive, the owner is inside a menu loop: WM_ENTERMENULOOP on
// entry, and on leaving WM_MENUSELECT with the closing mark (0xFFFF, no
// menu) and WM_EXITMENULOOP; wParam TRUE for a tracked popup. Inactive
// (nothing sent) when `notify` is false.
class MenuLoopNotice {
 public:
  MenuLoopNotice(HWND owner, bool tracked, bool notify);
  ~MenuLoopNotice();
  MenuLoopNotice(const MenuLoopNotice&) = delete;
  MenuLoopNotice& operator=(const MenuLoopNotice&) = delete;

 private:
  HWND owner_;
  bool tracked_;
  bool notify_;
};

// The bar item whose popup is open over `top`, -1 for none.
int OpenBarItem(Window* top);

// Runs one popup modally for `owner`: the opening messages, the popup
// script, the chosen item's checks. Answers the chosen id, 0 for none.
// `barPosition` >= 0: the popup is that item of the owner's bar.
UINT RunPopup(HWND owner, HMENU popup, UINT flags, POINT screen, int barPosition);
// Sends WM_COMMAND for an item chosen from a menu: posted, as the
// platform does once the menu has closed.
void PostMenuCommand(HWND owner, UINT id);
// The keyboard's way into the bar: opens the popup at `position`, and
// finds the bar item of a mnemonic (-1 none).
void OpenBarPopup(HWND hwnd, int position);
int BarItemByMnemonic(HWND hwnd, char16_t ch);
void ResetPopups();
std::size_t PopupScriptsLeft();

// Keyboard state kept for GetKeyState.
bool KeyDown(int vk);
void SetKeyDown(int vk, bool down);
void SetLockKey(int vk, bool on);
void ResetKeyboard();
// The accelerators that a program's message loop applies to a window; the
// automation interface's loop applies the same ones.
bool TranslateForLoop(const MSG& msg);
void ForgetLoopAccelerators(HWND hwnd);
void UseLoopAccelerators(HWND hwnd, HACCEL table);

// The cursor bookkeeping of mouse moves: WM_SETCURSOR and hover.
void SendSetCursor(HWND hit, UINT mouseMessage);
void MouseAt(POINT screen, UINT msg, WPARAM keys);
void ResetMouse();
void ResetCursorState();
void ResetMenuState();
void ResetClipboard();
void ForgetClipboardWindow(HWND hwnd);
void ForgetWindowInput(HWND destroyed);

}  // namespace mfp::user
