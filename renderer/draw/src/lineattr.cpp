// Line attributes: join, cap, width, miter limit and dashes from the engine's
// LINEATTRS, with the dashes sent only when they change.
#include <cmath>
#include <cstring>

#include "draw.h"
#include "emit.h"

namespace {

// Caps how many dash lengths are sent; a longer style array is cut to its first 40 entries.
constexpr ULONG kMaxStyle = 40;
// Used as both the on and the off length for an LA_ALTERNATE cosmetic line.
constexpr SHORT kAlternateDash = 200;
// Cosmetic styles count in style steps of 12 device pixels.
constexpr LONG kCosmeticStep = 12;

// Any join other than round or bevel is sent as miter.
BYTE JoinCode(ULONG j) {
  return j == JOIN_ROUND ? pxl::kLineJoinRound : j == JOIN_BEVEL ? pxl::kLineJoinBevel : pxl::kLineJoinMiter;
}
// Any cap other than round or square is sent as butt.
BYTE CapCode(ULONG c) {
  return c == ENDCAP_ROUND ? pxl::kLineCapRound : c == ENDCAP_SQUARE ? pxl::kLineCapSquare : pxl::kLineCapButt;
}

// Keeps a value inside the SHORT range so the later casts to SHORT hold it: NaN or infinity gives
// 0, 40000.0 gives 32767, and 12.9 truncates to 12.
LONG ToLong(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<LONG>(v);
}

// True when the cached dashes match these attributes. A null style array matches on flags, count
// and style state alone. More than 16 entries never match, because the cache holds only 16.
bool SameDashes(const LINEATTRCACHE& la, const LINEATTRS* pla) {
  if (!la.bDashValid || la.fl != pla->fl || la.cDash != pla->cstyle || la.lStyleState != pla->elStyleState.l)
    return false;
  if (!pla->pstyle) return true;
  if (pla->cstyle > 16) return false;
  for (ULONG i = 0; i < pla->cstyle; ++i)
    if (la.aDash[i] != pla->pstyle[i].l) return false;
  return true;
}

}  // namespace

// Scales the width by the mean of the two diagonal terms: eM11 = 2 and eM22 = 4 give width * 3.
// Off-diagonal terms are ignored. Other transform kinds, a null transform and a zero sum leave the
// width as it is.
FLOAT GeolineXForm(FLOAT width, XFORMOBJ* pxo) {
  if (!pxo) return width;
  XFORML m{};
  const ULONG kind = XFORMOBJ_iGetXform(pxo, &m);
  if (kind != GX_SCALE && kind != GX_GENERAL) return width;
  const FLOAT sum = m.eM11 + m.eM22;
  if (sum == 0.0f) return width;
  return width * sum / 2.0f;
}

// Join, cap, pen width and miter limit are sent on every call; dashes only when SameDashes reports
// a change. Returns FALSE for null attributes, an inconsistent style, or a failed pen-width
// emission.
BOOL SetLineAttributes(DEVDATA* pdev, const LINEATTRS* pla, XFORMOBJ* pxo) {
  if (!pla) return FALSE;
  LINEATTRCACHE& la = pdev->la;
  const bool geometric = (pla->fl & LA_GEOMETRIC) != 0;
  // An inconsistent style fails before anything is sent.
  if (pla->cstyle == 0 && pla->pstyle && la.bDashValid && la.fl == pla->fl && la.lStyleState == pla->elStyleState.l)
    return FALSE;
  LONG width = 0;
  if (geometric) {
    EmitSetLineJoin(pdev, JoinCode(pla->iJoin));
    EmitSetLineCap(pdev, CapCode(pla->iEndCap));
    la.iJoin = pla->iJoin;
    la.iEndCap = pla->iEndCap;
    // The cache keeps the transformed float, while the pen gets the truncated, clamped integer.
    const FLOAT w = GeolineXForm(pla->elWidth.e, pxo);
    width = ToLong(w);
    la.ePenWidth = w;
  } else {
    width = pla->elWidth.l;
    la.ePenWidth = static_cast<FLOAT>(width);
  }
  // A width above 65535 is sent as 65535.
  if (!EmitSetPenWidth(pdev, width > 65535 ? 65535 : width)) return FALSE;
  if (geometric) {
    FLOAT limit = pla->eMiterLimit;
    // The negated test also catches NaN, so NaN and anything below 1 both become 5.
    if (!(limit >= 1.0f)) limit = 5.0f;
    if (limit > 255.0f) limit = 255.0f;
    EmitSetMiterLimit(pdev, limit);
    la.eMiterLimit = limit;
  }
  // Unchanged dashes return here, after everything else has already been sent.
  if (SameDashes(la, pla)) return TRUE;
  // The cache is invalidated so that the next styled line sends its real dashes again.
  if (!geometric && (pla->fl & LA_ALTERNATE)) {
    const SHORT pair[2] = {kAlternateDash, kAlternateDash};
    EmitSetLineDash(pdev, pair, 2);
    la.bDashValid = FALSE;
    return TRUE;
  }
  if (pla->pstyle && pla->cstyle > 0) {
    SHORT lengths[kMaxStyle];
    const ULONG n = pla->cstyle < kMaxStyle ? pla->cstyle : kMaxStyle;
    for (ULONG i = 0; i < n; ++i)
      lengths[i] = static_cast<SHORT>(geometric ? ToLong(pla->pstyle[i].e) : ToLong(double(pla->pstyle[i].l) * kCosmeticStep));
    EmitSetLineDash(pdev, lengths, n);
  } else {
    EmitSetLineSolid(pdev);
  }
  la.fl = pla->fl;
  la.cDash = pla->cstyle;
  la.lStyleState = pla->elStyleState.l;
  // Arrays longer than the cache are sent every time.
  la.bDashValid = !pla->pstyle || pla->cstyle <= 16;
  for (ULONG i = 0; pla->pstyle && i < pla->cstyle && i < 16; ++i) la.aDash[i] = pla->pstyle[i].l;
  return TRUE;
}
