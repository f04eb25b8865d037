// DrvTextOut: text goes to the printer as downloaded characters, either as
// engine-rendered bitmaps in a bitmap font or as the TrueType font's own
// outlines, and is then printed with Text operators carrying the advances.
#include <cmath>
#include <cstdlib>

#include "draw.h"
#include "renderer.h"
#include "text.h"
#include "win/error.h"

namespace {

constexpr LONG kDeviceFontEm = 1000;
constexpr double kBoldPassesPerDecipoint = 0.015;

// The blank characters: the printer prints these codes without a download.
// Any other code whose glyph or bitmap turned out empty (a font with damaged
// glyph locations) would reach the printer as a character it never received.
constexpr WORD kBlankCodes[] = {
    0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x200B, 0x200C, 0x200D, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF,
};

bool IsBlankCode(WORD code) {
  for (WORD b : kBlankCodes) {
    if (b == code) return true;
  }
  return false;
}

// The face name in the font's metrics, or none (`*cch` 0).
const WCHAR* FaceName(FONTOBJ* pfo, ULONG* cch) {
  *cch = 0;
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  if (!pifi || pifi->dpwszFaceName <= 0 || (pifi->dpwszFaceName & 1)) return nullptr;
  const auto off = static_cast<ULONG>(pifi->dpwszFaceName);
  if (off >= pifi->cjThis) return nullptr;
  const auto* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(pifi) + off);
  const ULONG most = (pifi->cjThis - off) / sizeof(WCHAR);
  ULONG n = 0;
  while (n < most && face[n] != 0) ++n;
  *cch = n;
  return face;
}

bool TrueTypeWay(const DEVDATA* pdev, const FONTOBJ* pfo, const WCHAR* face, ULONG cchFace) {
  if (!(pfo->flFontType & FO_TYPE_TRUETYPE) || (pfo->flFontType & FO_VERT_FACE)) return false;
  if (cchFace > 0 && face[0] == u'@') return false;
  if (pdev->dm.priv.w2Up4Up != PXL_NUP_1 || pdev->fPageScale != 1.0f) return true;
  return pdev->dm.priv.bTextMode != PXL_TEXT_BITMAP;
}

