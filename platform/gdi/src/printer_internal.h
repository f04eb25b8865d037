// Printer device contexts inside the platform layer: the driver's device
// behind the DC, and the drawing entries the shared GDI calls hand over to
// when a DC is a printer DC.
#pragma once

#include <string>
#include <vector>

#include "ddi/host.h"
#include "ddi/objects.h"
#include "ddi/text.h"
#include "gdi_internal.h"

namespace mfp::gdi {

// "DISPLAY" as the driver, or as the device with no driver: the screen
// (display_ic.cpp).
bool IsDisplayDevice(LPCWSTR driver, LPCWSTR device);

// An engine font object the DC made, kept so that text drawn again with the
// same font reaches the driver as the same realization.
struct CachedFont {
  std::string path;
  ULONG member = 0;
  XFORML xform{};
  FLONG flSim = 0;
  FONTOBJ* fo = nullptr;
};

struct PrinterDc {
  HANDLE printer = nullptr;
  std::u16string name;
  ddi::Driver* driver = nullptr;
  ddi::Device* device = nullptr;
  bool inDoc = false;
  bool inPage = false;
  int charExtra = 0;               // SetTextCharacterExtra, logical units
  std::vector<CachedFont> fonts;   // oldest first
  // The printer's user-interface library (DRIVER_INFO_2W pConfigFile), told
  // of the job's steps through its DrvDocumentEvent when it exports one.
  HMODULE ui = nullptr;
  int (*documentEvent)(HANDLE, HDC, int, ULONG, void*, ULONG, void*) = nullptr;
  HDC self = nullptr;
};

// A logical font realized for the printer: the engine's font object and its
// geometry in device pixels.
struct PrinterFont {
  LOGFONTW lf{};
  FONTOBJ* fo = nullptr;     // owned by the DC's cache
  const IFIMETRICS* ifi = nullptr;
  double scale = 0;          // design units to pixels, vertically
  double xScale = 1;         // horizontal stretch of lfWidth
  double cosA = 1, sinA = 0; // escapement, counter-clockwise
  int escapement = 0;        // tenths of a degree, 0..3599
  double ascent = 0;
  double descent = 0;
  FLONG flSim = 0;
};

// Realizes the font selected into the printer DC. FALSE with the last error
// set when no face file can be found or the engine cannot read it.
bool RealizePrinterFont(Dc* dc, PrinterFont* out);
// Frees the DC's font objects.
void ReleasePrinterFonts(PrinterDc* p);

// Ends an open job, releases the device, the driver and the printer handle.
void ReleasePrinterDc(Dc* dc);
// GetDeviceCaps for a printer DC, from what the driver reported.
int PrinterCaps(Dc* dc, int index);

// Drawing on a printer DC; points are logical. Each answers FALSE with the
// last error set when the driver or engine failed, or when no page is open.
BOOL PrinterPolyline(Dc* dc, const POINT* points, int count);
BOOL PrinterLineTo(Dc* dc, POINT from, POINT to);
BOOL PrinterPolygon(Dc* dc, const POINT* points, int count);
BOOL PrinterPolyBezier(Dc* dc, const POINT* points, int count);
BOOL PrinterRectangle(Dc* dc, RECT r);
BOOL PrinterEllipse(Dc* dc, RECT r);
BOOL PrinterFillRect(Dc* dc, const RECT& r, HBRUSH brush);
// PatBlt takes its box as x, y, width and height in one RECT.
BOOL PrinterPatBlt(Dc* dc, RECT r, DWORD rop);
int PrinterStretchDIBits(Dc* dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Text on a printer DC. `align` is the TA_ alignment to use (the DC's own
// for ExtTextOut); `text` holds glyph indices with ETO_GLYPH_INDEX; `dx`
// holds one advance per character, or two (along and across the baseline)
// with ETO_PDY.
BOOL PrinterExtTextOut(Dc* dc, int x, int y, UINT align, UINT options, const RECT* rect, const WCHAR* text,
                       UINT count, const INT* dx);
BOOL PrinterTextExtent(Dc* dc, const WCHAR* text, int count, SIZE* size);
BOOL PrinterTextMetrics(Dc* dc, TEXTMETRICW* tm);
int PrinterTextFace(Dc* dc, int size, LPWSTR face);

}  // namespace mfp::gdi

namespace mfp::gdi {

// What one drawing call works on: the page surface and its hooks, and the
// clip object built from the DC's clipping region for this call. `ok` is
// false (last error set) when no page is open; `visible` is false when the
// clipping region leaves nothing of the page.
class PageCall {
 public:
  // `limit`, when given, narrows the clipping to a device rectangle.
  explicit PageCall(Dc* dc, const RECTL* limit = nullptr);
  ~PageCall();
  PageCall(const PageCall&) = delete;
  PageCall& operator=(const PageCall&) = delete;

  bool ok = false;
  bool visible = false;
  Dc* dc = nullptr;
  ddi::Device* device = nullptr;
  SURFOBJ* so = nullptr;
  FLONG hooks = 0;
  CLIPOBJ* clip = nullptr;
  POINTL brushOrg{0, 0};
};

// A brush object made from a GDI brush for one call, with the pattern
// bitmap and colour translation it refers to.
class CallBrush {
 public:
  CallBrush() = default;
  ~CallBrush();
  CallBrush(const CallBrush&) = delete;
  CallBrush& operator=(const CallBrush&) = delete;

  BRUSHOBJ* obj = nullptr;
  HSURF pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
};

// Builds the brush object of `brush` (solid, hatched or pattern). FALSE for
// the null brush or an unknown handle (nothing is to be filled); on failure
// to allocate, also FALSE with ERROR_NOT_ENOUGH_MEMORY set.
bool MakeBrush(PageCall& call, HBRUSH brush, CallBrush* out);

// The mix of the DC's binary raster operation, foreground and background.
MIX MixOf(const Dc* dc);

// Logical point to device point; FALSE when it cannot be expressed in the
// engine's 28.4 fixed point.
bool ToDevice(const Dc* dc, LONG x, LONG y, POINTL* out);

}  // namespace mfp::gdi
