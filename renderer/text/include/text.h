// Text output and font download: the records of the fonts downloaded into
// the printer during a job, the state of one DrvTextOut call, and the
// functions the text modules share.
#pragma once

#include "ddi/text.h"
#include "emit.h"
#include "ttfont.h"

// Character-slot block: which codes a printer font holds. Codes below 256
// sit in the slot of the same number in a font's first block; other codes
// take the first free slot of the blocks after it. Code 0 marks a free slot.
constexpr ULONG SLOTS_PER_BLOCK = 256;
struct CHARSLOTS {
  CHARSLOTS* pNext;
  WORD awCode[SLOTS_PER_BLOCK];
  LONG alAdvance[SLOTS_PER_BLOCK];  // bitmap: device pixels; TrueType: design units
};

// The component glyphs sent for a TrueType font grow by this many at a time.
constexpr ULONG COMPONENT_LIST_GROW = 1024;

// One engine font instance downloaded as one printer font. Records are
// zero-filled pool blocks chained from DEVDATA::pFontList; they outlive a
// device reset, so they never live in a device's private heap.
struct FONTREC {
  FONTREC* pNext;
  ULONG_PTR key;          // bitmap: FONTOBJ::iUniq; TrueType: FONTOBJ::iTTUniq
  BOOL bTrueType;
  BOOL bGlyphIndex;       // the text comes as glyph indices, not character codes
  DWORD dwFontNumber;     // 0 until the font header has been sent
  BYTE abName[PXL_FONT_NAME_MAX];
  ULONG cbName;
  BOOL bHeaderSent;
  const BYTE* pFile;      // the face file as handed over by the latest call
  ULONG cbFile;
  TTTABLES tt;
  CHARSLOTS* pSlots;      // first block; NULL until a character arrives
  BOOL bCodeZeroSent;     // code 0 is downloaded (its slot alone reads as free)
  WORD* pwComponents;     // component glyphs sent
  ULONG cComponents;
  ULONG cComponentCapacity;
};

// Characters downloaded since the last removal beyond which the next
// DrvTextOut removes every font first.
constexpr ULONG MAX_DOWNLOADED_CHARS = 1024;

// The text working arrays hold one batch of this many characters: codes, x
// advances and y advances, 6 bytes each, 8196 bytes in all.
constexpr ULONG TEXT_BATCH_MAX = 1366;

// The state of one DrvTextOut call.
struct TEXTCALL {
  DEVDATA* pdev;
  FONTOBJ* pfo;
  FONTREC* pfr;           // the call's font record
  FONTREC* pCurrent;      // the printer font the pending characters use
  BOOL bTrueType;
  BOOL bCharOpen;         // a BeginChar waits for its EndChar
  double dCharSize;       // device pixels
  SHORT sAngle;           // TrueType way
  FLOAT eScaleX;          // TrueType way: horizontal scale
  LONG cBoldPasses;       // bitmap way
  POINTL ptlDir;          // bitmap way: one pass's step along the text
  ULONG cPending;
  POINTL ptlFirst;        // origin of the first pending character
  // The pending characters: codes and the advance to the next one.
  WORD awCodes[TEXT_BATCH_MAX];
  SHORT asDx[TEXT_BATCH_MAX];
  SHORT asDy[TEXT_BATCH_MAX];
};

// Font records (fonts.cpp).
// The record of `key` for the way asked, or a new zero-filled one chained at
// the head of the list; NULL when memory runs out.
FONTREC* FindFontRecord(DEVDATA* pdev, ULONG_PTR key, BOOL trueType, BOOL glyphIndex, BOOL* created);
// Unchains and frees one record with its tables, slots and component list.
void FreeFontRecord(DEVDATA* pdev, FONTREC* pfr);
// Gives the record the next font number and its name from `face`
// (`cchFace` characters): the face in ANSI followed by ":" and the number.
void NameFontRecord(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace);
// The slot of `code`: *done tells whether the font already holds it. NULL
// when a new slot block cannot be allocated.
WORD* FindCharSlot(FONTREC* pfr, WORD code, BOOL* done);
// Marks a slot as holding `code` with its advance.
void FillCharSlot(FONTREC* pfr, WORD* slot, WORD code, LONG advance);
// Writes RemoveFont for every font and frees all records; the counter of
// downloaded characters restarts.
void RemoveAllFonts(DEVDATA* pdev);

// The bitmap way (bitmapfont.cpp). The font headers of both ways first give
// the record its number and name from `face` (NameFontRecord); FALSE, with
// nothing sent and no number used, when the header cannot be built.
BOOL SendBitmapFontHeader(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace);
// Downloads the glyph bitmap of one character. *sent tells whether anything
// went out (an empty bitmap sends nothing); each character sent counts in
// DEVDATA::cDownloadedChars. FALSE when the glyph cannot be had or memory
// runs out.
BOOL DwldBitmapChar(TEXTCALL* tc, WORD code, const GLYPHPOS& gp, BOOL* sent, LONG* advance);

// The TrueType way (ttdownload.cpp).
BOOL SendTTFontHeader(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace);
// Downloads one character: its glyph (the code itself for glyph-index text,
// else GetTTIndex of the code) and then the components not yet sent for the
// font, with code 0xFFFF. Every glyph sent counts. *sent tells whether the
// character's own glyph went out (an empty glyph sends nothing). FALSE when
// the glyph or one of its components could not be sent.
BOOL DwldTTFChar(TEXTCALL* tc, WORD code, BOOL glyphIndex, BOOL* sent, LONG* advance);
// Reads glyph `glyph` from the font file and sends it with `code`, opening a
// BeginChar when none is open; answers its data length, 0 on failure or for
// an empty glyph (*empty tells which).
ULONG pclPutTTCharDown(TEXTCALL* tc, WORD glyph, WORD code, BOOL* empty);

// Sends the pending characters (textbuffer.cpp): font selection, then Text.
// `allPasses` FALSE sends a single pass of simulated bold.
void DumpTextBuffer(TEXTCALL* tc, BOOL allPasses);
