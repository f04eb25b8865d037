// Papers: the built-in paper table, the five country paper lists, the
// process-wide offered paper list and the paper record of any paper id.
#pragma once

#include <cstddef>

#include "win/types.h"

constexpr int PAPER_NAME_CHARS = 42;     // name field, terminator included
constexpr int PAPER_TABLE_SIZE = 22;
constexpr int MAX_OFFERED_PAPERS = 15;
constexpr int PAPER_MARGIN_DOTS = 100;   // every built-in paper: 1/6 inch at 600 dpi
constexpr int PAPER_TABLE_DPI = 600;
constexpr int FIRST_USERPAPER_ID = 276;  // ids from here on are UserPapers

// One paper, sizes in dots. 114 bytes, packed.
#pragma pack(push, 1)
struct PAPERRECORD {
  WCHAR szName[PAPER_NAME_CHARS];  // from the driver data file's string table
  LONG lWidth;
  LONG lLength;
  LONG lPrintableWidth;
  LONG lPrintableLength;
  LONG lLeftMargin;
  LONG lTopMargin;
  SHORT sPaperId;
  LONG lNameId;                    // string id of the name; -1 none
};
#pragma pack(pop)
static_assert(sizeof(PAPERRECORD) == 114);
static_assert(offsetof(PAPERRECORD, lWidth) == 84);
static_assert(offsetof(PAPERRECORD, lTopMargin) == 104);
static_assert(offsetof(PAPERRECORD, sPaperId) == 108);
static_assert(offsetof(PAPERRECORD, lNameId) == 110);

// The paper table at 600 dpi, without names. Row 0 (id -1) is the end mark
// of the country lists.
extern const PAPERRECORD g_PaperTable[PAPER_TABLE_SIZE];

// The country list (rows of g_PaperTable, ended by row 0) for a country and
// measure: 81 any measure; 86 metric or not; any other metric or not.
const BYTE* ChoosePaperList(DWORD country, BOOL metric);

// The offered paper list: process-wide, rebuilt in place.
extern PAPERRECORD g_OfferedPapers[MAX_OFFERED_PAPERS];
extern int g_OfferedPaperCount;

// Refills the offered list from the country list, without names.
void BuildOfferedPapers(DWORD country, BOOL metric);

// Loads the offered papers' names from the printer's driver data file
// (string id of each record, at most 41 characters). FALSE, leaving the
// names empty, when the data file cannot be opened.
BOOL LoadPaperNames(HANDLE printer);

// The record of a paper id at `resolution` dpi. Ids below 276: the offered
// record (or, when the id is not offered, the default paper's) as it is, at
// 600 dpi whatever resolution was asked for. UserPaper ids: the loaded
// entry's size at `resolution` with quarter-inch margins; an id that is not in
// the loaded list gives "Illegal UserPaper" of the smallest allowed size.
void BuildPaperRecord(LONG paperId, LONG resolution, PAPERRECORD* out);

// Paper ids 43, 272, 273 and every UserPaper feed only from Tray 1 or the bypass.
BOOL IsRestrictedPaper(LONG paperId);

// Letter (1) in Letter countries (codes 1, 2, 50..59, 500..599), else A4 (9).
LONG DefaultPaperIdFor(DWORD country);
// The default paper of the user's current locale.
LONG DefaultPaperId();
