// Presets, watermarks and UserPapers of a printer, kept in its printer data:
//   "EasySetIndices" 256 DWORD preset ids, "ESD<id>" the preset's 420-byte
//   record, "ESN<id>" its name (REG_SZ, 64 bytes);
//   "WmIndices" 32 DWORD watermark ids, "WM<id>" a 170-byte WATERMARK;
//   "CPIndices" 32 DWORD UserPaper ids, "CP<id>" a 96-byte USERPAPER.
// Every id list ends at its first 0. Writes open the printer by name for
// administration and fall back to the given handle when that fails.
//
// Stored values are outside input: a value of the wrong type or size counts
// as missing, an id outside its range ends a list, and texts are cut to their
// field so that nothing is ever read past a value's end.
#pragma once

#include <cstddef>

#include "printsettings/pxldevmode.h"
#include "printsettings/userpaper.h"
#include "win/logfont.h"
#include "win/types.h"

// ---- Limits ----
constexpr int MAX_PRESETS = 256;
constexpr DWORD MAX_PRESET_ID = 4095;
constexpr int PRESET_NAME_CHARS = 32;     // 31 characters and the terminator
constexpr DWORD PRESET_INDEX_SIZE = MAX_PRESETS * sizeof(DWORD);  // 1024
constexpr DWORD PRESET_NAME_SIZE = PRESET_NAME_CHARS * sizeof(WCHAR);  // 64

constexpr int MAX_WATERMARKS = 32;
constexpr DWORD MAX_WATERMARK_ID = 255;
constexpr int DEFAULT_WATERMARK_COUNT = 20;  // ids 1..20 from strings 1955..1974
constexpr int WATERMARK_TEXT_CHARS = 32;
constexpr DWORD WATERMARK_INDEX_SIZE = MAX_WATERMARKS * sizeof(DWORD);  // 128
constexpr LONG WATERMARK_MIN_ANGLE = -1800, WATERMARK_MAX_ANGLE = 1800;  // tenths of a degree
constexpr SHORT WATERMARK_MIN_OFFSET = -70, WATERMARK_MAX_OFFSET = 70;    // tenths of an inch
constexpr LONG WATERMARK_MIN_DARKNESS = -10, WATERMARK_MAX_DARKNESS = 10;

constexpr int USERPAPER_MAX_NAME = 40;  // characters a user may give

// ---- The watermark record, 170 bytes ----
#pragma pack(push, 1)
struct WATERMARK {
  LOGFONTW lf;           // lfHeight: minus the size in points; lfEscapement: angle in tenths of a degree
  DWORD bCentered;       // 1: centred on the page, offsets ignored
  SHORT sOffsetX;        // tenths of an inch, -70..70
  SHORT sOffsetY;
  LONG lDarkness;        // -10..10
  WORD wReserved;
  WCHAR szText[WATERMARK_TEXT_CHARS];  // also the watermark's name
};
#pragma pack(pop)
static_assert(sizeof(WATERMARK) == 170);
static_assert(offsetof(WATERMARK, bCentered) == 92);
static_assert(offsetof(WATERMARK, sOffsetX) == 96);
static_assert(offsetof(WATERMARK, sOffsetY) == 98);
static_assert(offsetof(WATERMARK, lDarkness) == 100);
static_assert(offsetof(WATERMARK, wReserved) == 104);
static_assert(offsetof(WATERMARK, szText) == 106);

// The printed gray level of a darkness: (150 - 8 x darkness) modulo 256.
constexpr BYTE WatermarkGray(LONG darkness) { return static_cast<BYTE>((150 - 8 * darkness) & 0xFF); }

// ---- Results of the editing operations below ----
enum StoreResult : int {
  STORE_OK = 0,
  STORE_FULL,           // the list already holds its maximum
  STORE_EMPTY_NAME,     // a name is required
  STORE_NAME_TOO_LONG,  // more characters than the field holds
  STORE_NAME_TAKEN,     // another entry has exactly this name
  STORE_NOT_FOUND,      // no entry with that id or name
  STORE_BAD_SIZE,       // a UserPaper size outside the allowed range
  STORE_WRITE_FAILED,   // printer data could not be written
};

// ---- Presets ----
struct PRESETENTRY {
  DWORD dwId;
  WCHAR szName[PRESET_NAME_CHARS];
};

