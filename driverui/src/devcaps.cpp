// What the printer can do (DrvDeviceCapabilities) and converting settings
// records (DrvDocumentPropertySheets' older sibling DrvConvertDevMode).
#include <cstring>

#include "driverui/entries.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "printsettings/settings.h"
#include "printsettings/userpaper.h"
#include "spool/winspool.h"
#include "uictx.h"
#include "win/error.h"
#include "win/module.h"

using namespace pxlui;

namespace {

constexpr DWORD kUnsupported = 0xFFFFFFFF;  // -1
// The extents pack x into the low word and y into the high word; the static_asserts below check
// that unpacking gives the values in the comments.
constexpr DWORD kMinExtent = 0x05780384;    // x 900, y 1400 tenths of a millimetre
constexpr DWORD kMaxExtent = 0x10E00B9A;    // x 2970, y 4320
static_assert((kMinExtent & 0xFFFF) == 900 && (kMinExtent >> 16) == 1400);
static_assert((kMaxExtent & 0xFFFF) == 2970 && (kMaxExtent >> 16) == 4320);
// DC_ENUMRESOLUTIONS reports exactly one resolution pair, 600 by 600.
constexpr LONG kResolution = 600;
constexpr DWORD kOrientationAngle = 90;
constexpr DWORD kMaxCopies = 999;
// BinRows clamps the installed-cassette option into 1..5 with this limit.
constexpr WORD kMaxCassettes = 5;

// A printer handle for reading: the caller's, else the printer opened by
// name for the length of the call.
class ReadHandle {
 public:
  // The printer is opened by name only when no handle was given. If that open fails, handle_ stays
  // null, owned_ stays false, and callers go on with a null handle.
  ReadHandle(HANDLE given, LPWSTR name) : handle_(given) {
    if (handle_ == nullptr && name != nullptr && OpenPrinterW(name, &handle_, nullptr)) owned_ = true;
  }
  // The destructor closes only a handle this object opened itself; a caller's handle is left open.
  ~ReadHandle() {
    if (owned_) ClosePrinter(handle_);
  }
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

// Counting stops at the first entry with an empty name, at most MAX_USERPAPERS, so any named
// entries after an empty slot are not listed.
int UserPaperTotal() {
  int n = 0;
  while (n < MAX_USERPAPERS && g_UserPapers[n].szName[0]) ++n;
  return n;
}

// The bin rows DC_BINS lists: 0..cassettes, then the fixed rows.
int BinRows(const PXLDEVMODE& record, int (&rows)[BIN_TABLE_SIZE]) {
  // The cassette count is clamped to 1..5, giving rows 0..cassettes. For example, an option of 0
  // gives rows 0 and 1, and an option of 7 gives rows 0..5. The fixed rows from
  // FIRST_FIXED_BIN_ROW onward follow.
  WORD cassettes = record.priv.wOptionCassette;
  if (cassettes < 1) cassettes = 1;
  if (cassettes > kMaxCassettes) cassettes = kMaxCassettes;
  int n = 0;
  for (int row = 0; row <= cassettes; ++row) rows[n++] = row;
  for (int row = FIRST_FIXED_BIN_ROW; row < BIN_TABLE_SIZE; ++row) rows[n++] = row;
  return n;
}

// The offered papers come first, then the UserPapers. Papers, PaperSizes and PaperNames all walk
// the same order, so entry n in each list describes the same paper. A null output only counts.
DWORD Papers(void* output) {
  auto* ids = static_cast<WORD*>(output);
  int n = 0;
  for (int i = 0; i < g_OfferedPaperCount; ++i, ++n) {
    if (ids) ids[n] = static_cast<WORD>(g_OfferedPapers[i].sPaperId);
  }
  for (int i = 0; i < UserPaperTotal(); ++i, ++n) {
    if (ids) ids[n] = g_UserPapers[i].wPaperId;
  }
  return static_cast<DWORD>(n);
}

DWORD PaperSizes(void* output) {
  auto* sizes = static_cast<POINT*>(output);
  int n = 0;
  for (int i = 0; i < g_OfferedPaperCount; ++i, ++n) {
    // Offered sizes are in 600ths of an inch, and *254/600 turns them into tenths of a millimetre.
    // For example, 5100 (8.5 in) becomes 2159.
    if (sizes) sizes[n] = POINT{g_OfferedPapers[i].lWidth * 254 / 600, g_OfferedPapers[i].lLength * 254 / 600};
  }
  for (int i = 0; i < UserPaperTotal(); ++i, ++n) {
    const USERPAPER& paper = g_UserPapers[i];
    if (!sizes) continue;
    // A metric UserPaper is passed through unchanged. Otherwise *254/100 is applied, so 850
    // becomes 2159, the same 8.5 inches as above.
    if (paper.wMetric) {
      sizes[n] = POINT{static_cast<LONG>(paper.dwWidth), static_cast<LONG>(paper.dwLength)};
    } else {
      sizes[n] = POINT{static_cast<LONG>(paper.dwWidth * 254 / 100), static_cast<LONG>(paper.dwLength * 254 / 100)};
    }
  }
  return static_cast<DWORD>(n);
}

DWORD PaperNames(void* output) {
  auto* names = static_cast<WCHAR(*)[DC_PAPERNAME_CHARS]>(output);
  int n = 0;
  for (int i = 0; i < g_OfferedPaperCount; ++i, ++n) {
    if (names) {
      // Copying stops at the source's terminator or at its field length minus one, into a slot
      // that has already been cleared.
      std::memset(names[n], 0, sizeof names[n]);
      for (int c = 0; c < PAPER_NAME_CHARS - 1 && g_OfferedPapers[i].szName[c]; ++c) {
        names[n][c] = g_OfferedPapers[i].szName[c];
      }
    }
  }
  for (int i = 0; i < UserPaperTotal(); ++i, ++n) {
    if (names) {
      std::memset(names[n], 0, sizeof names[n]);
      for (int c = 0; c < USERPAPER_NAME_CHARS - 1 && g_UserPapers[i].szName[c]; ++c) {
        names[n][c] = g_UserPapers[i].szName[c];
      }
    }
  }
  return static_cast<DWORD>(n);
}

DWORD BinNames(HANDLE printer, const PXLDEVMODE& record, void* output) {
  int rows[BIN_TABLE_SIZE];
  const int count = BinRows(record, rows);
  // With no output buffer, only the count is returned, and the data file is never loaded.
  if (output == nullptr) return static_cast<DWORD>(count);
  HMODULE data = LoadDriverDataFile(printer);
  // If the data file cannot be loaded, the answer is 0xFFFFFFFF even though the row count is
  // already known.
  if (data == nullptr) return kUnsupported;
  auto* names = static_cast<WCHAR(*)[DC_BINNAME_CHARS]>(output);
  for (int i = 0; i < count; ++i) {
    std::memset(names[i], 0, sizeof names[i]);
    // A string that fails to load leaves an empty name. The next line terminates the slot in case
    // a name filled it completely.
    if (LoadStringW(data, g_BinTable[rows[i]].uNameId, names[i], DC_BINNAME_CHARS) <= 0) names[i][0] = 0;
    names[i][DC_BINNAME_CHARS - 1] = 0;
  }
  FreeLibrary(data);
  return static_cast<DWORD>(count);
}

}  // namespace

extern "C" DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD capability, void* pOutput,
                                       DEVMODEW* pDevMode) {
  // The working record is built for every capability, including those that ignore it, because
  // DC_FIELDS, DC_SIZE, DC_BINS and others read it.
  ReadHandle printer(hPrinter, pDeviceName);
  PXLDEVMODE record;
  BuildWorkingSettings(printer.get(), pDeviceName, pDevMode, &record);
  switch (capability) {
    case DC_FIELDS:
      return record.dm.dmFields;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
      // The paper capabilities reload the paper names and UserPapers from the printer on every
      // call before listing them.
      LoadPaperNames(printer.get());
      LoadUserPapers(printer.get());
      return capability == DC_PAPERS ? Papers(pOutput)
             : capability == DC_PAPERSIZE ? PaperSizes(pOutput)
                                          : PaperNames(pOutput);
    case DC_MINEXTENT:
      return kMinExtent;
    case DC_MAXEXTENT:
      return kMaxExtent;
    case DC_BINS: {
      int rows[BIN_TABLE_SIZE];
      const int count = BinRows(record, rows);
      if (pOutput) {
        auto* ids = static_cast<WORD*>(pOutput);
        for (int i = 0; i < count; ++i) ids[i] = static_cast<WORD>(g_BinTable[rows[i]].lBinId);
      }
      return static_cast<DWORD>(count);
    }
    case DC_DUPLEX:
      return 0;
    case DC_SIZE:
      return record.dm.dmSize;
    case DC_EXTRA:
      return record.dm.dmDriverExtra;
    case DC_VERSION:
      return record.dm.dmSpecVersion;
    case DC_DRIVER:
      return record.dm.dmDriverVersion;
    case DC_BINNAMES:
      return BinNames(printer.get(), record, pOutput);
    case DC_ENUMRESOLUTIONS:
      if (pOutput) {
        const LONG pair[2] = {kResolution, kResolution};
        std::memcpy(pOutput, pair, sizeof pair);
      }
      return 1;
    case DC_FILEDEPENDENCIES:
      // No dependent files are reported: an empty string when a buffer is given, and a count of 0.
      if (pOutput) static_cast<WCHAR*>(pOutput)[0] = 0;
      return 0;
    case DC_ORIENTATION:
      return kOrientationAngle;
    case DC_COPIES:
      return kMaxCopies;
    default:
      return kUnsupported;
  }
}

