// Reading TrueType font files for download. Every read is bounded by the
// bytes of the file or of the copied table it comes from.
#include "ttfont.h"

#include <cstring>

#include "ddi/engine.h"

namespace {

constexpr ULONG kFontDataTag = 0x74667474;  // "ttft" in a pool dump

constexpr ULONG kTagTtcf = TTTag('t', 't', 'c', 'f');
constexpr ULONG kTagHead = TTTag('h', 'e', 'a', 'd');
constexpr ULONG kTagHhea = TTTag('h', 'h', 'e', 'a');
constexpr ULONG kTagMaxp = TTTag('m', 'a', 'x', 'p');
constexpr ULONG kTagCmap = TTTag('c', 'm', 'a', 'p');
constexpr ULONG kTagHmtx = TTTag('h', 'm', 't', 'x');
constexpr ULONG kTagLoca = TTTag('l', 'o', 'c', 'a');
constexpr ULONG kTagGlyf = TTTag('g', 'l', 'y', 'f');
constexpr ULONG kTagName = TTTag('n', 'a', 'm', 'e');
constexpr ULONG kTagGdir = TTTag('g', 'd', 'i', 'r');

// The tables the printer's font header carries, in directory order.
constexpr std::array<ULONG, 5> kHeaderTables = {TTTag('c', 'v', 't', ' '), TTTag('f', 'p', 'g', 'm'), kTagHead,
                                                kTagMaxp, TTTag('p', 'r', 'e', 'p')};

// Offset table: version, numTables, searchRange, entrySelector, rangeShift.
constexpr ULONG kOffsetTableSize = 12;
constexpr ULONG kDirEntrySize = 16;
// Offsets into 'head', 'hhea' and 'maxp'.
constexpr ULONG kHeadUnitsPerEm = 18;
constexpr ULONG kHeadIndexToLocFormat = 50;
constexpr ULONG kHeadMinSize = 54;
constexpr ULONG kHheaNumberOfHMetrics = 34;
constexpr ULONG kHheaMinSize = 36;
constexpr ULONG kMaxpNumGlyphs = 4;
constexpr ULONG kMaxpMinSize = 6;

constexpr WORD kPlatformWindows = 3;
constexpr WORD kEncodingSymbol = 0;
constexpr WORD kEncodingUnicode = 1;
constexpr WORD kEncodingPrc = 3;
constexpr WORD kEncodingBig5 = 4;
constexpr WORD kNameIdFullName = 4;

// Component flags of composite glyphs.
constexpr WORD ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr WORD WE_HAVE_A_SCALE = 0x0008;
constexpr WORD MORE_COMPONENTS = 0x0020;
constexpr WORD WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr WORD WE_HAVE_A_TWO_BY_TWO = 0x0080;

ULONG Padded(ULONG cb) { return (cb + 3) & ~3u; }

// The number of tables of the face at `member`, 0 when its directory does
// not lie inside the file.
ULONG TableCount(const BYTE* file, ULONG cbFile, ULONG member) {
  if (!file || !TTFits(cbFile, member, kOffsetTableSize)) return 0;
  const ULONG n = TTWord(file + member + 4);
  return TTFits(cbFile, member + kOffsetTableSize, n * kDirEntrySize) ? n : 0;
}

// TRUE when the face's 'name' table holds a platform-3 full name equal to
// `face`.
bool FullNameIs(const BYTE* file, ULONG cbFile, ULONG member, const WCHAR* face, ULONG cchFace) {
  ULONG off = 0, len = 0;
  if (!FindTTTable(file, cbFile, member, kTagName, &off, &len) || len < 6) return false;
  const BYTE* name = file + off;
  const ULONG count = TTWord(name + 2);
  const ULONG strings = TTWord(name + 4);
  for (ULONG i = 0; i < count; ++i) {
    const ULONG rec = 6 + 12 * i;
    if (!TTFits(len, rec, 12)) return false;
    const BYTE* r = name + rec;
    if (TTWord(r) != kPlatformWindows || TTWord(r + 6) != kNameIdFullName) continue;
    const ULONG cb = TTWord(r + 8);
    const ULONG at = strings + TTWord(r + 10);
    if (!TTFits(len, at, cb) || cb != 2 * cchFace) continue;
    bool same = true;
    for (ULONG k = 0; same && k < cchFace; ++k) same = TTWord(name + at + 2 * k) == face[k];
    if (same) return true;
  }
  return false;
}

BYTE* CopyTable(const BYTE* file, ULONG off, ULONG len) {
  auto* copy = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, len, kFontDataTag));
  if (copy) std::memcpy(copy, file + off, len);
  return copy;
}

