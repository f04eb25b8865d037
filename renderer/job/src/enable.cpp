// The driver's entry: the table of entry points the engine calls.
#include <cstring>

#include "entries.h"
#include "win/error.h"

namespace {

// Casts each typed entry point to the generic PFN; the engine calls it back by its index, so the
// function must have the signature that index expects.
template <typename Fn>
constexpr DRVFN Entry(ULONG index, Fn fn) {
  return DRVFN{index, reinterpret_cast<PFN>(fn)};
}

// Static storage keeps the table valid after DrvEnableDriver hands the engine a pointer to it.
const DRVFN kDriverFunctions[] = {
    Entry(INDEX_DrvEnablePDEV, DrvEnablePDEV),
    Entry(INDEX_DrvCompletePDEV, DrvCompletePDEV),
    Entry(INDEX_DrvDisablePDEV, DrvDisablePDEV),
    Entry(INDEX_DrvEnableSurface, DrvEnableSurface),
    Entry(INDEX_DrvDisableSurface, DrvDisableSurface),
    Entry(INDEX_DrvResetPDEV, DrvResetPDEV),
    Entry(INDEX_DrvDitherColor, DrvDitherColor),
    Entry(INDEX_DrvStrokePath, DrvStrokePath),
    Entry(INDEX_DrvFillPath, DrvFillPath),
    Entry(INDEX_DrvRealizeBrush, DrvRealizeBrush),
    Entry(INDEX_DrvPaint, DrvPaint),
    Entry(INDEX_DrvBitBlt, DrvBitBlt),
    Entry(INDEX_DrvCopyBits, DrvCopyBits),
    Entry(INDEX_DrvStretchBlt, DrvStretchBlt),
    Entry(INDEX_DrvTextOut, DrvTextOut),
    Entry(INDEX_DrvEscape, DrvEscape),
    Entry(INDEX_DrvQueryFont, DrvQueryFont),
    Entry(INDEX_DrvQueryFontTree, DrvQueryFontTree),
    Entry(INDEX_DrvQueryFontData, DrvQueryFontData),
    Entry(INDEX_DrvLineTo, DrvLineTo),
    Entry(INDEX_DrvSendPage, DrvSendPage),
    Entry(INDEX_DrvStartPage, DrvStartPage),
    Entry(INDEX_DrvEndDoc, DrvEndDoc),
    Entry(INDEX_DrvStartDoc, DrvStartDoc),
    Entry(INDEX_DrvGetGlyphMode, DrvGetGlyphMode),
};
// Adding or removing an entry breaks the build until this count changes too.
static_assert(sizeof kDriverFunctions / sizeof kDriverFunctions[0] == 25);

}  // namespace

// Default visibility keeps the symbol exported even when the build hides others.
extern "C" __attribute__((visibility("default"))) BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj,
                                                                       DRVENABLEDATA* pded) {
  // Engines older than the NT4 interface are refused with ERROR_BAD_DRIVER_LEVEL.
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4) {
    EngSetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  // The record must hold the version, the count and the table pointer.
  if (cj < sizeof(DRVENABLEDATA) || !pded) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reports the NT4 level even to a newer engine.
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof kDriverFunctions / sizeof kDriverFunctions[0];
  pded->pdrvfn = const_cast<DRVFN*>(kDriverFunctions);
  return TRUE;
}

// Nothing is held driver-wide, so there is nothing to release.
extern "C" __attribute__((visibility("default"))) void DrvDisableDriver(void) {}
