// Default settings, the printer's stored settings, merging an application's
// record and the preset equality test.
#include "printsettings/settings.h"

#include <cstring>
#include <memory>
#include <new>

#include "printsettings/papers.h"
#include "printsettings/userlocale.h"
#include "printsettings/userpaper.h"
#include "spool/winspool.h"

namespace {

// Copy counts of 1000 or more are clamped to this in MergeSettings, so 1500 becomes 999.
constexpr SHORT kMaxCopies = 999;
constexpr DWORD kUserPaperFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Overwrites the metric flag and country with the user's current locale. Records read from the
// spooler or merged from an application therefore never keep the locale they were saved under.
void RefreshLocale(PXLDEVMODE* record) {
  record->priv.bMetric = IsMetricLocale() ? 1 : 0;
  record->priv.dwCountry = GetUserCountry();
}

// The offered paper list follows the user's locale of the moment.
void RebuildPaperList(HANDLE printer) {
  BuildOfferedPapers(GetUserCountry(), IsMetricLocale());
  LoadPaperNames(printer);
}

// Zeroing first means only the nonzero defaults need assigning. The output paper starts as the
// caller's default paper.
void SetPrivateDefaults(PXLPRIVATE* p, LONG defaultPaper) {
  std::memset(p, 0, sizeof *p);
  p->lOutputPaper = defaultPaper;
  p->wScale = 100;
  p->dwReserved328 = 1;
  p->wCollate = 1;
  p->wBitsPerPixel = 1;
  p->bTextMode = 1;
  p->wOptionCassette = 1;
  p->wBrightness = 50;
  p->wContrast = 50;
  // Unaligned fields of the packed record are assigned one by one, never referenced.
  for (std::size_t i = 0; i < sizeof p->dwReserved390 / sizeof p->dwReserved390[0]; ++i) p->dwReserved390[i] = 1;
}

// Sets the UserPaper in effect from a list entry.
void ApplyUserPaper(PXLDEVMODE* w, const USERPAPER& paper) {
  // Hundredths of an inch become tenths of a millimetre, rounded. For example, 850 gives
  // (850*254+50)/100 = 2159. Metric values pass through unchanged.
  w->dm.dmPaperWidth = static_cast<SHORT>(UserPaperTenthsMm(paper.wMetric, paper.dwWidth));
  w->dm.dmPaperLength = static_cast<SHORT>(UserPaperTenthsMm(paper.wMetric, paper.dwLength));
  // The size is also kept in the entry's own unit, next to the converted public width and length.
  w->priv.wUserPaperMetric = paper.wMetric;
  w->priv.wUserPaperWidth = static_cast<WORD>(paper.dwWidth);
  w->priv.wUserPaperLength = static_cast<WORD>(paper.dwLength);
  w->dm.dmFields |= kUserPaperFields;
}

// Loads the printer's UserPapers, opening the printer by name when no handle
// was given.
void LoadUserPapersOf(HANDLE printer, LPCWSTR printerName) {
  // A given handle, or a missing name, is passed to LoadUserPapers as is. Otherwise the printer is
  // opened only for the load and closed straight after.
  if (printer != nullptr || printerName == nullptr) {
    LoadUserPapers(printer);
    return;
  }
  HANDLE opened = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(printerName), &opened, nullptr)) {
    LoadUserPapers(opened);
    ClosePrinter(opened);
  } else {
    // LoadUserPapers clears the list before reading, so entries loaded for an earlier printer do
    // not linger.
    LoadUserPapers(nullptr);
  }
}

}  // namespace

void SetDefaultSettings(HANDLE printer, LPCWSTR printerName, PXLDEVMODE* out) {
  // Every field not set below stays zero.
  std::memset(out, 0, sizeof *out);
  DEVMODEW& dm = out->dm;
  // At most CCHDEVICENAME - 1 characters are copied, so the zeroed last character always
  // terminates the name. A null name leaves it empty.
  for (int i = 0; printerName && i < CCHDEVICENAME - 1 && printerName[i]; ++i) dm.dmDeviceName[i] = printerName[i];
  dm.dmSpecVersion = PXL_SPEC_VERSION;
  dm.dmDriverVersion = PXL_DRIVER_VERSION;
  dm.dmSize = PXL_PUBLIC_SIZE;
  dm.dmDriverExtra = PXL_PRIVATE_SIZE;
  dm.dmFields = PXL_DEFAULT_FIELDS;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  const DWORD country = GetUserCountry();
  // The default paper depends on the user's country, and the same id also seeds the output paper.
  const LONG defaultPaper = DefaultPaperIdFor(country);
  dm.dmPaperSize = static_cast<SHORT>(defaultPaper);
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmPrintQuality = DMRES_HIGH;
  dm.dmColor = DMCOLOR_COLOR;
  SetPrivateDefaults(&out->priv, defaultPaper);
  // The paper list is built from the values just stored, so the offered papers match the record.
  out->priv.bMetric = IsMetricLocale() ? 1 : 0;
  out->priv.dwCountry = country;
  BuildOfferedPapers(out->priv.dwCountry, out->priv.bMetric);
  LoadPaperNames(printer);
}