XFORML FontXform(FONTOBJ* pfo) {
  XFORML m{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  if (pxo) XFORMOBJ_iGetXform(pxo, &m);
  return m;
}

// A design-unit length along a transform's row, in 28.4 device units.
LONG Fix28(double v) {
  const double f = std::round(v * 16.0);
  if (f > 2147483647.0) return 2147483647;
  if (f < -2147483647.0) return -2147483647;
  return static_cast<LONG>(f);
}

// 28.4 device units to decipoints: 600 dpi pixels are 1.2 decipoints.
LONG Decipoints(LONG v) {
  const long long w = v;
  return static_cast<LONG>(w >= 0 ? (3 * w + 20) / 40 : (3 * w - 20) / 40);
}

void BitmapMetrics(TEXTCALL* tc, LONG em) {
  const XFORML m = FontXform(tc->pfo);
  const LONG x = Decipoints(Fix28(static_cast<double>(em) * (m.eM11 + m.eM21)));
  const LONG y = Decipoints(Fix28(static_cast<double>(em) * (m.eM12 + m.eM22)));
  const LONG size = std::labs(y != 0 ? y : x);
  tc->dCharSize = size * 600.0 / 720.0;
  // Simulated bold prints the text again, one pixel further along it each
  // time; the passes are at least one, or tiny text would vanish.
  tc->cBoldPasses = 1;
  if (tc->pfo->flFontType & FO_SIM_BOLD) {
    const auto passes = static_cast<LONG>(std::floor(size * kBoldPassesPerDecipoint + 0.5));
    if (passes > 1) tc->cBoldPasses = passes;
  }
  if (x > 0 && y > 0) tc->ptlDir = {1, 0};         // 0 degrees
  else if (x > 0) tc->ptlDir = {0, -1};            // 90
  else if (y > 0) tc->ptlDir = {0, 1};             // 270
  else tc->ptlDir = {-1, 0};                       // 180
}

void TrueTypeMetrics(TEXTCALL* tc, LONG em) {
  const XFORML m = FontXform(tc->pfo);
  double scale = 1.0;
  if (m.eM22 != 0.0f) scale = static_cast<double>(m.eM11) / m.eM22;
  else if (m.eM21 != 0.0f) scale = -static_cast<double>(m.eM12) / m.eM21;
  tc->eScaleX = static_cast<FLOAT>(scale);
  const LONG x = Fix28(static_cast<double>(em) * m.eM11);
  const LONG y = Fix28(static_cast<double>(em) * m.eM12);
  double length = std::hypot(static_cast<double>(x), static_cast<double>(y));
  // The size is the em measured across the text; a mirrored font keeps a
  // positive size and mirrors through its scale.
  if (scale != 0.0) length /= std::fabs(scale);
  tc->dCharSize = std::floor((3.0 * length + 20.0) * 600.0 / 28800.0);
  LONG angle;
  if (y == 0) {
    angle = x > 0 ? 0 : 180;
  } else if (x == 0) {
    angle = y <= 0 ? 90 : 270;
  } else {
    const auto e = static_cast<LONG>(std::atan(static_cast<double>(y) / x) * 180.0 / M_PI);
    angle = (x > 0 ? -e : 180 - e) % 360;
  }
  tc->sAngle = static_cast<SHORT>(angle);
}

SHORT Clamp16(long long v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<SHORT>(v);
}

void CloseChar(TEXTCALL* tc) {
  if (tc->bCharOpen) EmitEndChar(tc->pdev);
  tc->bCharOpen = FALSE;
}

// Finds or creates the call's font record; NULL when the call prints
// nothing (no font file, unreadable tables, no memory).
FONTREC* SetUpFont(DEVDATA* pdev, FONTOBJ* pfo, STROBJ* pstro, bool trueType, const WCHAR* face, ULONG cchFace) {
  BOOL created = FALSE;
  // Glyph indices and character codes share numbers, so each way keeps the
  // two in printer fonts of their own.
  const BOOL glyphIndex = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 || !pstro->pwszOrg;
  if (!trueType) return FindFontRecord(pdev, pfo->iUniq, FALSE, glyphIndex, &created);
  ULONG cbFile = 0;
  const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(pfo, &cbFile));
  if (!file || cbFile == 0) return nullptr;
  FONTREC* pfr = FindFontRecord(pdev, pfo->iTTUniq, TRUE, glyphIndex, &created);
  if (!pfr) return nullptr;
  if (created) {
    ULONG member = 0;
    if (!ChooseTTFace(file, cbFile, face, cchFace, &member) || !LoadTTTables(file, cbFile, member, &pfr->tt)) {
      FreeFontRecord(pdev, pfr);
      return nullptr;
    }
  }
  // The file is the engine's and may move between calls: glyphs are always
  // read from the copy handed over now.
  pfr->pFile = file;
  pfr->cbFile = cbFile;
  return pfr;
}

