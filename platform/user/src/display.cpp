// The window system's side of a desktop display: loading the display
// module, handing it the pixels of top-level windows, and turning desktop
// input into the messages a window procedure expects.
#include "user/display.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "menu_internal.h"
#include "user/clipboard.h"
#include "user_internal.h"
#include "win/module.h"

namespace mfp::ui {

const DisplayHost* g_host = nullptr;

namespace {

bool DesktopPresent() {
  const char* headless = std::getenv("MFP_HEADLESS");
  if (headless && std::string(headless) == "1") return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The folder of this library: the display module is built beside it.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DesktopPresent), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

user::Window* VisibleTop(HWND top) {
  user::Window* w = user::WindowOf(top);
  if (!w || w->parent || !(w->style & WS_VISIBLE)) return nullptr;
  return w;
}

// The deepest visible window of `w` under a screen point; group boxes let
// the point through to what lies inside them, as on the desktop.
HWND Deepest(HWND hwnd, POINT screen) {
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    if (!PtInRect(&r, screen)) continue;
    user::Window* c = user::WindowOf(child);
    if (c && user::EqualNoCase(c->cls->name, u"Button") && (c->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
    return Deepest(child, screen);
  }
  return hwnd;
}

}  // namespace

void SetDisplayHost(const DisplayHost* host) {
  g_host = host;
  if (!host) {
    user::SetClipboardBridge({});
    return;
  }
  user::StartDisplayClock();
  // Text on the clipboard is the desktop's text too.
  user::SetClipboardBridge(
      {[host](const std::u16string& text) { host->setClipboardText(user::ToUtf8(text).c_str()); },
       [host](std::u16string* text) {
         std::string utf8;
         if (!host->getClipboardText(&utf8)) return false;
         *text = user::FromUtf8(utf8);
         return true;
       }});
  for (HWND top : TopLevelWindows()) {
    user::Window* w = user::WindowOf(top);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    host->placed(top, w->rect);
    host->retitled(top, user::ToUtf8(w->text).c_str());
    host->show(top, w->owner, false, true);
  }
}

const DisplayHost* GetDisplayHost() { return g_host; }

bool UseDesktopDisplay() {
  if (g_host) return true;
  if (!DesktopPresent()) return false;
  const std::string path = OwnFolder() + "libmfp_display.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  using OpenFunction = const DisplayHost* (*)();
  auto open = reinterpret_cast<OpenFunction>(dlsym(module, "MfpOpenDisplay"));
  const DisplayHost* host = open ? open() : nullptr;
  if (!host) {
    dlclose(module);
    return false;
  }
  // The module stays loaded for the life of the process: its windows and
  // event sources belong to the toolkit, which cannot be unloaded.
  SetDisplayHost(host);
  return true;
}

cairo_surface_t* WindowPixels(HWND top) {
  user::Window* w = VisibleTop(top);
  if (!w) return nullptr;
  user::PaintTree(w);
  user::CollectGarbage();
  w = user::WindowOf(top);
  return w ? user::BackingOf(w) : nullptr;
}

void DesktopMouse(HWND top, POINT point, UINT message, WPARAM keys, int wheel) {
  user::Window* w = VisibleTop(top);
  if (!w) return;
  const POINT screen{w->rect.left + point.x, w->rect.top + point.y};
  SetCursorPos(screen.x, screen.y);
  if (message == WM_MOUSEWHEEL) {
    HWND focus = GetFocus();
    HWND target = focus && GetAncestor(focus, GA_ROOT) == top ? focus : Deepest(top, screen);
    PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(wheel))),
                 MAKELPARAM(screen.x, screen.y));
    return;
  }
  HWND target = GetCapture();
  if (!target) {
    if (message == WM_MOUSEMOVE) {
      // Hover and leave tracking live with the rest of the mouse rules.
      MoveMouseTo(screen);
      return;
    }
    target = Deepest(top, screen);
    // The menu bar lies above the client area, in the window's frame.
    POINT client = screen;
    ScreenToClient(top, &client);
    if (target == top && client.y < 0 && GetMenu(top)) {
      if (message == WM_LBUTTONDOWN && IsWindowEnabled(top))
        PostMessageW(top, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(screen.x, screen.y));
      return;
    }
  }
  if (!IsWindowEnabled(target) || !IsWindowEnabled(top)) return;
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) SetActiveWindow(top);
  // A second press counts as a double click only for classes that ask.
  if ((message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK) &&
      !(GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS))
    message = message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  POINT client = screen;
  ScreenToClient(target, &client);
  PostMessageW(target, message, keys, MAKELPARAM(client.x, client.y));
}

