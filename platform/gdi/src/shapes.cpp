// Lines, rectangles, ellipses, polygons and single pixels.
#include <cstdlib>
#include <utility>

#include "gdi_internal.h"
#include "printer_internal.h"
#include "rop2.h"

namespace mfp::gdi {
namespace {

// A one-pixel solid line from a to b without its last pixel, as the
// platform draws it.
void ThinLine(cairo_t* cr, POINT a, POINT b) {
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  while (x != b.x || y != b.y) {
    cairo_rectangle(cr, x, y, 1, 1);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  cairo_fill(cr);
}

// Strokes the open path of `points` with the current pen.
bool StrokePoints(Dc* dc, const POINT* points, int count, bool closed) {
  Canvas c(dc);
  if (!c.ok()) return false;
  MixScope mix(dc, c.cr());
  const PenObj& pen = CurrentPen(dc);
  if (!SetPen(c.cr(), dc, pen)) return true;
  if (pen.width <= 1 && pen.style == PS_SOLID) {
    for (int i = 0; i + 1 < count; ++i) ThinLine(c.cr(), points[i], points[i + 1]);
    if (closed && count > 1) ThinLine(c.cr(), points[count - 1], points[0]);
    return true;
  }
  cairo_move_to(c.cr(), points[0].x + 0.5, points[0].y + 0.5);
  for (int i = 1; i < count; ++i) cairo_line_to(c.cr(), points[i].x + 0.5, points[i].y + 0.5);
  if (closed) cairo_close_path(c.cr());
  cairo_stroke(c.cr());
  return true;
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.current;
  dc->state.current = POINT{x, y};
  return TRUE;
}

extern "C" BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  const POINT pts[2] = {dc->state.current, POINT{x, y}};
  dc->state.current = pts[1];
  if (dc->kind == DcKind::kPrinter) return PrinterLineTo(dc, pts[0], pts[1]);
  return StrokePoints(dc, pts, 2, false) ? TRUE : FALSE;
}

extern "C" BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Dc* dc = DcOf(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->kind == DcKind::kPrinter) return PrinterPolyline(dc, points, count);
  return StrokePoints(dc, points, count, false) ? TRUE : FALSE;
}

extern "C" BOOL Polygon(HDC hdc, const POINT* points, int count) {
  Dc* dc = DcOf(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->kind == DcKind::kPrinter) return PrinterPolygon(dc, points, count);
  {
    Canvas c(dc);
    if (!c.ok()) return FALSE;
    if (SetBrush(c.cr(), dc, dc->state.brush)) {
      cairo_move_to(c.cr(), points[0].x, points[0].y);
      for (int i = 1; i < count; ++i) cairo_line_to(c.cr(), points[i].x, points[i].y);
      cairo_close_path(c.cr());
      cairo_fill(c.cr());
    }
  }
  return StrokePoints(dc, points, count, true) ? TRUE : FALSE;
}

// The outline lies inside the rectangle; right and bottom are exclusive.
// With a null pen the filled area is one pixel smaller in each direction.
extern "C" BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::kPrinter) return PrinterRectangle(dc, RECT{left, top, right, bottom});
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  MixScope mix(dc, c.cr());
  const PenObj& pen = CurrentPen(dc);
  const bool nullPen = pen.style == PS_NULL;
  if (SetBrush(c.cr(), dc, dc->state.brush)) {
    cairo_rectangle(c.cr(), left, top, right - left - (nullPen ? 1 : 0), bottom - top - (nullPen ? 1 : 0));
    cairo_fill(c.cr());
  }
  if (SetPen(c.cr(), dc, pen)) {
    const double w = pen.width;
    cairo_rectangle(c.cr(), left + w / 2, top + w / 2, right - left - w, bottom - top - w);
    cairo_stroke(c.cr());
  }
  return TRUE;
}

extern "C" BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::kPrinter) return PrinterEllipse(dc, RECT{left, top, right, bottom});
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  auto path = [&](double inset) {
    cairo_save(c.cr());
    cairo_translate(c.cr(), cx, cy);
    cairo_scale(c.cr(), rx - inset > 0.5 ? rx - inset : 0.5, ry - inset > 0.5 ? ry - inset : 0.5);
    cairo_arc(c.cr(), 0, 0, 1, 0, 6.283185307179586);
    cairo_restore(c.cr());
  };
  if (SetBrush(c.cr(), dc, dc->state.brush)) {
    path(0);
    cairo_fill(c.cr());
  }
  const PenObj& pen = CurrentPen(dc);
  if (SetPen(c.cr(), dc, pen)) {
    path(pen.width / 2.0);
    cairo_stroke(c.cr());
  }
  return TRUE;
}

