// The engine's own drawing into bitmap surfaces (the raster-mode page).
// Every routine works the same way: the area to mark is rasterised with Cairo
// into an 8-bit coverage mask limited to the target, the surface and the clip;
// then each covered pixel gets the 1-bit result of the raster operation on the
// brush (P), the source (S) and the destination (D), gray levels being
// halftoned with an 8 x 8 ordered pattern. Drawing on a device surface marks
// nothing and succeeds, as the engine does for a surface it cannot see.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ddi/objects.h"
#include "path_internal.h"
#include "win/error.h"

namespace mfp::ddi {
namespace {

// The ROP3 of a binary raster operation, by its low four bits.
constexpr BYTE kRop2To3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

bool IsBitmap(const SURFOBJ* pso) { return pso && pso->iType == STYPE_BITMAP && pso->pvScan0; }

BYTE* Row(const SURFOBJ* pso, LONG y) {
  return static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
}

// Gray of pixel (x, y) of a bitmap, through its colour translation.
int SourceGray(const SURFOBJ* src, XLATEOBJ* pxlo, LONG x, LONG y) {
  const BYTE* row = Row(src, y);
  ULONG index = 0;
  const bool table = pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate;
  switch (src->iBitmapFormat) {
    case BMF_1BPP: index = (row[x >> 3] >> (7 - (x & 7))) & 1; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index * 255;
    case BMF_4BPP: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index * 17;
    case BMF_8BPP: index = row[x]; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index;
    case BMF_16BPP: {
      const ULONG p = row[2 * x] | (row[2 * x + 1] << 8);
      const ULONG r = (p >> 7) & 0xF8, g = (p >> 2) & 0xF8, b = (p << 3) & 0xF8;
      return GrayOfRgb(r | (g << 8) | (b << 16));
    }
    case BMF_24BPP: return GrayOfRgb(row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16));
    case BMF_32BPP: return GrayOfRgb(row[4 * x + 2] | (row[4 * x + 1] << 8) | (row[4 * x] << 16));
    default: return 255;
  }
}

bool KnownFormat(ULONG f) { return f >= BMF_1BPP && f <= BMF_32BPP; }

// The brush's bit at device pixel (x, y).
struct BrushSampler {
  int gray = 0;
  const EngineBrush* pattern = nullptr;
  POINTL org{0, 0};

