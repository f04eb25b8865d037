// Printer device contexts: creation on a printer of the store, the job
// (StartDoc, StartPage, EndPage, EndDoc, AbortDoc), new settings between pages
// (ResetDC) and the device capabilities the driver reported.
#include <vector>

#include "gdi/printdc.h"
#include "printer_internal.h"
#include "spool/winspool.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::gdi {
namespace {

// Keeps ASCII characters; every other character, NUL included, becomes '?'.
std::string Narrow(const std::u16string& s) {
  std::string n;
  for (char16_t c : s) n.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
  return n;
}

// The printer's graphics driver module, from its driver record.
bool DriverPathOf(HANDLE printer, std::string* path) {
  // The first call only asks for the size, and a size of 0 means there is no driver record.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const WCHAR* p = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pDriverPath;
  if (!p || !*p) return false;
  *path = Narrow(p);
  return true;
}

// Loads the printer's user-interface library, when it has one, for its
// document events; a printer without one prints all the same.
void LoadDocumentEvents(PrinterDc* p) {
  DWORD needed = 0;
  GetPrinterDriverW(p->printer, nullptr, 2, nullptr, 0, &needed);
  // A reply smaller than DRIVER_INFO_2W counts as no driver record.
  if (needed < sizeof(DRIVER_INFO_2W)) return;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(p->printer, nullptr, 2, buffer.data(), needed, &needed)) return;
  const WCHAR* config = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pConfigFile;
  if (!config || !*config) return;
  p->ui = LoadLibraryW(config);
  if (!p->ui) return;
  // The library is kept only if it exports DrvDocumentEvent; otherwise it is unloaded at once and
  // ui goes back to null.
  p->documentEvent = reinterpret_cast<decltype(p->documentEvent)>(GetProcAddress(p->ui, "DrvDocumentEvent"));
  if (!p->documentEvent) {
    FreeLibrary(p->ui);
    p->ui = nullptr;
  }
}

// The event codes of DrvDocumentEvent.
enum DocumentEvent : int {
  kCreateDcPost = 2,
  kResetDcPre = 3,
  kResetDcPost = 4,
  kStartDoc = 5,
  kStartPage = 6,
  kEndPage = 7,
  kEndDoc = 8,
  kAbortDoc = 9,
  kDeleteDc = 10,
  kEndDocPost = 12,
  kStartDocPost = 13,
};

// Does nothing for a printer without the event entry; otherwise it passes the printer, the DC
// handle and the event with no input or output data.
void TellDriver(PrinterDc* p, int event) {
  if (p->documentEvent) p->documentEvent(p->printer, p->self, event, 0, nullptr, 0, nullptr);
}

// Yields null for unknown handles and for any DC that is not a printer DC.
PrinterDc* PrinterOf(HDC hdc) {
  Dc* dc = DcOf(hdc);
  return dc && dc->kind == DcKind::kPrinter ? dc->printer : nullptr;
}

// The page the driver reported, in device pixels.
void SetPageArea(Dc* dc) {
  const GDIINFO& gi = dc->printer->device->gdiInfo;
  dc->bounds = RECT{0, 0, static_cast<LONG>(gi.ulHorzRes), static_cast<LONG>(gi.ulVertRes)};
}

}  // namespace

// An open document is ended on the device first. The library hears kDeleteDc while still loaded,
// and only then is it freed, followed by the device, fonts, driver and printer handle. Clearing
// dc->printer makes a second call return at once.
void ReleasePrinterDc(Dc* dc) {
  PrinterDc* p = dc->printer;
  if (!p) return;
  if (p->inDoc) ddi::EndDoc(p->device);
  TellDriver(p, kDeleteDc);
  if (p->ui) FreeLibrary(p->ui);
  ddi::DisableDevice(p->device);
  ReleasePrinterFonts(p);
  ddi::UnloadDriver(p->driver);
  if (p->printer) ClosePrinter(p->printer);
  delete p;
  dc->printer = nullptr;
}

// Reads the GDIINFO the driver filled in. DRIVERVERSION, TECHNOLOGY and RASTERCAPS get fixed
// answers, and unlisted indexes return 0.
int PrinterCaps(Dc* dc, int index) {
  const GDIINFO& gi = dc->printer->device->gdiInfo;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return static_cast<int>(gi.ulHorzSize);
    case VERTSIZE: return static_cast<int>(gi.ulVertSize);
    case HORZRES: return static_cast<int>(gi.ulHorzRes);
    case VERTRES: return static_cast<int>(gi.ulVertRes);
    case BITSPIXEL: return static_cast<int>(gi.cBitsPixel);
    case PLANES: return static_cast<int>(gi.cPlanes);
    case NUMCOLORS: return static_cast<int>(gi.ulNumColors);
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case LOGPIXELSX: return static_cast<int>(gi.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(gi.ulLogPixelsY);
    case PHYSICALWIDTH: return static_cast<int>(gi.szlPhysSize.cx);
    case PHYSICALHEIGHT: return static_cast<int>(gi.szlPhysSize.cy);
    case PHYSICALOFFSETX: return static_cast<int>(gi.ptlPhysOffset.x);
    case PHYSICALOFFSETY: return static_cast<int>(gi.ptlPhysOffset.y);
    default: return 0;
  }
}


}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

