// The seam between the window system and a desktop display.
//
// Headless is the default: windows live in memory, timers run on the test
// clock and the automation interface is the only input. A program that
// wants to be seen calls UseDesktopDisplay() once at start; when a desktop
// is there (DISPLAY or WAYLAND_DISPLAY set, MFP_HEADLESS not 1) the display
// module is loaded and from then on every visible top-level window is a
// native window showing the window system's own pixels, desktop input
// arrives as window messages, timers run on the wall clock and the message
// loop sleeps in the display's event loop.
#pragma once

#include <cairo.h>

#include <string>

#include "user/window.h"

#ifndef WM_MOUSEWHEEL
#define WM_MOUSEWHEEL 0x020A
#endif
#ifndef WM_RBUTTONDBLCLK
#define WM_RBUTTONDBLCLK 0x0206
#endif

namespace mfp::ui {

// What the window system tells a display. Every member is set.
struct DisplayHost {
  // A top-level window was shown or hidden; `owner` is the window it stays
  // above (NULL for none), `modal` whether it blocks its owner.
  void (*show)(HWND top, HWND owner, bool modal, bool visible);
  void (*destroyed)(HWND top);
  // The window's size changed (screen rectangle of the window system).
  void (*placed)(HWND top, RECT rect);
  void (*retitled)(HWND top, const char* utf8);
  // Some of the window's pixels changed; the display repaints from
  // WindowPixels(top) when it next draws.
  void (*invalidated)(HWND top);
  // Waits until desktop input arrives or `timeoutMs` pass (0xFFFFFFFF: no
  // limit); input is delivered through the Desktop* calls before it returns.
  void (*wait)(DWORD timeoutMs);
  // The desktop's clipboard, for text.
  void (*setClipboardText)(const char* utf8);
  bool (*getClipboardText)(std::string* utf8);
};

// Installs a display (NULL: back to headless). Windows already visible are
// announced to it at once.
void SetDisplayHost(const DisplayHost* host);
const DisplayHost* GetDisplayHost();

// Loads the desktop display module beside the window system's library when
// a desktop is there and MFP_HEADLESS is not 1; true when a display is in
// use afterwards. Safe to call more than once.
bool UseDesktopDisplay();

// ---- What a display tells the window system ----------------------------------------

// The top-level window's pixels, painted up to date; owned by the window
// system and valid until the window is resized or destroyed.
cairo_surface_t* WindowPixels(HWND top);

// Desktop mouse input at a point of the top-level window (its own pixel
// coordinates): `message` is WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK,
// WM_RBUTTONDOWN/UP/DBLCLK or WM_MOUSEWHEEL (`wheel` in multiples of 120,
// positive away from the user); `keys` the MK_ flags. Goes to the window
// that has the mouse captured, else to the deepest visible window under the
// point, as on the desktop.
void DesktopMouse(HWND top, POINT point, UINT message, WPARAM keys, int wheel);
// The mouse left the native window.
void DesktopMouseLeft(HWND top);
// A key went down or up (virtual-key code); the focus window gets it through
// the message loop, so dialogs and accelerators see it first.
void DesktopKey(HWND top, UINT vk, bool down, bool shift, bool control, bool alt);
// Text typed through the desktop's input method, one character at a time.
void DesktopText(HWND top, const char* utf8);
// The native window's close box: WM_CLOSE.
void DesktopClose(HWND top);
// The native window gained or lost the keyboard.
void DesktopActivate(HWND top, bool active);

}  // namespace mfp::ui