  int Bit(LONG x, LONG y) const {
    if (!pattern) return Halftone(gray, x, y);
    const SURFOBJ* p = pattern->pattern;
    const LONG w = p->sizlBitmap.cx, h = p->sizlBitmap.cy;
    const LONG px = ((x - org.x) % w + w) % w, py = ((y - org.y) % h + h) % h;
    return Halftone(SourceGray(p, pattern->xlate, px, py), x, y);
  }
};

BrushSampler SampleBrush(BRUSHOBJ* pbo, const POINTL* org) {
  BrushSampler s;
  if (!pbo) return s;
  if (pbo->iSolidColor != BR_SOLID_NONE) {
    s.gray = GrayOfRgb(pbo->iSolidColor);
    return s;
  }
  const EngineBrush* b = AsEngineBrush(pbo);
  if (b->pattern && IsBitmap(b->pattern) && KnownFormat(b->pattern->iBitmapFormat) && b->pattern->sizlBitmap.cx > 0 &&
      b->pattern->sizlBitmap.cy > 0) {
    s.pattern = b;
    if (org) s.org = *org;
  }
  return s;
}

// Coverage of the area to mark, for the box `box` of the target.
struct Mask {
  RECTL box{};
  int stride = 0;
  std::vector<BYTE> cov;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  ~Mask() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// Sets up the mask over `area` (already in device pixels) of `pso`, clipped
// by `pco`. FALSE when nothing can be marked.
bool BeginMask(Mask& m, const SURFOBJ* pso, CLIPOBJ* pco, const RECTL& area) {
  RECTL box = Intersect(area, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  if (pco && pco->iDComplexity != DC_TRIVIAL) box = Intersect(box, pco->rclBounds);
  if (Empty(box)) return false;
  m.box = box;
  const int w = box.right - box.left, h = box.bottom - box.top;
  m.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  if (m.stride <= 0) return false;
  m.cov.assign(static_cast<std::size_t>(m.stride) * h, 0);
  m.surface = cairo_image_surface_create_for_data(m.cov.data(), CAIRO_FORMAT_A8, w, h, m.stride);
  m.cr = cairo_create(m.surface);
  if (cairo_status(m.cr) != CAIRO_STATUS_SUCCESS) return false;
  cairo_translate(m.cr, -box.left, -box.top);
  if (pco && pco->iDComplexity != DC_TRIVIAL) {
    const EngineClip* c = AsEngineClip(pco);
    for (const RECTL& r : c->rects) {
      if (Empty(r)) continue;
      cairo_rectangle(m.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    cairo_clip(m.cr);
  }
  cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(m.cr, 0, 0, 0, 1);
  return true;
}

// Marks every covered pixel: `sourceBit` gives S at a device pixel.
template <typename SourceFn>
void Apply(Mask& m, SURFOBJ* pso, BYTE rop3, const BrushSampler& brush, SourceFn sourceBit) {
  cairo_surface_flush(m.surface);
  for (LONG y = m.box.top; y < m.box.bottom; ++y) {
    const BYTE* cov = m.cov.data() + static_cast<std::size_t>(y - m.box.top) * m.stride;
    BYTE* row = Row(pso, y);
    for (LONG x = m.box.left; x < m.box.right; ++x) {
      if (cov[x - m.box.left] < 128) continue;
      const int d = (row[x >> 3] >> (7 - (x & 7))) & 1;
      const int p = brush.Bit(x, y);
      const int s = sourceBit(x, y);
      const int bit = (rop3 >> (p * 4 + s * 2 + d)) & 1;
      const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = bit ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
    }
  }
}

RECTL Normalised(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Copies `src` scaled from `srcRect` onto `dstRect` of `dst` with `rop3`.
BOOL Blt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL& dstRect, const RECTL& srcRect,
         BRUSHOBJ* pbo, const POINTL* brushOrg, BYTE rop3) {
  if (!dst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(dst)) return TRUE;
  if (dst->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool needSource = ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
  const RECTL d = Normalised(dstRect);
  RECTL s = Normalised(srcRect);
  if (needSource) {
    if (!IsBitmap(src) || !KnownFormat(src->iBitmapFormat)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    s = Intersect(s, {0, 0, src->sizlBitmap.cx, src->sizlBitmap.cy});
    if (Empty(s) || Empty(d)) return TRUE;
  }
  Mask m;
  if (!BeginMask(m, dst, pco, d)) return TRUE;
  cairo_rectangle(m.cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_fill(m.cr);
  const BrushSampler brush = SampleBrush(pbo, brushOrg);
  if (!needSource) {
    Apply(m, dst, rop3, brush, [](LONG, LONG) { return 0; });
    return TRUE;
  }
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  Apply(m, dst, rop3, brush, [&](LONG x, LONG y) {
    const LONG sx = static_cast<LONG>(s.left + (x - d.left) * sw / dw);
    const LONG sy = static_cast<LONG>(s.top + (y - d.top) * sh / dh);
    return Halftone(SourceGray(src, pxlo, sx, sy), x, y);
  });
  return TRUE;
}

// Adds the path's records to the Cairo path, in pixels.
bool AddPath(cairo_t* cr, PATHOBJ* ppo, bool* malformed) {
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  bool any = false;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    ULONG i = 0;
    if (pd.count == 0) continue;
    any = true;
    if (pd.flags & PD_BEGINSUBPATH) {
      cairo_move_to(cr, pd.pptfx[0].x / 16.0, pd.pptfx[0].y / 16.0);
      i = 1;
    } else if (!cairo_has_current_point(cr)) {
      cairo_move_to(cr, pd.pptfx[0].x / 16.0, pd.pptfx[0].y / 16.0);
    }
    if (pd.flags & PD_BEZIERS) {
      if ((pd.count - i) % 3 != 0) {
        *malformed = true;
        return false;
      }
      for (; i + 2 < pd.count; i += 3)
        cairo_curve_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0, pd.pptfx[i + 1].x / 16.0,
                       pd.pptfx[i + 1].y / 16.0, pd.pptfx[i + 2].x / 16.0, pd.pptfx[i + 2].y / 16.0);
    } else {
      for (; i < pd.count; ++i) cairo_line_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0);
    }
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) cairo_close_path(cr);
  } while (more);
  return any;
}

RECTL PathArea(PATHOBJ* ppo, LONG grow) {
  RECTFX b;
  PATHOBJ_vGetBounds(ppo, &b);
  return {(b.xLeft >> 4) - grow, (b.yTop >> 4) - grow, (b.xRight >> 4) + grow + 2, (b.yBottom >> 4) + grow + 2};
}

}  // namespace
}  // namespace mfp::ddi

using namespace mfp::ddi;

extern "C" BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* /*pptlMask*/, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4) {
  if (!prclTrg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL d = Normalised(*prclTrg);
  RECTL s = {0, 0, 0, 0};
  if (pptlSrc) s = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (d.right - d.left), pptlSrc->y + (d.bottom - d.top)};
  return Blt(psoTrg, psoSrc, pco, pxlo, d, s, pbo, pptlBrush, static_cast<BYTE>(rop4 & 0xFF));
}

extern "C" BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            POINTL* pptlSrc) {
  if (!prclDest || !pptlSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL d = Normalised(*prclDest);
  const RECTL s = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (d.right - d.left), pptlSrc->y + (d.bottom - d.top)};
  return Blt(psoDest, psoSrc, pco, pxlo, d, s, nullptr, nullptr, 0xCC);
}

