// Geometric pens (ExtCreatePen), the polygon fill mode and Bezier curves.
#include "gdi/printdc.h"
#include "gdi_internal.h"
#include "printer_internal.h"
#include "win/error.h"

using namespace mfp::gdi;

namespace {

// User styles are limited as on the platform.
constexpr DWORD kMaxUserStyles = 16;

}  // namespace

// Solid-colour pens only (BS_SOLID); a user style needs 1 to 16 lengths,
// not all zero.
extern "C" HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  // Splits style into its style field and its type field; the end-cap and join bits are stored
  // later as given.
  const DWORD kind = style & PS_STYLE_MASK;
  const DWORD type = style & PS_TYPE_MASK;
  const bool user = kind == PS_USERSTYLE;
  bool anyLength = false;
  // Reads at most kMaxUserStyles lengths, so a larger styleCount is never read past 16 before the
  // count check rejects it. anyLength turns true on the first non-zero length.
  for (DWORD i = 0; user && styles && i < styleCount && i < kMaxUserStyles; ++i) anyLength = anyLength || styles[i];
  // A cosmetic pen must be exactly one unit wide and widths above 0x7FFF fail. A style array is
  // allowed only with PS_USERSTYLE, and then it is required.
  if (!brush || brush->lbStyle != BS_SOLID || (type != PS_GEOMETRIC && type != PS_COSMETIC) || kind > PS_USERSTYLE ||
      (type == PS_COSMETIC && width != 1) || width > 0x7FFF ||
      (user && (!styles || styleCount == 0 || styleCount > kMaxUserStyles || !anyLength)) ||
      (!user && (styleCount != 0 || styles))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kPen);
  o->pen.style = kind;
  o->pen.width = static_cast<int>(width);
  o->pen.color = brush->lbColor;
  o->pen.geometric = type == PS_GEOMETRIC;
  o->pen.endCap = style & PS_ENDCAP_MASK;
  o->pen.join = style & PS_JOIN_MASK;
  if (user) o->pen.userStyle.assign(styles, styles + styleCount);
  return reinterpret_cast<HPEN>(o);
}

// Returns the previous mode. It returns 0, leaving the DC unchanged, when the DC is unknown or the
// mode is neither ALTERNATE nor WINDING.
extern "C" int SetPolyFillMode(HDC hdc, int mode) {
  Dc* dc = DcOf(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  const int old = dc->state.polyFillMode;
  dc->state.polyFillMode = mode;
  return old;
}

// One start point and three points per curve.
extern "C" BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
  Dc* dc = DcOf(hdc);
  // Valid counts are 4, 7, 10 and so on.
  if (!dc || !points || count < 4 || (count - 1) % 3 != 0 || count > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->kind == DcKind::kPrinter) return PrinterPolyBezier(dc, points, static_cast<int>(count));
  Canvas c(dc);
  if (!c.ok()) return FALSE;
  // When no pen can be set, the call succeeds having drawn nothing.
  if (!SetPen(c.cr(), dc, CurrentPen(dc))) return TRUE;
  // The half-pixel offset puts each point at a pixel centre in cairo's coordinates, so a one-pixel
  // stroke covers whole pixels.
  cairo_move_to(c.cr(), points[0].x + 0.5, points[0].y + 0.5);
  // With count 7, curves start at i = 1 and i = 4, each taking three points, and the loop ends at
  // i = 7.
  for (DWORD i = 1; i + 2 < count; i += 3)
    cairo_curve_to(c.cr(), points[i].x + 0.5, points[i].y + 0.5, points[i + 1].x + 0.5, points[i + 1].y + 0.5,
                   points[i + 2].x + 0.5, points[i + 2].y + 0.5);
  cairo_stroke(c.cr());
  return TRUE;
}
