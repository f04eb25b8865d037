// Brushes, colour translations, transforms and floating-point objects.
#include <cmath>
#include <new>

#include "ddi/objects.h"
#include "path_internal.h"

namespace mfp::ddi {

// Answers the BRUSHOBJ held inside a new EngineBrush; DeleteBrush gets back to the EngineBrush
// from that pointer with AsEngineBrush.
BRUSHOBJ* CreateSolidBrush(ULONG rgb) {
  auto* b = new (std::nothrow) EngineBrush();
  if (!b) return nullptr;
  // Only the low 24 bits of the colour are kept, so any high byte of `rgb` is dropped.
  b->obj.iSolidColor = rgb & 0xFFFFFF;
  return &b->obj;
}

BRUSHOBJ* CreatePatternBrush(Device* device, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* pxlo, ULONG iHatch) {
  if (!pattern) return nullptr;
  auto* b = new (std::nothrow) EngineBrush();
  if (!b) return nullptr;
  // BR_SOLID_NONE marks this as a pattern brush: BRUSHOBJ_ulGetBrushColor answers it, and
  // BRUSHOBJ_pvGetRbrush realizes the pattern through the driver.
  b->obj.iSolidColor = BR_SOLID_NONE;
  b->device = device;
  b->target = target;
  b->pattern = pattern;
  b->xlate = pxlo;
  b->hatch = iHatch;
  return &b->obj;
}

void DeleteBrush(BRUSHOBJ* pbo) { delete AsEngineBrush(pbo); }

XLATEOBJ* CreateXlate(const ULONG* colors, ULONG count) {
  // A null colour table is accepted only together with a count of 0.
  if (!colors && count) return nullptr;
  auto* x = new (std::nothrow) EngineXlate();
  if (!x) return nullptr;
  x->table.assign(colors, colors + count);
  x->obj.flXlate = XO_TABLE;
  x->obj.cEntries = count;
  // pulXlate points into the vector owned by the EngineXlate, so it lives until DeleteXlate.
  x->obj.pulXlate = x->table.data();
  return &x->obj;
}

XLATEOBJ* CreateTrivialXlate() {
  auto* x = new (std::nothrow) EngineXlate();
  if (!x) return nullptr;
  x->obj.flXlate = XO_TRIVIAL;
  return &x->obj;
}

void DeleteXlate(XLATEOBJ* pxlo) { delete reinterpret_cast<EngineXlate*>(pxlo); }

XFORMOBJ* CreateXform(const XFORML& m) {
  auto* x = new (std::nothrow) EngineXform();
  if (!x) return nullptr;
  x->m = m;
  return &x->obj;
}

void DeleteXform(XFORMOBJ* pxo) { delete reinterpret_cast<EngineXform*>(pxo); }

}  // namespace mfp::ddi

using mfp::ddi::AsEngineBrush;

extern "C" PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  // Zero sizes and requests above 64 MiB (64 << 20 = 67108864 bytes) are refused. Each call frees
  // the earlier buffer and hands out a new, zero-filled one.
  if (!pbo || cj == 0 || cj > (64u << 20)) return nullptr;
  auto* b = AsEngineBrush(pbo);
  // If the nothrow allocation fails, pvRbrush becomes null and null is answered.
  b->realized.reset(new (std::nothrow) BYTE[cj]());
  pbo->pvRbrush = b->realized.get();
  return pbo->pvRbrush;
}

using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);

// A realization already stored is answered at once. Otherwise the driver's DrvRealizeBrush is
// called, which fills pvRbrush through BRUSHOBJ_pvAllocRbrush. Solid brushes have no device or
// pattern and answer NULL.
extern "C" PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  auto* b = AsEngineBrush(pbo);
  if (!b->device || !b->pattern) return nullptr;
  auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(mfp::ddi::DriverEntry(b->device->driver,
                                                                             INDEX_DrvRealizeBrush));
  if (!realize) return nullptr;
  // No mask surface is passed. On failure, any buffer the driver allocated is dropped, so a later
  // call tries again.
  if (!realize(pbo, b->target, b->pattern, nullptr, b->xlate, b->hatch)) {
    pbo->pvRbrush = nullptr;
    b->realized.reset();
    return nullptr;
  }
  // If the driver succeeds without allocating a buffer, this is NULL.
  return pbo->pvRbrush;
}

extern "C" ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : BR_SOLID_NONE; }

extern "C" ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  // A null, trivial or tableless translation hands the index back unchanged.
  if (!pxlo || (pxlo->flXlate & XO_TRIVIAL) || !pxlo->pulXlate) return iColor;
  // An index past the table answers 0xFFFFFFFF; for example, index 5 with a 2-entry table.
  if (iColor >= pxlo->cEntries) return 0xFFFFFFFFu;
  return pxlo->pulXlate[iColor];
}

extern "C" ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG, ULONG cPal, ULONG* pPal) {
  if (!pxlo || !pxlo->pulXlate) return 0;
  // A null `pPal` asks for the table's size. Otherwise min(cPal, cEntries) entries are copied; for
  // example, cPal 4 with 16 entries copies 4.
  if (!pPal) return pxlo->cEntries;
  ULONG n = cPal < pxlo->cEntries ? cPal : pxlo->cEntries;
  for (ULONG i = 0; i < n; ++i) pPal[i] = pxlo->pulXlate[i];
  return n;
}

// The checks run in order, so any rotation or shear is GX_GENERAL even with an offset, and eM11 =
// 2 with eDx = 5 is GX_SCALE. A null object counts as the identity and leaves `pxform` untouched.
extern "C" ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  if (!pxo) return GX_IDENTITY;
  const XFORML& m = reinterpret_cast<mfp::ddi::EngineXform*>(pxo)->m;
  if (pxform) *pxform = m;
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  if (m.eDx != 0 || m.eDy != 0) return GX_OFFSET;
  return GX_IDENTITY;
}

extern "C" ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, XFORML* pxform) { return XFORMOBJ_iGetXform(pxo, pxform); }

extern "C" void FLOATOBJ_SetFloat(FLOATOBJ* pf, FLOAT f) { pf->value = f; }
extern "C" void FLOATOBJ_SetLong(FLOATOBJ* pf, LONG l) { pf->value = static_cast<FLOAT>(l); }
// Truncates toward zero (-3.7 gives -3). NaN or values outside LONG's range give 0.
extern "C" LONG FLOATOBJ_GetLong(FLOATOBJ* pf) {
  const double v = std::trunc(static_cast<double>(pf->value));
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
  return static_cast<LONG>(v);
}
extern "C" FLOAT FLOATOBJ_GetFloat(FLOATOBJ* pf) { return pf->value; }
extern "C" void FLOATOBJ_MulFloat(FLOATOBJ* pf, FLOAT f) { pf->value *= f; }
extern "C" void FLOATOBJ_AddFloat(FLOATOBJ* pf, FLOAT f) { pf->value += f; }
extern "C" void FLOATOBJ_DivFloat(FLOATOBJ* pf, FLOAT f) { pf->value /= f; }