// Chooses the first platform-3 subtable of the copied 'cmap'.
void ChooseSubtable(TTTABLES* t) {
  const BYTE* cmap = t->pCmap;
  if (t->cbCmap < 4) return;
  const ULONG count = TTWord(cmap + 2);
  for (ULONG i = 0; i < count && TTFits(t->cbCmap, 4 + 8 * i, 8); ++i) {
    const BYTE* rec = cmap + 4 + 8 * i;
    if (TTWord(rec) != kPlatformWindows) continue;
    const ULONG at = TTLong(rec + 4);
    // A subtable must at least show its format and length.
    if (at == 0 || !TTFits(t->cbCmap, at, 4)) return;
    t->dwSubtable = at;
    t->wCmapFormat = TTWord(cmap + at);
    t->wCmapEncoding = TTWord(rec + 2);
    t->bUnicode = t->wCmapEncoding == kEncodingUnicode;
    return;
  }
}

// Reads the 16-bit value at `at` of the cmap; `ok` turns false when it is not
// inside the table.
WORD CmapWord(const TTTABLES* t, ULONG at, bool* ok) {
  if (!TTFits(t->cbCmap, at, 2)) {
    *ok = false;
    return 0;
  }
  return TTWord(t->pCmap + at);
}

WORD LookupFormat0(const TTTABLES* t, ULONG code) {
  if (code > 255 || !TTFits(t->cbCmap, t->dwSubtable + 6 + code, 1)) return 0;
  return t->pCmap[t->dwSubtable + 6 + code];
}

// High-byte mapping: a high byte whose key is 0 is a one-byte code of
// sub-header 0; others select their sub-header for the low byte.
WORD LookupFormat2(const TTTABLES* t, ULONG code) {
  bool ok = true;
  const ULONG base = t->dwSubtable;
  const ULONG high = code >> 8, low = code & 0xFF;
  const ULONG key = CmapWord(t, base + 6 + 2 * (high == 0 ? low : high), &ok);
  // A one-byte code must use sub-header 0 (any other key makes it the first
  // byte of a two-byte code); a two-byte code must not.
  if (!ok || (high == 0) != (key == 0)) return 0;
  const ULONG byte = low;
  const ULONG sub = base + 6 + 512 + (key & ~7u);
  const ULONG first = CmapWord(t, sub, &ok);
  const ULONG count = CmapWord(t, sub + 2, &ok);
  const WORD delta = CmapWord(t, sub + 4, &ok);
  const ULONG rangeOffset = CmapWord(t, sub + 6, &ok);
  if (!ok || byte < first || byte - first >= count) return 0;
  const WORD g = CmapWord(t, sub + 6 + rangeOffset + 2 * (byte - first), &ok);
  if (!ok || g == 0) return 0;
  return static_cast<WORD>(g + delta);
}

WORD LookupFormat4(const TTTABLES* t, ULONG code) {
  bool ok = true;
  const ULONG base = t->dwSubtable;
  const ULONG segX2 = CmapWord(t, base + 6, &ok);
  if (!ok || segX2 < 2) return 0;
  const ULONG ends = base + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
  for (ULONG s = 0; s < segX2; s += 2) {
    const ULONG end = CmapWord(t, ends + s, &ok);
    if (!ok) return 0;
    if (end < code) continue;
    const ULONG start = CmapWord(t, starts + s, &ok);
    const WORD delta = CmapWord(t, deltas + s, &ok);
    const ULONG range = CmapWord(t, ranges + s, &ok);
    if (!ok || start > code) return 0;
    if (range == 0) return static_cast<WORD>(code + delta);
    const WORD g = CmapWord(t, ranges + s + range + 2 * (code - start), &ok);
    if (!ok || g == 0) return 0;
    return static_cast<WORD>(g + delta);
  }
  return 0;
}

