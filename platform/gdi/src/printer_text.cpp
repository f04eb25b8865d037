// Text on a printer DC: ExtTextOut laid out along the escapement with the
// DC's alignment, current position, advances and character spacing, turned
// into a string object for the driver's DrvTextOut when the page surface
// hooks it, else into the engine's own text drawing into the page bitmap.
// The background box, the opaque rectangle and underlines go with it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gdi/printdc.h"
#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

using PFN_DrvTextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                                MIX);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);

// The engine hands a driver the glyphs of a long string in batches of this
// many.
constexpr ULONG kTextBatch = 256;
// Device coordinates stay within the engine's 28.4 fixed point, with room
// for sums of two.
constexpr double kMaxCoordinate = (1L << 25) - 1;

struct PathDeleter {
  void operator()(PATHOBJ* p) const { EngDeletePath(p); }
};
struct StringDeleter {
  void operator()(STROBJ* s) const { ddi::DeleteString(s); }
};
struct BrushDeleter {
  void operator()(BRUSHOBJ* b) const { ddi::DeleteBrush(b); }
};
using BrushPtr = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

// A point of the text's own frame: `along` the baseline from the reference
// point and `up` across it, in device pixels.
struct Frame {
  double x0, y0;    // the reference point on the page
  double ux, uy;    // one pixel along the baseline
  double nx, ny;    // one pixel up, towards the ascenders
  void At(double along, double up, double* x, double* y) const {
    *x = x0 + along * ux + up * nx;
    *y = y0 + along * uy + up * ny;
  }
};

bool InRange(double v) { return v > -kMaxCoordinate && v < kMaxCoordinate; }

// Fills the quadrilateral `corners` (device pixels) with a solid colour,
// through the driver's DrvFillPath when hooked, else the engine's.
BOOL FillQuad(PageCall& call, const double (&corners)[4][2], COLORREF color) {
  BrushPtr brush(ddi::CreateSolidBrush(Resolve(call.dc, color) & 0xFFFFFF));
  std::unique_ptr<PATHOBJ, PathDeleter> path(ddi::CreatePath());
  if (!brush || !path) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  POINTFIX pts[4];
  for (int i = 0; i < 4; ++i)
    pts[i] = POINTFIX{static_cast<FIX>(std::lround(corners[i][0] * 16)), static_cast<FIX>(std::lround(corners[i][1] * 16))};
  if (!ddi::PathMoveTo(path.get(), pts[0]) || !ddi::PathLineTo(path.get(), pts[1]) ||
      !ddi::PathLineTo(path.get(), pts[2]) || !ddi::PathLineTo(path.get(), pts[3]) ||
      !ddi::PathCloseFigure(path.get())) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  auto drv = reinterpret_cast<PFN_DrvFillPath>(ddi::DriverEntry(call.device->driver, INDEX_DrvFillPath));
  if ((call.hooks & HOOK_FILLPATH) && drv)
    return drv(call.so, path.get(), call.clip, brush.get(), &call.brushOrg, mix, FP_ALTERNATEMODE);
  return EngFillPath(call.so, path.get(), call.clip, brush.get(), &call.brushOrg, mix, FP_ALTERNATEMODE);
}

// The box from `along0` to `along1` and `up0` to `up1` in the text's frame.
void Box(const Frame& f, double along0, double along1, double up0, double up1, double (&out)[4][2]) {
  f.At(along0, up0, &out[0][0], &out[0][1]);
  f.At(along1, up0, &out[1][0], &out[1][1]);
  f.At(along1, up1, &out[2][0], &out[2][1]);
  f.At(along0, up1, &out[3][0], &out[3][1]);
}

// The smallest axis-aligned box holding the four corners of a quadrilateral.
struct Extent {
  double left, top, right, bottom;
};
Extent Bounds(const double (&q)[4][2]) {
  Extent e{q[0][0], q[0][1], q[0][0], q[0][1]};
  for (const auto& p : q) {
    e.left = std::min(e.left, p[0]);
    e.right = std::max(e.right, p[0]);
    e.top = std::min(e.top, p[1]);
    e.bottom = std::max(e.bottom, p[1]);
  }
  return e;
}

// The box as a device rectangle when its sides run along the page's axes
// (text at a right angle); FALSE otherwise. Right and bottom are exclusive.
bool AxisBox(const double (&q)[4][2], bool rightAngle, RECTL* out) {
  if (!rightAngle) return false;
  const Extent e = Bounds(q);
  *out = RECTL{static_cast<LONG>(std::lround(e.left)), static_cast<LONG>(std::lround(e.top)),
               static_cast<LONG>(std::lround(e.right)), static_cast<LONG>(std::lround(e.bottom))};
  return true;
}

