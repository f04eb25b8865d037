// Bookkeeping of fonts downloaded into the printer during a job: the font
// records, their names and character slots, and their removal.
#include <cstdio>
#include <cstring>

#include "renderer.h"
#include "text.h"

namespace {

constexpr ULONG kFontRecordTag = 0x63726674;  // "tfrc" in a pool dump
// The face part of a font name, before ":" and the number.
constexpr ULONG kMaxFaceChars = 79;

bool NumberInUse(const DEVDATA* pdev, DWORD number) {
  for (const FONTREC* p = pdev->pFontList; p; p = p->pNext) {
    if (p->dwFontNumber == number) return true;
  }
  return false;
}

CHARSLOTS* NewSlotBlock() {
  return static_cast<CHARSLOTS*>(EngAllocMem(FL_ZERO_MEMORY, sizeof(CHARSLOTS), kFontRecordTag));
}

}  // namespace

FONTREC* FindFontRecord(DEVDATA* pdev, ULONG_PTR key, BOOL trueType, BOOL glyphIndex, BOOL* created) {
  *created = FALSE;
  for (FONTREC* p = pdev->pFontList; p; p = p->pNext) {
    if (p->key == key && p->bTrueType == trueType && p->bGlyphIndex == glyphIndex) return p;
  }
  auto* pfr = static_cast<FONTREC*>(EngAllocMem(FL_ZERO_MEMORY, sizeof(FONTREC), kFontRecordTag));
  if (!pfr) return nullptr;
  pfr->key = key;
  pfr->bTrueType = trueType;
  pfr->bGlyphIndex = glyphIndex;
  pfr->pNext = pdev->pFontList;
  pdev->pFontList = pfr;
  *created = TRUE;
  return pfr;
}

void FreeFontRecord(DEVDATA* pdev, FONTREC* pfr) {
  for (FONTREC** link = &pdev->pFontList; *link; link = &(*link)->pNext) {
    if (*link == pfr) {
      *link = pfr->pNext;
      break;
    }
  }
  FreeTTTables(&pfr->tt);
  for (CHARSLOTS* b = pfr->pSlots; b;) {
    CHARSLOTS* next = b->pNext;
    EngFreeMem(b);
    b = next;
  }
  if (pfr->pwComponents) EngFreeMem(pfr->pwComponents);
  EngFreeMem(pfr);
}

void NameFontRecord(DEVDATA* pdev, FONTREC* pfr, const WCHAR* face, ULONG cchFace) {
  // A device reset hands the fonts to a device whose counter starts afresh;
  // a number still held by a font of the job is passed over so that no two
  // fonts share a name.
  do {
    ++pdev->gs.wFontNumber;
  } while (NumberInUse(pdev, pdev->gs.wFontNumber) || pdev->gs.wFontNumber == 0);
  pfr->dwFontNumber = pdev->gs.wFontNumber;
  char number[16];
  const int cchNumber = std::snprintf(number, sizeof number, ":%lu", static_cast<unsigned long>(pfr->dwFontNumber));
  // The printer takes names of at most 64 bytes, and the number must survive
  // to keep the name unique, so a long face name gives way.
  ULONG room = PXL_FONT_NAME_MAX - static_cast<ULONG>(cchNumber);
  if (room > kMaxFaceChars) room = kMaxFaceChars;
  char ansi[kMaxFaceChars] = {};
  ULONG written = 0;
  if (face && cchFace) EngUnicodeToMultiByteN(ansi, room, &written, face, cchFace * sizeof(WCHAR));
  if (written > room) written = room;
  std::memcpy(pfr->abName, ansi, written);
  std::memcpy(pfr->abName + written, number, static_cast<ULONG>(cchNumber));
  pfr->cbName = written + static_cast<ULONG>(cchNumber);
}

WORD* FindCharSlot(FONTREC* pfr, WORD code, BOOL* done) {
  *done = FALSE;
  if (!pfr->pSlots && !(pfr->pSlots = NewSlotBlock())) return nullptr;
  if (code < SLOTS_PER_BLOCK) {
    WORD* slot = &pfr->pSlots->awCode[code];
    // A zero slot reads as free, so code 0 keeps its own mark.
    *done = code == 0 ? pfr->bCodeZeroSent : *slot == code;
    return slot;
  }
  WORD* free = nullptr;
  CHARSLOTS* last = pfr->pSlots;
  for (CHARSLOTS* b = pfr->pSlots->pNext; b; b = b->pNext) {
    for (WORD& s : b->awCode) {
      if (s == code) {
        *done = TRUE;
        return &s;
      }
      if (s == 0 && !free) free = &s;
    }
    last = b;
  }
  if (free) return free;
  CHARSLOTS* block = NewSlotBlock();
  if (!block) return nullptr;
  last->pNext = block;
  return &block->awCode[0];
}

void FillCharSlot(FONTREC* pfr, WORD* slot, WORD code, LONG advance) {
  *slot = code;
  if (code == 0) pfr->bCodeZeroSent = TRUE;
  for (CHARSLOTS* b = pfr->pSlots; b; b = b->pNext) {
    if (slot >= b->awCode && slot < b->awCode + SLOTS_PER_BLOCK) {
      b->alAdvance[slot - b->awCode] = advance;
      return;
    }
  }
}

void WriteRemoveFonts(DEVDATA* pdev) {
  for (const FONTREC* p = pdev->pFontList; p; p = p->pNext) {
    if (p->bHeaderSent) EmitRemoveFont(pdev, p->abName, p->cbName);
  }
}

void ForgetFonts(DEVDATA* pdev) {
  while (pdev->pFontList) FreeFontRecord(pdev, pdev->pFontList);
  pdev->cDownloadedChars = 0;
  pdev->szFontName[0] = 0;
}

void RemoveAllFonts(DEVDATA* pdev) {
  WriteRemoveFonts(pdev);
  ForgetFonts(pdev);
}

void RemoveDownloadedFonts(DEVDATA* pdev) { RemoveAllFonts(pdev); }

void TakeOverFonts(DEVDATA* oldDev, DEVDATA* newDev) {
  // The new device may hold fonts of its own only if the engine drew on it
  // before the reset; they are put behind the taken-over ones.
  FONTREC** tail = &oldDev->pFontList;
  while (*tail) tail = &(*tail)->pNext;
  *tail = newDev->pFontList;
  newDev->pFontList = oldDev->pFontList;
  newDev->cDownloadedChars += oldDev->cDownloadedChars;
  newDev->gs.wFontNumber = oldDev->gs.wFontNumber;
  oldDev->pFontList = nullptr;
  oldDev->cDownloadedChars = 0;
}
