// The engine's own text drawing into bitmap surfaces (raster-mode pages):
// the opaque rectangle is painted with its brush, then each glyph bitmap is
// laid on the surface as a transparent source, its ink taking the
// foreground brush through the foreground mix. Both go through the engine's
// bit-block transfer, so clipping, halftoning and patterns behave as in
// every other drawing call. Solid black or white ink on a plain clip takes
// a direct way instead (glyphblt.h) that gives the same page.
#include "font_internal.h"
#include "glyphblt.h"
#include "string_internal.h"
#include "win/error.h"

namespace {

// PATCOPY: the opaque rectangle takes the brush.
constexpr ROP4 kPatCopy = 0xF0F0;

// The ROP3 that applies the binary mix `r2` (R2_BLACK 1 ... R2_WHITE 16)
// where the source (the glyph's ink) is 1 and keeps the destination where
// it is 0. Unknown mixes draw as R2_COPYPEN.
constexpr BYTE GlyphRop(ULONG r2) {
  if (r2 < 1 || r2 > 16) r2 = R2_COPYPEN;
  const ULONG table = r2 - 1;  // bit (2P + D) is the mix of pen P and destination D
  BYTE rop = 0;
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 2; ++s)
      for (int d = 0; d < 2; ++d) {
        const int bit = s ? static_cast<int>((table >> (p * 2 + d)) & 1) : d;
        rop = static_cast<BYTE>(rop | (bit << (p * 4 + s * 2 + d)));
      }
  return rop;
}
static_assert(GlyphRop(R2_COPYPEN) == 0xE2 && GlyphRop(0) == 0xE2);
static_assert(GlyphRop(1) == 0x22 && GlyphRop(16) == 0xEE);  // black and white ink

// Lays one glyph bitmap at `at` on `pso`.
BOOL DrawGlyph(SURFOBJ* pso, const GLYPHBITS* gb, const POINTL& at, CLIPOBJ* pco, BRUSHOBJ* pboFore,
               POINTL* pptlOrg, BYTE rop3) {
  const LONG cx = gb->sizlBitmap.cx, cy = gb->sizlBitmap.cy;
  if (cx <= 0 || cy <= 0) return TRUE;
  const long long left = static_cast<long long>(at.x) + gb->ptlOrigin.x;
  const long long top = static_cast<long long>(at.y) + gb->ptlOrigin.y;
  if (left >= pso->sizlBitmap.cx || top >= pso->sizlBitmap.cy || left + cx <= 0 || top + cy <= 0) return TRUE;
  SURFOBJ src{};
  src.sizlBitmap = {cx, cy};
  src.lDelta = (cx + 7) / 8;
  src.cjBits = static_cast<ULONG>(src.lDelta) * static_cast<ULONG>(cy);
  src.pvBits = const_cast<BYTE*>(gb->aj);
  src.pvScan0 = src.pvBits;
  src.iBitmapFormat = BMF_1BPP;
  src.iType = STYPE_BITMAP;
  src.fjBitmap = BMF_TOPDOWN;
  RECTL dst{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + cx),
            static_cast<LONG>(top + cy)};
  POINTL origin{0, 0};
  return EngBitBlt(pso, &src, nullptr, pco, nullptr, &dst, &origin, nullptr, pboFore, pptlOrg, rop3);
}

}  // namespace

extern "C" BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* /*prclExtra*/,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  using namespace mfp::ddi;
  EngineString* s = FindString(pstro);
  EngineFont* font = FindFont(pfo);
  if (!pso || !s || !font || !pboFore) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0) return TRUE;  // a device surface: nothing the engine can mark
  if (pso->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (prclOpaque && pboOpaque) {
    RECTL box = *prclOpaque;
    if (!EngBitBlt(pso, nullptr, nullptr, pco, nullptr, &box, nullptr, nullptr, pboOpaque, pptlOrg, kPatCopy))
      return FALSE;
  }
  const BYTE rop3 = GlyphRop(mix & 0xFF);
  DirectGlyphs direct;
  const bool isDirect = PrepareDirectGlyphs(pso, pco, pboFore, rop3, &direct);
  // Glyphs the string does not carry come from the font's glyph cache; the
  // driver's own enumeration of the string is left where it was.
  for (const GLYPHPOS& gp : s->glyphs) {
    const GLYPHBITS* gb = gp.pgdf ? gp.pgdf->pgb : nullptr;
    GlyphRef held;  // keeps the bits alive while they are drawn
    if (!gb) {
      held = CachedGlyphOf(*font, gp.hg);
      if (!held) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      if (!held->drawn) continue;  // a glyph the face cannot render draws nothing
      gb = held->data.gdf.pgb;
    }
    if (isDirect)
      DrawGlyphDirect(pso, gb, gp.ptl, direct);
    else if (!DrawGlyph(pso, gb, gp.ptl, pco, pboFore, pptlOrg, rop3))
      return FALSE;
  }
  return TRUE;
}
