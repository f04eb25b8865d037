// Device creation, reset and release: everything that exists before the
// first byte of a job.
#include <cstring>

#include "devdata.h"
#include "devinfo.h"
#include "renderer.h"
#include "papers.h"
#include "printsettings/papers.h"
#include "spool/winspool.h"
#include "win/error.h"

namespace {

// The tag passed to every EngAllocMem call in this file.
constexpr ULONG kPoolTag = 0x6B78726E;

// Bin ids of the optional trays (Tray 2..5) and what a restricted paper
// falls back to.
bool IsOptionalBin(LONG bin) { return bin == DMBIN_LOWER || bin == DMBIN_MIDDLE || bin == DMBIN_SMALLFMT || bin == DMBIN_LARGECAPACITY; }

// Copies at most CCHDEVICENAME - 1 characters and always terminates. A null name gives an empty
// string.
void CopyDeviceName(WCHAR* out, const WCHAR* name) {
  int i = 0;
  for (; name && name[i] && i < CCHDEVICENAME - 1; ++i) out[i] = name[i];
  out[i] = 0;
}

// The renderer's own defaults, used when the spooler has no usable record.
void SetRendererDefaults(PXLDEVMODE* dm, const WCHAR* deviceName) {
  // Zeroing first leaves every field that is not set below at zero, including the rest of the
  // private part.
  std::memset(dm, 0, sizeof *dm);
  CopyDeviceName(dm->dm.dmDeviceName, deviceName);
  dm->dm.dmSpecVersion = PXL_SPEC_VERSION;
  dm->dm.dmDriverVersion = PXL_DRIVER_VERSION;
  dm->dm.dmSize = PXL_PUBLIC_SIZE;
  dm->dm.dmDriverExtra = PXL_PRIVATE_SIZE;
  dm->dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION;
  dm->dm.dmOrientation = DMORIENT_PORTRAIT;
  dm->dm.dmPaperSize = DMPAPER_LETTER;
  dm->dm.dmCopies = 1;
  dm->dm.dmDefaultSource = DMBIN_AUTO;
  dm->dm.dmPrintQuality = DMRES_HIGH;
  PXLPRIVATE& p = dm->priv;
  // The output paper starts equal to the paper size, which is Letter here.
  p.lOutputPaper = dm->dm.dmPaperSize;
  p.wScale = PXL_SCALE_FULL;
  p.wCollate = PXL_COLLATED;
  p.wBitsPerPixel = PXL_BITS_PER_PIXEL;
  p.wOptionCassette = PXL_TRAYS_MIN;
  p.wBrightness = PXL_LEVEL_MIDPOINT;
  p.wContrast = PXL_LEVEL_MIDPOINT;
  p.dwReserved328 = 1;
  p.dwReserved390[0] = p.dwReserved390[1] = p.dwReserved390[2] = 1;
  p.dwCountry = 1;
}

// The printer's stored record when the spooler has a valid one.
BOOL GetStoredSettings(HANDLE hPrinter, PXLDEVMODE* dm) {
  DWORD needed = 0;
  // A call with no buffer only asks for the size. A result below sizeof(PRINTER_INFO_2W) means
  // there is no usable record.
  EngGetPrinter(hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return FALSE;
  auto* buffer = static_cast<BYTE*>(EngAllocMem(0, needed, kPoolTag));
  if (!buffer) return FALSE;
  BOOL ok = FALSE;
  if (EngGetPrinter(hPrinter, 2, buffer, needed, &needed)) {
    // The record is read from the returned buffer, so it is copied before EngFreeMem.
    const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pDevMode;
    if (stored && IsValidSettings(stored)) {
      std::memcpy(dm, stored, sizeof *dm);
      ok = TRUE;
    }
  }
  EngFreeMem(buffer);
  return ok;
}

// The smallest application record whose fields up to dmYResolution exist.
constexpr WORD kMinAppRecord = offsetof(DEVMODEW, dmYResolution) + sizeof(SHORT);

// Merges an application's record: a field is taken only when its bit is set
// both in the application's record and in the current settings.
void MergeAppSettings(PXLDEVMODE* cur, const DEVMODEW* pdm) {
  // A shorter record is ignored entirely: neither its private part nor the paper list is touched.
  if (pdm->dmSize < kMinAppRecord) return;
  // Example: the application sets ORIENTATION and COPIES, and the current record has ORIENTATION,
  // PAPERSIZE and COPIES. Then both holds ORIENTATION and COPIES, and the paper size is kept.
  const DWORD both = pdm->dmFields & cur->dm.dmFields;
  // Quality and resolution become 600 whatever value the application asked for.
  if (both & DM_PRINTQUALITY) cur->dm.dmPrintQuality = 600;
  if (both & DM_YRESOLUTION) cur->dm.dmYResolution = 600;
  if ((both & DM_ORIENTATION) && (pdm->dmOrientation == DMORIENT_PORTRAIT || pdm->dmOrientation == DMORIENT_LANDSCAPE)) {
    cur->dm.dmOrientation = pdm->dmOrientation;
  }
  // Counts above 999 are capped. Counts below 1 pass through here and are clamped later by
  // JobCopies.
  if (both & DM_COPIES) cur->dm.dmCopies = pdm->dmCopies > 999 ? 999 : pdm->dmCopies;
  if (both & DM_PAPERSIZE) {
    cur->dm.dmPaperSize = pdm->dmPaperSize;
    // A standard paper id clears the custom-size bits. A user id always ends with both bits set
    // and with a width and length filled in.
    if (pdm->dmPaperSize < FIRST_USERPAPER_ID) {
      cur->dm.dmFields &= ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else {
      PXLPRIVATE& p = cur->priv;
      if ((pdm->dmFields & DM_PAPERLENGTH) && (pdm->dmFields & DM_PAPERWIDTH)) {
        cur->dm.dmPaperLength = pdm->dmPaperLength;
        cur->dm.dmPaperWidth = pdm->dmPaperWidth;
        // Only a record carrying this renderer's private part supplies the user-paper units and
        // sizes.
        if (IsValidSettings(pdm)) {
          const PXLPRIVATE& a = reinterpret_cast<const PXLDEVMODE*>(pdm)->priv;
          p.wUserPaperMetric = a.wUserPaperMetric;
          p.wUserPaperWidth = a.wUserPaperWidth;
          p.wUserPaperLength = a.wUserPaperLength;
        } else {
          // A record without our private part states the size only in tenths
          // of a millimetre.
          p.wUserPaperMetric = PXL_USERPAPER_METRIC;
          p.wUserPaperWidth = static_cast<WORD>(pdm->dmPaperWidth);
          p.wUserPaperLength = static_cast<WORD>(pdm->dmPaperLength);
        }
      } else {
        // The smallest size the machine feeds: 90 by 140 mm, 3.54 by 5.51 in.
        cur->dm.dmPaperLength = 1400;
        cur->dm.dmPaperWidth = 900;
        p.wUserPaperMetric = PXL_USERPAPER_INCH;
        p.wUserPaperWidth = 354;
        p.wUserPaperLength = 551;
      }
      cur->dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
  }
  // The source is taken as given. ApplyTrayRestriction may later replace an optional tray.
  if (both & DM_DEFAULTSOURCE) cur->dm.dmDefaultSource = pdm->dmDefaultSource;
  // A valid record replaces the whole private part, including country and units, which is why the
  // list is rebuilt next.
  if (IsValidSettings(pdm)) std::memcpy(&cur->priv, &reinterpret_cast<const PXLDEVMODE*>(pdm)->priv, sizeof cur->priv);
  BuildRendererPapers(cur->priv.dwCountry, cur->priv.bMetric);
}

// Releases what device creation took, in reverse order.
void FreeDeviceParts(DEVDATA* pdev) {
  // Each member is freed only when set, so a partly built record can be passed.
  if (pdev->pPatternCache) EngFreeMem(pdev->pPatternCache);
  if (pdev->hpal) EngDeletePalette(pdev->hpal);
  if (pdev->pOutBuf) EngFreeMem(pdev->pOutBuf);
}

}  // namespace

// Both copies must match. DrvDisablePDEV clears them before destroying the heap.
BOOL IsValidDevData(const DEVDATA* pdev) {
  return pdev != nullptr && pdev->dwSignature == DEVDATA_SIGNATURE && pdev->dwSignature2 == DEVDATA_SIGNATURE;
}

// Checks the output paper when one is selected, and the paper size otherwise. For a restricted
// paper, an optional source tray becomes automatic and an optional cover tray becomes the upper
// tray.
void ApplyTrayRestriction(DEVDATA* pdev) {
  PXLDEVMODE& dm = pdev->dm;
  const LONG paper = dm.priv.bOutputPaper ? dm.priv.lOutputPaper : dm.dm.dmPaperSize;
  if (!IsRestrictedPaper(paper)) return;
  if (IsOptionalBin(dm.dm.dmDefaultSource)) dm.dm.dmDefaultSource = DMBIN_AUTO;
  if (IsOptionalBin(dm.priv.iCoverTray)) dm.priv.iCoverTray = DMBIN_UPPER;
}

extern "C" DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR /*pwszLogAddress*/, ULONG cPat, HSURF* phsurfPatterns,
                                ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV /*hdev*/,
                                LPWSTR pwszDeviceName, HANDLE hDriver) {
  // Every pattern handle asked for is returned as null.
  for (ULONG i = 0; phsurfPatterns && i < cPat; ++i) phsurfPatterns[i] = nullptr;

  // The record lives in a per-device private heap; each early return destroys that heap.
  PRIVHEAP* heap = PrivHeapCreate();
  if (!heap) return nullptr;
  auto* pdev = static_cast<DEVDATA*>(PrivHeapAlloc(heap, sizeof(DEVDATA)));
  if (!pdev) {
    PrivHeapDestroy(heap);
    return nullptr;
  }
  // Zeroing makes every pointer member null, so the cleanup paths skip members that were never
  // set.
  std::memset(pdev, 0, sizeof *pdev);
  pdev->pHeap = heap;
  pdev->hPrinter = hDriver;
  pdev->szDocName[0] = 0;

  pdev->cPatternCapacity = PATTERN_CACHE_CAPACITY;
  pdev->cPatternUsed = 0;
  pdev->pPatternCache = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, PATTERN_CACHE_BYTES, kPoolTag));
  if (!pdev->pPatternCache) {
    PrivHeapDestroy(heap);
    return nullptr;
  }

