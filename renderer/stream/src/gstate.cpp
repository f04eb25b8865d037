// The graphics-state cache: forgotten in one piece at surface enable and at
// every page end, so that each page sends its state afresh.
#include "renderer.h"

void ResetGraphicsCache(DEVDATA* pdev) {
  GSTATECACHE& gs = pdev->gs;
  gs.lBrush = CACHE_NOT_SENT;
  gs.lPen = CACHE_NOT_SENT;
  gs.lRop = CACHE_NOT_SENT;
  gs.lSourceTx = CACHE_NOT_SENT;
  gs.lPaintTx = CACHE_NOT_SENT;
  gs.lFillMode = CACHE_NOT_SENT;
  gs.lPenWidth = CACHE_NOT_SENT;
  // The character attributes change together with the font.
  gs.lCharBold = CACHE_NOT_SENT;
  gs.lCharShear = CACHE_NOT_SENT;
  gs.lCharAngle = CHAR_ANGLE_NOT_SENT;
  gs.eCharScaleRatio = 0.0f;
  pdev->szFontName[0] = 0;
  gs.lColorSpace = CACHE_NOT_SENT;
  gs.cbPalette = 0;
  gs.ptlCursor = {0, 0};
  pdev->rclLastClip = {-1, -1, -1, -1};
  pdev->bClipCached = FALSE;
  // The clip path and the dashes go with the rest of the page's state.
  pdev->cbPathUsed = 0;
  pdev->la.bDashValid = FALSE;
}
