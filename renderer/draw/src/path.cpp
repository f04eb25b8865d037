// Strokes, fills and single lines in vector mode: the engine's paths become
// PCL XL paths painted with the current pen or brush.
#include <vector>

#include "draw.h"
#include "emit.h"
#include "win/error.h"

// Starts a new path and emits each enumerated record. A subpath start moves the cursor to its
// first point, rounded from 28.4 fixed point to pixels: x = 40 gives (40 + 8) >> 4 = 3. Returns
// FALSE, with ERROR_INVALID_PARAMETER, only for a Bezier record whose count is not a multiple of
// three. A null path leaves an empty path and returns TRUE.
BOOL DrvCommonPath(DEVDATA* pdev, PATHOBJ* ppo, bool stroke) {
  EmitNewPath(pdev);
  if (!ppo) return TRUE;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  bool begun = false;
  bool closedLast = false;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    // In a do-while, continue still tests `more`, so an empty final record ends the loop.
    if (pd.count == 0 || !pd.pptfx) {
      closedLast = false;
      continue;
    }
    const POINTFIX* pts = pd.pptfx;
    ULONG n = pd.count;
    // The starting point is consumed by the cursor move, so it is not repeated as a segment.
    if (pd.flags & PD_BEGINSUBPATH) {
      EmitSetCursor(pdev, (pts[0].x + 8) >> 4, (pts[0].y + 8) >> 4);
      ++pts;
      --n;
      begun = true;
    }
    if (pd.flags & PD_BEZIERS) {
      // With the start point removed, a Bezier record of 7 points leaves n = 6, two curves; a
      // record of 5 leaves 4 and fails.
      if (n % 3 != 0) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      if (n == 3) EmitBezierPathTo(pdev, pts[0], pts[1], pts[2]);
      else if (n > 0) EmitBezierPathPoints(pdev, pts, n);
    } else if (n == 1) {
      EmitLinePathTo(pdev, pts[0]);
    } else if (n > 1) {
      EmitLinePathPoints(pdev, pts, n);
    }
    closedLast = (pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE);
    // A stroke closes a figure only if this path has begun a subpath; a fill always closes one.
    if (closedLast && (!stroke || begun)) EmitCloseSubPath(pdev);
  } while (more);
  // Fills always end closed, even when the last record did not close its figure.
  if (!stroke && !closedLast) EmitCloseSubPath(pdev);
  return TRUE;
}

// In raster mode the engine strokes the path. Otherwise the order is ROP, null brush, pen, line
// attributes, clip, then the path and paint. A failed attribute set returns before any clip or
// path is sent.
extern "C" BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  DEVDATA* pdev = DrawingDevice(pso);
  if (!pdev || !ppo) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (RasterMode(pdev)) return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  EmitSetROP(pdev, Rop2ToRop3(mix >> 8));
  EmitSetBrushNull(pdev);
  SelectBrush(pdev, pbo, pptlBrushOrg, true);
  if (!SetLineAttributes(pdev, plineattrs, pxo)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The path bounds are what bDoClipObj records as the last clip for a complex region.
  const RECTL bounds = PathBounds(ppo);
  bDoClipObj(pdev, pco, &bounds);
  if (!DrvCommonPath(pdev, ppo, true)) return FALSE;
  EmitPaintPath(pdev);
  return TRUE;
}

// A watermark pass always takes the vector route, with a fixed ROP, even in raster mode. The fill
// mode is sent only when flOptions is nonzero.
extern "C" BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions) {
  DEVDATA* pdev = DrawingDevice(pso);
  if (!pdev || !ppo) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (RasterMode(pdev) && !pdev->bWatermarkPass) return EngFillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
  EmitSetROP(pdev, pdev->bWatermarkPass ? pxl::kRopPatternOrSourceAndDest : Rop2ToRop3(mix >> 8));
  const RECTL bounds = PathBounds(ppo);
  bDoClipObj(pdev, pco, &bounds);
  EmitSetPenNull(pdev);
  SelectBrush(pdev, pbo, pptlBrushOrg, false);
  if (flOptions) EmitSetFillMode(pdev, flOptions);
  if (!DrvCommonPath(pdev, ppo, false)) return FALSE;
  EmitPaintPath(pdev);
  return TRUE;
}

// Sends a fixed solid one-pixel pen with miter join and butt cap and records these in the line
// cache. Clearing bDashValid makes the next SetLineAttributes send its dashes again.
extern "C" BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                          RECTL* prclBounds, MIX mix) {
  DEVDATA* pdev = DrawingDevice(pso);
  if (!pdev) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (RasterMode(pdev)) return FALSE;
  EmitSetROP(pdev, Rop2ToRop3(mix >> 8));
  EmitSetBrushNull(pdev);
  SelectBrush(pdev, pbo, nullptr, true);
  EmitSetLineSolid(pdev);
  LINEATTRCACHE& la = pdev->la;
  EmitSetLineJoin(pdev, pxl::kLineJoinMiter);
  EmitSetLineCap(pdev, pxl::kLineCapButt);
  EmitSetMiterLimit(pdev, 5.0f);
  EmitSetPenWidth(pdev, 1);
  la.iJoin = JOIN_MITER;
  la.iEndCap = ENDCAP_BUTT;
  la.eMiterLimit = 5.0f;
  la.ePenWidth = 0.35f;
  la.bDashValid = FALSE;
  bDoClipObj(pdev, pco, prclBounds);
  EmitNewPath(pdev);
  // The cursor takes device pixels, while the end point is 28.4 fixed point, hence the * 16: x2 =
  // 10 becomes 160.
  if (!EmitSetCursor(pdev, x1, y1) || !EmitLinePathTo(pdev, {x2 * 16, y2 * 16})) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  EmitPaintPath(pdev);
  return TRUE;
}
