// Document and printer events: at the start of a document the user's name
// goes to the graphics driver for the job header; at the end of every page
// the watermark the job's settings name is drawn on the page, bracketed by
// the escapes that tell the graphics driver what is being drawn.
#include <cstring>
#include <utility>

#include "driverui/entries.h"
#include "driverui/storage.h"
#include "gdi/gdi.h"
#include "gdi/printdc.h"
#include "printsettings/papers.h"
#include "printsettings/userlocale.h"
#include "printsettings/userpaper.h"
#include "watermark_place.h"
#include "win/codepage.h"
#include "win/module.h"
#include "win/username.h"

namespace {

constexpr int kUserNameChars = UNLEN + 1;
constexpr int kAnsiNameBytes = 260;
constexpr LONG kHighResolution = 600;
constexpr LONG kLowResolution = 400;
constexpr BYTE kTrueTypePrecision = 4;  // OUT_TT_PRECIS
constexpr BYTE kDefaultQuality = 0;     // DEFAULT_QUALITY
constexpr BYTE kDefaultPitch = 0;       // DEFAULT_PITCH
constexpr BYTE kDefaultClip = 0;        // CLIP_DEFAULT_PRECIS

// Stops at the terminator or at WATERMARK_TEXT_CHARS - 1 characters, so text that fills the array
// with no terminator is never read past its end.
int TextLengthOf(const WATERMARK& record) {
  int n = 0;
  while (n < WATERMARK_TEXT_CHARS - 1 && record.szText[n]) ++n;
  return n;
}

// Passes the escape's code as the QUERYESCSUPPORT input; only a positive answer counts as
// supported.
bool Supported(HDC hdc, DWORD escape) {
  return ExtEscape(hdc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
}

// A name that cannot be read or converted is sent as an empty string, and nothing is sent when the
// graphics driver lacks the escape.
void SendUserName(HDC hdc) {
  WCHAR name[kUserNameChars] = {};
  DWORD size = kUserNameChars;
  if (!GetUserNameW(name, &size)) name[0] = 0;
  char ansi[kAnsiNameBytes] = {};
  // Characters the ANSI code page lacks become blanks.
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, kAnsiNameBytes, " ", nullptr) <= 0) ansi[0] = 0;
  // The last byte is terminated whatever the conversion left behind, so strlen below stays inside
  // the buffer.
  ansi[kAnsiNameBytes - 1] = 0;
  if (!Supported(hdc, ESCAPE_USERNAME)) return;
  ExtEscape(hdc, ESCAPE_USERNAME, static_cast<int>(std::strlen(ansi) + 1), ansi, 0, nullptr);
}

// True only for an exact match: "Lucida Console Bold" fails because face[14] is not the
// terminator, and a name of LF_FACESIZE characters or more never matches.
bool IsFace(const WCHAR* face, const char16_t* name) {
  int i = 0;
  for (; i < LF_FACESIZE && name[i]; ++i) {
    if (face[i] != name[i]) return false;
  }
  return i < LF_FACESIZE && face[i] == 0;
}

