// Lines, polygons, rectangles, ellipses and Bezier curves on a printer DC,
// turned into the driver's path calls (DrvStrokePath, DrvFillPath,
// DrvLineTo) when the page surface hooks them, else into the engine's own
// drawing into the page bitmap.
#include <cmath>
#include <memory>
#include <vector>

#include "gdi/printdc.h"
#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

using PFN_DrvFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX);

// Cosmetic styles in style units; geometric ones in pen widths.
constexpr DWORD kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1}, kDashDotDot[] = {3, 1, 1, 1, 1, 1};
// The platform's default miter limit.
constexpr FLOATL kMiterLimit = 10.0f;
// Control-point distance of a quarter ellipse drawn with one cubic Bezier.
constexpr double kKappa = 0.5522847498307936;

struct PathDeleter {
  void operator()(PATHOBJ* p) const { EngDeletePath(p); }
};
using PathPtr = std::unique_ptr<PATHOBJ, PathDeleter>;

POINTFIX Fixed(POINTL p) { return ddi::Fix(p.x, p.y); }

// The line attributes of a pen, with the style array they point at.
struct CallPen {
  LINEATTRS la{};
  std::vector<FLOAT_LONG> style;
  CallBrush brush;
};

void SetStyle(CallPen* pen, const DWORD* lengths, std::size_t count, bool geometric, double unit) {
  pen->style.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (geometric) {
      pen->style[i].e = static_cast<FLOATL>(lengths[i] * unit);
    } else {
      pen->style[i].l = static_cast<LONG>(lengths[i]);
    }
  }
  pen->la.cstyle = static_cast<ULONG>(count);
  pen->la.pstyle = pen->style.data();
  pen->la.fl |= LA_STYLED;
}

// FALSE for the null pen (nothing is stroked) or when out of memory.
bool MakePen(PageCall& call, CallPen* pen) {
  const PenObj& p = CurrentPen(call.dc);
  if (p.style == PS_NULL) return false;
  pen->brush.obj = ddi::CreateSolidBrush(Resolve(call.dc, p.color) & 0xFFFFFF);
  if (!pen->brush.obj) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Pens wider than one pixel are geometric; styles apply to those only
  // when they were made geometric on purpose (ExtCreatePen), as on the
  // platform.
  const bool geometric = p.geometric || p.width > 1;
  const bool styled = !geometric || p.geometric;
  LINEATTRS& la = pen->la;
  if (geometric) {
    la.fl = LA_GEOMETRIC;
    la.elWidth.e = static_cast<FLOATL>(p.width > 0 ? p.width : 1);
    la.iJoin = p.join == PS_JOIN_BEVEL ? JOIN_BEVEL : p.join == PS_JOIN_MITER ? JOIN_MITER : JOIN_ROUND;
    la.iEndCap = p.endCap == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE : p.endCap == PS_ENDCAP_FLAT ? ENDCAP_BUTT : ENDCAP_ROUND;
    la.eMiterLimit = kMiterLimit;
  } else {
    la.fl = 0;
    la.elWidth.l = 1;
    la.iJoin = JOIN_MITER;
    la.iEndCap = ENDCAP_BUTT;
    la.eMiterLimit = kMiterLimit;
  }
  const double unit = geometric ? la.elWidth.e : 1.0;
  if (styled) {
    switch (p.style) {
      case PS_DASH: SetStyle(pen, kDash, std::size(kDash), geometric, unit); break;
      case PS_DOT: SetStyle(pen, kDot, std::size(kDot), geometric, unit); break;
      case PS_DASHDOT: SetStyle(pen, kDashDot, std::size(kDashDot), geometric, unit); break;
      case PS_DASHDOTDOT: SetStyle(pen, kDashDotDot, std::size(kDashDotDot), geometric, unit); break;
      case PS_USERSTYLE:
        if (!p.userStyle.empty()) SetStyle(pen, p.userStyle.data(), p.userStyle.size(), geometric, 1.0);
        break;
      default: break;
    }
  }
  return true;
}

BOOL Fill(PageCall& call, PATHOBJ* path, HBRUSH handle) {
  CallBrush brush;
  if (!MakeBrush(call, handle, &brush)) return TRUE;
  const FLONG mode = call.dc->state.polyFillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  auto drv = reinterpret_cast<PFN_DrvFillPath>(ddi::DriverEntry(call.device->driver, INDEX_DrvFillPath));
  if ((call.hooks & HOOK_FILLPATH) && drv)
    return drv(call.so, path, call.clip, brush.obj, &call.brushOrg, MixOf(call.dc), mode);
  return EngFillPath(call.so, path, call.clip, brush.obj, &call.brushOrg, MixOf(call.dc), mode);
}

