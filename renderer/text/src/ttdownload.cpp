// The TrueType way: the font's global tables go into the printer's font
// header, and each character is the glyph's outline data read from 'glyf'.
#include <cstring>

#include "text.h"

namespace {

constexpr ULONG kGlyphBufferTag = 0x62677874;  // "txgb" in a pool dump

// Class-1 character header: format, class, data size, left side bearing,
// advance width, glyph index.
constexpr ULONG kTTCharHeader = 10;
// The data size counts itself, the bearing, the advance and the glyph index
// along with the glyph data.
constexpr ULONG kTTCharSizeExtra = 8;
// The code composite components are sent with.
constexpr WORD kComponentCode = 0xFFFF;
// Composites nest no deeper in any real font; a deeper chain is malformed.
constexpr ULONG kMaxComponentDepth = 16;
// Components of one composite glyph taken at most.
constexpr ULONG kMaxComponents = 512;

// Format 0, portrait, symbol set 2, TrueType technology, variety 0; the
// character count follows.
constexpr BYTE kTTHeaderStart[] = {0x00, 0x00, 0x00, 0x02, 0x01, 0x00};
// Segment "GC" of size 6: format 0, default character 0xFFFF, no ranges.
constexpr BYTE kGCSegment[] = {0x47, 0x43, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
constexpr BYTE kNullSegment[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr ULONG kOffsetTableSize = 12;

bool ComponentSent(const FONTREC* pfr, WORD glyph) {
  for (ULONG i = 0; i < pfr->cComponents; ++i) {
    if (pfr->pwComponents[i] == glyph) return true;
  }
  return false;
}

bool AddComponent(FONTREC* pfr, WORD glyph) {
  if (pfr->cComponents == pfr->cComponentCapacity) {
    const ULONG capacity = pfr->cComponentCapacity + COMPONENT_LIST_GROW;
    auto* grown = static_cast<WORD*>(EngAllocMem(FL_ZERO_MEMORY, capacity * sizeof(WORD), kGlyphBufferTag));
    if (!grown) return false;
    if (pfr->pwComponents) {
      std::memcpy(grown, pfr->pwComponents, pfr->cComponents * sizeof(WORD));
      EngFreeMem(pfr->pwComponents);
    }
    pfr->pwComponents = grown;
    pfr->cComponentCapacity = capacity;
  }
  pfr->pwComponents[pfr->cComponents++] = glyph;
  return true;
}

void DropComponent(FONTREC* pfr, WORD glyph) {
  for (ULONG i = 0; i < pfr->cComponents; ++i) {
    if (pfr->pwComponents[i] == glyph) {
      pfr->pwComponents[i] = pfr->pwComponents[--pfr->cComponents];
      return;
    }
  }
}

// Sends glyph `glyph` with `code` and then the components of a composite
// not yet sent for the font. FALSE when something could not be sent.
BOOL PutGlyphTree(TEXTCALL* tc, WORD glyph, WORD code, ULONG depth, BOOL* sent) {
  BOOL empty = FALSE;
  *sent = FALSE;
  if (pclPutTTCharDown(tc, glyph, code, &empty) == 0) return empty;
  *sent = TRUE;
  ++tc->pdev->cDownloadedChars;
  const FONTREC* pfr = tc->pCurrent;
  ULONG offset = 0, length = 0;
  if (!LocateTTGlyph(&pfr->tt, pfr->cbFile, glyph, &offset, &length)) return FALSE;
  WORD components[kMaxComponents];
  const LONG n = TTGlyphComponents(pfr->pFile + offset, length, components, kMaxComponents);
  if (n < 0) return FALSE;
  if (n > 0 && depth >= kMaxComponentDepth) return FALSE;
  for (LONG i = 0; i < n; ++i) {
    if (ComponentSent(tc->pCurrent, components[i])) continue;
    // Marked before it is sent, so that a glyph that names itself ends.
    if (!AddComponent(tc->pCurrent, components[i])) return FALSE;
    BOOL componentSent = FALSE;
    if (!PutGlyphTree(tc, components[i], kComponentCode, depth + 1, &componentSent)) {
      DropComponent(tc->pCurrent, components[i]);
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

BOOL SendTTFontHeader(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace) {
  const ULONG cb = TTHeaderTablesSize(pfr->pFile, pfr->cbFile, pfr->tt.dwMemberOffset);
  if (cb == 0) return FALSE;
  auto* tables = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, cb, kGlyphBufferTag));
  if (!tables) return FALSE;
  if (!BuildTTHeaderTables(pfr->pFile, pfr->cbFile, pfr->tt.dwMemberOffset, tables, cb)) {
    EngFreeMem(tables);
    return FALSE;
  }
  NameFontRecord(pdev, pfr, face, cchFace);
  if (!EmitBeginFontHeader(pdev, pfr->abName, pfr->cbName, pxl::kFontFormatDefault)) {
    EngFreeMem(tables);
    return FALSE;
  }
  BYTE start[8];
  std::memcpy(start, kTTHeaderStart, sizeof kTTHeaderStart);
  TTPutWord(start + 6, pfr->tt.numGlyphs);
  EmitReadFontHeader(pdev, start, sizeof start);
  BYTE segment[6] = {'G', 'T'};
  TTPutLong(segment + 2, cb);
  EmitReadFontHeader(pdev, segment, sizeof segment);
  EmitReadFontHeader(pdev, tables, kOffsetTableSize);
  EmitReadFontHeader(pdev, tables + kOffsetTableSize, cb - kOffsetTableSize);
  EmitReadFontHeader(pdev, kGCSegment, sizeof kGCSegment);
  EmitReadFontHeader(pdev, kNullSegment, sizeof kNullSegment);
  EmitEndFontHeader(pdev);
  EngFreeMem(tables);
  pfr->bHeaderSent = TRUE;
  return TRUE;
}

ULONG pclPutTTCharDown(TEXTCALL* tc, WORD glyph, WORD code, BOOL* empty) {
  *empty = FALSE;
  const FONTREC* pfr = tc->pCurrent;
  ULONG offset = 0, length = 0;
  if (!pfr->pFile || !LocateTTGlyph(&pfr->tt, pfr->cbFile, glyph, &offset, &length)) return 0;
  if (length == 0) {
    *empty = TRUE;
    return 0;
  }
  if (length > 0xFFFF - kTTCharSizeExtra) return 0;
  const ULONG cb = kTTCharHeader + length;
  auto* data = static_cast<BYTE*>(EngAllocMem(0, cb, kGlyphBufferTag));
  if (!data) return 0;
  SHORT lsb = 0;
  WORD advance = 0;
  GetTTMetrics(&pfr->tt, glyph, &lsb, &advance);
  data[0] = 1;  // format
  data[1] = 1;  // class
  TTPutWord(data + 2, static_cast<WORD>(length + kTTCharSizeExtra));
  TTPutWord(data + 4, static_cast<WORD>(lsb));
  TTPutWord(data + 6, advance);
  TTPutWord(data + 8, glyph);
  std::memcpy(data + kTTCharHeader, pfr->pFile + offset, length);
  if (!tc->bCharOpen) {
    EmitBeginChar(tc->pdev, pfr->abName, pfr->cbName);
    tc->bCharOpen = TRUE;
  }
  EmitReadChar(tc->pdev, code, data, cb);
  EngFreeMem(data);
  return cb;
}

BOOL DwldTTFChar(TEXTCALL* tc, WORD code, BOOL glyphIndex, BOOL* sent, LONG* advance) {
  const WORD glyph = glyphIndex ? code : GetTTIndex(&tc->pCurrent->tt, code);
  SHORT lsb = 0;
  WORD aw = 0;
  GetTTMetrics(&tc->pCurrent->tt, glyph, &lsb, &aw);
  *advance = aw;
  return PutGlyphTree(tc, glyph, code, 0, sent);
}