extern "C" BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                  DWORD fMode) {
  constexpr LONG kRecordSize = sizeof(PXLDEVMODE);
  if (fMode != CDM_CONVERT && fMode != CDM_DRIVER_DEFAULT) return TRUE;
  HANDLE printer = nullptr;
  // Both of the acted-on modes need the printer open by name. If the open fails, FALSE is returned
  // with the last error OpenPrinterW left.
  if (!OpenPrinterW(pPrinterName, &printer, nullptr)) return FALSE;
  BOOL ok = TRUE;
  // The output buffer must hold a whole record before anything is written
  // into it; *pcbNeeded says how large it is.
  if (pdmOut == nullptr || pcbNeeded == nullptr || *pcbNeeded < kRecordSize) {
    if (pcbNeeded) *pcbNeeded = kRecordSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    ok = FALSE;
  } else if (fMode == CDM_DRIVER_DEFAULT) {
    *pcbNeeded = kRecordSize;
    // Driver defaults ignore pdmIn entirely.
    SetDefaultSettings(printer, pPrinterName, reinterpret_cast<PXLDEVMODE*>(pdmOut));
  } else {
    auto* out = reinterpret_cast<PXLDEVMODE*>(pdmOut);
    // An output record that is not a valid settings record is first reset to defaults, and then
    // pdmIn is merged onto it.
    if (!IsValidSettings(pdmOut)) SetDefaultSettings(printer, pPrinterName, out);
    if (pdmIn != nullptr) MergeSettings(printer, pPrinterName, out, pdmIn);
    *pcbNeeded = kRecordSize;
  }
  // The printer opened above is closed on every path that gets this far.
  ClosePrinter(printer);
  return ok;
}