// The paper list is rebuilt first. The printer record is then read in two calls: a size query,
// then the fetch, with the size bounded to 1 MiB. On any failure `out` is left untouched.
BOOL GetPrinterSettings(HANDLE printer, PXLDEVMODE* out) {
  RebuildPaperList(printer);
  constexpr DWORD kMaxInfoSize = 1u << 20;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W) || needed > kMaxInfoSize) return FALSE;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer || !GetPrinterW(printer, 2, buffer.get(), needed, &needed)) return FALSE;
  // The spooler hands over the whole stored record (dmSize + dmDriverExtra
  // bytes), so a valid stamp means all 420 bytes are there.
  const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get())->pDevMode;
  // A stored record without a valid stamp is refused rather than copied.
  if (!IsValidSettings(stored)) return FALSE;
  std::memcpy(out, stored, sizeof *out);
  RefreshLocale(out);
  return TRUE;
}

// An invalid application record leaves `working` unchanged.
void MergeSettings(HANDLE printer, LPCWSTR printerName, PXLDEVMODE* working, const DEVMODEW* application) {
  if (!IsValidSettings(application)) return;
  const auto* a = reinterpret_cast<const PXLDEVMODE*>(application);
  PXLDEVMODE* w = working;

  // The application's private part replaces the working one wholesale.
  std::memcpy(&w->priv, &a->priv, sizeof w->priv);

  // A public field is taken only when both records mark it present. If the application lacks
  // DM_COLOR, the working colour stays.
  const DWORD fields = w->dm.dmFields & a->dm.dmFields;
  if (fields & DM_PRINTQUALITY) w->dm.dmPrintQuality = a->dm.dmPrintQuality;
  if (fields & DM_YRESOLUTION) w->dm.dmYResolution = a->dm.dmYResolution;
  if (fields & DM_COLOR) w->dm.dmColor = a->dm.dmColor;

  std::memcpy(w->dm.dmDeviceName, a->dm.dmDeviceName, sizeof w->dm.dmDeviceName);
  // This forces termination even when the application's name fills the array.
  w->dm.dmDeviceName[CCHDEVICENAME - 1] = 0;

  // Orientations other than portrait or landscape are ignored.
  if ((fields & DM_ORIENTATION) &&
      (a->dm.dmOrientation == DMORIENT_PORTRAIT || a->dm.dmOrientation == DMORIENT_LANDSCAPE)) {
    w->dm.dmOrientation = a->dm.dmOrientation;
  }
  if (fields & DM_COPIES) w->dm.dmCopies = a->dm.dmCopies >= 1000 ? kMaxCopies : a->dm.dmCopies;

  if (fields & DM_PAPERSIZE) {
    w->dm.dmPaperSize = a->dm.dmPaperSize;
    // A standard paper clears the user paper fields. For a user paper id, the list is loaded and
    // applied only if the id is found. Otherwise just dmPaperSize changes.
    if (a->dm.dmPaperSize < FIRST_USERPAPER_ID) {
      w->dm.dmFields &= ~kUserPaperFields;
    } else {
      LoadUserPapersOf(printer, printerName);
      if (const USERPAPER* paper = FindUserPaper(a->dm.dmPaperSize)) ApplyUserPaper(w, *paper);
    }
  }
  if (fields & DM_DEFAULTSOURCE) w->dm.dmDefaultSource = a->dm.dmDefaultSource;

  // This runs last, so it overrides the locale values copied from the application's private part
  // above.
  RefreshLocale(w);
}

// Only the listed fields count. Device name, colour, print quality, resolution and locale do not
// affect equality.
BOOL SameSettings(const PXLDEVMODE* a, const PXLDEVMODE* b) {
  const PXLPRIVATE& p = a->priv;
  const PXLPRIVATE& q = b->priv;
  return p.w2Up4Up == q.w2Up4Up && p.bNupBorder == q.bNupBorder && p.dwNupOrder == q.dwNupOrder &&
         p.wWatermark == q.wWatermark && p.bWmFirstPageOnly == q.bWmFirstPageOnly &&
         a->dm.dmDefaultSource == b->dm.dmDefaultSource && p.bFrontCover == q.bFrontCover &&
         p.bFrontCoverPrinted == q.bFrontCoverPrinted && p.bBackCover == q.bBackCover &&
         p.bBackCoverPrinted == q.bBackCoverPrinted && p.iCoverTray == q.iCoverTray &&
         a->dm.dmPaperSize == b->dm.dmPaperSize && p.bOutputPaper == q.bOutputPaper &&
         p.lOutputPaper == q.lOutputPaper && p.bFitToPaper == q.bFitToPaper && p.wScale == q.wScale &&
         a->dm.dmCopies == b->dm.dmCopies && p.wCollate == q.wCollate &&
         a->dm.dmOrientation == b->dm.dmOrientation && p.wTonerSave == q.wTonerSave &&
         p.wRenderMode == q.wRenderMode && p.bTextMode == q.bTextMode && p.wBrightness == q.wBrightness &&
         p.wContrast == q.wContrast;
}

// The output paper wins only when bOutputPaper is exactly 1. For example, bOutputPaper 1 with
// lOutputPaper 9 gives 9, while any other flag gives dmPaperSize.
LONG EffectivePaper(const PXLDEVMODE* record) {
  return record->priv.bOutputPaper == 1 ? record->priv.lOutputPaper : record->dm.dmPaperSize;
}