bool Contains(const RECTL& outer, const RECTL& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A device rectangle of a logical one, normalised.
bool DeviceRect(const Dc* dc, const RECT& r, RECTL* out) {
  POINTL a, b;
  if (!ToDevice(dc, r.left, r.top, &a) || !ToDevice(dc, r.right, r.bottom, &b)) return false;
  *out = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

}  // namespace

BOOL PrinterExtTextOut(Dc* dc, int x, int y, UINT align, UINT options, const RECT* rect, const WCHAR* text,
                       UINT count, const INT* dx) {
  PrinterDc* p = dc->printer;
  if (!p || !p->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL box{};
  const bool hasBox = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (hasBox && !DeviceRect(dc, *rect, &box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool clipped = hasBox && (options & ETO_CLIPPED);
  const bool opaqueRect = hasBox && (options & ETO_OPAQUE) && box.left < box.right && box.top < box.bottom;
  PrinterFont font;
  if (!RealizePrinterFont(dc, &font)) return FALSE;

  // Advances along and across the baseline, in pixels.
  const bool glyphIndices = (options & ETO_GLYPH_INDEX) != 0;
  std::vector<double> along(count), across(count, 0.0);
  if (dx) {
    const bool pairs = (options & ETO_PDY) != 0;
    for (UINT i = 0; i < count; ++i) {
      along[i] = pairs ? dx[2 * static_cast<std::size_t>(i)] : dx[i];
      if (pairs) across[i] = dx[2 * static_cast<std::size_t>(i) + 1];
    }
  } else if (count > 0) {
    std::vector<POINTFIX> advances(count);
    if (!ddi::GetAdvances(font.fo, text, count, glyphIndices ? TRUE : FALSE, advances.data())) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (UINT i = 0; i < count; ++i) along[i] = std::hypot(advances[i].x / 16.0, advances[i].y / 16.0) + p->charExtra;
  }
  double width = 0;
  for (double a : along) width += a;

  // The reference point and the text's frame on the page.
  const bool updateCp = (align & TA_UPDATECP) != 0;
  const POINT ref = updateCp ? dc->state.current : POINT{x, y};
  POINTL origin;
  if (!ToDevice(dc, ref.x, ref.y, &origin)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Frame frame{static_cast<double>(origin.x), static_cast<double>(origin.y), font.cosA, -font.sinA,
                    -font.sinA, -font.cosA};
  double start = 0;
  if ((align & TA_CENTER) == TA_CENTER) start = -width / 2;
  else if (align & TA_RIGHT) start = -width;
  double baseline = -font.ascent;  // TA_TOP: the baseline lies one ascent below
  if ((align & TA_BASELINE) == TA_BASELINE) baseline = 0;
  else if (align & TA_BOTTOM) baseline = font.descent;
  if (updateCp) {
    // The current position moves to the far end of the text: right for
    // left-aligned text, left for right-aligned, not at all when centred.
    const double move = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
    dc->state.current = POINT{static_cast<LONG>(std::lround(ref.x + move * frame.ux)),
                              static_cast<LONG>(std::lround(ref.y + move * frame.uy))};
  }

  std::vector<POINTL> origins(count);
  double pen = start, rise = baseline;
  for (UINT i = 0; i < count; ++i) {
    double ox, oy;
    frame.At(pen, rise, &ox, &oy);
    if (!InRange(ox) || !InRange(oy)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    origins[i] = POINTL{static_cast<LONG>(std::lround(ox)), static_cast<LONG>(std::lround(oy))};
    pen += along[i];
    rise += across[i];
  }
  double cell[4][2];
  Box(frame, start, start + width, baseline - font.descent, baseline + font.ascent, cell);
  for (const auto& c : cell) {
    if (!InRange(c[0]) || !InRange(c[1])) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }

  PageCall call(dc, clipped ? &box : nullptr);
  if (!call.ok) return FALSE;
  if (!call.visible) return TRUE;
  // Text whose cells, widened by an em for overhanging glyphs, miss the
  // clipping altogether draws nothing; only its opaque rectangle remains.
  const RECTL& clipBounds = call.clip->rclBounds;
  const double reach = font.ascent + font.descent;
  const Extent e = Bounds(cell);
  const bool textShows = e.right + reach > clipBounds.left && e.left - reach < clipBounds.right &&
                         e.bottom + reach > clipBounds.top && e.top - reach < clipBounds.bottom;
  if (!textShows) count = 0;

  // The opaque rectangle, and in OPAQUE mode the text's background box,
  // are painted in the background colour: through prclOpaque when one
  // rectangle says it, else as fills.
  const bool rightAngle = font.escapement % 900 == 0;
  const bool textBox = dc->state.bkMode == OPAQUE && count > 0 && width != 0;
  RECTL cellRect{};
  const bool cellIsRect = AxisBox(cell, rightAngle, &cellRect);
  RECTL opaque{};
  bool useOpaque = false;
  bool fillCell = false;
  if (opaqueRect) {
    opaque = box;
    useOpaque = true;
    fillCell = textBox && !(cellIsRect && Contains(box, cellRect));
  } else if (textBox && cellIsRect) {
    opaque = cellRect;
    useOpaque = true;
  } else {
    fillCell = textBox;
  }
  if (count == 0) {
    if (!useOpaque) return TRUE;
    const double q[4][2] = {{static_cast<double>(opaque.left), static_cast<double>(opaque.top)},
                            {static_cast<double>(opaque.right), static_cast<double>(opaque.top)},
                            {static_cast<double>(opaque.right), static_cast<double>(opaque.bottom)},
                            {static_cast<double>(opaque.left), static_cast<double>(opaque.bottom)}};
    return FillQuad(call, q, dc->state.bkColor);
  }
  if (fillCell && !FillQuad(call, cell, dc->state.bkColor)) return FALSE;

  FLONG accel = 0;
  if (glyphIndices) accel |= SO_GLYPHINDEX_TEXTOUT;
  if (!dx && p->charExtra == 0) accel |= SO_FLAG_DEFAULT_PLACEMENT;
  if (p->charExtra != 0) accel |= SO_CHARACTER_EXTRA;
  if (dx && (options & ETO_PDY)) accel |= SO_DXDY;
  switch (font.escapement) {
    case 0: accel |= SO_HORIZONTAL; break;
    case 900: accel |= SO_VERTICAL | SO_REVERSED; break;
    case 1800: accel |= SO_HORIZONTAL | SO_REVERSED; break;
    case 2700: accel |= SO_VERTICAL; break;
    default: break;
  }
  auto drv = reinterpret_cast<PFN_DrvTextOut>(ddi::DriverEntry(call.device->driver, INDEX_DrvTextOut));
  const bool hooked = (call.hooks & HOOK_TEXTOUT) && drv;
  std::unique_ptr<STROBJ, StringDeleter> str(
      ddi::CreateString(font.fo, text, count, origins.data(), accel, hooked ? FALSE : TRUE, kTextBatch));
  BrushPtr fore(ddi::CreateSolidBrush(Resolve(dc, dc->state.textColor) & 0xFFFFFF));
  BrushPtr back(ddi::CreateSolidBrush(Resolve(dc, dc->state.bkColor) & 0xFFFFFF));
  if (!str || !fore || !back) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  RECTL* prclOpaque = useOpaque ? &opaque : nullptr;
  const MIX mix = MixOf(dc);
  const BOOL drawn = hooked ? drv(call.so, str.get(), font.fo, call.clip, nullptr, prclOpaque, fore.get(), back.get(),
                                  &call.brushOrg, mix)
                            : EngTextOut(call.so, str.get(), font.fo, call.clip, nullptr, prclOpaque, fore.get(),
                                         back.get(), &call.brushOrg, mix);
  if (!drawn) return FALSE;

  // Underline and strikeout run the text's width, at the face's positions
  // and thicknesses, in the text colour.
  const IFIMETRICS& ifi = *font.ifi;
  struct Line {
    bool on;
    FWORD position;  // top of the stroke above the baseline, design units
    FWORD size;
  };
  const Line lines[2] = {{font.lf.lfUnderline != 0, ifi.fwdUnderscorePosition, ifi.fwdUnderscoreSize},
                         {font.lf.lfStrikeOut != 0, ifi.fwdStrikeoutPosition, ifi.fwdStrikeoutSize}};
  for (const Line& l : lines) {
    if (!l.on) continue;
    const double top = baseline + l.position * font.scale;
    const double thickness = std::max(1.0, std::abs(static_cast<double>(l.size)) * font.scale);
    double q[4][2];
    Box(frame, start, start + width, top - thickness, top, q);
    if (!FillQuad(call, q, dc->state.textColor)) return FALSE;
  }
  return TRUE;
}

}  // namespace mfp::gdi
