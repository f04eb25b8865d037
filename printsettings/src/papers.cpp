// The paper table, the country paper lists, the offered paper list and the
// paper record of any paper id.
#include "printsettings/papers.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "printsettings/printerdata.h"
#include "printsettings/userlocale.h"
#include "printsettings/userpaper.h"
#include "win/devmode.h"
#include "win/module.h"

namespace {

// Every table row gets 100-dot margins on each side; the zero-sized end mark gets zero margins and
// printable area instead of negative ones. Letter, 5100 by 6600 dots, prints on 4900 by 6400.
constexpr PAPERRECORD Paper(SHORT id, LONG width, LONG length, LONG nameId) {
  PAPERRECORD p{};
  p.lWidth = width;
  p.lLength = length;
  p.lPrintableWidth = width > 0 ? width - 2 * PAPER_MARGIN_DOTS : 0;
  p.lPrintableLength = length > 0 ? length - 2 * PAPER_MARGIN_DOTS : 0;
  p.lLeftMargin = width > 0 ? PAPER_MARGIN_DOTS : 0;
  p.lTopMargin = length > 0 ? PAPER_MARGIN_DOTS : 0;
  p.sPaperId = id;
  p.lNameId = nameId;
  return p;
}

// Country lists: rows of the paper table, each ended by row 0.
constexpr BYTE kListA[] = {6, 7, 8, 9, 10, 2, 1, 3, 4, 18, 0};               // not metric
// Entries are table rows, not paper ids: 17 is A4 Plus, 19 and 20 the papers 272 and 273, 18 paper
// 271. The longest list has 13 rows, under MAX_OFFERED_PAPERS, so a build always stops at the end
// mark.
constexpr BYTE kListB[] = {6, 7, 8, 9, 10, 17, 2, 1, 3, 4, 18, 0};           // metric: A4 Plus
constexpr BYTE kListC[] = {6, 7, 8, 9, 10, 19, 20, 2, 1, 3, 4, 18, 0};       // 86: 272, 273
constexpr BYTE kListD[] = {6, 7, 8, 9, 10, 17, 19, 20, 2, 1, 3, 4, 18, 0};   // 86 metric
constexpr BYTE kListE[] = {6, 7, 8, 9, 10, 16, 2, 1, 3, 4, 18, 0};           // 81: Japanese Postcard

constexpr const char16_t kIllegalUserPaper[] = u"Illegal UserPaper";

// The minimum UserPaper size, given to a UserPaper id that is not in the list.
constexpr LONG kSmallestWidthIn100 = 354;
// At 600 dpi this minimum becomes 2124 by 3306 dots.
constexpr LONG kSmallestLengthIn100 = 551;

// Searches only the list of the last BuildOfferedPapers call, so an id of the table that the
// current country omits is not found.
const PAPERRECORD* FindOffered(LONG paperId) {
  for (int i = 0; i < g_OfferedPaperCount; ++i) {
    if (g_OfferedPapers[i].sPaperId == paperId) return &g_OfferedPapers[i];
  }
  return nullptr;
}

const PAPERRECORD* FindInTable(LONG paperId) {
  for (const PAPERRECORD& p : g_PaperTable) {
    if (p.sPaperId == paperId) return &p;
  }
  return nullptr;
}

// Scales a size by resolution / divisor, saturating instead of overflowing.
LONG Scale(LONG resolution, LONG value, LONG divisor) {
  // The product is taken in 64 bits, then truncated: A4 width 2100 tenths of a millimetre at 600
  // dpi gives 1260000 / 254 = 4960 dots.
  const long long v = static_cast<long long>(resolution) * value / divisor;
  return static_cast<LONG>(std::clamp<long long>(v, -0x7FFFFFFFLL, 0x7FFFFFFFLL));
}

// The offered list exists from the moment the library is loaded, without names.
struct BuildAtLoad {
  // Runs as a static object when the library is loaded, reading the user's locale then.
  BuildAtLoad() { BuildOfferedPapers(GetUserCountry(), IsMetricLocale()); }
} g_buildAtLoad;

}  // namespace

const PAPERRECORD g_PaperTable[PAPER_TABLE_SIZE] = {
    Paper(-1, 0, 0, -1),
    Paper(DMPAPER_LETTER, 5100, 6600, 2000),
    Paper(DMPAPER_TABLOID, 6600, 10200, 2001),
    Paper(DMPAPER_LEGAL, 5100, 8400, 2002),
    Paper(DMPAPER_STATEMENT, 3300, 5100, 2003),
    Paper(DMPAPER_EXECUTIVE, 4350, 6300, 2004),
    Paper(DMPAPER_A3, 7014, 9920, 2005),
    Paper(DMPAPER_A4, 4960, 7014, 2006),
    Paper(DMPAPER_A5, 3506, 4960, 2007),
    Paper(DMPAPER_B4, 6070, 8598, 2008),
    Paper(DMPAPER_B5, 4298, 6070, 2009),
    Paper(DMPAPER_FOLIO, 4960, 7794, 2010),  // 210 x 330 mm, like A4 Plus
    Paper(DMPAPER_ENV_10, 2474, 5700, 2011),
    Paper(DMPAPER_ENV_DL, 2598, 5196, 2012),
    Paper(DMPAPER_ENV_C5, 3826, 5408, 2013),
    Paper(DMPAPER_ENV_MONARCH, 2324, 4500, 2015),
    Paper(DMPAPER_JAPANESE_POSTCARD, 2362, 3496, 2016),
    Paper(DMPAPER_A4_PLUS, 4960, 7794, 2019),
    Paper(271, 6600, 8400, 2025),  // 11 x 14 in
    Paper(272, 6378, 9212, 2026),  // 270 x 390 mm
    Paper(273, 4606, 6378, 2027),  // 195 x 270 mm
    Paper(DMPAPER_USER, 2314, 3496, 2049),
};

