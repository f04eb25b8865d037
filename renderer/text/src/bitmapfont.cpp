// The bitmap way: a PCL XL bitmap font of 600-dpi characters rendered by
// the engine.
#include <cstring>

#include "text.h"

namespace {

constexpr ULONG kGlyphBufferTag = 0x62677874;  // "txgb" in a pool dump

// Format 0, portrait, symbol set 309, bitmap technology, variety 0, 256
// characters; multi-byte values big-endian.
constexpr BYTE kBitmapHeader[] = {0x00, 0x00, 0x01, 0x35, 0xFE, 0x00, 0x01, 0x00};
// Resolution segment "BR": 600 by 600 dots per inch.
constexpr BYTE kResolutionSegment[] = {0x42, 0x52, 0x00, 0x00, 0x00, 0x04, 0x02, 0x58, 0x02, 0x58};
constexpr BYTE kNullSegment[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
static_assert(sizeof kBitmapHeader == 8 && sizeof kResolutionSegment == 10 && sizeof kNullSegment == 6);

// Character header of class 0: format, class, left offset, top offset,
// width, height.
constexpr ULONG kBitmapCharHeader = 10;
// Sides beyond this are not a character the printer can take.
constexpr LONG kMaxBitmapSide = 0x7FFF;

bool FitsSInt16Origin(POINTL p) {
  return p.x >= -32768 && p.x <= 32767 && p.y >= -32767 && p.y <= 32768;
}

}  // namespace

BOOL SendBitmapFontHeader(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace) {
  NameFontRecord(pdev, pfr, face, cchFace);
  if (!EmitBeginFontHeader(pdev, pfr->abName, pfr->cbName, pxl::kFontFormatDefault)) return FALSE;
  EmitReadFontHeader(pdev, kBitmapHeader, sizeof kBitmapHeader);
  EmitReadFontHeader(pdev, kResolutionSegment, sizeof kResolutionSegment);
  EmitReadFontHeader(pdev, kNullSegment, sizeof kNullSegment);
  EmitEndFontHeader(pdev);
  pfr->bHeaderSent = TRUE;
  return TRUE;
}

BOOL DwldBitmapChar(TEXTCALL* tc, WORD code, const GLYPHPOS& gp, BOOL* sent, LONG* advance) {
  *sent = FALSE;
  *advance = 0;
  GLYPHBITS* pgb = gp.pgdf ? gp.pgdf->pgb : nullptr;
  GLYPHDATA* pgd = nullptr;
  if (!pgb) {
    HGLYPH hg = gp.hg;
    if (FONTOBJ_cGetGlyphs(tc->pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&pgd)) != 1 || !pgd) return FALSE;
    pgb = pgd->gdf.pgb;
    *advance = (pgd->fxD + 8) >> 4;
  }
  if (!pgb) return FALSE;
  const LONG w = pgb->sizlBitmap.cx, h = pgb->sizlBitmap.cy;
  if (w <= 0 || h <= 0) return TRUE;
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || !FitsSInt16Origin(pgb->ptlOrigin)) return FALSE;
  const ULONG rowBytes = (static_cast<ULONG>(w) + 7) / 8;
  const ULONG bits = rowBytes * static_cast<ULONG>(h);
  bool ink = false;
  for (ULONG i = 0; i < bits && !ink; ++i) ink = pgb->aj[i] != 0;
  if (!ink) return TRUE;
  const ULONG cb = kBitmapCharHeader + bits;
  auto* data = static_cast<BYTE*>(EngAllocMem(0, cb, kGlyphBufferTag));
  if (!data) return FALSE;
  data[0] = 0;  // format
  data[1] = 0;  // class
  TTPutWord(data + 2, static_cast<WORD>(pgb->ptlOrigin.x));
  TTPutWord(data + 4, static_cast<WORD>(-pgb->ptlOrigin.y));
  TTPutWord(data + 6, static_cast<WORD>(w));
  TTPutWord(data + 8, static_cast<WORD>(h));
  std::memcpy(data + kBitmapCharHeader, pgb->aj, bits);
  if (!tc->bCharOpen) {
    EmitBeginChar(tc->pdev, tc->pCurrent->abName, tc->pCurrent->cbName);
    tc->bCharOpen = TRUE;
  }
  EmitReadChar(tc->pdev, code, data, cb);
  EngFreeMem(data);
  ++tc->pdev->cDownloadedChars;
  *sent = TRUE;
  return TRUE;
}
