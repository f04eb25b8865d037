// Objects and device contexts behind GDI handles.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/surface.h"
#include "win/image.h"

namespace mfp::gdi {

enum class ObjKind { kPen, kBrush, kFont, kPalette, kRegion };

struct PenObj {
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  // ExtCreatePen: a geometric pen's end cap and join (PS_ENDCAP_x,
  // PS_JOIN_x) and the dash lengths of a user style.
  bool geometric = false;
  UINT endCap = 0;
  UINT join = 0;
  std::vector<DWORD> userStyle;
};

struct BrushObj {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  Image pattern;  // BS_PATTERN: a private copy, in device format
};

// A region is a union of rectangles (right and bottom exclusive).
struct RegionObj {
  std::vector<RECT> rects;
};

struct GdiObject {
  ObjKind kind = ObjKind::kPen;
  bool stock = false;
  PenObj pen;
  BrushObj brush;
  LOGFONTW font{};
  std::vector<PALETTEENTRY> palette;
  RegionObj region;
};

// Handle lookup: nullptr for an unknown handle or one of another kind.
GdiObject* ObjectOf(const void* handle, ObjKind kind);
GdiObject* AnyObjectOf(const void* handle);
GdiObject* NewObject(ObjKind kind);
HGDIOBJ StockObject(int index);

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT current{0, 0};
  POINT viewportOrg{0, 0};
  bool hasClip = false;
  std::vector<RECT> clip;  // device coordinates (before the DC's origin)
  int polyFillMode = 1;    // ALTERNATE
};

struct PrinterDc;

struct Dc {
  DcKind kind = DcKind::kMemory;
  cairo_surface_t* surface = nullptr;  // where drawing lands (owned only for memory DCs)
  bool ownsSurface = false;
  POINT origin{0, 0};                  // surface point of device (0, 0)
  RECT bounds{0, 0, 0, 0};             // surface rectangle drawing is limited to
  DcState state;
  std::vector<DcState> saved;
  PrinterDc* printer = nullptr;        // printer DCs: the driver's device and the job
};

Dc* DcOf(HDC hdc);
// Enters a new DC (with the stock objects selected) into the handle table.
HDC RegisterDc(Dc* dc);

// Points the DC at the pixels of `bitmap` (converted to device format).
bool AttachBitmap(Dc* dc, HBITMAP bitmap);
void DetachBitmap(Dc* dc);
// Converts a picture in place to 32-bit device pixels.
void ToDeviceFormat(Image* image);
// The 1 x 1 bitmap a memory DC starts with.
HBITMAP DefaultBitmap();
// True when the bitmap is selected into some device context.
bool BitmapInUse(HBITMAP bitmap);

// A cairo context on the DC's surface with the DC's clipping and origin
// applied, no anti-aliasing; restored when it goes out of scope.
class Canvas {
 public:
  explicit Canvas(Dc* dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  bool ok() const { return cr_ != nullptr; }

 private:
  cairo_t* cr_ = nullptr;
};

// Sets the cairo source to a colour (resolved on the DC).
void SetColor(cairo_t* cr, Dc* dc, COLORREF color);
// A brush handle, or COLOR_x + 1 standing for the system colour's brush.
HBRUSH ResolveBrush(HBRUSH brush);
// Sets the cairo source to a brush; false for a null brush.
bool SetBrush(cairo_t* cr, Dc* dc, HBRUSH brush);
// Sets up stroking with a pen; false for a null pen.
bool SetPen(cairo_t* cr, Dc* dc, const PenObj& pen);
const PenObj& CurrentPen(Dc* dc);
COLORREF Resolve(Dc* dc, COLORREF color);

// Device-space clipping test used by pixel operations.
bool InClip(Dc* dc, int surfaceX, int surfaceY);

// Pixel access on an image surface (flushed by the caller); 0x00RRGGBB.
std::uint32_t* PixelRow(cairo_surface_t* surface, int y);

}  // namespace mfp::gdi
