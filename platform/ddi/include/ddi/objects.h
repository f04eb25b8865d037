// The engine's drawing objects as a printer driver sees them: paths, clip
// regions, brushes, colour translations, transforms and line attributes, the
// services that read them, and the engine's own drawing routines, which draw
// into bitmaps (the raster-mode page). Records keep the engine's field order.
#pragma once

#include "ddi/engine.h"

using MIX = ULONG;
using ROP4 = ULONG;
using FLOATL = FLOAT;

// Floating-point numbers as the engine hands them to drivers.
struct FLOATOBJ {
  FLOAT value;
};
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
static_assert(sizeof(FLOAT_LONG) == 4);

// Paths.
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};

struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};

struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};

// Clip regions.
#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0
#define CD_RIGHTDOWN 0
#define CD_ANY 4

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
static_assert(offsetof(CLIPOBJ, iDComplexity) == 20 && sizeof(CLIPOBJ) == 24);

// Brushes. A pattern brush has iSolidColor 0xFFFFFFFF.
#define BR_SOLID_NONE 0xFFFFFFFFu
struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};

// Colour translation from a source's palette to device colours (RGB, red in
// the low byte).
#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define PAL_DEFAULT 0
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};

// Transforms.
#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
struct XFORMOBJ {
  ULONG ulReserved;
};

// Line attributes.
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};

struct BRUSHOBJ;
struct COLORADJUSTMENT;

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Fill options.
#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

extern "C" {
void PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Fills `ppd` with the next record; FALSE when it was the last one.
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills `pv` (an ENUMRECTS-shaped record of `cj` bytes: a count then rectangles).
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv);
// The region's outline as a new path, freed with EngDeletePath; NULL for a
// clip without a region or when memory runs out.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// A zero-filled block of `cj` bytes owned by the brush; NULL on failure.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// The driver's realized brush, calling DrvRealizeBrush first when needed.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);

// The matrix and its complexity (GX_...).
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, XFORML* pxform);

void FLOATOBJ_SetFloat(FLOATOBJ* pf, FLOAT f);
void FLOATOBJ_SetLong(FLOATOBJ* pf, LONG l);
LONG FLOATOBJ_GetLong(FLOATOBJ* pf);
FLOAT FLOATOBJ_GetFloat(FLOATOBJ* pf);
void FLOATOBJ_MulFloat(FLOATOBJ* pf, FLOAT f);
void FLOATOBJ_AddFloat(FLOATOBJ* pf, FLOAT f);
void FLOATOBJ_DivFloat(FLOATOBJ* pf, FLOAT f);

// The engine's drawing into bitmap surfaces. Gray is halftoned with an 8 x 8
// ordered pattern; 1-bit surfaces use index 0 black and 1 white.
BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix);
BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions);
BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc);
BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode);
BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
void EngDeletePath(PATHOBJ* ppo);
}

// Builders the engine's callers (the printer DC, tests) use to make objects.
namespace mfp::ddi {

struct Device;

// Paths in 28.4 fixed point. MoveTo begins a sub-path; LineTo and BezierTo
// (three points) extend it; CloseFigure closes it. AddRecord appends a raw
// record exactly as given (for callers that build odd records on purpose).
// Each returns FALSE when memory runs out or the path is not begun.
PATHOBJ* CreatePath();
BOOL PathMoveTo(PATHOBJ* ppo, POINTFIX pt);
BOOL PathLineTo(PATHOBJ* ppo, POINTFIX pt);
BOOL PathBezierTo(PATHOBJ* ppo, POINTFIX c1, POINTFIX c2, POINTFIX end);
BOOL PathCloseFigure(PATHOBJ* ppo);
BOOL PathAddRecord(PATHOBJ* ppo, FLONG flags, const POINTFIX* points, ULONG count);
// A closed rectangle sub-path (device pixels).
BOOL PathAddRect(PATHOBJ* ppo, const RECTL& rc);
inline POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }

// Clip objects: none (trivial with the given bounds), one rectangle, or a
// region made of rectangles (complex when there is more than one). Freed
// with DeleteClip.
CLIPOBJ* CreateTrivialClip(const RECTL& bounds);
CLIPOBJ* CreateRectClip(const RECTL& rc);
CLIPOBJ* CreateRegionClip(const RECTL* rects, ULONG count);
void DeleteClip(CLIPOBJ* pco);

// Brushes. A solid brush carries its device colour. A pattern brush carries
// its pattern bitmap (any BMF_ format, kept by the caller while the brush
// lives) with the translation of its colours, and a hatch index; its first
// BRUSHOBJ_pvGetRbrush calls the device's DrvRealizeBrush on `target`.
BRUSHOBJ* CreateSolidBrush(ULONG rgb);
BRUSHOBJ* CreatePatternBrush(Device* device, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* pxlo, ULONG iHatch);
void DeleteBrush(BRUSHOBJ* pbo);

// Colour translations: a table of device colours (copied), or the identity.
XLATEOBJ* CreateXlate(const ULONG* colors, ULONG count);
XLATEOBJ* CreateTrivialXlate();
void DeleteXlate(XLATEOBJ* pxlo);

XFORMOBJ* CreateXform(const XFORML& m);
void DeleteXform(XFORMOBJ* pxo);

}  // namespace mfp::ddi