// Fills `out` with the presets in list order; the list ends at the first 0
// id, an id out of range, or the first name that cannot be read. Returns the
// count (0 when "EasySetIndices" is missing or damaged).
int ListPresets(HANDLE printer, PRESETENTRY (&out)[MAX_PRESETS]);
// Reads "ESD<id>" into `record` and "ESN<id>" into `name`. FALSE when either
// is missing or the record is not a valid settings record.
BOOL ReadPreset(HANDLE printer, DWORD id, PXLDEVMODE* record, WCHAR (&name)[PRESET_NAME_CHARS]);
// Writes "ESD<id>" and "ESN<id>" (the name cut to 31 characters).
BOOL WritePreset(HANDLE printer, LPCWSTR printerName, DWORD id, LPCWSTR name, const PXLDEVMODE* record);
// Deletes the preset's values and removes its id from "EasySetIndices",
// moving later ids forward.
BOOL DeletePreset(HANDLE printer, LPCWSTR printerName, DWORD id);
// Draws a free id (random & 0xFFF, 0 -> 17, taken -> +17), stores it in the
// first free slot of "EasySetIndices" and writes the list; 0 when full.
DWORD NewPresetId(HANDLE printer, LPCWSTR printerName);

// The preset with exactly this name (0 when none).
DWORD FindPreset(HANDLE printer, LPCWSTR name);
// Saves `record` as a new preset named `name`, or over the preset of that
// name when `overwrite` is TRUE (else STORE_NAME_TAKEN). *id receives its id.
int SavePreset(HANDLE printer, LPCWSTR printerName, LPCWSTR name, const PXLDEVMODE* record, BOOL overwrite,
               DWORD* id);
int RenamePreset(HANDLE printer, LPCWSTR printerName, DWORD id, LPCWSTR newName);
// Makes preset `id` (0: the driver defaults) the working record: the installed
// trays are kept, lEasySet becomes the id; for a preset, a watermark that no
// longer exists becomes 0 and a UserPaper that no longer exists becomes the
// default paper, and the repaired record is written back to the preset.
int ChoosePreset(HANDLE printer, LPCWSTR printerName, DWORD id, PXLDEVMODE* working);

// ---- Watermarks ----
// The process-wide list, as last loaded or edited.
extern WATERMARK g_Watermarks[MAX_WATERMARKS];
extern DWORD g_WatermarkIds[MAX_WATERMARKS];
extern int g_WatermarkCount;

// A record with the default font (48-point Tahoma, character set by the
// user's country), centred, offsets and darkness 0, and `text` (31 characters).
void DefaultWatermark(LPCWSTR text, WATERMARK* out);
// Reads "WM<id>"; FALSE when missing, damaged or id is 0.
BOOL ReadWatermark(HANDLE printer, DWORD id, WATERMARK* out);
// Loads the list; when "WmIndices" is missing the default watermarks are
// created from the data file's strings 1955..1974. Returns the count.
int LoadWatermarks(HANDLE printer, LPCWSTR printerName);
// Writes the default watermarks and "WmIndices"; fills the list. Returns the count.
int CreateDefaultWatermarks(HANDLE printer, LPCWSTR printerName);
// Deletes the values the stored "WmIndices" names, writes every record of the
// list and the list's ids.
BOOL SaveWatermarks(HANDLE printer, LPCWSTR printerName);
// A free watermark id for the loaded list (random & 0xFF, 0 -> 17, taken -> +17).
DWORD NewWatermarkId();

// Edits of the loaded list (SaveWatermarks makes them stick).
int AddWatermark(LPCWSTR text, DWORD* id);  // default font, centred
int RenameWatermark(DWORD id, LPCWSTR text);
int RemoveWatermark(DWORD id);
// The loaded record of `id`, or nullptr.
WATERMARK* FindWatermark(DWORD id);

// ---- UserPapers (the list itself is g_UserPapers, loaded by LoadUserPapers) ----
// The same list for callers outside this library, whose copy of the print
// settings code keeps lists of its own: loads the printer's UserPapers into
// this library's list (the count), and its entry `index` or nullptr.
int ReadUserPapers(HANDLE printer);
const USERPAPER* UserPaperAt(int index);
// Deletes the values the stored "CPIndices" names, writes every entry with a
// name under its id and writes the ids whose write succeeded as "CPIndices".
BOOL SaveUserPapers(HANDLE printer, LPCWSTR printerName);
int UserPaperCount();
// Edits of the loaded list (SaveUserPapers makes them stick). A new entry
// takes the lowest free slot's id 276 + slot; names are at most 40 characters
// and unique; sizes are in the entry's unit and must lie in its range.
int AddUserPaper(LPCWSTR name, WORD metric, DWORD width, DWORD length, LONG* id);
int RenameUserPaper(LONG id, LPCWSTR name);
int RemoveUserPaper(LONG id);
