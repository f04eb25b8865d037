// The mouse: cursor position, hit testing and leave tracking. Only the
// automation interface moves the cursor.
#include "user_internal.h"

namespace mfp::user {
namespace {

POINT g_cursor{0, 0};
HWND g_tracked = nullptr;

bool Contains(Window* w, POINT screen) {
  RECT r;
  GetWindowRect(w->handle, &r);
  return PtInRect(&r, screen) != FALSE;
}

bool LetsThrough(Window* w) {
  return EqualNoCase(w->cls->name, u"Button") && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The first visible child under the point, depth first; the platform's top
// of the z order is the first child.
Window* Deepest(Window* w, POINT screen) {
  for (Window* c : w->children)
    if ((c->style & WS_VISIBLE) && !LetsThrough(c) && Contains(c, screen)) return Deepest(c, screen);
  return w;
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = g_cursor;
  return TRUE;
}

extern "C" BOOL SetCursorPos(int x, int y) {
  g_cursor = POINT{x, y};
  return TRUE;
}

extern "C" HWND WindowFromPoint(POINT point) {
  const std::vector<HWND> tops = mfp::ui::TopLevelWindows();
  // The newest top-level window is on top.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = WindowOf(*it);
    if (w && (w->style & WS_VISIBLE) && Contains(w, point)) return Deepest(w, point)->handle;
  }
  return nullptr;
}

extern "C" HWND ChildWindowFromPoint(HWND parent, POINT point) {
  Window* p = WindowOf(parent);
  if (!p) return nullptr;
  ClientToScreen(parent, &point);
  if (!Contains(p, point)) return nullptr;
  for (Window* c : p->children)
    if (Contains(c, point)) return c->handle;
  return parent;
}

extern "C" BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    if (g_tracked == track->hwndTrack) g_tracked = nullptr;
    return TRUE;
  }
  if (!(track->dwFlags & TME_LEAVE) || !WindowOf(track->hwndTrack)) return FALSE;
  g_tracked = track->hwndTrack;
  return TRUE;
}

namespace mfp::ui {

void MoveMouseTo(POINT screen) {
  g_cursor = screen;
  HWND hit = WindowFromPoint(screen);
  if (g_tracked && g_tracked != hit) {
    if (WindowOf(g_tracked)) PostMessageW(g_tracked, WM_MOUSELEAVE, 0, 0);
    g_tracked = nullptr;
  }
  if (hit) {
    POINT client = screen;
    ScreenToClient(hit, &client);
    PostMessageW(hit, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  }
  PumpQueue();
  CollectGarbage();
}

bool MoveMouse(HWND hwnd) {
  RECT r;
  if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r)) return false;
  MoveMouseTo(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return true;
}

}  // namespace mfp::ui
