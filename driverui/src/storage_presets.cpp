// Easy Set presets: "EasySetIndices" (256 DWORD ids in list order, ended by
// 0), "ESD<id>" (the whole settings record) and "ESN<id>" (the name).
#include <cstring>

#include "driverui/storage.h"
#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "printsettings/settings.h"
#include "printsettings/userpaper.h"
#include "spool/winspool.h"
#include "storage_common.h"

using namespace pxlui;

namespace {

using PresetIndex = DWORD[MAX_PRESETS];

// FALSE (and an empty list) when the index is missing or damaged.
BOOL ReadIndex(HANDLE printer, PresetIndex& ids) {
  // The list is cleared before the read and again after a failed one, so callers always get a list
  // that ends at its first 0.
  std::memset(ids, 0, sizeof ids);
  if (ReadPrinterValue(printer, u"EasySetIndices", REG_BINARY, ids, PRESET_INDEX_SIZE)) return TRUE;
  std::memset(ids, 0, sizeof ids);
  return FALSE;
}

BOOL WriteIndex(HANDLE printer, const PresetIndex& ids) {
  // The index is always written whole at PRESET_INDEX_SIZE bytes, with unused slots left as 0.
  return WriteValue(printer, const_cast<LPWSTR>(u"EasySetIndices"), REG_BINARY, ids, PRESET_INDEX_SIZE);
}

// 0 is excluded because it marks the end of the index.
bool IsPresetId(DWORD id) { return id >= 1 && id <= MAX_PRESET_ID; }

bool InIndex(const PresetIndex& ids, DWORD id) {
  for (DWORD stored : ids) {
    // Slots after the first 0 are unused and are never searched.
    if (stored == 0) break;
    if (stored == id) return true;
  }
  return false;
}

// A name that is null or only blanks counts as empty. A name of PRESET_NAME_CHARS or more
// characters leaves no room for the terminator and is too long.
int CheckName(LPCWSTR name) {
  if (name == nullptr || TrimmedLength(name) == 0) return STORE_EMPTY_NAME;
  if (TextLength(name, PRESET_NAME_CHARS) >= PRESET_NAME_CHARS) return STORE_NAME_TOO_LONG;
  return STORE_OK;
}

}  // namespace

int ListPresets(HANDLE printer, PRESETENTRY (&out)[MAX_PRESETS]) {
  PresetIndex ids;
  ReadIndex(printer, ids);
  int count = 0;
  for (int slot = 0; slot < MAX_PRESETS && ids[slot] != 0; ++slot) {
    const DWORD id = ids[slot];
    // An id out of range, met twice, or whose name cannot be read is a
    // damaged entry: it is left out and the later presets still listed.
    bool seen = false;
    for (int i = 0; i < count; ++i) seen = seen || out[i].dwId == id;
    if (!IsPresetId(id) || seen) continue;
    ValueName name("ESN", id);
    // The name is read straight into out[count]. If the read fails, count does not advance, so the
    // next entry overwrites that slot.
    if (!ReadTextValue(printer, name.get(), out[count].szName, PRESET_NAME_CHARS)) continue;
    out[count].dwId = id;
    ++count;
  }
  return count;
}

BOOL ReadPreset(HANDLE printer, DWORD id, PXLDEVMODE* record, WCHAR (&name)[PRESET_NAME_CHARS]) {
  if (!IsPresetId(id) || record == nullptr) return FALSE;
  PXLDEVMODE stored;
  ValueName data("ESD", id);
  // The settings must read back at full size and pass IsValidSettings, and the name must also
  // read. Only then is *record written.
  if (!ReadPrinterValue(printer, data.get(), REG_BINARY, &stored, sizeof stored) ||
      !IsValidSettings(&stored.dm)) {
    return FALSE;
  }
  ValueName text("ESN", id);
  if (!ReadTextValue(printer, text.get(), name, PRESET_NAME_CHARS)) return FALSE;
  *record = stored;
  return TRUE;
}

BOOL WritePreset(HANDLE printer, LPCWSTR printerName, DWORD id, LPCWSTR name, const PXLDEVMODE* record) {
  if (!IsPresetId(id) || record == nullptr) return FALSE;
  WCHAR text[PRESET_NAME_CHARS];
  // The name is copied into a fully zeroed buffer so that the REG_SZ value can be written at the
  // full PRESET_NAME_SIZE bytes.
  CopyText(text, PRESET_NAME_CHARS, name);
  WriteHandle out(printer, printerName);
  ValueName data("ESD", id);
  ValueName nameValue("ESN", id);
  // The name is written only if the settings write succeeded.
  return WriteValue(out.get(), data.get(), REG_BINARY, record, sizeof *record) &&
         WriteValue(out.get(), nameValue.get(), REG_SZ, text, PRESET_NAME_SIZE);
}

BOOL DeletePreset(HANDLE printer, LPCWSTR printerName, DWORD id) {
  WriteHandle out(printer, printerName);
  ValueName data("ESD", id);
  ValueName name("ESN", id);
  DeleteValue(out.get(), data.get());
  DeleteValue(out.get(), name.get());
  PresetIndex ids;
  // The values are deleted through the write handle, but the index is read through the caller's
  // handle. A missing index ends the call with TRUE without writing anything.
  if (!ReadIndex(printer, ids)) return TRUE;
  PresetIndex kept = {};
  int n = 0;
  for (DWORD stored : ids) {
    if (stored == 0) break;
    // The kept ids stay in order. kept starts zeroed, so it ends at a 0.
    if (stored != id) kept[n++] = stored;
  }
  return WriteIndex(out.get(), kept);
}