extern "C" int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect) return 0;
  if (dc->kind == DcKind::kPrinter) return PrinterFillRect(dc, *rect, brush);
  Canvas c(dc);
  if (!c.ok() || !SetBrush(c.cr(), dc, brush)) return 0;
  cairo_rectangle(c.cr(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  cairo_fill(c.cr());
  return 1;
}

extern "C" int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  Canvas c(dc);
  if (!c.ok() || !SetBrush(c.cr(), dc, brush)) return 0;
  const RECT& r = *rect;
  cairo_rectangle(c.cr(), r.left, r.top, r.right - r.left, 1);
  cairo_rectangle(c.cr(), r.left, r.bottom - 1, r.right - r.left, 1);
  cairo_rectangle(c.cr(), r.left, r.top + 1, 1, r.bottom - r.top - 2);
  cairo_rectangle(c.cr(), r.right - 1, r.top + 1, 1, r.bottom - r.top - 2);
  cairo_fill(c.cr());
  return 1;
}

extern "C" BOOL InvertRect(HDC hdc, const RECT* rect) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect) return FALSE;
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  cairo_set_operator(c.cr(), CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(c.cr(), 1, 1, 1);
  cairo_rectangle(c.cr(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  cairo_fill(c.cr());
  return TRUE;
}

// A dotted frame that inverts the pixels under it; drawing it twice
// restores them.
extern "C" BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect) return FALSE;
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  cairo_set_operator(c.cr(), CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(c.cr(), 1, 1, 1);
  const RECT& r = *rect;
  for (int x = r.left; x < r.right; x += 2) {
    cairo_rectangle(c.cr(), x, r.top, 1, 1);
    if (r.bottom - 1 > r.top) cairo_rectangle(c.cr(), x, r.bottom - 1, 1, 1);
  }
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    cairo_rectangle(c.cr(), r.left, y, 1, 1);
    if (r.right - 1 > r.left) cairo_rectangle(c.cr(), r.right - 1, y, 1, 1);
  }
  cairo_fill(c.cr());
  return TRUE;
}

// Draws up to two one-pixel bevels, the outer one on the rectangle's rim and
// the inner one inside it, each lit from the top left: a raised bevel has
// its light colour on the top and left sides and its dark colour on the
// bottom and right, a sunken one the reverse. The bottom and right lines
// run the full length, so the top-right and bottom-left corner pixels take
// the bottom-right colour. BF_SOFT swaps the light shades of the two raised
// bevels (and the dark ones of the sunken), BF_FLAT draws a shadow frame
// with a face-coloured inner frame, BF_MONO a window-frame line with a
// window-coloured inner one. BF_MIDDLE fills what is left; BF_ADJUST shrinks
// `rect` past the edges drawn (without it `rect` is left alone).
extern "C" BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect) return FALSE;
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  struct Bevel {
    UINT raised, sunken;
    int lightRaised, darkRaised, lightSunken, darkSunken;
  };
  const bool soft = (flags & BF_SOFT) != 0;
  const Bevel bevels[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW,
       soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW,
       soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
  RECT r = *rect;
  for (int i = 0; i < 2; ++i) {
    const Bevel& b = bevels[i];
    if (!(edge & (b.raised | b.sunken))) continue;
    if (r.right <= r.left || r.bottom <= r.top) break;
    const bool raised = (edge & b.raised) != 0;
    COLORREF topLeft = GetSysColor(raised ? b.lightRaised : b.lightSunken);
    COLORREF bottomRight = GetSysColor(raised ? b.darkRaised : b.darkSunken);
    if (flags & BF_MONO) topLeft = bottomRight = GetSysColor(i == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW);
    else if (flags & BF_FLAT) topLeft = bottomRight = GetSysColor(i == 0 ? COLOR_BTNSHADOW : COLOR_BTNFACE);
    SetColor(c.cr(), dc, topLeft);
    if (flags & BF_TOP) cairo_rectangle(c.cr(), r.left, r.top, r.right - r.left, 1);
    if (flags & BF_LEFT) cairo_rectangle(c.cr(), r.left, r.top, 1, r.bottom - r.top);
    cairo_fill(c.cr());
    SetColor(c.cr(), dc, bottomRight);
    if (flags & BF_BOTTOM) cairo_rectangle(c.cr(), r.left, r.bottom - 1, r.right - r.left, 1);
    if (flags & BF_RIGHT) cairo_rectangle(c.cr(), r.right - 1, r.top, 1, r.bottom - r.top);
    cairo_fill(c.cr());
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) {
    SetColor(c.cr(), dc, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    cairo_rectangle(c.cr(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(c.cr());
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

extern "C" COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = DcOf(hdc);
  if (!dc || !dc->surface) return CLR_INVALID;
  const int sx = x + dc->origin.x + dc->state.viewportOrg.x, sy = y + dc->origin.y + dc->state.viewportOrg.y;
  if (!InClip(dc, sx, sy)) return CLR_INVALID;
  const COLORREF c = Resolve(dc, color);
  cairo_surface_flush(dc->surface);
  PixelRow(dc->surface, sy)[sx] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  cairo_surface_mark_dirty(dc->surface);
  return c;
}

extern "C" COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = DcOf(hdc);
  if (!dc || !dc->surface) return CLR_INVALID;
  const int sx = x + dc->origin.x + dc->state.viewportOrg.x, sy = y + dc->origin.y + dc->state.viewportOrg.y;
  if (!InClip(dc, sx, sy)) return CLR_INVALID;
  cairo_surface_flush(dc->surface);
  const std::uint32_t p = PixelRow(dc->surface, sy)[sx];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