  // Stored settings, or the defaults, come first. The list is built from their country and units,
  // and the application's record is merged last, which may rebuild the list.
  if (!GetStoredSettings(hDriver, &pdev->dm)) SetRendererDefaults(&pdev->dm, pwszDeviceName);
  BuildRendererPapers(pdev->dm.priv.dwCountry, pdev->dm.priv.bMetric);
  if (pdm) MergeAppSettings(&pdev->dm, pdm);

  ResetGraphicsCache(pdev);
  pdev->la.iJoin = JOIN_MITER;
  pdev->la.iEndCap = ENDCAP_BUTT;
  pdev->la.eMiterLimit = 5.0f;
  pdev->la.ePenWidth = 0.35f;

  pdev->dwSignature = DEVDATA_SIGNATURE;
  pdev->dwSignature2 = DEVDATA_SIGNATURE;

  // If the palette fails, FreeDeviceParts releases the pattern cache, which is not in the heap.
  pdev->hpal = FillDevInfo(pdev->dm.priv.wRenderMode, cjDevInfo, pdi);
  if (!pdev->hpal) {
    FreeDeviceParts(pdev);
    PrivHeapDestroy(heap);
    return nullptr;
  }
  // Writes the page size in pixels into lPageWidth and lPageHeight, which ComputePageScale reads,
  // so this call must come first.
  FillGdiInfo(pdev, cjCaps, reinterpret_cast<GDIINFO*>(pdevcaps), &pdev->lPageWidth, &pdev->lPageHeight);
  ApplyTrayRestriction(pdev);
  pdev->lNupPageWidth = pdev->lPageWidth;
  pdev->lNupPageHeight = pdev->lPageHeight;
  pdev->fPageScale = ComputePageScale(pdev);

