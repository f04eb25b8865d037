// Bookkeeping of fonts downloaded into the printer during a job.
#include "renderer.h"

void TakeOverFonts(DEVDATA* oldDev, DEVDATA* newDev) {
  newDev->pFontList = oldDev->pFontList;
  newDev->pTextState = oldDev->pTextState;
  newDev->gs.wFontNumber = oldDev->gs.wFontNumber;
  oldDev->pFontList = nullptr;
  oldDev->pTextState = nullptr;
}

// No font is downloaded yet, so the list is always empty here.
void RemoveDownloadedFonts(DEVDATA* pdev) {
  pdev->pFontList = nullptr;
  pdev->pTextState = nullptr;
}

// Nothing is downloaded yet, so there is nothing to remove from the printer.
void WriteRemoveFonts(DEVDATA* /*pdev*/) {}

void ForgetFonts(DEVDATA* pdev) {
  pdev->pFontList = nullptr;
  pdev->pTextState = nullptr;
  pdev->szFontName[0] = 0;
}