// Holds copies of table rows plus the names LoadPaperNames adds; FindOffered returns pointers into
// it.
PAPERRECORD g_OfferedPapers[MAX_OFFERED_PAPERS];
int g_OfferedPaperCount = 0;

const BYTE* ChoosePaperList(DWORD country, BOOL metric) {
  // Country 81 gets its list whatever the measure.
  if (country == 81) return kListE;
  if (country == 86) return metric ? kListD : kListC;
  return metric ? kListB : kListA;
}

void BuildOfferedPapers(DWORD country, BOOL metric) {
  const BYTE* rows = ChoosePaperList(country, metric);
  int count = 0;
  // Copying table rows leaves every name empty until LoadPaperNames runs.
  for (; count < MAX_OFFERED_PAPERS && g_PaperTable[rows[count]].sPaperId >= 0; ++count) {
    g_OfferedPapers[count] = g_PaperTable[rows[count]];
  }
  g_OfferedPaperCount = count;
}

BOOL LoadPaperNames(HANDLE printer) {
  // Names are cleared first, so a failure leaves no stale names from an earlier load.
  for (int i = 0; i < g_OfferedPaperCount; ++i) g_OfferedPapers[i].szName[0] = 0;
  const HMODULE dataFile = LoadDriverDataFile(printer);
  if (dataFile == nullptr) return FALSE;
  for (int i = 0; i < g_OfferedPaperCount; ++i) {
    PAPERRECORD& paper = g_OfferedPapers[i];
    // A string that is missing leaves the name empty rather than stopping the loop.
    if (LoadStringW(dataFile, static_cast<UINT>(paper.lNameId), paper.szName, PAPER_NAME_CHARS) <= 0) {
      paper.szName[0] = 0;
    }
    paper.szName[PAPER_NAME_CHARS - 1] = 0;
  }
  FreeLibrary(dataFile);
  return TRUE;
}

void BuildPaperRecord(LONG paperId, LONG resolution, PAPERRECORD* out) {
  if (out == nullptr) return;
  if (paperId < FIRST_USERPAPER_ID) {
    const PAPERRECORD* paper = FindOffered(paperId);
    // An id below 276 that is not offered gets the default paper's record, with that paper's id,
    // not the one asked for.
    if (paper == nullptr) paper = FindOffered(DefaultPaperId());
    // The default paper is on every country list; the table is the last resort.
    if (paper == nullptr) paper = FindInTable(DefaultPaperId());
    *out = *paper;
    return;
  }
  PAPERRECORD record{};
  const USERPAPER* entry = FindUserPaper(paperId);
  if (entry != nullptr) {
    std::memcpy(record.szName, entry->szName, sizeof(record.szName));
    record.szName[PAPER_NAME_CHARS - 1] = 0;
    // 254 tenths of a millimetre or 100 hundredths make an inch; 850 hundredths at 600 dpi gives
    // 5100 dots.
    const LONG divisor = entry->wMetric ? 254 : 100;
    record.lWidth = Scale(resolution, static_cast<LONG>(entry->dwWidth), divisor);
    record.lLength = Scale(resolution, static_cast<LONG>(entry->dwLength), divisor);
  } else {
    std::copy(std::begin(kIllegalUserPaper), std::end(kIllegalUserPaper), record.szName);
    record.lWidth = Scale(resolution, kSmallestWidthIn100, 100);
    record.lLength = Scale(resolution, kSmallestLengthIn100, 100);
  }
  // Quarter-inch margins: at 600 dpi 150 dots, so the printable width is the width less 300.
  record.lLeftMargin = resolution / 4;
  record.lTopMargin = resolution / 4;
  record.lPrintableWidth = record.lWidth - 2 * record.lLeftMargin;
  record.lPrintableLength = record.lLength - 2 * record.lTopMargin;
  record.sPaperId = static_cast<SHORT>(paperId);
  // -1: no string id; the name is carried in the record itself.
  record.lNameId = -1;
  *out = record;
}

BOOL IsRestrictedPaper(LONG paperId) {
  return paperId == DMPAPER_JAPANESE_POSTCARD || paperId == 272 || paperId == 273 || paperId >= FIRST_USERPAPER_ID;
}

// Country 1 or 52 gives Letter (1); 49 or 600 gives A4 (9).
LONG DefaultPaperIdFor(DWORD country) {
  const bool letter = country == 1 || country == 2 || (country >= 50 && country <= 59) ||
                      (country >= 500 && country <= 599);
  return letter ? DMPAPER_LETTER : DMPAPER_A4;
}

// The locale is read on each call, so a changed locale shows at once.
LONG DefaultPaperId() { return DefaultPaperIdFor(GetUserCountry()); }
