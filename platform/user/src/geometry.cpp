// Window rectangles, moving and sizing, coordinate mapping and the rectangle
// helpers.
#include <algorithm>

#include "gdi/surface.h"
#include "user_internal.h"

namespace mfp::user {
namespace {

// The screen position of a window's origin; a child's counts from its
// parent's client area, which starts below a menu bar.
POINT ScreenOrigin(Window* w) {
  // Walks from the window up through its parents, adding each rect's left and top, because each
  // rect counts from its parent's client area.
  POINT p{0, 0};
  for (; w; w = w->parent) {
    p.x += w->rect.left;
    p.y += w->rect.top;
    // A child at (10,5) inside a top-level window at (100,50) with a 20-pixel menu bar comes out
    // at (110,75). A window's own menu bar does not move its own origin; it moves only its
    // children.
    if (w->parent) p.y += MenuBarHeight(w->parent);
  }
  return p;
}

// The screen position of a window's client origin.
POINT ClientOrigin(Window* w) {
  POINT p = ScreenOrigin(w);
  // The client area starts right below the window's own menu bar. No frame or border is added, so
  // without a menu bar the client origin equals the window origin.
  p.y += MenuBarHeight(w);
  return p;
}

// Shared by MoveWindow and SetWindowPos. Builds the new rect in parent-client coordinates, then
// invalidates, drops the backing, and sends WM_MOVE and WM_SIZE only for what actually changed.
bool Place(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  Window* w = WindowOf(hwnd);
  if (!w) return false;
  RECT r = w->rect;
  // A move keeps the size: right and bottom shift by the same delta. For example, (10,10,60,40)
  // moved to (20,5) becomes (20,5,70,35).
  if (!(flags & SWP_NOMOVE)) {
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // Negative widths and heights are clamped to zero, so the rect never turns inside out.
    r.right = r.left + std::max(cx, 0);
    r.bottom = r.top + std::max(cy, 0);
  }
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  const bool sized = r.right - r.left != w->rect.right - w->rect.left || r.bottom - r.top != w->rect.bottom - w->rect.top;
  // Uses the old rect, before it is overwritten, so the parent repaints the area the window
  // leaves.
  if (w->parent && (moved || sized) && !(flags & SWP_NOREDRAW)) InvalidateRect(w->parent->handle, &w->rect, TRUE);
  w->rect = r;
  if (sized) {
    // Only a size change drops the backing surface, since it holds pixels of the old size, and
    // reports the new rect to the display. A pure move does neither.
    DropBacking(w);
    DisplayPlaced(w);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // ShowWindow and the messages below run window procedures that may destroy the window. From here
  // on, each step checks the handle again, and a window destroyed midway still counts as success.
  if (!WindowOf(hwnd)) return true;
  if (moved) Send(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top), true);
  if (sized && WindowOf(hwnd)) {
    // WM_SIZE carries the client width and height, not the window size.
    const RECT client = ClientRect(w);
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom), true);
  }
  // Repaints the whole window in its new place unless SWP_NOREDRAW was given.
  if (WindowOf(hwnd) && (moved || sized) && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = WindowOf(hwnd);
  if (!w || !rect) return FALSE;
  // Screen coordinates come from the origin walk; the width and height come from the window's own
  // rect.
  const POINT o = ScreenOrigin(w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

extern "C" BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = WindowOf(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientRect(w);
  return TRUE;
}

extern "C" BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // repaint FALSE becomes SWP_NOREDRAW, so neither the parent nor the window is invalidated.
  const BOOL ok = Place(hwnd, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW)) ? TRUE : FALSE;
  CollectGarbage();
  return ok;
}

// Z order is creation order here; `after` is accepted and not used.
extern "C" BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  const BOOL ok = Place(hwnd, x, y, cx, cy, flags) ? TRUE : FALSE;
  CollectGarbage();
  return ok;
}

extern "C" BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = WindowOf(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

extern "C" BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = WindowOf(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// NULL stands for the screen. Answers the offset moved, packed as the
// platform packs it (x in the low word, y in the high word).
extern "C" int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  // The offset is the from-client origin minus the to-client origin, with the screen at (0,0). For
  // example, from a window whose client origin is (100,70) to NULL gives dx=100 and dy=70, so
  // (5,5) becomes (105,75).
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window* w = WindowOf(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Window* w = WindowOf(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  // A null points array is allowed: nothing is moved, but the offset is still returned.
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Each offset is cut to 16 bits, so a negative dx appears as its two's complement in the low
  // word.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

extern "C" BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
extern "C" BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }
extern "C" BOOL CopyRect(RECT* dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}
extern "C" BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}
extern "C" BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}
extern "C" BOOL IsRectEmpty(const RECT* rect) {
  // A null rect, or one with zero or negative width or height, counts as empty.
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}
extern "C" BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Disjoint or touching rects leave dest all zeros and return FALSE.
  if (IsRectEmpty(&r)) {
    *dest = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}
extern "C" BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // An empty side is ignored, so the union of an empty rect and a non-empty one is the non-empty
  // one.
  if (IsRectEmpty(a)) *dest = *b;
  else if (IsRectEmpty(b)) *dest = *a;
  else
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  return IsRectEmpty(dest) ? FALSE : TRUE;
}
extern "C" BOOL PtInRect(const RECT* rect, POINT p) {
  // The right and bottom edges are exclusive: (60,20) is not in (10,10,60,40).
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom ? TRUE : FALSE;
}
extern "C" BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                           : FALSE;
}

// Fixed metrics. Any index not listed returns 0.
extern "C" int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return mfp::gdi::kScreenWidth;
    case SM_CYSCREEN: return mfp::gdi::kScreenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}
