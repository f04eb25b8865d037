// Text output: not built yet. A foreign device gets ERROR_INVALID_PARAMETER,
// a device of ours ERROR_CALL_NOT_IMPLEMENTED, and nothing reaches the output.
#include "devdata.h"
#include "entries.h"
#include "win/error.h"

extern "C" BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                           MIX) {
  const DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  EngSetLastError(IsValidDevData(pdev) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_PARAMETER);
  return FALSE;
}