// Draws watermark `record` on the page of `record`'s paper at the job's
// resolution.
void DrawWatermark(HDC hdc, const PXLDEVMODE& settings, const WATERMARK& record) {
  // A print quality of DMRES_HIGH or exactly 600 draws at 600; any other value, for example 300,
  // falls to 400.
  const LONG resolution = settings.dm.dmPrintQuality == DMRES_HIGH || settings.dm.dmPrintQuality == kHighResolution
                              ? kHighResolution
                              : kLowResolution;
  // The offered papers are rebuilt from the user's country and measurement system, the same call
  // made at process attach, whenever the list is empty.
  if (g_OfferedPaperCount == 0) BuildOfferedPapers(GetUserCountry(), IsMetricLocale());
  PAPERRECORD paper;
  BuildPaperRecord(settings.dm.dmPaperSize, resolution, &paper);
  LONG width = paper.lPrintableWidth;
  LONG length = paper.lPrintableLength;
  // Any orientation other than portrait swaps the printable sides, so a 4800 by 6600 area becomes
  // a 6600 by 4800 page rectangle.
  if (settings.dm.dmOrientation != DMORIENT_PORTRAIT) std::swap(width, length);
  const RECT page{0, 0, width, length};

  const WMPLACEFIELDS fields{record.lf.lfHeight, record.lf.lfEscapement, record.bCentered, record.sOffsetX,
                             record.sOffsetY};
  const int textLength = TextLengthOf(record);
  WMPLACEMENT place{};
  // When placement fails nothing is drawn and no state on the device context has been changed yet.
  if (!PlaceWatermark(hdc, record.lf, fields, record.szText, textLength, page, resolution, 1.0, &place)) return;

  LOGFONTW font = record.lf;
  // Converts the height from points to device units: 36 points at 600 gives 36 * 600 / 72 = 300.
  font.lfHeight = record.lf.lfHeight * resolution / 72;
  font.lfEscapement = record.lf.lfEscapement;
  font.lfOrientation = font.lfEscapement;
  font.lfOutPrecision = kTrueTypePrecision;
  font.lfQuality = kDefaultQuality;
  font.lfPitchAndFamily = kDefaultPitch;
  font.lfClipPrecision = kDefaultClip;
  if (IsFace(font.lfFaceName, u"Lucida Console") && font.lfEscapement == 0) {
    font.lfEscapement = 1;
    font.lfOrientation = 1;
  }
  HFONT handle = CreateFontIndirectW(&font);
  if (handle == nullptr) return;
  // Each setting changed from here on is saved and then restored after drawing, so the page's own
  // drawing state is left as it was found.
  const int oldMode = SetMapMode(hdc, MM_TEXT);
  HGDIOBJ oldFont = SelectObject(hdc, handle);
  const BYTE gray = WatermarkGray(record.lDarkness);
  const COLORREF oldColor = SetTextColor(hdc, RGB(gray, gray, gray));
  const int oldBackground = SetBkMode(hdc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(hdc, TA_LEFT);
  const int oldExtra = SetTextCharacterExtra(hdc, 0);
  HRGN clip = CreateRectRgn(page.left, page.top, page.right, page.bottom);
  // SelectClipRgn keeps its own copy of the region, so the region can be deleted as soon as it is
  // deselected.
  SelectClipRgn(hdc, clip);
  ExtTextOutW(hdc, place.ptOrigin.x, place.ptOrigin.y, 0, nullptr, record.szText, static_cast<UINT>(textLength),
              nullptr);
  SelectClipRgn(hdc, nullptr);
  if (clip) DeleteObject(clip);
  SetTextCharacterExtra(hdc, oldExtra);
  SetTextAlign(hdc, oldAlign);
  SetBkMode(hdc, oldBackground);
  SetTextColor(hdc, oldColor);
  // The old font goes back in before the created font is deleted, because GDI must not delete an
  // object that is still selected into a device context.
  SelectObject(hdc, oldFont);
  SetMapMode(hdc, oldMode);
  DeleteObject(handle);
}

// Reads the job's current settings from the graphics driver through the escape; if they name a
// watermark, the watermark is read from printer storage and drawn.
void EndOfPage(HANDLE printer, HDC hdc) {
  if (!Supported(hdc, ESCAPE_GETDEVMODE)) return;
  const DWORD request[2] = {0, sizeof(PXLDEVMODE)};
  PXLDEVMODE settings;
  if (ExtEscape(hdc, ESCAPE_GETDEVMODE, sizeof request, reinterpret_cast<LPCSTR>(request), sizeof settings,
                reinterpret_cast<LPSTR>(&settings)) <= 0) {
    return;
  }
  if (settings.priv.wWatermark == PXL_WATERMARK_NONE) return;
  // Once the begin escape is sent, the end escape follows whether or not the watermark record
  // could be read.
  ExtEscape(hdc, ESCAPE_WATERMARK_BEGIN, 0, nullptr, 0, nullptr);
  WATERMARK record;
  if (ReadWatermark(printer, settings.priv.wWatermark, &record)) {
    // A UserPaper's size comes from the printer's list.
    if (settings.dm.dmPaperSize >= FIRST_USERPAPER_ID) LoadUserPapers(printer);
    DrawWatermark(hdc, settings, record);
  }
  ExtEscape(hdc, ESCAPE_WATERMARK_END, 0, nullptr, 0, nullptr);
}

using PFN_RevertToPrinterSelf = HANDLE (*)();
using PFN_ImpersonatePrinterClient = BOOL (*)(HANDLE);

}  // namespace

// Every event, including the ones ignored here, reports success.
extern "C" int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG, void*, ULONG, void*) {
  switch (iEsc) {
    case DOCUMENTEVENT_STARTDOC:
      SendUserName(hdc);
      break;
    case DOCUMENTEVENT_ENDPAGE:
      EndOfPage(hPrinter, hdc);
      break;
    default:
      break;
  }
  return DOCUMENTEVENT_SUCCESS;
}

extern "C" BOOL DrvPrinterEvent(LPWSTR, int iDriverEvent, DWORD, LPARAM) {
  // Only a cache refresh does any work; every other printer event succeeds at once.
  if (iDriverEvent != PRINTER_EVENT_CACHE_REFRESH) return TRUE;
  HMODULE spooler = LoadLibraryW(u"spoolss.dll");
  if (spooler == nullptr) return FALSE;
  auto revert = reinterpret_cast<PFN_RevertToPrinterSelf>(GetProcAddress(spooler, "RevertToPrinterSelf"));
  auto impersonate =
      reinterpret_cast<PFN_ImpersonatePrinterClient>(GetProcAddress(spooler, "ImpersonatePrinterClient"));
  // If either spooler function is missing, the library is released and the event fails.
  if (revert == nullptr || impersonate == nullptr) {
    FreeLibrary(spooler);
    return FALSE;
  }
  // Back to the client's identity at once.
  HANDLE token = revert();
  // When revert yields no token, impersonation is skipped and the event still reports success.
  if (token != nullptr) impersonate(token);
  FreeLibrary(spooler);
  return TRUE;
}