  // Output can go unbuffered when the pool has no room for the buffer.
  pdev->pOutBuf = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, OUTPUT_BUFFER_SIZE, kPoolTag));
  // A count of zero marks the buffer as empty for FlushOutput.
  pdev->cbOutBuf = 0;
  return reinterpret_cast<DHPDEV>(pdev);
}

extern "C" void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  DEVDATA* pdev = AsDevData(dhpdev);
  // The hdev stored here is what DrvEnableSurface passes to EngAssociateSurface.
  if (IsValidDevData(pdev)) pdev->hdev = hdev;
}

extern "C" BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  DEVDATA* oldDev = AsDevData(dhpdevOld);
  DEVDATA* newDev = AsDevData(dhpdevNew);
  // The old device's pending output is sent first. An invalid record on either side still reports
  // success.
  if (IsValidDevData(oldDev)) FlushOutput(oldDev);
  if (!IsValidDevData(oldDev) || !IsValidDevData(newDev)) return TRUE;
  newDev->dwPageCount = oldDev->dwPageCount;
  newDev->dwNupSlot = oldDev->dwNupSlot;
  newDev->sheet = oldDev->sheet;
  std::memcpy(newDev->szDocName, oldDev->szDocName, sizeof newDev->szDocName);
  // An empty old user name leaves the new one in place.
  if (oldDev->szUserName[0]) std::memcpy(newDev->szUserName, oldDev->szUserName, sizeof newDev->szUserName);
  TakeOverFonts(oldDev, newDev);
  // A different source or page size sets the flag.
  if (oldDev->dm.dm.dmDefaultSource != newDev->dm.dm.dmDefaultSource || oldDev->lPageWidth != newDev->lPageWidth ||
      oldDev->lPageHeight != newDev->lPageHeight) {
    newDev->bSettingsChanged = 1;
  }
  return TRUE;
}

extern "C" void DrvDisablePDEV(DHPDEV dhpdev) {
  DEVDATA* pdev = AsDevData(dhpdev);
  if (!IsValidDevData(pdev)) return;
  RemoveDownloadedFonts(pdev);
  if (pdev->pPatternCache) EngFreeMem(pdev->pPatternCache);
  pdev->pPatternCache = nullptr;
  if (pdev->hpal) EngDeletePalette(pdev->hpal);
  pdev->hpal = nullptr;
  if (pdev->pPath) EngFreeMem(pdev->pPath);
  pdev->pPath = nullptr;
  // Flushing comes before the buffer is freed so that pending bytes reach the spooler.
  FlushOutput(pdev);
  if (pdev->pOutBuf) EngFreeMem(pdev->pOutBuf);
  pdev->pOutBuf = nullptr;
  // The record lives in its own heap: clear the signatures so that a stale
  // handle is refused, then free everything at once.
  pdev->dwSignature = pdev->dwSignature2 = 0;
  // This frees pdev itself, so nothing may touch it afterwards.
  PrivHeapDestroy(pdev->pHeap);
}
