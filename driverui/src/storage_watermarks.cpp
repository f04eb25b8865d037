// Watermarks: "WmIndices" (32 DWORD ids in list order, ended by 0) and
// "WM<id>" (one 170-byte record each), with the process-wide list the
// editor and the Setup page show.
#include <cstring>

#include "driverui/storage.h"
#include "printsettings/printerdata.h"
#include "printsettings/userlocale.h"
#include "pxlui_ids.h"
#include "spool/winspool.h"
#include "storage_common.h"
#include "win/module.h"

using namespace pxlui;

// Entry i of g_Watermarks has the id g_WatermarkIds[i]. Only the first g_WatermarkCount entries
// count, and the rest are kept zero.
WATERMARK g_Watermarks[MAX_WATERMARKS];
DWORD g_WatermarkIds[MAX_WATERMARKS];
int g_WatermarkCount = 0;

namespace {

using WatermarkIndex = DWORD[MAX_WATERMARKS];

// Negative, as a LOGFONTW character height.
constexpr LONG kDefaultHeight = -48;  // 48 points

// Character set of the default font, by the user's country code.
struct CountryCharset {
  DWORD country;
  BYTE charset;
};
// A country missing from the table gets charset 0 from DefaultCharset.
constexpr CountryCharset kCharsets[] = {
    {1, 0}, {81, 128}, {42, 238}, {886, 136}, {66, 222}, {82, 129},
};

BYTE DefaultCharset() {
  const DWORD country = GetUserCountry();
  for (const CountryCharset& entry : kCharsets) {
    if (entry.country == country) return entry.charset;
  }
  return 0;
}

template <typename T>
T Clamp(T value, T low, T high) {
  return value < low ? low : value > high ? high : value;
}

// A stored record is outside input: its texts are ended within their
// fields and its numbers brought into their ranges. An empty text is no
// watermark at all.
bool RepairRecord(WATERMARK* w) {
  // The last character of each text field is forced to 0, so a record read from storage always has
  // ended strings.
  w->szText[WATERMARK_TEXT_CHARS - 1] = 0;
  w->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  // A record with empty text is rejected rather than repaired, and ReadWatermark then fails.
  if (w->szText[0] == 0) return false;
  w->lf.lfEscapement = Clamp<LONG>(w->lf.lfEscapement, WATERMARK_MIN_ANGLE, WATERMARK_MAX_ANGLE);
  // A height of 0 becomes the default before the clamp, because 0 lies inside the range and would
  // otherwise stay.
  if (w->lf.lfHeight == 0) w->lf.lfHeight = kDefaultHeight;
  w->lf.lfHeight = Clamp<LONG>(w->lf.lfHeight, -1000, 1000);
  w->sOffsetX = Clamp<SHORT>(w->sOffsetX, WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET);
  w->sOffsetY = Clamp<SHORT>(w->sOffsetY, WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET);
  w->lDarkness = Clamp<LONG>(w->lDarkness, WATERMARK_MIN_DARKNESS, WATERMARK_MAX_DARKNESS);
  w->bCentered = w->bCentered ? 1 : 0;
  return true;
}

BOOL WriteRecord(HANDLE printer, DWORD id, const WATERMARK& record) {
  ValueName name("WM", id);
  return WriteValue(printer, name.get(), REG_BINARY, &record, sizeof record);
}

BOOL WriteIndex(HANDLE printer, const WatermarkIndex& ids) {
  return WriteValue(printer, const_cast<LPWSTR>(u"WmIndices"), REG_BINARY, ids, WATERMARK_INDEX_SIZE);
}

// Searches only the live entries, 0 to g_WatermarkCount - 1.
int IndexOf(DWORD id) {
  for (int i = 0; i < g_WatermarkCount; ++i) {
    if (g_WatermarkIds[i] == id) return i;
  }
  return -1;
}

int CheckText(LPCWSTR text) {
  if (text == nullptr || TrimmedLength(text) == 0) return STORE_EMPTY_NAME;
  // Trailing blanks do not count: they are dropped by SetText.
  if (TrimmedLength(text) >= WATERMARK_TEXT_CHARS) return STORE_NAME_TOO_LONG;
  return STORE_OK;
}

// The text with trailing blanks removed, as the name dialog gives it.
void SetText(WATERMARK* w, LPCWSTR text) {
  CopyText(w->szText, WATERMARK_TEXT_CHARS, text);
  // Zeroes every character from the trimmed end to the end of the field, which removes trailing
  // blanks and any stale characters.
  for (int n = TrimmedLength(w->szText); n < WATERMARK_TEXT_CHARS; ++n) w->szText[n] = 0;
}

}  // namespace

