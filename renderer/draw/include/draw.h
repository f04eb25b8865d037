// What the drawing modules share: the gray curves, brushes and patterns, line
// attributes, clipping, images and their compression.
#pragma once

#include "ddi/objects.h"
#include "devdata.h"

// Gray curves. Gray levels run from 0 (black) to 255 (white).
extern BYTE g_abBrightness[256];
extern BYTE g_abContrast[256];
void BuildBrightnessTable(BYTE table[256], LONG value);
void BuildContrastTable(BYTE table[256], LONG value);
// Rebuilds both module-wide tables from the device's settings.
void BuildGrayTables(const DEVDATA* pdev);
inline BYTE AdjustGray(BYTE g) { return g_abContrast[g_abBrightness[g]]; }
// Device colours are RGB with red in the low byte.
inline BYTE ImageGray(ULONG rgb) {
  return static_cast<BYTE>(((rgb & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + ((rgb >> 16) & 0xFF) * 11) / 100);
}
inline BYTE PatternGray(ULONG r, ULONG g, ULONG b) { return static_cast<BYTE>((r * 74 + g * 155 + b * 27) / 256); }

// The binary raster operation (low four bits of a mix byte) as a ROP3.
BYTE Rop2ToRop3(ULONG rop2);

// The realized brush, followed by its bits (rows padded to 32 bits) and its
// palette (4 bytes per entry).
struct REALIZEDBRUSH {
  LONG lWidth;
  LONG lHeight;
  ULONG iFormat;       // 1, 2, 3 or 5: 1, 4, 8 or 24 bits per pixel
  ULONG fl;            // the pattern's fjBitmap; RB_CONVERTED when widened to 24 bits
  ULONG cPalette;
  ULONG dpPalette;     // from the start of the record
  ULONG iHatch;
  LONG lPatternId;     // -1 none
  LONG lSolid;         // 0 black, 1 white once the pattern reduced to one of them
};
static_assert(sizeof(REALIZEDBRUSH) == 36);
constexpr ULONG RB_CONVERTED = 0x0001;
constexpr ULONG RB_TOPDOWN_FLAG = 0x0100;  // BMF_TOPDOWN moved clear of RB_CONVERTED

// The pattern identifiers of downloaded patterns.
constexpr LONG PATTERN_ID_FIRST = 512;
constexpr LONG PATTERN_ID_LARGE = 768;

// Issues the brush source (or, with `pen`, the pen source) for `pbo` and
// answers the solid colour or the pattern result; -1 for the null source.
LONG SelectBrush(DEVDATA* pdev, BRUSHOBJ* pbo, const POINTL* org, bool pen = false);
// 0..255 a solid gray, >= 512 a downloaded pattern id, -1 unusable.
LONG PatternResult(DEVDATA* pdev, REALIZEDBRUSH* prb, const POINTL* org);

// Paths and clipping.
BOOL DrvCommonPath(DEVDATA* pdev, PATHOBJ* ppo, bool stroke);
BOOL SetLineAttributes(DEVDATA* pdev, const LINEATTRS* pla, XFORMOBJ* pxo);
FLOAT GeolineXForm(FLOAT width, XFORMOBJ* pxo);
BOOL bDoClipObj(DEVDATA* pdev, CLIPOBJ* pco, const RECTL* bounds);
// Sends the clip path unless it equals the one sent last; TRUE when sent.
// FALSE with *failed set for a malformed path.
BOOL SendClipPath(DEVDATA* pdev, PATHOBJ* ppo, bool* failed);
// Empties the clip path cache.
void ForgetClipPath(DEVDATA* pdev);
// Path bounds in pixels, rounded outward.
RECTL PathBounds(PATHOBJ* ppo);

// Images.
extern BYTE g_abGrayMap[256];
BOOL BuildGrayMap(XLATEOBJ* pxlo, BYTE* table, ULONG iBitmapFormat);
BOOL HalftoneToDevice(DEVDATA* pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      const RECTL* prclDest, const RECTL* prclSrc, BOOL bDefaultMap);
void BandOutImage(DEVDATA* pdev, ULONG startLine, ULONG rows, ULONG rowBytes, const BYTE* block);
// Paints `rc` with `pbo` and `rop3`; FALSE when the target misses the clip.
BOOL FillRectangle(DEVDATA* pdev, CLIPOBJ* pco, const RECTL& rc, BRUSHOBJ* pbo, const POINTL* org, BYTE rop3);

// PackBits: encodes `n` bytes into `out` (room for `cap` bytes); answers the
// bytes written, or cap + 1 when the code does not fit.
ULONG PackBits(const BYTE* in, ULONG n, BYTE* out, ULONG cap);
// The most bytes PackBits can produce for `n` input bytes.
inline ULONG PackBitsBound(ULONG n) { return n + (n + 127) / 128; }

// The device behind a surface, or NULL for a foreign one.
DEVDATA* DrawingDevice(SURFOBJ* pso);
inline bool RasterMode(const DEVDATA* pdev) { return pdev->dm.priv.wRenderMode == PXL_RENDER_RASTER; }
