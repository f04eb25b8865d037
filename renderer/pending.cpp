// Text and escape entry points whose work is not built yet. Each
// refuses cleanly: a foreign device gets ERROR_INVALID_PARAMETER, a device of
// ours ERROR_CALL_NOT_IMPLEMENTED, and nothing reaches the output.
#include "devdata.h"
#include "entries.h"
#include "win/error.h"

namespace {

BOOL Refuse(SURFOBJ* pso) {
  const DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  EngSetLastError(IsValidDevData(pdev) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG, ULONG, PVOID, ULONG, PVOID) { return Refuse(pso); }
extern "C" BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                           MIX) {
  return Refuse(pso);
}