DWORD NewPresetId(HANDLE printer, LPCWSTR printerName) {
  PresetIndex ids;
  ReadIndex(printer, ids);
  int slot = 0;
  while (slot < MAX_PRESETS && ids[slot] != 0) ++slot;
  // When all MAX_PRESETS slots are used there is no id to give, and the call returns 0. It also
  // returns 0 if the index cannot be written. Otherwise the new id is reserved in the first free
  // slot before any preset data exists.
  if (slot == MAX_PRESETS) return 0;
  DWORD id = DrawId(MAX_PRESET_ID);
  // 4095 candidates and at most 255 taken: the walk by 17 (odd, so it
  // visits every id) ends long before its bound.
  for (int tries = 0; tries < 8192 && InIndex(ids, id); ++tries) id = NextId(id, MAX_PRESET_ID);
  ids[slot] = id;
  WriteHandle out(printer, printerName);
  if (!WriteIndex(out.get(), ids)) return 0;
  return id;
}

// Damaged entries are skipped, and the first exact name match wins.
DWORD FindPreset(HANDLE printer, LPCWSTR name) {
  if (name == nullptr) return 0;
  PRESETENTRY list[MAX_PRESETS];
  const int count = ListPresets(printer, list);
  for (int i = 0; i < count; ++i) {
    if (SameText(list[i].szName, name)) return list[i].dwId;
  }
  return 0;
}

int SavePreset(HANDLE printer, LPCWSTR printerName, LPCWSTR name, const PXLDEVMODE* record, BOOL overwrite,
               DWORD* id) {
  const int check = CheckName(name);
  if (check != STORE_OK) return check;
  // The steps run in order: check the name, look it up, reserve an id only for a new name, then
  // write. The stored record carries its own id in lEasySet.
  DWORD presetId = FindPreset(printer, name);
  const bool fresh = presetId == 0;
  if (!fresh && !overwrite) return STORE_NAME_TAKEN;
  if (fresh) presetId = NewPresetId(printer, printerName);
  if (presetId == 0) return STORE_FULL;
  PXLDEVMODE stored = *record;
  stored.priv.lEasySet = static_cast<LONG>(presetId);
  if (!WritePreset(printer, printerName, presetId, name, &stored)) {
    // A fresh id whose write failed is taken out of the index again. An overwritten preset keeps
    // its old entry.
    if (fresh) DeletePreset(printer, printerName, presetId);
    return STORE_WRITE_FAILED;
  }
  if (id) *id = presetId;
  return STORE_OK;
}

int RenamePreset(HANDLE printer, LPCWSTR printerName, DWORD id, LPCWSTR newName) {
  const int check = CheckName(newName);
  if (check != STORE_OK) return check;
  PXLDEVMODE record;
  WCHAR oldName[PRESET_NAME_CHARS];
  if (!ReadPreset(printer, id, &record, oldName)) return STORE_NOT_FOUND;
  const DWORD other = FindPreset(printer, newName);
  // Renaming to the preset's own current name is allowed, since FindPreset then returns the same
  // id.
  if (other != 0 && other != id) return STORE_NAME_TAKEN;
  // The record is rewritten under the same id with the new name.
  return WritePreset(printer, printerName, id, newName, &record) ? STORE_OK : STORE_WRITE_FAILED;
}

int ChoosePreset(HANDLE printer, LPCWSTR printerName, DWORD id, PXLDEVMODE* working) {
  // Installed trays belong to the machine, not to a preset.
  const WORD cassette = working->priv.wOptionCassette;
  // Id 0 means the printer's defaults, marked with PXL_EASYSET_DEFAULTS.
  if (id == 0) {
    SetDefaultSettings(printer, printerName, working);
    working->priv.lEasySet = PXL_EASYSET_DEFAULTS;
    working->priv.wOptionCassette = cassette;
    return STORE_OK;
  }
  PXLDEVMODE record;
  WCHAR name[PRESET_NAME_CHARS];
  if (!ReadPreset(printer, id, &record, name)) return STORE_NOT_FOUND;
  *working = record;
  working->priv.lEasySet = static_cast<LONG>(id);
  working->priv.wOptionCassette = cassette;
  // What the preset names may have been deleted since it was saved.
  WATERMARK watermark;
  if (working->priv.wWatermark != PXL_WATERMARK_NONE && !ReadWatermark(printer, working->priv.wWatermark, &watermark)) {
    working->priv.wWatermark = PXL_WATERMARK_NONE;
  }
  // A user paper that is no longer among the loaded user papers falls back to the default paper.
  if (working->dm.dmPaperSize >= FIRST_USERPAPER_ID) {
    LoadUserPapers(printer);
    if (FindUserPaper(working->dm.dmPaperSize) == nullptr) {
      working->dm.dmPaperSize = static_cast<SHORT>(DefaultPaperId());
    }
  }
  // The corrected record is written back under the preset's stored name, and the result of that
  // write is not checked.
  WritePreset(printer, printerName, id, name, working);
  return STORE_OK;
}