// Starts from an all-zero record, so every field not set here is 0: no offsets, angle 0, darkness
// 0.
void DefaultWatermark(LPCWSTR text, WATERMARK* out) {
  std::memset(out, 0, sizeof *out);
  out->lf.lfHeight = kDefaultHeight;
  out->lf.lfWeight = 400;
  out->lf.lfCharSet = DefaultCharset();
  out->lf.lfOutPrecision = 3;    // stroke precision
  out->lf.lfClipPrecision = 2;   // stroke precision
  out->lf.lfQuality = 1;         // draft quality
  out->lf.lfPitchAndFamily = 0x22;  // variable pitch, Swiss
  CopyText(out->lf.lfFaceName, LF_FACESIZE, u"Tahoma");
  out->bCentered = 1;
  SetText(out, text);
}

BOOL ReadWatermark(HANDLE printer, DWORD id, WATERMARK* out) {
  // 0 is not an id, since 0 ends the index.
  if (id == 0 || id > MAX_WATERMARK_ID || out == nullptr) return FALSE;
  WATERMARK record;
  ValueName name("WM", id);
  // Reads into a local record, so a failed read or an empty text leaves `*out` unchanged.
  if (!ReadPrinterValue(printer, name.get(), REG_BINARY, &record, sizeof record) || !RepairRecord(&record)) {
    return FALSE;
  }
  *out = record;
  return TRUE;
}

// Called when the printer has no index. It writes one record per string that loads, then the
// index.
int CreateDefaultWatermarks(HANDLE printer, LPCWSTR printerName) {
  g_WatermarkCount = 0;
  std::memset(g_WatermarkIds, 0, sizeof g_WatermarkIds);
  HMODULE data = LoadDriverDataFile(printer);
  if (data == nullptr) return 0;
  WriteHandle out(printer, printerName);
  for (UINT sid = IDS_DEFAULT_WATERMARK_FIRST; sid <= IDS_DEFAULT_WATERMARK_LAST; ++sid) {
    WCHAR text[WATERMARK_TEXT_CHARS] = {};
    // The first string that does not load ends the defaults.
    if (LoadStringW(data, sid, text, WATERMARK_TEXT_CHARS) <= 0) break;
    WATERMARK record;
    DefaultWatermark(text, &record);
    // The first default string gets id 1, the next 2, and so on.
    const DWORD id = sid - (IDS_DEFAULT_WATERMARK_FIRST - 1);
    if (!WriteRecord(out.get(), id, record)) break;
    g_Watermarks[g_WatermarkCount] = record;
    g_WatermarkIds[g_WatermarkCount++] = id;
  }
  FreeLibrary(data);
  // The index array is zero-filled past the last id, so the stored index is ended by 0.
  WriteIndex(out.get(), g_WatermarkIds);
  return g_WatermarkCount;
}

