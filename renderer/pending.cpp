// Drawing and escape entry points whose work is not built yet. Each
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
extern "C" BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  return Refuse(pso);
}
extern "C" BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return Refuse(pso); }
extern "C" BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* psoTarget, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  return Refuse(psoTarget);
}
extern "C" BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return Refuse(pso); }
extern "C" BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                          BRUSHOBJ*, POINTL*, ROP4) {
  return Refuse(psoTrg);
}
extern "C" BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  return Refuse(psoDest);
}
extern "C" BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                              RECTL*, RECTL*, POINTL*, ULONG) {
  return Refuse(psoDest);
}
extern "C" BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                           MIX) {
  return Refuse(pso);
}
extern "C" BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) {
  return Refuse(pso);
}
