// The PCL XL emitters: one function per operator the renderer writes, each
// taking plain numbers, strings and byte blocks and writing the operator with
// its attributes through the output buffer. State operators consult the
// graphics-state cache in DEVDATA and stay silent when nothing changes.
//
// Coordinates are device pixels unless a parameter says 28.4 fixed point.
// Emitters that return BOOL refuse a value that does not fit its wire type
// (FALSE, nothing written); the others cannot fail.
#pragma once

#include "devdata.h"
#include "pxl_tags.h"

// Session, data source and pages.
void EmitBeginSession(DEVDATA* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport);
void EmitEndSession(DEVDATA* pdev);
void EmitOpenDataSource(DEVDATA* pdev, BYTE sourceType, BYTE dataOrg);
void EmitCloseDataSource(DEVDATA* pdev);
// The text goes out without a terminator.
void EmitComment(DEVDATA* pdev, const char* text);
// `source` and `type` of -1 are left out. `sizeName`, when given, names the
// paper as a ubyte_array instead of the enumeration `size`. A custom paper
// (the device's effective paper 276 or above) is sent as CustomMediaSize.
// Values beyond a ubyte are refused.
BOOL EmitBeginPage(DEVDATA* pdev, BYTE orientation, LONG source, LONG size, const char* sizeName, LONG type);
// Also forces the next SetFont to be sent.
void EmitEndPage(DEVDATA* pdev, WORD copies);
void EmitSetPageDefaultCTM(DEVDATA* pdev);
BOOL EmitSetPageOrigin(DEVDATA* pdev, LONG x, LONG y);
void EmitSetPageScale(DEVDATA* pdev, FLOAT sx, FLOAT sy);
// PaletteDepth and PaletteData only when `cbPalette` is not 0.
BOOL EmitSetColorSpace(DEVDATA* pdev, BYTE colorSpace, ULONG cbPalette, const BYTE* palette);

// Graphics state.
void EmitSetBrushNull(DEVDATA* pdev);
void EmitSetBrushGray(DEVDATA* pdev, BYTE gray);
void EmitSetBrushPattern(DEVDATA* pdev, SHORT patternId);
void EmitSetPenNull(DEVDATA* pdev);
void EmitSetPenGray(DEVDATA* pdev, BYTE gray);
void EmitSetPenPattern(DEVDATA* pdev, SHORT patternId);
void EmitSetROP(DEVDATA* pdev, BYTE rop3);
// `flFill` holds the engine's fill flags: winding when bit 2 is set.
void EmitSetFillMode(DEVDATA* pdev, FLONG flFill);
// A width of 0 or less goes out as 1; wider than 65535 is refused.
BOOL EmitSetPenWidth(DEVDATA* pdev, LONG width);
// The integer part, 0 to 255.
BOOL EmitSetMiterLimit(DEVDATA* pdev, FLOAT limit);
void EmitSetLineCap(DEVDATA* pdev, BYTE cap);
void EmitSetLineJoin(DEVDATA* pdev, BYTE join);
// At most 40 lengths are sent.
void EmitSetLineDash(DEVDATA* pdev, const SHORT* lengths, ULONG count);
void EmitSetLineSolid(DEVDATA* pdev);
BOOL EmitSetCursor(DEVDATA* pdev, LONG x, LONG y);

// Clipping. EmitSetClipToPage forgets the cached clip rectangle; EmitClipRect
// is the compound of the three: NULL or an empty rectangle clips to the page,
// an unchanged rectangle sends nothing.
void EmitSetClipToPage(DEVDATA* pdev);
void EmitSetClipMode(DEVDATA* pdev, BYTE mode);
BOOL EmitSetClipRectangle(DEVDATA* pdev, BYTE region, const RECTL& box);
void EmitSetClipReplace(DEVDATA* pdev, BYTE region);
BOOL EmitClipRect(DEVDATA* pdev, const RECTL* box);

// Paths. Points in 28.4 fixed point, rounded to device pixels.
void EmitNewPath(DEVDATA* pdev);
void EmitPaintPath(DEVDATA* pdev);
void EmitCloseSubPath(DEVDATA* pdev);
BOOL EmitLinePathTo(DEVDATA* pdev, POINTFIX end);
BOOL EmitLinePathPoints(DEVDATA* pdev, const POINTFIX* points, ULONG count);
BOOL EmitBezierPathTo(DEVDATA* pdev, POINTFIX c1, POINTFIX c2, POINTFIX end);
BOOL EmitBezierPathPoints(DEVDATA* pdev, const POINTFIX* points, ULONG count);
BOOL EmitRectangle(DEVDATA* pdev, const RECTL& box);
BOOL EmitRectanglePath(DEVDATA* pdev, const RECTL& box);

// Fonts and text. Font names are byte strings of at most 64 bytes.
constexpr ULONG PXL_FONT_NAME_MAX = 64;
BOOL EmitSetFont(DEVDATA* pdev, const BYTE* name, ULONG cbName, double charSize, WORD symbolSet);
void EmitSetCharBoldValue(DEVDATA* pdev, BOOL bold);
void EmitSetCharShear(DEVDATA* pdev, BOOL sheared);
void EmitSetCharAngle(DEVDATA* pdev, SHORT angle);
void EmitSetCharScale(DEVDATA* pdev, FLOAT sx, FLOAT sy);
BOOL EmitBeginFontHeader(DEVDATA* pdev, const BYTE* name, ULONG cbName, BYTE format);
// More than 65535 bytes go out as several ReadFontHeader operators.
void EmitReadFontHeader(DEVDATA* pdev, const BYTE* data, ULONG cb);
void EmitEndFontHeader(DEVDATA* pdev);
BOOL EmitBeginChar(DEVDATA* pdev, const BYTE* name, ULONG cbName);
void EmitReadChar(DEVDATA* pdev, WORD charCode, const BYTE* data, ULONG cb);
void EmitEndChar(DEVDATA* pdev);
BOOL EmitRemoveFont(DEVDATA* pdev, const BYTE* name, ULONG cbName);
// `dx` and `dy` may be NULL (no advances).
BOOL EmitText(DEVDATA* pdev, ULONG count, const WORD* codes, const SHORT* dx, const SHORT* dy);

// Images and raster patterns.
void EmitBeginImage(DEVDATA* pdev, BYTE colorMapping, BYTE colorDepth, WORD srcWidth, WORD srcHeight,
                    WORD dstWidth, WORD dstHeight);
void EmitReadImage(DEVDATA* pdev, WORD startLine, WORD blockHeight, BYTE compress, const BYTE* data, ULONG cb);
void EmitEndImage(DEVDATA* pdev);
void EmitBeginRastPattern(DEVDATA* pdev, BYTE colorMapping, BYTE colorDepth, BYTE persistence, WORD srcWidth,
                          WORD srcHeight, WORD dstWidth, WORD dstHeight, SHORT patternId);
void EmitReadRastPattern(DEVDATA* pdev, WORD startLine, WORD blockHeight, BYTE compress, const BYTE* data,
                         ULONG cb);
void EmitEndRastPattern(DEVDATA* pdev);
