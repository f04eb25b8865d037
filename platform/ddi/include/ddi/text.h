// Fonts and strings as the engine hands them to a printer driver's text
// entry: the font object (a TrueType face realized at one transform), the
// string object (characters with their glyphs and device positions), the
// services that read them, and the engine's own text drawing into bitmap
// surfaces. Faces are read with FreeType. Records keep the engine's field
// order.
#pragma once

#include "ddi/objects.h"

using HGLYPH = ULONG;
using FWORD = SHORT;
using PTRDIFF = std::ptrdiff_t;

#define HGLYPH_INVALID 0xFFFFFFFFu

// Font types and simulations (FONTOBJ::flFontType).
#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_VERT_FACE 0x00800000

struct FONTOBJ {
  ULONG iUniq;         // the realization: same face, transform and simulation -> same value
  ULONG iFace;
  ULONG cxMax;         // widest glyph, device pixels
  FLONG flFontType;    // FO_TYPE_..., FO_SIM_..., FO_VERT_FACE
  ULONG_PTR iTTUniq;   // the face file: same file and member -> same value
  ULONG_PTR iFile;
  SIZE sizLogResPpi;   // the device resolution the font is realized for
  ULONG ulStyleSize;
  PVOID pvConsumer;    // the driver's own
  PVOID pvProducer;    // the engine's own
};

// Glyph bitmaps: 1 bit per pixel, 1 = ink, rows of (cx + 7) / 8 bytes with
// no further padding, top row first. ptlOrigin is the top-left pixel's
// offset from the character origin on the baseline (y grows downward, so a
// glyph standing on the baseline has a negative y).
struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
};
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

struct GLYPHPOS {
  HGLYPH hg;           // the face's glyph index
  GLYPHDEF* pgdf;      // filled only when the string was made with glyph bits
  POINTL ptl;          // character origin, device pixels
};
static_assert(sizeof(GLYPHPOS) == 24);

struct POINTQF {
  LONGLONG x;
  LONGLONG y;
};

struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;             // advance along the baseline, 28.4
  FIX fxA;             // leading bearing
  FIX fxAB;            // advance minus trailing bearing
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;        // ink box relative to the character origin
  POINTQF ptqD;        // advance vector, 32.32
};

// String objects (STROBJ::flAccel).
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;   // the bounds of the characters' cells, device pixels
  GLYPHPOS* pgp;       // NULL: read the glyphs with STROBJ_bEnum
  LPWSTR pwszOrg;      // the characters; glyph indices with SO_GLYPHINDEX_TEXTOUT
};

// Font metrics in the face's design units, in the engine's layout. The
// dpwsz... fields are byte offsets from the start of the record to
// zero-terminated UTF-16 names stored after it (cjThis covers them).
#define FM_INFO_TECH_TRUETYPE 0x00000004
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_RETURNS_OUTLINES 0x00000200
#define FM_INFO_RETURNS_BITMAPS 0x00000400
#define FM_INFO_UNICODE_COMPLIANT 0x00000800
#define FM_INFO_RIGHT_HANDED 0x00001000
#define FM_INFO_CONSTANT_WIDTH 0x00004000
#define FM_INFO_FAMILY_EQUIV 0x00040000
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x04000000
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;   // "@" first for a vertical face
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  FLONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;     // the em height
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
  PVOID Align;
};
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 84 && sizeof(IFIMETRICS) == 224);

// Text drawing foreground/background mixes.
#define R2_COPYPEN 13

extern "C" {
// Fills `ppvGlyph` with the GLYPHDATA of the first of `cGlyph` glyphs
// (FO_GLYPHBITS: with its bitmap at the font's device resolution; FO_PATHOBJ is
// not offered and answers 0). Answers the glyphs handled (1), 0 on failure.
// The record stays valid until the next call on this font object.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The metrics of the face; NULL for a font object the engine did not make.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
// The transform from the face's design units to device pixels.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The face file's bytes (a whole collection when the face is a member of
// one) and their count; NULL when the font has no TrueType file. The bytes
// stay valid for the life of the process, past the font object's.
PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);

void STROBJ_vEnumStart(STROBJ* pstro);
// Hands out the next batch of glyph positions; FALSE when it is the last.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
DWORD STROBJ_dwGetCodePage(STROBJ* pstro);

// Draws the string's glyph bitmaps with `pboFore` into a bitmap surface,
// clipped by `pco`; `prclOpaque` is first filled with `pboOpaque`.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
}

// Builders the engine's callers (the printer DC, tests) use to make fonts and
// strings.
namespace mfp::ddi {

// A face realized for a device. `path` is a TrueType or OpenType file (a
// collection when `member` names one of its faces). `xform` maps design
// units to device pixels (y down). `flSim` adds FO_SIM_BOLD, FO_SIM_ITALIC
// or FO_VERT_FACE. `faceName` replaces the family name as the face name
// (NULL: the face's own family name; a vertical face gets "@" in front).
// `resolution` is the device's dots per inch.
//
// The transform is applied as x' = x eM11 + y eM21 + eDx,
// y' = x eM12 + y eM22 + eDy, with design y growing downward like device y:
// an upright face with an em of E pixels is eM11 = eM22 = E / unitsPerEm,
// and text turned 90 degrees counter-clockwise is eM12 = -E / unitsPerEm,
// eM21 = E / unitsPerEm. Simulated bold widens every advance by 1/32 em.
struct FontRequest {
  const char* path;
  ULONG member;
  XFORML xform;
  FLONG flSim;
  const WCHAR* faceName;
  LONG resolution;
};

// NULL with the last error set: ERROR_FILE_NOT_FOUND for a missing file,
// ERROR_INVALID_DATA for a file that is not an outline face,
// ERROR_INVALID_PARAMETER for a member the file lacks, a resolution below 1,
// or a transform that is not finite or makes the em larger than 32768
// device pixels either way.
FONTOBJ* CreateFont(const FontRequest& request);
void DeleteFont(FONTOBJ* pfo);

// The advance of each character along the baseline in device pixels, 28.4,
// as the font lays it out (no kerning). `glyphIndices`: `text` holds glyph
// indices, not characters. FALSE when the font object is not the engine's.
BOOL GetAdvances(FONTOBJ* pfo, const WCHAR* text, ULONG count, BOOL glyphIndices, POINTFIX* advances);

// A string of `count` characters at the given character origins (device
// pixels). `flAccel` adds SO_GLYPHINDEX_TEXTOUT (the text is glyph indices)
// and the placement flags. With `withBits`, each GLYPHPOS carries its glyph
// bitmap. `batch` limits how many glyphs each STROBJ_bEnum hands out (0: all
// at once), as the engine does for long strings. NULL when memory runs out.
STROBJ* CreateString(FONTOBJ* pfo, const WCHAR* text, ULONG count, const POINTL* origins, FLONG flAccel,
                     BOOL withBits, ULONG batch = 0);
void DeleteString(STROBJ* pstro);

}  // namespace mfp::ddi