// Walks the string's characters: downloads what the font lacks and sends
// the text batch by batch. Stops when the font header cannot be sent.
void WalkCharacters(TEXTCALL* tc, STROBJ* pstro, const WCHAR* face, ULONG cchFace) {
  DEVDATA* pdev = tc->pdev;
  FONTREC* pfr = tc->pfr;
  STROBJ_vEnumStart(pstro);
  ULONG index = 0;
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* pgp = nullptr;
    more = STROBJ_bEnum(pstro, &count, &pgp);
    if (!pgp) count = 0;
    for (ULONG j = 0; j < count; ++j, ++index) {
      const GLYPHPOS& gp = pgp[j];
      const WORD code = pstro->pwszOrg && index < pstro->cGlyphs ? static_cast<WORD>(pstro->pwszOrg[index])
                                                                  : static_cast<WORD>(gp.hg);
      const long long dx = j + 1 < count ? static_cast<long long>(pgp[j + 1].ptl.x) - gp.ptl.x : 0;
      const long long dy = j + 1 < count ? static_cast<long long>(pgp[j + 1].ptl.y) - gp.ptl.y : 0;
      BOOL done = FALSE;
      WORD* slot = FindCharSlot(pfr, code, &done);
      if (pfr != tc->pCurrent) {
        CloseChar(tc);
        DumpTextBuffer(tc, FALSE);
        if (!pfr->bHeaderSent) {
          const BOOL sent = tc->bTrueType ? SendTTFontHeader(pdev, pfr, face, cchFace)
                                          : SendBitmapFontHeader(pdev, pfr, face, cchFace);
          if (!sent) return;
        }
        tc->pCurrent = pfr;
      }
      bool kept = slot != nullptr;
      if (kept && !done) {
        BOOL sent = FALSE;
        LONG advance = 0;
        kept = tc->bTrueType ? DwldTTFChar(tc, code, pfr->bGlyphIndex, &sent, &advance)
                             : DwldBitmapChar(tc, code, gp, &sent, &advance);
        // Nothing sent for a code that is not blank: it is lost, not text.
        if (kept && !sent && !IsBlankCode(code)) kept = false;
        if (kept) FillCharSlot(pfr, slot, code, advance);
      }
      if (!kept) {
        // A lost character leaves a gap: the previous one advances over it.
        if (tc->cPending > 0) {
          tc->asDx[tc->cPending - 1] = Clamp16(tc->asDx[tc->cPending - 1] + dx);
          tc->asDy[tc->cPending - 1] = Clamp16(tc->asDy[tc->cPending - 1] + dy);
        }
        continue;
      }
      if (tc->cPending == TEXT_BATCH_MAX) {
        CloseChar(tc);
        DumpTextBuffer(tc, TRUE);
      }
      if (tc->cPending == 0) tc->ptlFirst = gp.ptl;
      tc->awCodes[tc->cPending] = code;
      tc->asDx[tc->cPending] = Clamp16(dx);
      tc->asDy[tc->cPending] = Clamp16(dy);
      ++tc->cPending;
    }
    CloseChar(tc);
    DumpTextBuffer(tc, TRUE);
  } while (more);
}

}  // namespace

extern "C" BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  DEVDATA* pdev = DrawingDevice(pso);
  if (!pdev || !pstro || !pfo) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (RasterMode(pdev) && !pdev->bWatermarkPass) {
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  }
  if (pdev->cDownloadedChars > MAX_DOWNLOADED_CHARS) RemoveAllFonts(pdev);

  ULONG cchFace = 0;
  const WCHAR* face = FaceName(pfo, &cchFace);
  TEXTCALL tc{};
  tc.pdev = pdev;
  tc.pfo = pfo;
  tc.bTrueType = TrueTypeWay(pdev, pfo, face, cchFace);
  tc.pfr = SetUpFont(pdev, pfo, pstro, tc.bTrueType, face, cchFace);
  if (!tc.pfr) return TRUE;

  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  const LONG em = (pfo->flFontType & FO_TYPE_DEVICE) || !pifi ? kDeviceFontEm : pifi->fwdUnitsPerEm;
  if (tc.bTrueType) TrueTypeMetrics(&tc, em);
  else BitmapMetrics(&tc, em);

  bDoClipObj(pdev, pco, &pstro->rclBkGround);
  if (prclOpaque) {
    // opaqueFontBox
    EmitSetROP(pdev, pxl::kRopPatternCopy);
    EmitSetPenNull(pdev);
    if (SelectBrush(pdev, pboOpaque, pptlOrg) != -1) EmitRectangle(pdev, *prclOpaque);
  }
  EmitSetROP(pdev, pdev->bWatermarkPass ? pxl::kRopPatternOrSourceAndDest : pxl::kRopPatternOrSource);
  EmitSetPenNull(pdev);
  SelectBrush(pdev, pboFore, pptlOrg);
  WalkCharacters(&tc, pstro, face, cchFace);
  return TRUE;
}