WORD LookupFormat6(const TTTABLES* t, ULONG code) {
  bool ok = true;
  const ULONG first = CmapWord(t, t->dwSubtable + 6, &ok);
  const ULONG count = CmapWord(t, t->dwSubtable + 8, &ok);
  if (!ok || code < first || code - first >= count) return 0;
  const WORD g = CmapWord(t, t->dwSubtable + 10 + 2 * (code - first), &ok);
  return ok ? g : 0;
}

}  // namespace

BOOL FindTTTable(const BYTE* file, ULONG cbFile, ULONG memberOffset, ULONG tag, ULONG* offset, ULONG* length) {
  const ULONG n = TableCount(file, cbFile, memberOffset);
  for (ULONG i = 0; i < n; ++i) {
    const BYTE* e = file + memberOffset + kOffsetTableSize + kDirEntrySize * i;
    if (TTLong(e) != tag) continue;
    const ULONG off = TTLong(e + 8), len = TTLong(e + 12);
    if (!TTFits(cbFile, off, len)) return FALSE;
    *offset = off;
    *length = len;
    return TRUE;
  }
  return FALSE;
}

BOOL ChooseTTFace(const BYTE* file, ULONG cbFile, const WCHAR* faceName, ULONG cchFace, ULONG* memberOffset) {
  if (!file || cbFile < 4) return FALSE;
  if (TTLong(file) != kTagTtcf) {
    *memberOffset = 0;
    return TableCount(file, cbFile, 0) > 0;
  }
  if (cbFile < 12) return FALSE;
  const ULONG members = TTLong(file + 8);
  bool found = false;
  ULONG last = 0;
  for (ULONG i = 0; i < members && TTFits(cbFile, 12 + 4 * i, 4); ++i) {
    const ULONG at = TTLong(file + 12 + 4 * i);
    if (TableCount(file, cbFile, at) == 0) continue;
    if (faceName && FullNameIs(file, cbFile, at, faceName, cchFace)) {
      *memberOffset = at;
      return TRUE;
    }
    last = at;
    found = true;
  }
  if (found) *memberOffset = last;
  return found;
}

BOOL LoadTTTables(const BYTE* file, ULONG cbFile, ULONG memberOffset, TTTABLES* t) {
  std::memset(t, 0, sizeof *t);
  t->dwMemberOffset = memberOffset;
  ULONG off = 0, len = 0;
  if (!FindTTTable(file, cbFile, memberOffset, kTagHead, &off, &len) || len < kHeadMinSize) return FALSE;
  t->unitsPerEm = TTWord(file + off + kHeadUnitsPerEm);
  t->indexToLocFormat = TTShort(file + off + kHeadIndexToLocFormat);
  if (!FindTTTable(file, cbFile, memberOffset, kTagHhea, &off, &len) || len < kHheaMinSize) return FALSE;
  t->numberOfHMetrics = TTWord(file + off + kHheaNumberOfHMetrics);
  if (!FindTTTable(file, cbFile, memberOffset, kTagMaxp, &off, &len) || len < kMaxpMinSize) return FALSE;
  t->numGlyphs = TTWord(file + off + kMaxpNumGlyphs);
  if (FindTTTable(file, cbFile, memberOffset, kTagGlyf, &off, &len)) {
    t->dwGlyfOffset = off;
    t->cbGlyf = len;
  }
  struct Wanted {
    ULONG tag;
    BYTE** copy;
    ULONG* size;
  };
  const Wanted wanted[] = {{kTagCmap, &t->pCmap, &t->cbCmap}, {kTagHmtx, &t->pHmtx, &t->cbHmtx},
                           {kTagLoca, &t->pLoca, &t->cbLoca}};
  for (const Wanted& w : wanted) {
    if (!FindTTTable(file, cbFile, memberOffset, w.tag, &off, &len) || len == 0 ||
        !(*w.copy = CopyTable(file, off, len))) {
      FreeTTTables(t);
      return FALSE;
    }
    *w.size = len;
  }
  // A metrics count beyond the table would read past it: keep what is there.
  if (t->numberOfHMetrics > t->cbHmtx / 4) t->numberOfHMetrics = static_cast<WORD>(t->cbHmtx / 4);
  ChooseSubtable(t);
  return TRUE;
}

