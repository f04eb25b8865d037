// The automation interface's side of menus, keys and the mouse: choosing
// through a window's menu bar, reading menus, keystrokes with modifiers,
// and the reset of this state between tests.
#include "menu_internal.h"

namespace mfp::user {

// The bar is painted only when the window has a bar height. Open popups are painted after it, so
// they cover the bar where they overlap.
void PaintMenus(Window* top) {
  if (MenuBarHeight(top) > 0) PaintMenuBar(top);
  PaintOpenPopups(top);
}

// Clears the menu, popup, keyboard, cursor, mouse and clipboard state that is kept between tests.
void ResetInputState() {
  ResetPopups();
  ResetMenuState();
  ResetKeyboard();
  ResetCursorState();
  ResetMouse();
  ResetClipboard();
}

void TakeInputFailures(std::vector<std::string>* failures) {
  // Adds one failure for each popup script still queued; for example, two left adds two identical
  // strings.
  for (std::size_t i = PopupScriptsLeft(); i > 0; --i) failures->push_back("popup menu script never ran");
  // Clearing the popups afterwards keeps the same leftover scripts from being reported again on
  // the next call.
  ResetPopups();
}

}  // namespace mfp::user

namespace mfp::ui {

using namespace mfp::user;

namespace {

// Handles what is queued, then collects garbage.
void Settle() {
  PumpQueue();
  CollectGarbage();
}

// Walks from the window up through each ancestor, and any hidden or disabled window makes the
// answer false. The final check makes an unknown handle, for which the loop never runs, answer
// false as well.
bool Reachable(HWND hwnd) {
  for (Window* w = WindowOf(hwnd); w; w = w->parent)
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
  return WindowOf(hwnd) != nullptr;
}

bool Usable(HMENU menu, UINT item, UINT flags) {
  const UINT state = GetMenuState(menu, item, flags);
  // GetMenuState answers -1 for an item that is not there; grayed or disabled items are refused
  // too.
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

std::vector<MenuItemRecord> Read(HMENU menu, int depth) {
  std::vector<MenuItemRecord> out;
  // Depth starts at 1 from MenuItems, and past kMaxMenuDepth (16) an empty list comes back, which
  // bounds the recursion through submenus.
  Menu* m = depth <= kMaxMenuDepth ? MenuOf(menu) : nullptr;
  if (!m) return out;
  for (const MenuItem& it : m->items) {
    MenuItemRecord r;
    // An item that opens a popup reports id 0, whatever id it stores.
    r.id = it.sub ? 0 : it.id;
    r.text = ToUtf8(it.text);
    r.separator = (it.type & MF_SEPARATOR) != 0;
    r.popup = it.sub != nullptr;
    r.checked = (it.state & MF_CHECKED) != 0;
    r.grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
    if (it.sub) r.items = Read(it.sub, depth + 1);
    out.push_back(std::move(r));
  }
  return out;
}

// Opens the popups on the way to `id` and answers whether the item can be
// taken.
bool OpenPath(HWND window, HMENU bar, UINT id, const std::vector<MenuStep>& path) {
  Send(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0, true);
  HMENU level = bar;
  for (const MenuStep& step : path) {
    // A greyed popup does not open.
    if (!WindowOf(window) || !Usable(level, static_cast<UINT>(step.position), MF_BYPOSITION)) return false;
    Send(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.menu), MAKELPARAM(step.position, FALSE), true);
    level = step.menu;
  }
  // With an empty path, `level` is still the bar, so the item is checked directly on the bar.
  return WindowOf(window) && IsMenu(level) && Usable(level, id, MF_BYCOMMAND);
}

}  // namespace

bool ChooseMenuItem(HWND window, UINT id) {
  if (!Reachable(window)) return false;
  Window* w = WindowOf(window);
  // Only a window without a parent is taken to have a menu bar.
  HMENU bar = w->parent ? nullptr : w->menu;
  std::vector<MenuStep> path;
  if (!bar || !IsMenu(bar) || !PathTo(bar, id, &path)) return false;
  bool chosen = false;
  {
    // The notice lives only in this block, so the menu loop is closed before the command is
    // posted.
    MenuLoopNotice loop(window, false, true);
    chosen = OpenPath(window, bar, id, path);
  }
  if (chosen) PostMenuCommand(window, id);
  Settle();
  return chosen;
}

std::vector<MenuItemRecord> MenuItems(HMENU menu) { return Read(menu, 1); }

bool PressKeys(HWND hwnd, int vk, UINT mods) {
  if (!Reachable(hwnd)) return false;
  HWND target = hwnd;
  // In a dialog, the keys go to the focused control when focus is the dialog or inside it,
  // otherwise to the dialog itself.
  if (Window* w = WindowOf(hwnd); w && w->isDialog) {
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) target = focus;
  } else if (GetFocus() != hwnd && !IsChild(hwnd, GetFocus())) {
    SetFocus(hwnd);
  } else {
    target = GetFocus();
  }
  const bool alt = (mods & kAlt) != 0;
  if (mods & kShift) SetKeyDown(VK_SHIFT, true);
  if (mods & kControl) SetKeyDown(VK_CONTROL, true);
  if (alt) SetKeyDown(VK_MENU, true);
  // Alt held, or F10, makes the keystroke a system key.
  const bool system = alt || vk == VK_F10;
  // Repeat count 1, plus bit 29 (the context code) when Alt is held.
  const LPARAM down = alt ? (1 | (1 << 29)) : 1;
  SetKeyDown(vk, true);
  PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), down);
  Settle();
  SetKeyDown(vk, false);
  // The key up is posted only if the target survived the key down.
  if (WindowOf(target))
    PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk),
                 down | static_cast<LPARAM>(0xC0000000u));
  Settle();
  // The modifiers are released whether or not they were pressed.
  SetKeyDown(VK_MENU, false);
  SetKeyDown(VK_CONTROL, false);
  SetKeyDown(VK_SHIFT, false);
  return true;
}

void SetLockKey(int vk, bool on) { mfp::user::SetLockKey(vk, on); }

void UseAccelerators(HWND hwnd, HACCEL table) { UseLoopAccelerators(hwnd, table); }

}  // namespace mfp::ui
