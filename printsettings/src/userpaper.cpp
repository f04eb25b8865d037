// Reading a printer's UserPapers from its printer data.
#include "printsettings/userpaper.h"

#include <cstdio>
#include <cstring>

#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "spool/winspool.h"

USERPAPER g_UserPapers[MAX_USERPAPERS];

namespace {

// "CP<id>" as a wide value name.
void UserPaperValueName(DWORD id, WCHAR (&name)[16]) {
  char ascii[16];
  std::snprintf(ascii, sizeof ascii, "CP%u", static_cast<unsigned>(id));
  int i = 0;
  for (; ascii[i] && i < 15; ++i) name[i] = static_cast<WCHAR>(ascii[i]);
  name[i] = 0;
}

// A stored record is usable when it is the entry it is stored under, has a
// name and a size the editor could have given it.
bool IsUsableRecord(const USERPAPER& paper, DWORD id) {
  return paper.wPaperId == id && paper.szName[0] != 0 && paper.wMetric <= 1 &&
         IsAllowedUserPaperSize(paper.wMetric, paper.dwWidth, paper.dwLength);
}

}  // namespace

int LoadUserPapers(HANDLE printer) {
  std::memset(g_UserPapers, 0, sizeof g_UserPapers);
  DWORD ids[MAX_USERPAPERS] = {};
  if (!ReadPrinterValue(printer, u"CPIndices", REG_BINARY, ids, USERPAPER_INDEX_SIZE)) return 0;
  // A damaged index entry or record is skipped, not taken as the end of the
  // list: the list is written back from what was loaded, so ending it early
  // would drop every good entry after the damaged one at the next save.
  int count = 0;
  for (DWORD id : ids) {
    if (id == 0) break;
    if (id < static_cast<DWORD>(FIRST_USERPAPER_ID) || id > static_cast<DWORD>(LAST_USERPAPER_ID)) continue;
    WCHAR name[16];
    UserPaperValueName(id, name);
    USERPAPER paper{};
    if (!ReadPrinterValue(printer, name, REG_BINARY, &paper, sizeof paper) || !IsUsableRecord(paper, id)) continue;
    paper.szName[USERPAPER_NAME_CHARS - 1] = 0;
    g_UserPapers[count++] = paper;
  }
  return count;
}

const USERPAPER* FindUserPaper(LONG paperId) {
  for (const USERPAPER& paper : g_UserPapers) {
    if (paper.szName[0] == 0) break;
    if (paper.wPaperId == paperId) return &paper;
  }
  return nullptr;
}

BOOL IsAllowedUserPaperSize(WORD metric, DWORD width, DWORD length) {
  if (metric) {
    return width >= USERPAPER_MIN_WIDTH_MM10 && width <= USERPAPER_MAX_WIDTH_MM10 &&
           length >= USERPAPER_MIN_LENGTH_MM10 && length <= USERPAPER_MAX_LENGTH_MM10;
  }
  return width >= USERPAPER_MIN_WIDTH_IN100 && width <= USERPAPER_MAX_WIDTH_IN100 &&
         length >= USERPAPER_MIN_LENGTH_IN100 && length <= USERPAPER_MAX_LENGTH_IN100;
}

LONG UserPaperTenthsMm(WORD metric, DWORD value) {
  return metric ? static_cast<LONG>(value) : static_cast<LONG>((value * 254 + 50) / 100);
}
