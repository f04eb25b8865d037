// Block transfers in vector mode: source bitmaps become gray images scaled by
// the printer, fills without a source become rectangles painted with the
// brush. In raster mode the engine draws them into the page bitmap.
#include <algorithm>

#include "draw.h"
#include "emit.h"
#include "win/error.h"

namespace {


// This is the signed 16-bit range.
bool FitsShort(LONG v) { return v >= -32768 && v <= 32767; }

}  // namespace

// The corners are normalised first. A target with left 50 and right 10 becomes 10..50.
BOOL FillRectangle(DEVDATA* pdev, CLIPOBJ* pco, const RECTL& target, BRUSHOBJ* pbo, const POINTL* org, BYTE rop3) {
  RECTL rc = {std::min(target.left, target.right), std::min(target.top, target.bottom),
              std::max(target.left, target.right), std::max(target.top, target.bottom)};
  // Only rectangular or trivial clips have bounds tested here. With a complex clip the rectangle
  // is tested against itself, so only an empty rectangle is refused.
  const RECTL bounds =
      (pco && (pco->iDComplexity == DC_RECT || pco->iDComplexity == DC_TRIVIAL)) ? pco->rclBounds : rc;
  // A miss emits nothing and answers FALSE.
  if (std::max(bounds.left, rc.left) >= std::min(bounds.right, rc.right) ||
      std::max(bounds.top, rc.top) >= std::min(bounds.bottom, rc.bottom))
    return FALSE;
  // A rectangle beyond the printer's coordinate range is cut to the page,
  // which is all that can be marked anyway.
  if (!FitsShort(rc.left) || !FitsShort(rc.top) || !FitsShort(rc.right) || !FitsShort(rc.bottom)) {
    // For example, a left edge of -40000 becomes 0.
    rc = {std::max(rc.left, 0), std::max(rc.top, 0), std::min(rc.right, pdev->lPageWidth),
          std::min(rc.bottom, pdev->lPageHeight)};
    if (rc.left >= rc.right || rc.top >= rc.bottom) return FALSE;
  }
  // The order is ROP, then a null pen so only the brush marks, then brush, clip and the rectangle
  // path.
  EmitSetROP(pdev, rop3);
  EmitSetPenNull(pdev);
  SelectBrush(pdev, pbo, org, false);
  bDoClipObj(pdev, pco, &rc);
  EmitNewPath(pdev);
  EmitRectanglePath(pdev, rc);
  EmitPaintPath(pdev);
  return TRUE;
}

extern "C" BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4) {
  // A surface of another device yields null and is refused.
  DEVDATA* pdev = DrawingDevice(psoTrg);
  if (!pdev || !prclTrg) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Raster mode, or a source point without a source surface, goes to the engine.
  if (RasterMode(pdev) || (pptlSrc && !psoSrc))
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  // The second byte of rop4 is used as the ROP3.
  const BYTE rop3 = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  EmitSetROP(pdev, rop3);
  EmitSetPenNull(pdev);
  if (pptlSrc) {
    // The source rectangle has the target's size at the source point. For example, (5,7) with a
    // 100x40 target gives (5,7,105,47).
    const RECTL src = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (prclTrg->right - prclTrg->left),
                       pptlSrc->y + (prclTrg->bottom - prclTrg->top)};
    const BOOL def = BuildGrayMap(pxlo, g_abGrayMap, psoSrc->iBitmapFormat);
    SelectBrush(pdev, pbo, pptlBrush, false);
    HalftoneToDevice(pdev, psoTrg, psoSrc, pco, pxlo, prclTrg, &src, def);
    return TRUE;
  }
  // When the fill misses the clip, the engine handles the call.
  if (FillRectangle(pdev, pco, *prclTrg, pbo, pptlBrush, rop3)) return TRUE;
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

extern "C" BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            POINTL* pptlSrc) {
  // Arguments are checked before the device lookup, since the source rectangle needs them.
  if (!prclDest || !pptlSrc || !psoSrc) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DEVDATA* pdev = DrawingDevice(psoDest);
  const RECTL src = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (prclDest->right - prclDest->left),
                     pptlSrc->y + (prclDest->bottom - prclDest->top)};
  // A foreign surface or raster mode is stretched by the engine between equal-sized rectangles.
  if (!pdev || RasterMode(pdev)) {
    POINTL org = {0, 0};
    RECTL s = src;
    return EngStretchBlt(psoDest, psoSrc, nullptr, pco, pxlo, nullptr, &org, prclDest, &s, nullptr, COLORONCOLOR);
  }
  EmitSetROP(pdev, pxl::kRopSourceCopy);
  EmitSetPenNull(pdev);
  EmitSetBrushGray(pdev, 0);
  const BOOL def = BuildGrayMap(pxlo, g_abGrayMap, psoSrc->iBitmapFormat);
  // If the image cannot be sent, the engine copy is the fallback.
  if (HalftoneToDevice(pdev, psoDest, psoSrc, pco, pxlo, prclDest, &src, def)) return TRUE;
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

extern "C" BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode) {
  DEVDATA* pdev = DrawingDevice(psoDest);
  if (!pdev || !prclDest || !prclSrc || !psoSrc) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Raster mode always uses COLORONCOLOR. The fallback below keeps the caller's iMode.
  if (RasterMode(pdev))
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         COLORONCOLOR);
  EmitSetROP(pdev, pxl::kRopSourceCopy);
  EmitSetPenNull(pdev);
  EmitSetBrushGray(pdev, 0);
  const BOOL def = BuildGrayMap(pxlo, g_abGrayMap, psoSrc->iBitmapFormat);
  if (HalftoneToDevice(pdev, psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, def)) return TRUE;
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

extern "C" BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  DEVDATA* pdev = DrawingDevice(pso);
  if (!pdev) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  EmitSetPenNull(pdev);
  EmitSetBrushGray(pdev, 0);
  const RECTL all = {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  // The whole surface is filled, limited by the clip. Rop2ToRop3 reads the low four bits of mix >>
  // 8, that is, bits 8 to 11 of mix.
  if (FillRectangle(pdev, pco, all, pbo, pptlBrushOrg, Rop2ToRop3(mix >> 8))) return TRUE;
  return EngPaint(pso, pco, pbo, pptlBrushOrg, mix);
}