void FreeTTTables(TTTABLES* t) {
  for (BYTE* p : {t->pCmap, t->pHmtx, t->pLoca}) {
    if (p) EngFreeMem(p);
  }
  std::memset(t, 0, sizeof *t);
}

WORD GetTTIndex(const TTTABLES* t, WORD wc) {
  if (!t->dwSubtable) return 0;
  ULONG code = wc;
  if ((t->wCmapEncoding == kEncodingPrc || t->wCmapEncoding == kEncodingBig5) && code >= 256) {
    char mb[2] = {};
    ULONG written = 0;
    const WCHAR wide = static_cast<WCHAR>(wc);
    EngUnicodeToMultiByteN(mb, sizeof mb, &written, &wide, sizeof wide);
    const auto b0 = static_cast<BYTE>(mb[0]), b1 = static_cast<BYTE>(mb[1]);
    code = written == 2 ? (static_cast<ULONG>(b0) << 8) | b1 : written == 1 ? b0 : 0;
  }
  if (t->bUnicode) {
    if (code < 256) code = g_awCodePage[code];
    if (code == 0) return 0;
  } else if (t->wCmapEncoding == kEncodingSymbol) {
    if (code >= 256) {
      ULONG byte = 0;
      for (ULONG i = 255; i > 0 && byte == 0; --i) {
        if (g_awCodePage[i] == code) byte = i;
      }
      if (byte == 0) return 0;
      code = byte;
    }
    // Symbol fonts map their characters at a high-byte page (usually
    // 0xF000): the one the first segment starts in.
    if (t->wCmapFormat == 4) {
      bool ok = true;
      const ULONG segX2 = CmapWord(t, t->dwSubtable + 6, &ok);
      const WORD firstStart = CmapWord(t, t->dwSubtable + 16 + segX2, &ok);
      if (ok) code |= firstStart & 0xFF00u;
    }
  }
  switch (t->wCmapFormat) {
    case 0: return LookupFormat0(t, code);
    case 2: return LookupFormat2(t, code);
    case 4: return LookupFormat4(t, code);
    case 6: return LookupFormat6(t, code);
    default: return 0;
  }
}

ULONG TTChecksum(const BYTE* data, ULONG cb) {
  ULONG sum = 0;
  ULONG i = 0;
  for (; i + 4 <= cb; i += 4) sum += TTLong(data + i);
  if (i < cb) {
    BYTE last[4] = {};
    std::memcpy(last, data + i, cb - i);
    sum += TTLong(last);
  }
  return sum;
}

ULONG TTHeaderTablesSize(const BYTE* file, ULONG cbFile, ULONG memberOffset) {
  if (TableCount(file, cbFile, memberOffset) == 0) return 0;
  ULONG count = 1;  // 'gdir'
  ULONG total = 0;
  for (ULONG tag : kHeaderTables) {
    ULONG off, len;
    if (!FindTTTable(file, cbFile, memberOffset, tag, &off, &len)) continue;
    ++count;
    // Each table lies inside the file, so the sum stays below 2^32 for any
    // file the engine can hand over; check anyway.
    if (Padded(len) < len || total + Padded(len) < total) return 0;
    total += Padded(len);
  }
  const ULONG head = kOffsetTableSize + kDirEntrySize * count;
  return total + head < total ? 0 : total + head;
}

