// The mouse: cursor position, hit testing (with window regions), mouse
// capture routing, WM_SETCURSOR, and leave and hover tracking. Only the
// automation interface moves the cursor.
#include <map>

#include "menu_internal.h"
#include "user/cursor.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// A private timer id for hover tracking; its procedure runs instead of the
// window's, so the window never sees this WM_TIMER.
constexpr UINT_PTR kHoverTimer = 0xFFFF7A01;

POINT g_cursor{0, 0};
HWND g_leave = nullptr;   // TME_LEAVE
HWND g_hover = nullptr;   // TME_HOVER
DWORD g_hoverTime = 0;

std::map<HWND, HRGN>& Regions() {
  static auto* regions = new std::map<HWND, HRGN>;
  return *regions;
}

bool Contains(Window* w, POINT screen) {
  RECT r;
  GetWindowRect(w->handle, &r);
  if (!PtInRect(&r, screen)) return false;
  auto it = Regions().find(w->handle);
  return it == Regions().end() || PtInRegion(it->second, screen.x - r.left, screen.y - r.top);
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

void HoverDue(HWND, UINT, UINT_PTR, DWORD);

void StartHover() {
  if (g_hover && WindowOf(g_hover))
    SetTimer(g_hover, kHoverTimer, g_hoverTime, HoverDue);
}

void StopHover() {
  if (g_hover && WindowOf(g_hover)) KillTimer(g_hover, kHoverTimer);
  g_hover = nullptr;
}

// The hover time has passed with the mouse still over the window: one
// WM_MOUSEHOVER, and hover tracking ends, as on the platform.
void HoverDue(HWND hwnd, UINT, UINT_PTR, DWORD) {
  KillTimer(hwnd, kHoverTimer);
  if (g_hover != hwnd) return;
  g_hover = nullptr;
  if (WindowFromPoint(g_cursor) != hwnd) return;
  POINT client = g_cursor;
  ScreenToClient(hwnd, &client);
  PostMessageW(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(client.x, client.y));
}

void Settle() {
  PumpQueue();
  CollectGarbage();
}

}  // namespace

// Delivers one mouse message at a screen point: to the capture window when
// there is one, else to the window under the point, which is first asked
// for its cursor (WM_SETCURSOR).
void MouseAt(POINT screen, UINT msg, WPARAM keys) {
  g_cursor = screen;
  HWND capture = GetCapture();
  HWND hit = WindowFromPoint(screen);
  if (g_leave && g_leave != hit && g_leave != capture) {
    if (WindowOf(g_leave)) PostMessageW(g_leave, WM_MOUSELEAVE, 0, 0);
    g_leave = nullptr;
  }
  if (g_hover && g_hover != hit) StopHover();
  HWND target = capture ? capture : hit;
  if (!target) return;
  if (!capture) SendSetCursor(hit, msg);
  if (!WindowOf(target)) return;
  if (msg == WM_MOUSEMOVE && g_hover == target) StartHover();
  POINT client = screen;
  ScreenToClient(target, &client);
  PostMessageW(target, msg, keys, MAKELPARAM(client.x, client.y));
}

void ForgetWindowInput(HWND hwnd) {
  if (g_leave == hwnd) g_leave = nullptr;
  if (g_hover == hwnd) g_hover = nullptr;
  auto it = Regions().find(hwnd);
  if (it != Regions().end()) {
    DeleteObject(it->second);
    Regions().erase(it);
  }
  ForgetLoopAccelerators(hwnd);
}

void ResetMouse() {
  g_cursor = POINT{0, 0};
  g_leave = g_hover = nullptr;
  for (auto& [h, r] : Regions()) DeleteObject(r);
  Regions().clear();
}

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
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (track->dwFlags & TME_QUERY) {
    HWND hwnd = g_hover ? g_hover : g_leave;
    track->dwFlags = (g_hover ? TME_HOVER : 0) | (g_leave && g_leave == hwnd ? TME_LEAVE : 0);
    track->hwndTrack = hwnd;
    track->dwHoverTime = g_hover ? g_hoverTime : 0;
    return TRUE;
  }
  if (track->dwFlags & TME_CANCEL) {
    if ((track->dwFlags & TME_LEAVE) && g_leave == track->hwndTrack) g_leave = nullptr;
    if ((track->dwFlags & TME_HOVER) && g_hover == track->hwndTrack) StopHover();
    return TRUE;
  }
  if (!(track->dwFlags & (TME_LEAVE | TME_HOVER)) || !WindowOf(track->hwndTrack)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tracking a window the mouse is not over ends at once, as on the platform.
  const bool over = WindowFromPoint(g_cursor) == track->hwndTrack;
  if (track->dwFlags & TME_LEAVE) {
    if (over) g_leave = track->hwndTrack;
    else PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
  }
  if ((track->dwFlags & TME_HOVER) && over) {
    StopHover();
    g_hover = track->hwndTrack;
    g_hoverTime = track->dwHoverTime == HOVER_DEFAULT ? MFP_HOVER_TIME : track->dwHoverTime;
    StartHover();
  }
  return TRUE;
}

extern "C" int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  RECT box;
  if (region && GetRgnBox(region, &box) == ERROR) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto it = Regions().find(hwnd);
  if (it != Regions().end()) {
    if (it->second != region) DeleteObject(it->second);
    Regions().erase(it);
  }
  if (region) Regions()[hwnd] = region;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

extern "C" int GetWindowRgn(HWND hwnd, HRGN region) {
  auto it = Regions().find(hwnd);
  if (!WindowOf(hwnd) || it == Regions().end() || !region) return ERROR;
  return CombineRgn(region, it->second, nullptr, RGN_COPY);
}

namespace mfp::ui {

void MoveMouseTo(POINT screen) {
  MouseAt(screen, WM_MOUSEMOVE, 0);
  Settle();
}

bool MoveMouse(HWND hwnd) {
  RECT r;
  if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r)) return false;
  MoveMouseTo(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return true;
}

bool Drag(HWND hwnd, POINT from, POINT to) {
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  POINT a = from, b = to;
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  MouseAt(a, WM_MOUSEMOVE, 0);
  Settle();
  MouseAt(a, WM_LBUTTONDOWN, MK_LBUTTON);
  Settle();
  // A few steps on the way, as a hand moves.
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i) {
    const POINT p{a.x + (b.x - a.x) * i / kSteps, a.y + (b.y - a.y) * i / kSteps};
    MouseAt(p, WM_MOUSEMOVE, MK_LBUTTON);
    Settle();
  }
  MouseAt(b, WM_LBUTTONUP, 0);
  Settle();
  return true;
}

bool RightClick(HWND hwnd, POINT client) {
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  g_cursor = screen;
  SendSetCursor(hwnd, WM_RBUTTONDOWN);
  PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
  Settle();
  if (!WindowOf(hwnd)) return true;
  PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  Settle();
  return true;
}

}  // namespace mfp::ui