extern "C" HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode) {
  // "DISPLAY" is the screen, as CreateICW answers it.
  if (mfp::gdi::IsDisplayDevice(driver, device)) return CreateICW(driver, device, port, devmode);
  // Printer DCs need a non-empty device name, which OpenPrinterW uses as the printer name.
  if (!device || !*device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new PrinterDc;
  for (const WCHAR* c = device; *c; ++c) p->name.push_back(*c);
  std::string path;
  if (!OpenPrinterW(p->name.data(), &p->printer, nullptr)) {
    delete p;
    return nullptr;
  }
  // Undoes whichever steps have already succeeded. The error is set last, so the cleanup calls
  // cannot overwrite it.
  auto fail = [&](DWORD error) -> HDC {
    if (p->device) ddi::DisableDevice(p->device);
    if (p->driver) ddi::UnloadDriver(p->driver);
    ClosePrinter(p->printer);
    delete p;
    SetLastError(error);
    return nullptr;
  };
  if (!DriverPathOf(p->printer, &path)) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  p->driver = ddi::LoadDriver(path.c_str());
  if (!p->driver) return fail(GetLastError());
  p->device = ddi::EnableDevice(p->driver, p->printer, devmode, p->name.c_str());
  // Keeps the error the driver set, or ERROR_INVALID_PARAMETER when it set none.
  if (!p->device) return fail(GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER);
  if (!ddi::EnableSurface(p->device)) return fail(GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER);
  auto* dc = new Dc;
  dc->kind = DcKind::kPrinter;
  dc->printer = p;
  // The page area comes from the enabled device before the DC is registered.
  SetPageArea(dc);
  // The handle has to exist before the library is loaded and told kCreateDcPost, since TellDriver
  // passes p->self.
  p->self = RegisterDc(dc);
  LoadDocumentEvents(p);
  TellDriver(p, kCreateDcPost);
  return p->self;
}

extern "C" int StartDocW(HDC hdc, const DOCINFOW* info) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p || p->inDoc) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  // A missing info or name becomes an empty document name; lpszOutput is passed through and may be
  // null.
  const WCHAR* name = info && info->lpszDocName ? info->lpszDocName : u"";
  TellDriver(p, kStartDoc);
  // If ddi::StartDoc fails after kStartDoc, inDoc stays false and kStartDocPost is not sent.
  if (!ddi::StartDoc(p->device, name, info ? info->lpszOutput : nullptr)) return SP_ERROR;
  p->inDoc = true;
  TellDriver(p, kStartDocPost);
  return 1;
}

extern "C" int StartPage(HDC hdc) {
  PrinterDc* p = PrinterOf(hdc);
  // A page can start only inside a document, and only when no page is already open.
  if (!p || !p->inDoc || p->inPage) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  TellDriver(p, kStartPage);
  if (!ddi::StartPage(p->device)) return SP_ERROR;
  p->inPage = true;
  return 1;
}

extern "C" int EndPage(HDC hdc) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p || !p->inPage) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  // The user-interface library may still draw on the page (a watermark).
  TellDriver(p, kEndPage);
  // The page counts as closed even if sending it fails.
  p->inPage = false;
  return ddi::SendPage(p->device) ? 1 : SP_ERROR;
}

// A page still open is sent first, so that nothing drawn is lost.
extern "C" int EndDoc(HDC hdc) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p || !p->inDoc) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  bool ok = true;
  // A failed EndPage still lets the document end, but EndDoc then returns SP_ERROR.
  if (p->inPage) ok = EndPage(hdc) > 0;
  TellDriver(p, kEndDoc);
  // The document counts as closed even if ddi::EndDoc then fails.
  p->inDoc = false;
  const bool ended = ddi::EndDoc(p->device) != FALSE;
  TellDriver(p, kEndDocPost);
  return ok && ended ? 1 : SP_ERROR;
}

extern "C" int AbortDoc(HDC hdc) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p || !p->inDoc) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  TellDriver(p, kAbortDoc);
  // An open page is dropped without being sent. The call returns 1 whatever ddi::EndDoc answers.
  p->inPage = false;
  p->inDoc = false;
  ddi::EndDoc(p->device);
  return 1;
}

extern "C" HDC ResetDCW(HDC hdc, const DEVMODEW* devmode) {
  Dc* dc = DcOf(hdc);
  PrinterDc* p = PrinterOf(hdc);
  // New settings are refused while a page is open or when no devmode is given.
  if (!p || p->inPage || !devmode) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  TellDriver(p, kResetDcPre);
  ddi::Device* fresh = ddi::ResetDevice(p->device, devmode, p->name.c_str());
  // On failure the old device stays in place and kResetDcPost is not sent.
  if (!fresh) return nullptr;
  p->device = fresh;
  // The page area is read again from the new device's resolution; the same handle is returned.
  SetPageArea(dc);
  TellDriver(p, kResetDcPost);
  return hdc;
}
