// The drawing surface: a 1-bit page bitmap in raster mode, a device surface
// whose drawing calls all reach the renderer otherwise.
#include "renderer.h"
#include "win/error.h"

namespace {

// In vector mode every listed drawing call reaches the renderer.
constexpr FLONG kVectorHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                               HOOK_FILLPATH | HOOK_LINETO | HOOK_COPYBITS;
// The raster bitmap hooks fewer calls; the engine draws the rest into the bitmap itself.
constexpr FLONG kRasterHooks = HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_FILLPATH | HOOK_COPYBITS;
static_assert(kVectorHooks == 0x57B && kRasterHooks == 0x44A);

}  // namespace

// Needs the hdev that DrvCompletePDEV stored.
extern "C" HSURF DrvEnableSurface(DHPDEV dhpdev) {
  DEVDATA* pdev = AsDevData(dhpdev);
  if (!IsValidDevData(pdev)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZEL size = {pdev->lPageWidth, pdev->lPageHeight};
  // Any mode other than vector gets the 1-bit bitmap.
  const bool raster = pdev->dm.priv.wRenderMode != PXL_RENDER_VECTOR;
  HSURF hsurf = nullptr;
  if (raster) {
    // Rows of whole bytes, padded to 32 bits.
    const LONG rowBytes = ((size.cx + 7) / 8 + 3) & ~3;
    // Example: a width of 4801 pixels needs 601 bytes, padded to 604.
    hsurf = reinterpret_cast<HSURF>(EngCreateBitmap(size, rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr));
  } else {
    hsurf = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
  }
  if (!hsurf) return nullptr;
  // If association fails, the new surface is deleted.
  if (!EngAssociateSurface(hsurf, pdev->hdev, raster ? kRasterHooks : kVectorHooks)) {
    EngDeleteSurface(hsurf);
    return nullptr;
  }
  pdev->hsurf = hsurf;
  ResetGraphicsCache(pdev);
  pdev->gs.wFontNumber = FIRST_FONT_NUMBER;
  // The N-up origin restarts at the sheet corner.
  pdev->lNupOriginX = 0;
  pdev->lNupOriginY = 0;
  return hsurf;
}

extern "C" void DrvDisableSurface(DHPDEV dhpdev) {
  DEVDATA* pdev = AsDevData(dhpdev);
  if (!IsValidDevData(pdev) || !pdev->hsurf) return;
  EngDeleteSurface(pdev->hsurf);
  // Clearing hsurf makes a second call return early.
  pdev->hsurf = nullptr;
}
