// Popup menus on a desktop: the open popup is drawn over its window and a
// person chooses with the mouse or the keyboard, in a loop of its own until
// an item is taken or the popup is dismissed.
#include <cwctype>

#include "menu_internal.h"

namespace mfp::user {
namespace {

bool Takeable(const MenuItem& it) {
  return !(it.state & (MF_GRAYED | MF_DISABLED)) && !(it.type & MF_SEPARATOR) && !it.sub;
}

// Lights item `index` (-1: none) and has the window drawn again.
void Light(HMENU popup, Window* top, int index) {
  Menu* m = MenuOf(popup);
  if (!m) return;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    if (static_cast<int>(i) == index) m->items[i].state |= MF_HILITE;
    else m->items[i].state &= ~static_cast<UINT>(MF_HILITE);
  }
  DisplayInvalidated(top);
}

// The next item a key can move to from `from`, `step` +1 or -1; wraps.
int NextTakeable(Menu* m, int from, int step) {
  const int n = static_cast<int>(m->items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    const MenuItem& it = m->items[static_cast<std::size_t>(i)];
    if (!(it.type & MF_SEPARATOR)) return i;
  }
  return from;
}

}  // namespace

UINT ChooseOnDesktop(HWND owner, HMENU popup, POINT corner) {
  Window* top = TopLevelOf(WindowOf(owner));
  if (!top) return 0;
  const HWND topHandle = top->handle;
  const SIZE size = PopupSize(popup);
  const RECT area{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
  int lit = -1;
  UINT chosen = 0;
  bool done = false;
  Light(popup, top, lit);
  while (!done) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    top = WindowOf(topHandle);
    Menu* m = MenuOf(popup);
    if (!top || !m || !WindowOf(owner)) break;
    const bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONDBLCLK;
    const bool ours = msg.hwnd == topHandle || IsChild(topHandle, msg.hwnd);
    if (mouse && ours) {
      POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &screen);
      const bool inside = PtInRect(&area, screen) != FALSE;
      const int index = inside ? PopupItemAt(popup, POINT{screen.x - area.left, screen.y - area.top}) : -1;
      if (msg.message == WM_MOUSEMOVE) {
        if (index != lit) Light(popup, top, lit = index);
      } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
        if (index >= 0 && Takeable(m->items[static_cast<std::size_t>(index)])) {
          chosen = m->items[static_cast<std::size_t>(index)].id;
          done = true;
        }
      } else if (!inside) {
        done = true;  // a press outside dismisses the popup
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      switch (msg.wParam) {
        case VK_ESCAPE:
        case VK_MENU: done = true; break;
        case VK_UP: Light(popup, top, lit = NextTakeable(m, lit < 0 ? 0 : lit, -1)); break;
        case VK_DOWN: Light(popup, top, lit = NextTakeable(m, lit, +1)); break;
        case VK_RETURN:
          if (lit >= 0 && Takeable(m->items[static_cast<std::size_t>(lit)])) {
            chosen = m->items[static_cast<std::size_t>(lit)].id;
            done = true;
          }
          break;
        default: break;
      }
      continue;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      // A mnemonic takes its item at once.
      const char16_t want = static_cast<char16_t>(std::towupper(static_cast<wint_t>(msg.wParam)));
      for (const MenuItem& it : m->items) {
        char16_t mnemonic = 0;
        DisplayText(it.text, &mnemonic);
        if (mnemonic && static_cast<char16_t>(std::towupper(mnemonic)) == want && Takeable(it)) {
          chosen = it.id;
          done = true;
          break;
        }
      }
      continue;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || (mouse && !ours)) continue;
    DispatchMessageW(&msg);
  }
  Light(popup, WindowOf(topHandle), -1);
  // What the popup covered is drawn again.
  if (Window* again = WindowOf(topHandle)) {
    InvalidateTree(again);
    DisplayInvalidated(again);
  }
  return chosen;
}

}  // namespace mfp::user
