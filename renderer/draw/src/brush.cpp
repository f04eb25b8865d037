// Brushes: the realized brush record built for the engine, and the brush
// source chosen for each drawing call (a gray level, a downloaded raster
// pattern, or none).
#include <cstring>

#include "draw.h"
#include "emit.h"
#include "renderer.h"

namespace {

ULONG PatternBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP: return 24;
    default: return 0;
  }
}

// Rows of the stored bits: whole 32-bit words.
ULONG StoredRowBytes(LONG width, ULONG bits) { return ((static_cast<ULONG>(width) * bits + 31) / 32) * 4; }

// Reads pixel `x` of a 16- or 32-bit pattern row as a raw value.
ULONG RawPixel(const BYTE* row, ULONG format, LONG x) {
  if (format == BMF_16BPP) return row[2 * x] | (row[2 * x + 1] << 8);
  return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) | (static_cast<ULONG>(row[4 * x + 3]) << 24);
}

// Largest pattern side the renderer takes: a brush is a small tile.
constexpr LONG kMaxPatternSide = 4096;

}  // namespace

extern "C" BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* /*psoTarget*/, SURFOBJ* psoPattern, SURFOBJ* /*psoMask*/,
                                XLATEOBJ* pxlo, ULONG iHatch) {
  if (!pbo || !psoPattern || !psoPattern->pvScan0) return FALSE;
  const ULONG format = psoPattern->iBitmapFormat;
  const ULONG bits = PatternBits(format);
  const LONG w = psoPattern->sizlBitmap.cx, h = psoPattern->sizlBitmap.cy;
  // A pattern the renderer cannot read gets no record: the engine then
  // draws without it, as for a failed allocation.
  if (bits == 0 || w <= 0 || h <= 0 || w > kMaxPatternSide || h > kMaxPatternSide) return FALSE;
  const ULONG rowBytes = StoredRowBytes(w, bits);
  const ULONG bitsSize = rowBytes * static_cast<ULONG>(h);
  ULONG entries = 0;
  if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) entries = pxlo->cEntries;
  else if (format == BMF_1BPP) entries = 2;
  else if (format == BMF_4BPP) entries = 16;
  else if (format == BMF_8BPP) entries = 256;
  if (entries > 256) entries = 256;
  const ULONG size = sizeof(REALIZEDBRUSH) + bitsSize + entries * 4;
  auto* prb = static_cast<REALIZEDBRUSH*>(BRUSHOBJ_pvAllocRbrush(pbo, size));
  if (!prb) return FALSE;
  std::memset(prb, 0, size);
  prb->lWidth = w;
  prb->lHeight = h;
  prb->iFormat = bits == 24 ? BMF_24BPP : format;
  prb->fl = (psoPattern->fjBitmap & BMF_TOPDOWN) ? RB_TOPDOWN_FLAG : 0;
  prb->cPalette = entries;
  prb->dpPalette = sizeof(REALIZEDBRUSH) + bitsSize;
  prb->iHatch = iHatch;
  prb->lPatternId = -1;
  BYTE* dst = reinterpret_cast<BYTE*>(prb) + sizeof(REALIZEDBRUSH);
  auto* palette = reinterpret_cast<BYTE*>(prb) + prb->dpPalette;
  if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) {
    for (ULONG i = 0; i < entries; ++i) std::memcpy(palette + 4 * i, &pxlo->pulXlate[i], 4);
  } else if (entries) {
    BYTE map[256];
    BuildGrayMap(nullptr, map, format);
    for (ULONG i = 0; i < entries; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = map[i];
  }
  // Rows are stored in the bitmap's own memory order; the flag says which.
  const BYTE* base = static_cast<const BYTE*>(psoPattern->pvBits ? psoPattern->pvBits : psoPattern->pvScan0);
  const bool topDown = psoPattern->lDelta > 0;
  const ULONG srcStride = static_cast<ULONG>(topDown ? psoPattern->lDelta : -psoPattern->lDelta);
  for (LONG r = 0; r < h; ++r) {
    // Memory row r of the source.
    const BYTE* src = topDown ? base + static_cast<std::size_t>(r) * srcStride
                              : static_cast<const BYTE*>(psoPattern->pvScan0) + static_cast<std::ptrdiff_t>(h - 1 - r) * psoPattern->lDelta;
    BYTE* out = dst + static_cast<std::size_t>(r) * rowBytes;
    if (format == BMF_16BPP || format == BMF_32BPP) {
      for (LONG x = 0; x < w; ++x) {
        const ULONG c = XLATEOBJ_iXlate(pxlo, RawPixel(src, format, x));
        out[3 * x] = static_cast<BYTE>(c);
        out[3 * x + 1] = static_cast<BYTE>(c >> 8);
        out[3 * x + 2] = static_cast<BYTE>(c >> 16);
      }
      prb->fl |= RB_CONVERTED;
    } else {
      const ULONG used = (static_cast<ULONG>(w) * bits + 7) / 8;
      std::memcpy(out, src, used < srcStride ? used : srcStride);
    }
  }
  return TRUE;
}

LONG SelectBrush(DEVDATA* pdev, BRUSHOBJ* pbo, const POINTL* org, bool pen) {
  auto setNull = [&] { pen ? EmitSetPenNull(pdev) : EmitSetBrushNull(pdev); };
  auto setGray = [&](BYTE g) { pen ? EmitSetPenGray(pdev, g) : EmitSetBrushGray(pdev, g); };
  if (!pbo) {
    setNull();
    return -1;
  }
  if (pbo->iSolidColor == BR_SOLID_NONE && !pbo->pvRbrush) BRUSHOBJ_pvGetRbrush(pbo);
  if (pbo->iSolidColor != BR_SOLID_NONE) {
    setGray(AdjustGray(ImageGray(pbo->iSolidColor)));
    return static_cast<LONG>(pbo->iSolidColor);
  }
  const LONG result = pbo->pvRbrush ? PatternResult(pdev, static_cast<REALIZEDBRUSH*>(pbo->pvRbrush), org) : -1;
  if (result >= PATTERN_ID_FIRST) {
    pen ? EmitSetPenPattern(pdev, static_cast<SHORT>(result)) : EmitSetBrushPattern(pdev, static_cast<SHORT>(result));
  } else if (result >= 0 && result <= 255) {
    setGray(static_cast<BYTE>(result));
  } else if (result < 0) {
    setNull();
  }
  return result;
}
