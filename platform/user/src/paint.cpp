// Painting: the backing pixels of top-level windows, window device
// contexts, invalid areas, WM_PAINT and the owner-draw and control-colour
// exchanges between controls and their parents.
//
// Painting is synchronous: UpdateWindow (and RedrawWindow with
// RDW_UPDATENOW) sends WM_PAINT to the window and then to its invalid
// children, parents before children.
#include <algorithm>

#include "gdi/surface.h"
#include "classic_look.h"
#include "user_internal.h"
#include "win/image.h"

namespace mfp::user {
namespace {

// The part of the top-level window's pixels that `w` may draw on: its own
// rectangle, cut by every ancestor's.
RECT VisibleArea(Window* w) {
  const POINT o = OffsetInTopLevel(w);
  const RECT c = ClientRect(w);
  RECT r{o.x, o.y, o.x + c.right, o.y + c.bottom};
  for (Window* p = w->parent; p; p = p->parent) {
    const POINT po = OffsetInTopLevel(p);
    const RECT pc = ClientRect(p);
    const RECT pr{po.x, po.y, po.x + pc.right, po.y + pc.bottom};
    r = RECT{std::max(r.left, pr.left), std::max(r.top, pr.top), std::min(r.right, pr.right),
             std::min(r.bottom, pr.bottom)};
  }
  return r;
}

HDC WindowDc(Window* w) {
  Window* top = TopLevelOf(w);
  cairo_surface_t* surface = BackingOf(top);
  if (!surface) return nullptr;
  HDC hdc = mfp::gdi::CreateSurfaceDC(surface, OffsetInTopLevel(w), VisibleArea(w));
  if (hdc) SelectObject(hdc, FontOf(w));
  return hdc;
}

void Update(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w || !w->invalid || !IsWindowVisible(hwnd)) return;
  Send(hwnd, WM_PAINT, 0, 0, true);
  if (Window* again = WindowOf(hwnd)) again->invalid = false;
}

}  // namespace

cairo_surface_t* BackingOf(Window* top) {
  const int width = std::max<LONG>(1, top->rect.right - top->rect.left);
  const int height = std::max<LONG>(1, top->rect.bottom - top->rect.top);
  if (top->backing && (cairo_image_surface_get_width(top->backing) != width ||
                       cairo_image_surface_get_height(top->backing) != height))
    DropBacking(top);
  if (!top->backing) {
    top->backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(top->backing) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(top->backing);
      top->backing = nullptr;
    }
  }
  return top->backing;
}

void DropBacking(Window* w) {
  if (w->backing) cairo_surface_destroy(w->backing);
  w->backing = nullptr;
}

void InvalidateTree(Window* w) {
  w->invalid = true;
  w->erase = true;
  w->invalidRect = ClientRect(w);
  for (Window* c : w->children) InvalidateTree(c);
}

void PaintTree(Window* w) {
  const HWND h = w->handle;
  // A window paints over its children's pixels, so they paint again after it.
  const bool painted = w->invalid && IsWindowVisible(h);
  Update(h);
  Window* again = WindowOf(h);
  if (!again) return;
  std::vector<HWND> children;
  for (Window* c : again->children) children.push_back(c->handle);
  for (HWND c : children)
    if (Window* cw = WindowOf(c); cw && (cw->style & WS_VISIBLE)) {
      if (painted) InvalidateTree(cw);
      PaintTree(cw);
    }
  // Open combo box lists lie over the whole window, as popups do.
  if (Window* top = WindowOf(h); top && !top->parent) PaintDroppedLists(top);
  // The menu bar above the client area, and open popup menus over it all.
  if (Window* top = WindowOf(h); top && !top->parent) PaintMenus(top);
}

HBRUSH ControlColor(Window* control, HDC hdc, UINT message) {
  HWND parent = control->parent ? control->parent->handle : nullptr;
  if (!parent) return reinterpret_cast<HBRUSH>(DefWindowProcW(control->handle, message, reinterpret_cast<WPARAM>(hdc),
                                                               reinterpret_cast<LPARAM>(control->handle)));
  auto brush = reinterpret_cast<HBRUSH>(
      Send(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control->handle), true));
  if (!brush)
    brush = reinterpret_cast<HBRUSH>(DefWindowProcW(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                    reinterpret_cast<LPARAM>(control->handle)));
  return brush;
}

void DrawItem(Window* control, HDC hdc, UINT type, UINT itemId, UINT action, UINT state, RECT rect, ULONG_PTR data) {
  if (!control->parent) return;
  DRAWITEMSTRUCT dis{type, static_cast<UINT>(control->id), itemId, action, state, control->handle, hdc, rect, data};
  Send(control->parent->handle, WM_DRAWITEM, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(&dis), true);
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = WindowOf(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  HDC hdc = WindowDc(w);
  if (!hdc) return nullptr;
  ps->hdc = hdc;
  ps->rcPaint = w->invalid ? w->invalidRect : ClientRect(w);
  const bool erase = w->erase;
  w->invalid = false;
  w->erase = false;
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0, true) ? FALSE : TRUE;
  return hdc;
}

extern "C" BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  DeleteDC(ps->hdc);
  return TRUE;
}

extern "C" HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    static cairo_surface_t* screen =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, mfp::gdi::kScreenWidth, mfp::gdi::kScreenHeight);
    return mfp::gdi::CreateSurfaceDC(screen, POINT{0, 0},
                                     RECT{0, 0, mfp::gdi::kScreenWidth, mfp::gdi::kScreenHeight});
  }
  Window* w = WindowOf(hwnd);
  return w ? WindowDc(w) : nullptr;
}

// The whole window, menu bar included, for a top-level window; the client
// area for a child, which has no frame here.
extern "C" HDC GetWindowDC(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w || w->parent) return GetDC(hwnd);
  cairo_surface_t* surface = BackingOf(w);
  if (!surface) return nullptr;
  HDC hdc = mfp::gdi::CreateSurfaceDC(surface, POINT{0, 0},
                                      RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
  if (hdc) SelectObject(hdc, FontOf(w));
  return hdc;
}

// What was drawn through the context outside a paint shows on the desktop.
extern "C" int ReleaseDC(HWND hwnd, HDC hdc) {
  const int released = DeleteDC(hdc) ? 1 : 0;
  if (Window* w = WindowOf(hwnd)) DisplayInvalidated(w);
  return released;
}

extern "C" BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : AllWindows()) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  const RECT r = rect ? *rect : ClientRect(w);
  if (w->invalid) UnionRect(&w->invalidRect, &w->invalidRect, &r);
  else w->invalidRect = r;
  w->invalid = true;
  w->erase = w->erase || erase;
  DisplayInvalidated(w);
  return TRUE;
}

extern "C" BOOL ValidateRect(HWND hwnd, const RECT*) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  w->invalid = false;
  w->erase = false;
  return TRUE;
}

extern "C" BOOL UpdateWindow(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  PaintTree(w);
  CollectGarbage();
  return TRUE;
}

extern "C" BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (flags & RDW_ALLCHILDREN) InvalidateTree(w);
    else InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

extern "C" BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
  return w->invalid ? TRUE : FALSE;
}

extern "C" BOOL DestroyIcon(HICON icon) { return mfp::IsStockIcon(icon) ? TRUE : mfp::ReleaseIcon(icon); }
