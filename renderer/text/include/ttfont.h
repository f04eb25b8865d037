// TrueType font files as the renderer reads them for download: the choice of
// a face in a collection, the tables kept per font, the character-to-glyph
// lookup through the cmap, the global tables of the printer's font header,
// and the location and metrics of single glyphs.
//
// A font file is outside input. Every offset and length read from it is
// checked against the bytes at hand before use; a check that fails makes the
// function answer its failure value, never read past the end.
#pragma once

#include <array>

#include "win/types.h"

// Big-endian reads of font data. The caller has checked the bytes exist.
inline WORD TTWord(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
inline SHORT TTShort(const BYTE* p) { return static_cast<SHORT>(TTWord(p)); }
inline ULONG TTLong(const BYTE* p) {
  return (static_cast<ULONG>(p[0]) << 24) | (static_cast<ULONG>(p[1]) << 16) | (static_cast<ULONG>(p[2]) << 8) | p[3];
}
inline void TTPutWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
inline void TTPutLong(BYTE* p, ULONG v) {
  TTPutWord(p, static_cast<WORD>(v >> 16));
  TTPutWord(p + 2, static_cast<WORD>(v));
}
// TRUE when `len` bytes at `off` lie inside `size` bytes.
inline bool TTFits(ULONG size, ULONG off, ULONG len) { return off <= size && len <= size - off; }

constexpr ULONG TTTag(char a, char b, char c, char d) {
  return (static_cast<ULONG>(static_cast<BYTE>(a)) << 24) | (static_cast<ULONG>(static_cast<BYTE>(b)) << 16) |
         (static_cast<ULONG>(static_cast<BYTE>(c)) << 8) | static_cast<BYTE>(d);
}

// The tables of one face kept while its font is in use: numbers from
// 'head', 'hhea' and 'maxp', and copies of 'cmap', 'hmtx' and 'loca' (zero-
// filled pool blocks). 'glyf' stays in the file and is found by its place.
struct TTTABLES {
  ULONG dwMemberOffset;     // the face's offset table in the file
  WORD unitsPerEm;
  SHORT indexToLocFormat;   // 0: 16-bit offsets halved, 1: 32-bit offsets
  WORD numberOfHMetrics;    // never more than the copied 'hmtx' holds
  WORD numGlyphs;
  BYTE* pCmap;
  ULONG cbCmap;
  BYTE* pHmtx;
  ULONG cbHmtx;
  BYTE* pLoca;
  ULONG cbLoca;
  ULONG dwGlyfOffset;       // in the file; cbGlyf 0 when there is none
  ULONG cbGlyf;
  // The cmap subtable chosen: the first of platform 3 (dwSubtable is its
  // offset in pCmap, 0 when the font has none).
  ULONG dwSubtable;
  WORD wCmapFormat;
  WORD wCmapEncoding;
  BOOL bUnicode;            // encoding 1
};

// The face's offset table in `file`: 0 for a single font; in a collection
// ('ttcf') the member whose 'name' table has a platform-3 full name (name id
// 4) equal to `faceName` (`cchFace` characters), else the last member.
// FALSE when the file is neither or has no usable member.
BOOL ChooseTTFace(const BYTE* file, ULONG cbFile, const WCHAR* faceName, ULONG cchFace, ULONG* memberOffset);

// Finds table `tag` of the face at `memberOffset`; FALSE when it is missing
// or does not lie inside the file.
BOOL FindTTTable(const BYTE* file, ULONG cbFile, ULONG memberOffset, ULONG tag, ULONG* offset, ULONG* length);

// Loads the tables of the face at `memberOffset` into `t` (zero-filled
// first). FALSE, with nothing kept, when 'head', 'hhea' or 'maxp' is missing
// or short, when 'cmap', 'hmtx' or 'loca' is missing or empty, or when memory
// runs out.
BOOL LoadTTTables(const BYTE* file, ULONG cbFile, ULONG memberOffset, TTTABLES* t);
void FreeTTTables(TTTABLES* t);

// The code-page table: ANSI code to Unicode for fonts with a Unicode cmap.
// Identity but for 127 to 159 (Windows code page 1252, undefined codes 0)
// and 183.
constexpr std::array<WORD, 256> MakeCodePage() {
  std::array<WORD, 256> table{};
  for (ULONG i = 0; i < 256; ++i) table[i] = static_cast<WORD>(i);
  constexpr WORD kHigh[33] = {0,      0,      0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                              0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D,
                              0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};
  for (ULONG i = 0; i < 33; ++i) table[127 + i] = kHigh[i];
  table[183] = 0x2219;
  return table;
}
inline constexpr std::array<WORD, 256> g_awCodePage = MakeCodePage();
static_assert(g_awCodePage[65] == 65 && g_awCodePage[128] == 0 && g_awCodePage[130] == 0x201A &&
              g_awCodePage[159] == 0x0178 && g_awCodePage[160] == 160 && g_awCodePage[183] == 0x2219);

// The glyph index of character `code`; 0 for codes the cmap does not map.
WORD GetTTIndex(const TTTABLES* t, WORD code);

// The global tables of the printer's font header: the "GT" segment's
// contents (offset table, directory with an empty 'gdir' entry first, then
// 'cvt ', 'fpgm', 'head', 'maxp' and 'prep' where present, each padded to 4
// bytes). TTHeaderTablesSize answers the byte count (0 when the face cannot
// be read); BuildTTHeaderTables fills `out` of that size and answers TRUE.
ULONG TTHeaderTablesSize(const BYTE* file, ULONG cbFile, ULONG memberOffset);
BOOL BuildTTHeaderTables(const BYTE* file, ULONG cbFile, ULONG memberOffset, BYTE* out, ULONG cbOut);
// The sum of big-endian 32-bit words over `cb` bytes padded with zeros to 4.
ULONG TTChecksum(const BYTE* data, ULONG cb);

// Where glyph `glyph` lies in the file: through 'loca' into 'glyf'. FALSE
// when the glyph or its data is outside the tables; a glyph without
// outline answers TRUE with length 0.
BOOL LocateTTGlyph(const TTTABLES* t, ULONG cbFile, WORD glyph, ULONG* offset, ULONG* length);
// Left side bearing and advance width from 'hmtx'; past numberOfHMetrics
// the last advance and the glyph's bearing from the bearings that follow
// (0 when the table ends before it).
void GetTTMetrics(const TTTABLES* t, WORD glyph, SHORT* lsb, WORD* advance);

// The component glyphs of a composite glyph (negative contour count), walked
// by the component flags. Answers the number of components stored in
// `components` (room for `max`), or -1 when the records run past the glyph's
// data or there are more than `max`. A simple glyph answers 0.
LONG TTGlyphComponents(const BYTE* glyph, ULONG cbGlyph, WORD* components, ULONG max);
