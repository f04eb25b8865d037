// UserPapers (custom paper sizes) of a printer, kept in its printer data as
// "CPIndices" (32 DWORD ids, ended by 0) and "CP<id>" (one record each).
#pragma once

#include <cstddef>

#include "win/types.h"

constexpr int MAX_USERPAPERS = 32;
constexpr LONG LAST_USERPAPER_ID = 307;  // 276 + slot 0..31
constexpr int USERPAPER_NAME_CHARS = 42;

// Allowed sizes, in the record's unit.
constexpr DWORD USERPAPER_MIN_WIDTH_MM10 = 900, USERPAPER_MAX_WIDTH_MM10 = 2970;
constexpr DWORD USERPAPER_MIN_LENGTH_MM10 = 1400, USERPAPER_MAX_LENGTH_MM10 = 4320;
constexpr DWORD USERPAPER_MIN_WIDTH_IN100 = 354, USERPAPER_MAX_WIDTH_IN100 = 1169;
constexpr DWORD USERPAPER_MIN_LENGTH_IN100 = 551, USERPAPER_MAX_LENGTH_IN100 = 1700;

#pragma pack(push, 1)
struct USERPAPER {
  WCHAR szName[USERPAPER_NAME_CHARS];  // empty name ends the list
  WORD wPaperId;                       // 276..307
  WORD wMetric;                        // 1 tenths of a millimetre, 0 hundredths of an inch
  DWORD dwWidth;
  DWORD dwLength;
};
#pragma pack(pop)
static_assert(sizeof(USERPAPER) == 96);
static_assert(offsetof(USERPAPER, wPaperId) == 84);
static_assert(offsetof(USERPAPER, wMetric) == 86);
static_assert(offsetof(USERPAPER, dwWidth) == 88);
static_assert(offsetof(USERPAPER, dwLength) == 92);

constexpr DWORD USERPAPER_INDEX_SIZE = MAX_USERPAPERS * sizeof(DWORD);  // "CPIndices", 128 bytes

// The process-wide UserPaper list, as last loaded.
extern USERPAPER g_UserPapers[MAX_USERPAPERS];

// Empties the list and reads the printer's UserPapers into it, in the order
// of "CPIndices"; returns how many were read. A missing "CPIndices" gives an
// empty list; an entry whose record cannot be read is skipped and the
// entries after it fill the following slots.
int LoadUserPapers(HANDLE printer);

// The loaded entry with this id, or nullptr.
const USERPAPER* FindUserPaper(LONG paperId);

// TRUE when width and length lie in the allowed range of their unit.
BOOL IsAllowedUserPaperSize(WORD metric, DWORD width, DWORD length);

// Tenths of a millimetre of a size in the entry's unit (inches rounded).
LONG UserPaperTenthsMm(WORD metric, DWORD value);
