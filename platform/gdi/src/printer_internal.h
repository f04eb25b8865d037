// Printer device contexts inside the platform layer: the driver's device
// behind the DC, and the drawing entries the shared GDI calls hand over to
// when a DC is a printer DC.
#pragma once

#include <string>

#include "ddi/host.h"
#include "ddi/objects.h"
#include "gdi_internal.h"

namespace mfp::gdi {

struct PrinterDc {
  HANDLE printer = nullptr;
  std::u16string name;
  ddi::Driver* driver = nullptr;
  ddi::Device* device = nullptr;
  bool inDoc = false;
  bool inPage = false;
};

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

}  // namespace mfp::gdi

namespace mfp::gdi {

// What one drawing call works on: the page surface and its hooks, and the
// clip object built from the DC's clipping region for this call. `ok` is
// false (last error set) when no page is open; `visible` is false when the
// clipping region leaves nothing of the page.
class PageCall {
 public:
  explicit PageCall(Dc* dc);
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