void DesktopMouseLeft(HWND top) {
  if (!VisibleTop(top) || GetCapture()) return;
  // Off every window: whatever tracked the mouse hears it leave.
  MoveMouseTo(POINT{-32768, -32768});
}

void DesktopKey(HWND top, UINT vk, bool down, bool shift, bool control, bool alt) {
  if (!VisibleTop(top)) return;
  HWND focus = GetFocus();
  HWND target = focus && (focus == top || IsChild(top, focus)) ? focus : top;
  user::SetShift(shift);
  user::SetKeyDown(VK_SHIFT, shift);
  user::SetKeyDown(VK_CONTROL, control);
  user::SetKeyDown(VK_MENU, alt);
  if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) user::SetKeyDown(static_cast<int>(vk), down);
  const UINT message = alt || (vk == VK_MENU) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM flags = 1;
  if (!down) flags |= static_cast<LPARAM>(0xC0000000u);
  if (alt) flags |= 0x20000000;
  PostMessageW(target, message, vk, flags);
}

void DesktopText(HWND top, const char* utf8) {
  if (!VisibleTop(top) || !utf8) return;
  HWND focus = GetFocus();
  HWND target = focus && (focus == top || IsChild(top, focus)) ? focus : top;
  for (char16_t ch : user::FromUtf8(utf8)) PostMessageW(target, WM_CHAR, ch, 1);
}

void DesktopClose(HWND top) {
  if (!VisibleTop(top)) return;
  PostMessageW(top, WM_CLOSE, 0, 0);
}

void DesktopActivate(HWND top, bool active) {
  if (!VisibleTop(top) || !active) return;
  if (GetActiveWindow() != top) SetActiveWindow(top);
}

}  // namespace mfp::ui

// ---- What the window system tells the display ----------------------------------------

namespace mfp::user {
namespace {

std::chrono::steady_clock::time_point g_displayStart;

bool Announced(Window* w) { return ui::g_host && w && !w->parent && w->alive; }

}  // namespace

void DisplayShown(Window* w, bool visible) {
  if (!Announced(w)) return;
  HWND owner = w->owner ? GetAncestor(w->owner, GA_ROOT) : nullptr;
  // A window whose owner is disabled while it shows is that owner's modal dialog.
  const bool modal = owner && !IsWindowEnabled(owner);
  if (visible) {
    ui::g_host->placed(w->handle, w->rect);
    ui::g_host->retitled(w->handle, ToUtf8(w->text).c_str());
  }
  ui::g_host->show(w->handle, owner, modal, visible);
}

void DisplayDestroyed(Window* w) {
  if (ui::g_host && w && !w->parent) ui::g_host->destroyed(w->handle);
}

void DisplayPlaced(Window* w) {
  if (Announced(w)) ui::g_host->placed(w->handle, w->rect);
}

void DisplayRetitled(Window* w) {
  if (Announced(w)) ui::g_host->retitled(w->handle, ToUtf8(w->text).c_str());
}

void DisplayInvalidated(Window* w) {
  if (!ui::g_host || !w) return;
  Window* top = TopLevelOf(w);
  if (top && top->alive && (top->style & WS_VISIBLE)) ui::g_host->invalidated(top->handle);
}

bool DisplayActive() { return ui::g_host != nullptr; }

ULONGLONG DisplayClock() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_displayStart)
          .count());
}

void DisplayWait(DWORD timeoutMs) {
  if (ui::g_host) ui::g_host->wait(timeoutMs);
}

void StartDisplayClock() { g_displayStart = std::chrono::steady_clock::now(); }

}  // namespace mfp::user
