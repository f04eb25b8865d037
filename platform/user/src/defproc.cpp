// The default window procedure: what a window does with a message its own
// procedure leaves alone.
#include "menu_internal.h"
#include "user/cursor.h"

namespace mfp::user {

HFONT FontOf(Window* w) {
  for (Window* p = w; p; p = p->parent)
    if (p->font) return p->font;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A top-level window's menu bar takes the top rows of the window.
RECT ClientRect(Window* w) {
  const LONG height = w->rect.bottom - w->rect.top - MenuBarHeight(w);
  return RECT{0, 0, w->rect.right - w->rect.left, height > 0 ? height : 0};
}

namespace {

// The screen point of a client point, packed as WM_CONTEXTMENU carries it.
LPARAM ScreenParam(HWND hwnd, LPARAM client) {
  POINT p{GET_X_LPARAM(client), GET_Y_LPARAM(client)};
  ClientToScreen(hwnd, &p);
  return MAKELPARAM(p.x, p.y);
}

// The window whose menu bar the keyboard opens: the top-level window.
HWND MenuWindowOf(Window* w) { return TopLevelOf(w)->handle; }

// WM_SETCURSOR: the parent decides first; else the class cursor of a
// window under the mouse in its client area.
LRESULT SetCursorFor(Window* w, WPARAM wp, LPARAM lp) {
  if (w->parent && Send(w->parent->handle, WM_SETCURSOR, wp, lp, true)) return TRUE;
  if (static_cast<SHORT>(LOWORD(lp)) == HTCLIENT) {
    if (w->cls->cursor) SetCursor(w->cls->cursor);
  } else {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
  return FALSE;
}

}  // namespace

}  // namespace mfp::user

using namespace mfp::user;

extern "C" LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT:
      w->text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
      InvalidateRect(hwnd, nullptr, TRUE);
      DisplayRetitled(w);
      return TRUE;
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_NCLBUTTONDOWN:
      // A press on the menu bar opens the item under it.
      if (wp == HTMENU && GetMenu(hwnd)) {
        const int position = BarItemAt(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (position >= 0) OpenBarPopup(hwnd, position);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) Send(hwnd, WM_CLOSE, 0, 0, true);
      if ((wp & 0xFFF0) == SC_KEYMENU) {
        // A mnemonic opens its bar item; Alt or F10 alone the first one.
        const int position = lp ? BarItemByMnemonic(hwnd, static_cast<char16_t>(lp)) : 0;
        if (position >= 0 && GetMenu(hwnd)) OpenBarPopup(hwnd, position);
      }
      return 0;
    case WM_SYSCHAR:
      Send(MenuWindowOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp & 0xFFFF), true);
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_F4 && (HIWORD(lp) & 0x2000)) Send(MenuWindowOf(w), WM_SYSCOMMAND, SC_CLOSE, 0, true);
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // Shift+F10 and the menu key ask for the context menu, from the
      // keyboard: the point is (-1, -1).
      if ((wp == VK_F10 && KeyDown(VK_SHIFT)) || wp == VK_APPS) {
        Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1), true);
      } else if (msg == WM_SYSKEYUP && (wp == VK_F10 || wp == VK_MENU)) {
        Send(MenuWindowOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0, true);
      }
      return 0;
    case WM_RBUTTONUP:
      Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), ScreenParam(hwnd, lp), true);
      return 0;
    case WM_SETCURSOR: return SetCursorFor(w, wp, lp);
    case WM_NCHITTEST: return HTCLIENT;
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      if (!brush) return 0;
      const RECT r = ClientRect(w);
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
      SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    // Help and context menu requests travel up to the parent.
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (w->parent) return Send(w->parent->handle, msg, wp, lp, true);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_F1) {
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<int>(w->id), hwnd, 0, POINT{0, 0}};
        Send(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info), true);
      }
      return 0;
    default: return 0;
  }
}

extern "C" LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallProc(DefWindowProcW, true, hwnd, msg, wp, lp, false);
}
