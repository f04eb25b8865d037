// The default window procedure: what a window does with a message its own
// procedure leaves alone.
#include "user_internal.h"

namespace mfp::user {

HFONT FontOf(Window* w) {
  for (Window* p = w; p; p = p->parent)
    if (p->font) return p->font;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT ClientRect(Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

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
      return TRUE;
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) Send(hwnd, WM_CLOSE, 0, 0, true);
      return 0;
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
