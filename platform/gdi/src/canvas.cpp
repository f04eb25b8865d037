// Turning a device context's state into Cairo state: clipping, origin,
// colours, brushes and pens.
#include "gdi_internal.h"

namespace mfp::gdi {

// The clip is set up in surface coordinates before the translation, first to dc->bounds and then
// to the region's rectangles offset by the DC origin. Only after that are drawing coordinates made
// logical. With no surface, cr_ stays null.
Canvas::Canvas(Dc* dc) {
  if (!dc || !dc->surface) return;
  cr_ = cairo_create(dc->surface);
  // Antialiasing is turned off so edges fall exactly on whole pixels.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  const RECT& b = dc->bounds;
  // A rectangle with negative extent is clamped to zero size and clips everything away.
  cairo_rectangle(cr_, b.left, b.top, b.right - b.left > 0 ? b.right - b.left : 0,
                  b.bottom - b.top > 0 ? b.bottom - b.top : 0);
  cairo_clip(cr_);
  if (dc->state.hasClip) {
    cairo_new_path(cr_);
    for (const RECT& r : dc->state.clip)
      cairo_rectangle(cr_, dc->origin.x + r.left, dc->origin.y + r.top, r.right - r.left, r.bottom - r.top);
    // A region with no rectangles still clips, so this zero-size rectangle leaves nothing
    // drawable.
    if (dc->state.clip.empty()) cairo_rectangle(cr_, 0, 0, 0, 0);
    // The WINDING rule makes overlapping clip rectangles combine as a union.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
  }
  cairo_translate(cr_, dc->origin.x + dc->state.viewportOrg.x, dc->origin.y + dc->state.viewportOrg.y);
}

// The target is flushed after destroying the context, so direct pixel readers such as PixelRow
// callers see what was drawn.
Canvas::~Canvas() {
  if (!cr_) return;
  cairo_surface_t* target = cairo_get_target(cr_);
  cairo_destroy(cr_);
  cairo_surface_flush(target);
}

// A high byte of 1 marks a palette index in the low 16 bits. An index past the palette uses entry
// 0, and no palette gives black. Other forms just lose their high byte.
COLORREF Resolve(Dc* dc, COLORREF color) {
  if ((color >> 24) == 1) {
    GdiObject* pal = dc ? ObjectOf(dc->state.palette, ObjKind::kPalette) : nullptr;
    const std::size_t i = color & 0xFFFF;
    if (!pal || pal->palette.empty()) return 0;
    const PALETTEENTRY& e = pal->palette[i < pal->palette.size() ? i : 0];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return color & 0x00FFFFFF;
}

COLORREF ResolveColor(HDC hdc, COLORREF color) { return Resolve(DcOf(hdc), color); }

void SetColor(cairo_t* cr, Dc* dc, COLORREF color) {
  const COLORREF c = Resolve(dc, color);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

namespace {

// An 8 x 8 hatch tile: the hatch lines in the brush colour over the
// background colour (or clear when the background mode is transparent).
cairo_pattern_t* HatchPattern(Dc* dc, const BrushObj& brush) {
  // The tile starts fully transparent, so in transparent background mode the gaps between hatch
  // lines stay clear.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* t = cairo_create(tile);
  cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  if (dc->state.bkMode == OPAQUE) {
    SetColor(t, dc, dc->state.bkColor);
    cairo_paint(t);
  }
  SetColor(t, dc, brush.color);
  // Each pass adds one pixel per line. HS_CROSS, for example, fills row 4 and column 4, and
  // HS_DIAGCROSS fills both diagonals.
  for (int i = 0; i < 8; ++i) {
    const int h = brush.hatch;
    if (h == HS_HORIZONTAL || h == HS_CROSS) cairo_rectangle(t, i, 4, 1, 1);
    if (h == HS_VERTICAL || h == HS_CROSS) cairo_rectangle(t, 4, i, 1, 1);
    if (h == HS_FDIAGONAL || h == HS_DIAGCROSS) cairo_rectangle(t, i, i, 1, 1);
    if (h == HS_BDIAGONAL || h == HS_DIAGCROSS) cairo_rectangle(t, 7 - i, i, 1, 1);
  }
  cairo_fill(t);
  cairo_destroy(t);
  // The pattern holds its own reference to the tile, so releasing the tile here is fine.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  return p;
}

}  // namespace

// Answers false for a missing or BS_NULL brush, so callers skip painting. Pattern brushes with
// empty bits fall back to the solid colour.
bool SetBrush(cairo_t* cr, Dc* dc, HBRUSH handle) {
  GdiObject* o = ObjectOf(ResolveBrush(handle), ObjKind::kBrush);
  if (!o || o->brush.style == BS_NULL) return false;
  const BrushObj& b = o->brush;
  cairo_pattern_t* pattern = nullptr;
  if (b.style == BS_HATCHED) {
    pattern = HatchPattern(dc, b);
  } else if (b.style == BS_PATTERN && !b.pattern.bits.empty()) {
    // The surface wraps the brush's bits without copying them, so the brush must stay alive while
    // the source is in use.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        const_cast<BYTE*>(b.pattern.bits.data()), CAIRO_FORMAT_RGB24, b.pattern.width, b.pattern.height,
        static_cast<int>(b.pattern.stride));
    pattern = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
  } else {
    SetColor(cr, dc, b.color);
    return true;
  }
  // Tiles line up with the device origin, whatever the viewport origin.
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, dc->state.viewportOrg.x, dc->state.viewportOrg.y);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

const PenObj& CurrentPen(Dc* dc) {
  // A missing pen handle acts as a PS_NULL pen, so SetPen draws nothing.
  static const PenObj kNullPen = [] {
    PenObj p;
    p.style = PS_NULL;
    return p;
  }();
  GdiObject* o = ObjectOf(dc->state.pen, ObjKind::kPen);
  return o ? o->pen : kNullPen;
}

bool SetPen(cairo_t* cr, Dc* dc, const PenObj& pen) {
  if (pen.style == PS_NULL) return false;
  SetColor(cr, dc, pen.color);
  cairo_set_line_width(cr, pen.width);
  // Pens wider than one pixel get round caps and joins. One-pixel pens get butt caps and miter
  // joins.
  cairo_set_line_cap(cr, pen.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, pen.width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                      kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  // Styled lines exist only one pixel wide; wider pens draw solid.
  if (pen.width <= 1) {
    switch (pen.style) {
      case PS_DASH: cairo_set_dash(cr, kDash, 2, 0); break;
      case PS_DOT: cairo_set_dash(cr, kDot, 2, 0); break;
      case PS_DASHDOT: cairo_set_dash(cr, kDashDot, 4, 0); break;
      case PS_DASHDOTDOT: cairo_set_dash(cr, kDashDotDot, 6, 0); break;
      default: break;
    }
  }
  return true;
}

// Takes surface coordinates. It checks the half-open bounds first, then tests the clip rectangles
// after converting the point back to DC coordinates by removing the origin.
bool InClip(Dc* dc, int sx, int sy) {
  const RECT& b = dc->bounds;
  if (sx < b.left || sx >= b.right || sy < b.top || sy >= b.bottom) return false;
  if (!dc->state.hasClip) return true;
  const int x = sx - dc->origin.x, y = sy - dc->origin.y;
  for (const RECT& r : dc->state.clip)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

std::uint32_t* PixelRow(cairo_surface_t* surface, int y) {
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Callers must flush before reading and mark the surface dirty after writing. The ptrdiff_t cast
  // keeps the row offset from overflowing int.
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

}  // namespace mfp::gdi