BOOL Stroke(PageCall& call, PATHOBJ* path) {
  CallPen pen;
  if (!MakePen(call, &pen)) return TRUE;
  XFORMOBJ* xo = ddi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
  if (!xo) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto drv = reinterpret_cast<PFN_DrvStrokePath>(ddi::DriverEntry(call.device->driver, INDEX_DrvStrokePath));
  BOOL ok;
  if ((call.hooks & HOOK_STROKEPATH) && drv) {
    ok = drv(call.so, path, call.clip, xo, pen.brush.obj, &call.brushOrg, &pen.la, MixOf(call.dc));
  } else {
    ok = EngStrokePath(call.so, path, call.clip, xo, pen.brush.obj, &call.brushOrg, &pen.la, MixOf(call.dc));
  }
  ddi::DeleteXform(xo);
  return ok;
}

// A path through `points` (logical); NULL with the last error set when a
// point is out of range or memory runs out.
PATHOBJ* PointsPath(const Dc* dc, const POINT* points, int count, bool bezier, bool close) {
  PathPtr path(ddi::CreatePath());
  if (!path) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::vector<POINTFIX> fixed(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    POINTL d;
    if (!ToDevice(dc, points[i].x, points[i].y, &d)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    fixed[static_cast<std::size_t>(i)] = Fixed(d);
  }
  bool ok = ddi::PathMoveTo(path.get(), fixed[0]) != FALSE;
  if (bezier) {
    for (int i = 1; ok && i + 2 < count; i += 3) ok = ddi::PathBezierTo(path.get(), fixed[i], fixed[i + 1], fixed[i + 2]);
  } else {
    for (int i = 1; ok && i < count; ++i) ok = ddi::PathLineTo(path.get(), fixed[static_cast<std::size_t>(i)]);
  }
  if (ok && close) ok = ddi::PathCloseFigure(path.get());
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return path.release();
}

// A rectangle in 28.4 device coordinates as a closed path.
PATHOBJ* FixedRectPath(FIX left, FIX top, FIX right, FIX bottom) {
  PathPtr path(ddi::CreatePath());
  if (!path || !ddi::PathMoveTo(path.get(), {left, top}) || !ddi::PathLineTo(path.get(), {right, top}) ||
      !ddi::PathLineTo(path.get(), {right, bottom}) || !ddi::PathLineTo(path.get(), {left, bottom}) ||
      !ddi::PathCloseFigure(path.get())) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return path.release();
}

// An ellipse of centre (cx, cy) and radii (rx, ry), all 28.4, as four
// Bezier curves starting at its rightmost point.
PATHOBJ* EllipsePath(double cx, double cy, double rx, double ry) {
  PathPtr path(ddi::CreatePath());
  auto pt = [](double x, double y) { return POINTFIX{static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))}; };
  const double kx = rx * kKappa, ky = ry * kKappa;
  bool ok = path && ddi::PathMoveTo(path.get(), pt(cx + rx, cy));
  ok = ok && ddi::PathBezierTo(path.get(), pt(cx + rx, cy + ky), pt(cx + kx, cy + ry), pt(cx, cy + ry));
  ok = ok && ddi::PathBezierTo(path.get(), pt(cx - kx, cy + ry), pt(cx - rx, cy + ky), pt(cx - rx, cy));
  ok = ok && ddi::PathBezierTo(path.get(), pt(cx - rx, cy - ky), pt(cx - kx, cy - ry), pt(cx, cy - ry));
  ok = ok && ddi::PathBezierTo(path.get(), pt(cx + kx, cy - ry), pt(cx + rx, cy - ky), pt(cx + rx, cy));
  ok = ok && ddi::PathCloseFigure(path.get());
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return path.release();
}

// The rectangle in device pixels, normalised; FALSE when out of range.
bool DeviceBox(const Dc* dc, RECT r, RECTL* out) {
  POINTL a, b;
  if (!ToDevice(dc, r.left, r.top, &a) || !ToDevice(dc, r.right, r.bottom, &b)) return false;
  *out = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

// Half the pen's width in 28.4, the inset that keeps a frame inside its box.
FIX PenInset(const Dc* dc) {
  const PenObj& p = CurrentPen(const_cast<Dc*>(dc));
  if (p.style == PS_NULL) return 0;
  const int w = p.width > 1 ? p.width : 1;
  return static_cast<FIX>(w) * 8;
}

}  // namespace

