// Writing and editing the printer's UserPapers ("CPIndices" and "CP<id>");
// reading them is shared with the graphics driver (LoadUserPapers).
#include <cstring>

#include "driverui/storage.h"
#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "printsettings/userpaper.h"
#include "spool/winspool.h"
#include "storage_common.h"

using namespace pxlui;

namespace {

// The list is packed at the front, so the scan ends at the first entry with an empty name. Returns
// -1 when no entry has the id.
int IndexOf(LONG id) {
  for (int i = 0; i < MAX_USERPAPERS && g_UserPapers[i].szName[0]; ++i) {
    if (g_UserPapers[i].wPaperId == id) return i;
  }
  return -1;
}

// `self` leaves the paper being renamed out of the duplicate check, so keeping its own name
// passes. AddUserPaper passes 0.
int CheckName(LPCWSTR name, LONG self) {
  if (name == nullptr || TrimmedLength(name) == 0) return STORE_EMPTY_NAME;
  // TextLength is bounded at one past the limit, so the scan stops there rather than running to
  // the end of a long string.
  if (TextLength(name, USERPAPER_MAX_NAME + 1) > USERPAPER_MAX_NAME) return STORE_NAME_TOO_LONG;
  for (int i = 0; i < MAX_USERPAPERS && g_UserPapers[i].szName[0]; ++i) {
    if (g_UserPapers[i].wPaperId != self && SameText(g_UserPapers[i].szName, name)) return STORE_NAME_TAKEN;
  }
  return STORE_OK;
}

}  // namespace

int ReadUserPapers(HANDLE printer) { return LoadUserPapers(printer); }

const USERPAPER* UserPaperAt(int index) {
  return index >= 0 && index < UserPaperCount() ? &g_UserPapers[index] : nullptr;
}

int UserPaperCount() {
  int n = 0;
  while (n < MAX_USERPAPERS && g_UserPapers[n].szName[0]) ++n;
  return n;
}

BOOL SaveUserPapers(HANDLE printer, LPCWSTR printerName) {
  WriteHandle out(printer, printerName);
  DWORD old[MAX_USERPAPERS] = {};
  // Records under the stored index's ids are deleted first, so papers removed since loading do not
  // stay behind.
  if (ReadPrinterValue(printer, u"CPIndices", REG_BINARY, old, USERPAPER_INDEX_SIZE)) {
    for (DWORD id : old) {
      if (id == 0) break;
      // Ids outside the user paper range are skipped, so no CP value outside that range is
      // deleted.
      if (id < static_cast<DWORD>(FIRST_USERPAPER_ID) || id > static_cast<DWORD>(LAST_USERPAPER_ID)) continue;
      ValueName name("CP", id);
      DeleteValue(out.get(), name.get());
    }
  }
  DeleteValue(out.get(), const_cast<LPWSTR>(u"CPIndices"));
  DWORD ids[MAX_USERPAPERS] = {};
  int n = 0;
  BOOL all = TRUE;
  // Every slot is walked and empty ones are skipped.
  for (const USERPAPER& paper : g_UserPapers) {
    if (paper.szName[0] == 0) continue;
    ValueName name("CP", paper.wPaperId);
    // The index lists only records that were written. After a failed write the index is still
    // written, but the call returns FALSE.
    if (WriteValue(out.get(), name.get(), REG_BINARY, &paper, sizeof paper)) {
      ids[n++] = paper.wPaperId;
    } else {
      all = FALSE;
    }
  }
  return WriteValue(out.get(), const_cast<LPWSTR>(u"CPIndices"), REG_BINARY, ids, USERPAPER_INDEX_SIZE) && all;
}

int AddUserPaper(LPCWSTR name, WORD metric, DWORD width, DWORD length, LONG* id) {
  const int count = UserPaperCount();
  if (count >= MAX_USERPAPERS) return STORE_FULL;
  const int check = CheckName(name, 0);
  if (check != STORE_OK) return check;
  // Any nonzero metric flag becomes 1 before the size check.
  metric = metric ? 1 : 0;
  if (!IsAllowedUserPaperSize(metric, width, length)) return STORE_BAD_SIZE;
  // The lowest slot whose id no entry uses.
  int slot = 0;
  while (IndexOf(FIRST_USERPAPER_ID + slot) >= 0) ++slot;
  // The new entry goes at the end of the packed list. Its id need not follow list order.
  USERPAPER& paper = g_UserPapers[count];
  std::memset(&paper, 0, sizeof paper);
  CopyText(paper.szName, USERPAPER_NAME_CHARS, name);
  // With ids FIRST_USERPAPER_ID and FIRST_USERPAPER_ID + 2 in use, slot 1 is free and the new id
  // is FIRST_USERPAPER_ID + 1.
  paper.wPaperId = static_cast<WORD>(FIRST_USERPAPER_ID + slot);
  paper.wMetric = metric;
  paper.dwWidth = width;
  paper.dwLength = length;
  if (id) *id = paper.wPaperId;
  return STORE_OK;
}

int RenameUserPaper(LONG id, LPCWSTR name) {
  const int i = IndexOf(id);
  if (i < 0) return STORE_NOT_FOUND;
  const int check = CheckName(name, id);
  if (check != STORE_OK) return check;
  CopyText(g_UserPapers[i].szName, USERPAPER_NAME_CHARS, name);
  return STORE_OK;
}

int RemoveUserPaper(LONG id) {
  const int i = IndexOf(id);
  if (i < 0) return STORE_NOT_FOUND;
  // Later entries move down one place so the list stays packed for the loops that stop at the
  // first empty name.
  for (int j = i; j + 1 < MAX_USERPAPERS; ++j) g_UserPapers[j] = g_UserPapers[j + 1];
  // The last slot is cleared so the moved entry does not appear twice.
  std::memset(&g_UserPapers[MAX_USERPAPERS - 1], 0, sizeof g_UserPapers[0]);
  return STORE_OK;
}