int LoadWatermarks(HANDLE printer, LPCWSTR printerName) {
  g_WatermarkCount = 0;
  std::memset(g_Watermarks, 0, sizeof g_Watermarks);
  std::memset(g_WatermarkIds, 0, sizeof g_WatermarkIds);
  WatermarkIndex ids = {};
  // With no stored index the defaults are created, stored and loaded in its place.
  if (!ReadPrinterValue(printer, u"WmIndices", REG_BINARY, ids, WATERMARK_INDEX_SIZE)) {
    return CreateDefaultWatermarks(printer, printerName);
  }
  // The index holds MAX_WATERMARKS entries, so the count never passes the size of the lists.
  for (DWORD id : ids) {
    if (id == 0) break;
    // Records that cannot be read, and ids met twice, are left out.
    if (IndexOf(id) >= 0) continue;
    // After a failed read the count does not advance, and the next record reuses the slot.
    if (!ReadWatermark(printer, id, &g_Watermarks[g_WatermarkCount])) continue;
    g_WatermarkIds[g_WatermarkCount++] = id;
  }
  return g_WatermarkCount;
}

BOOL SaveWatermarks(HANDLE printer, LPCWSTR printerName) {
  WriteHandle out(printer, printerName);
  WatermarkIndex old = {};
  // Deletes every record the stored index names first, so removed watermarks leave no record
  // behind.
  if (ReadPrinterValue(printer, u"WmIndices", REG_BINARY, old, WATERMARK_INDEX_SIZE)) {
    for (DWORD id : old) {
      if (id == 0) break;
      if (id > MAX_WATERMARK_ID) continue;
      ValueName name("WM", id);
      DeleteValue(out.get(), name.get());
    }
  }
  WatermarkIndex ids = {};
  int n = 0;
  BOOL all = TRUE;
  // Records are written in list order, and the new index keeps that order.
  for (int i = 0; i < g_WatermarkCount; ++i) {
    if (WriteRecord(out.get(), g_WatermarkIds[i], g_Watermarks[i])) {
      ids[n++] = g_WatermarkIds[i];
    } else {
      all = FALSE;
    }
  }
  // The index is written even when a record failed. The result is FALSE in that case.
  return WriteIndex(out.get(), ids) && all;
}

DWORD NewWatermarkId() {
  DWORD id = DrawId(MAX_WATERMARK_ID);
  // Starting from DrawId's id, NextId steps to another one up to 512 times while the id is in use.
  for (int tries = 0; tries < 512 && IndexOf(id) >= 0; ++tries) id = NextId(id, MAX_WATERMARK_ID);
  // 0 means no free id was found within the tries. AddWatermark reports that as STORE_FULL.
  return IndexOf(id) >= 0 ? 0 : id;
}

WATERMARK* FindWatermark(DWORD id) {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &g_Watermarks[i];
}

int AddWatermark(LPCWSTR text, DWORD* id) {
  if (g_WatermarkCount >= MAX_WATERMARKS) return STORE_FULL;
  const int check = CheckText(text);
  if (check != STORE_OK) return check;
  const DWORD fresh = NewWatermarkId();
  if (fresh == 0) return STORE_FULL;
  // The new watermark gets the default font and placement, with the given text.
  DefaultWatermark(text, &g_Watermarks[g_WatermarkCount]);
  g_WatermarkIds[g_WatermarkCount++] = fresh;
  if (id) *id = fresh;
  return STORE_OK;
}

int RenameWatermark(DWORD id, LPCWSTR text) {
  WATERMARK* w = FindWatermark(id);
  if (w == nullptr) return STORE_NOT_FOUND;
  const int check = CheckText(text);
  if (check != STORE_OK) return check;
  SetText(w, text);
  return STORE_OK;
}

int RemoveWatermark(DWORD id) {
  const int i = IndexOf(id);
  if (i < 0) return STORE_NOT_FOUND;
  // Later entries and their ids move down together, so each record keeps its id.
  for (int j = i; j + 1 < g_WatermarkCount; ++j) {
    g_Watermarks[j] = g_Watermarks[j + 1];
    g_WatermarkIds[j] = g_WatermarkIds[j + 1];
  }
  --g_WatermarkCount;
  // The freed last slot is zeroed to keep the entries past the count at zero.
  std::memset(&g_Watermarks[g_WatermarkCount], 0, sizeof g_Watermarks[0]);
  g_WatermarkIds[g_WatermarkCount] = 0;
  return STORE_OK;
}