BOOL BuildTTHeaderTables(const BYTE* file, ULONG cbFile, ULONG memberOffset, BYTE* out, ULONG cbOut) {
  const ULONG size = TTHeaderTablesSize(file, cbFile, memberOffset);
  if (size == 0 || size != cbOut || !out) return FALSE;
  std::memset(out, 0, cbOut);
  struct Found {
    ULONG tag, off, len;
  };
  std::array<Found, kHeaderTables.size()> found{};
  ULONG n = 0;
  for (ULONG tag : kHeaderTables) {
    ULONG off, len;
    if (FindTTTable(file, cbFile, memberOffset, tag, &off, &len)) found[n++] = {tag, off, len};
  }
  const ULONG count = n + 1;
  ULONG range = 1, selector = 0;
  while (range * 2 <= count) {
    range *= 2;
    ++selector;
  }
  TTPutLong(out, 0x00010000);
  TTPutWord(out + 4, static_cast<WORD>(count));
  TTPutWord(out + 6, static_cast<WORD>(16 * range));
  TTPutWord(out + 8, static_cast<WORD>(selector));
  TTPutWord(out + 10, static_cast<WORD>(16 * count - 16 * range));
  BYTE* dir = out + kOffsetTableSize;
  TTPutLong(dir, kTagGdir);  // checksum, offset and length stay 0
  ULONG at = kOffsetTableSize + kDirEntrySize * count;
  for (ULONG i = 0; i < n; ++i) {
    BYTE* e = dir + kDirEntrySize * (i + 1);
    const Found& f = found[i];
    TTPutLong(e, f.tag);
    TTPutLong(e + 4, TTChecksum(file + f.off, f.len));
    TTPutLong(e + 8, at);
    TTPutLong(e + 12, f.len);
    std::memcpy(out + at, file + f.off, f.len);
    at += Padded(f.len);
  }
  return TRUE;
}

BOOL LocateTTGlyph(const TTTABLES* t, ULONG cbFile, WORD glyph, ULONG* offset, ULONG* length) {
  ULONG start, end;
  if (t->indexToLocFormat == 0) {
    if (!TTFits(t->cbLoca, 2 * static_cast<ULONG>(glyph), 4)) return FALSE;
    start = 2 * static_cast<ULONG>(TTWord(t->pLoca + 2 * glyph));
    end = 2 * static_cast<ULONG>(TTWord(t->pLoca + 2 * glyph + 2));
  } else {
    if (!TTFits(t->cbLoca, 4 * static_cast<ULONG>(glyph), 8)) return FALSE;
    start = TTLong(t->pLoca + 4 * glyph);
    end = TTLong(t->pLoca + 4 * glyph + 4);
  }
  if (end < start) return FALSE;
  if (end == start) {
    *offset = t->dwGlyfOffset;
    *length = 0;
    return TRUE;
  }
  // 'glyf' was inside the file when the tables were loaded; the file handed
  // over now may be another copy, so check against its size again.
  if (!TTFits(t->cbGlyf, start, end - start) || !TTFits(cbFile, t->dwGlyfOffset, t->cbGlyf)) return FALSE;
  *offset = t->dwGlyfOffset + start;
  *length = end - start;
  return TRUE;
}

void GetTTMetrics(const TTTABLES* t, WORD glyph, SHORT* lsb, WORD* advance) {
  *lsb = 0;
  *advance = 0;
  if (t->numberOfHMetrics == 0) return;
  if (glyph < t->numberOfHMetrics) {
    *advance = TTWord(t->pHmtx + 4 * glyph);
    *lsb = TTShort(t->pHmtx + 4 * glyph + 2);
  } else {
    // Glyphs past the full metrics share the last advance; their bearings
    // follow the full metrics, one 16-bit value each, where the table holds
    // them. A bearing of 0 would move the glyph to its origin on the page.
    *advance = TTWord(t->pHmtx + 4 * (t->numberOfHMetrics - 1));
    const ULONG at = 4 * static_cast<ULONG>(t->numberOfHMetrics) + 2 * static_cast<ULONG>(glyph - t->numberOfHMetrics);
    if (TTFits(t->cbHmtx, at, 2)) *lsb = TTShort(t->pHmtx + at);
  }
}

LONG TTGlyphComponents(const BYTE* glyph, ULONG cbGlyph, WORD* components, ULONG max) {
  if (cbGlyph < 10) return cbGlyph == 0 ? 0 : -1;
  if (TTShort(glyph) >= 0) return 0;
  ULONG at = 10;
  ULONG n = 0;
  WORD flags;
  do {
    if (!TTFits(cbGlyph, at, 4) || n >= max) return -1;
    flags = TTWord(glyph + at);
    components[n++] = TTWord(glyph + at + 2);
    at += 4 + ((flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2);
    if (flags & WE_HAVE_A_SCALE) at += 2;
    else if (flags & WE_HAVE_AN_X_AND_Y_SCALE) at += 4;
    else if (flags & WE_HAVE_A_TWO_BY_TWO) at += 8;
    if (at > cbGlyph) return -1;
  } while (flags & MORE_COMPONENTS);
  return static_cast<LONG>(n);
}
