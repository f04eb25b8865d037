// The pending characters of a DrvTextOut call go out as one Text operator
// with its advances, after the font selection of their way.
#include "text.h"

namespace {

constexpr WORD kSymbolSetBitmap = 309;
constexpr WORD kSymbolSetTrueType = 2;

}  // namespace

static_assert(sizeof TEXTCALL::awCodes + sizeof TEXTCALL::asDx + sizeof TEXTCALL::asDy == 8196);

void DumpTextBuffer(TEXTCALL* tc, BOOL allPasses) {
  if (tc->cPending == 0 || !tc->pCurrent) return;
  DEVDATA* pdev = tc->pdev;
  const FONTREC* pfr = tc->pCurrent;
  if (tc->bTrueType) {
    EmitSetFont(pdev, pfr->abName, pfr->cbName, tc->dCharSize, kSymbolSetTrueType);
    EmitSetCharBoldValue(pdev, (tc->pfo->flFontType & FO_SIM_BOLD) != 0);
    EmitSetCharShear(pdev, (tc->pfo->flFontType & FO_SIM_ITALIC) != 0);
    EmitSetCharScale(pdev, tc->eScaleX, 1.0f);
    EmitSetCharAngle(pdev, tc->sAngle);
    EmitNewPath(pdev);
    // Text off the printer's coordinate range would land at the wrong place.
    if (EmitSetCursor(pdev, tc->ptlFirst.x, tc->ptlFirst.y))
      EmitText(pdev, tc->cPending, tc->awCodes, tc->asDx, tc->asDy);
  } else {
    EmitSetFont(pdev, pfr->abName, pfr->cbName, tc->dCharSize, kSymbolSetBitmap);
    EmitSetCharAngle(pdev, 0);
    EmitSetCharScale(pdev, 1.0f, 1.0f);
    EmitSetCharShear(pdev, FALSE);
    // Bitmap characters carry their own boldness; a bold value left by a
    // TrueType run on this page would embolden them again. Until a value is
    // sent on a page the printer holds its default of 0.
    if (pdev->gs.lCharBold == 1) EmitSetCharBoldValue(pdev, FALSE);
    const LONG passes = allPasses ? tc->cBoldPasses : 1;
    for (LONG pass = 0; pass < passes; ++pass) {
      EmitNewPath(pdev);
      if (EmitSetCursor(pdev, tc->ptlFirst.x + pass * tc->ptlDir.x, tc->ptlFirst.y + pass * tc->ptlDir.y))
        EmitText(pdev, tc->cPending, tc->awCodes, tc->asDx, tc->asDy);
    }
  }
  tc->cPending = 0;
}