BOOL PrinterPolyline(Dc* dc, const POINT* points, int count) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  if (!call.visible) return TRUE;
  PathPtr path(PointsPath(dc, points, count, false, false));
  return path ? Stroke(call, path.get()) : FALSE;
}

BOOL PrinterPolyBezier(Dc* dc, const POINT* points, int count) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  if (!call.visible) return TRUE;
  PathPtr path(PointsPath(dc, points, count, true, false));
  return path ? Stroke(call, path.get()) : FALSE;
}

// A one-pixel solid line goes to DrvLineTo when the surface hooks it; a
// driver that declines gets the line as a path.
BOOL PrinterLineTo(Dc* dc, POINT from, POINT to) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  if (!call.visible) return TRUE;
  const PenObj& p = CurrentPen(dc);
  if (p.style == PS_NULL) return TRUE;
  auto drv = reinterpret_cast<PFN_DrvLineTo>(ddi::DriverEntry(call.device->driver, INDEX_DrvLineTo));
  POINTL a, b;
  if (!ToDevice(dc, from.x, from.y, &a) || !ToDevice(dc, to.x, to.y, &b)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((call.hooks & HOOK_LINETO) && drv && p.style == PS_SOLID && p.width <= 1 && !p.geometric) {
    CallBrush brush;
    brush.obj = ddi::CreateSolidBrush(Resolve(dc, p.color) & 0xFFFFFF);
    if (!brush.obj) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    RECTL bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    if (drv(call.so, call.clip, brush.obj, a.x, a.y, b.x, b.y, &bounds, MixOf(dc))) return TRUE;
  }
  const POINT pts[2] = {from, to};
  PathPtr path(PointsPath(dc, pts, 2, false, false));
  return path ? Stroke(call, path.get()) : FALSE;
}

BOOL PrinterPolygon(Dc* dc, const POINT* points, int count) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  if (!call.visible) return TRUE;
  PathPtr path(PointsPath(dc, points, count, false, true));
  if (!path) return FALSE;
  const BOOL filled = Fill(call, path.get(), dc->state.brush);
  return Stroke(call, path.get()) && filled;
}

// The frame lies inside the box, the fill within the frame; right and
// bottom are exclusive, as on the platform.
BOOL PrinterRectangle(Dc* dc, RECT r) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  RECTL box;
  if (!DeviceBox(dc, r, &box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!call.visible || box.right == box.left || box.bottom == box.top) return TRUE;
  const bool nullPen = CurrentPen(dc).style == PS_NULL;
  const FIX shrink = nullPen ? 16 : 0;
  PathPtr fill(FixedRectPath(box.left * 16, box.top * 16, box.right * 16 - shrink, box.bottom * 16 - shrink));
  if (!fill) return FALSE;
  const BOOL filled = Fill(call, fill.get(), dc->state.brush);
  if (nullPen) return filled;
  // A one-pixel frame runs along the outermost pixels (the last column and
  // row are right - 1 and bottom - 1); a wide one is inset by half its width.
  const FIX inset = PenInset(dc);
  const bool thin = inset <= 8;
  FIX l = box.left * 16 + (thin ? 0 : inset), t = box.top * 16 + (thin ? 0 : inset);
  FIX rr = box.right * 16 - (thin ? 16 : inset), b = box.bottom * 16 - (thin ? 16 : inset);
  if (rr < l) l = rr = (l + rr) / 2;
  if (b < t) t = b = (t + b) / 2;
  PathPtr frame(FixedRectPath(l, t, rr, b));
  if (!frame) return FALSE;
  return Stroke(call, frame.get()) && filled;
}

BOOL PrinterEllipse(Dc* dc, RECT r) {
  PageCall call(dc);
  if (!call.ok) return FALSE;
  RECTL box;
  if (!DeviceBox(dc, r, &box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!call.visible || box.right == box.left || box.bottom == box.top) return TRUE;
  const double cx = (static_cast<double>(box.left) + box.right) * 8, cy = (static_cast<double>(box.top) + box.bottom) * 8;
  const double rx = (static_cast<double>(box.right) - box.left) * 8, ry = (static_cast<double>(box.bottom) - box.top) * 8;
  PathPtr fill(EllipsePath(cx, cy, rx, ry));
  if (!fill) return FALSE;
  const BOOL filled = Fill(call, fill.get(), dc->state.brush);
  if (CurrentPen(dc).style == PS_NULL) return filled;
  const double inset = PenInset(dc);
  PathPtr frame(EllipsePath(cx, cy, std::max(rx - inset, 8.0), std::max(ry - inset, 8.0)));
  if (!frame) return FALSE;
  return Stroke(call, frame.get()) && filled;
}

}  // namespace mfp::gdi