extern "C" BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* /*pca*/, POINTL* /*pptlHTOrg*/, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* /*pptlMask*/, ULONG /*iMode*/) {
  if (!prclDest || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Blt(psoDest, psoSrc, pco, pxlo, *prclDest, *prclSrc, nullptr, nullptr, 0xCC);
}

extern "C" BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!pso) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL all = pco && pco->iDComplexity != DC_TRIVIAL ? pco->rclBounds
                                                           : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  return Blt(pso, nullptr, pco, nullptr, all, all, pbo, pptlBrushOrg, kRop2To3[mix & 15]);
}

extern "C" BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions) {
  if (!pso || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(pso)) return TRUE;
  if (pso->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Mask m;
  if (!BeginMask(m, pso, pco, PathArea(ppo, 1))) return TRUE;
  bool malformed = false;
  if (!AddPath(m.cr, ppo, &malformed)) {
    if (!malformed) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cairo_set_fill_rule(m.cr, (flOptions & FP_WINDINGMODE) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(m.cr);
  Apply(m, pso, kRop2To3[mix & 15], SampleBrush(pbo, pptlBrushOrg), [](LONG, LONG) { return 0; });
  return TRUE;
}

extern "C" BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* /*pxo*/, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* pla, MIX mix) {
  if (!pso || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(pso)) return TRUE;
  if (pso->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  double width = 1.0;
  if (pla && (pla->fl & LA_GEOMETRIC) && std::isfinite(pla->elWidth.e)) width = std::clamp<double>(pla->elWidth.e, 1.0, 10000.0);
  Mask m;
  if (!BeginMask(m, pso, pco, PathArea(ppo, static_cast<LONG>(width) + 2))) return TRUE;
  bool malformed = false;
  if (!AddPath(m.cr, ppo, &malformed)) {
    if (!malformed) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cairo_set_line_width(m.cr, width);
  if (pla && (pla->fl & LA_GEOMETRIC)) {
    cairo_set_line_cap(m.cr, pla->iEndCap == ENDCAP_ROUND    ? CAIRO_LINE_CAP_ROUND
                             : pla->iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m.cr, pla->iJoin == JOIN_ROUND   ? CAIRO_LINE_JOIN_ROUND
                              : pla->iJoin == JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
  }
  if (pla && pla->pstyle && pla->cstyle > 0 && pla->cstyle <= 64) {
    double dashes[64];
    bool positive = false;
    for (ULONG i = 0; i < pla->cstyle; ++i) {
      const double v = (pla->fl & LA_GEOMETRIC) ? pla->pstyle[i].e : pla->pstyle[i].l;
      dashes[i] = std::isfinite(v) && v > 0 ? v : 0;
      positive = positive || dashes[i] > 0;
    }
    if (positive) cairo_set_dash(m.cr, dashes, static_cast<int>(pla->cstyle), 0);
  }
  cairo_stroke(m.cr);
  Apply(m, pso, kRop2To3[mix & 15], SampleBrush(pbo, pptlBrushOrg), [](LONG, LONG) { return 0; });
  return TRUE;
}
