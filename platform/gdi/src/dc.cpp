// Device contexts: creation and release, saved states, drawing attributes
// and device capabilities.
#include <mutex>
#include <unordered_set>

#include "gdi_internal.h"
#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// g_lock guards only the set of live DCs. The contents of each Dc are read and written without it.
std::mutex g_lock;
// The set is allocated once and never deleted, so it is never destroyed at exit.
std::unordered_set<Dc*>& Table() {
  static auto* table = new std::unordered_set<Dc*>;
  return *table;
}

// A new DC starts with the stock black pen, white brush, system font and default palette. The
// handle is the Dc pointer itself, and DcOf accepts it only once it has been inserted here.
HDC Register(Dc* dc) {
  dc->state.pen = static_cast<HPEN>(StockObject(BLACK_PEN));
  dc->state.brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
  dc->state.font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
  dc->state.palette = static_cast<HPALETTE>(StockObject(DEFAULT_PALETTE));
  std::lock_guard<std::mutex> hold(g_lock);
  Table().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

}  // namespace

HDC RegisterDc(Dc* dc) { return Register(dc); }

// Every entry point goes through this lookup. A stale or unknown handle gives nullptr, not a
// pointer into a freed Dc.
Dc* DcOf(HDC hdc) {
  auto* dc = reinterpret_cast<Dc*>(hdc);
  std::lock_guard<std::mutex> hold(g_lock);
  return Table().count(dc) ? dc : nullptr;
}

// Only image surfaces are taken. The bounds are the clip cut to the surface: a 640 x 480 surface
// with clip {-10, 20, 700, 500} gives {0, 20, 640, 480}.
HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, RECT clip) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  auto* dc = new Dc;
  dc->kind = DcKind::kSurface;
  dc->surface = surface;
  dc->origin = origin;
  const RECT whole{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  dc->bounds = RECT{clip.left > whole.left ? clip.left : whole.left, clip.top > whole.top ? clip.top : whole.top,
                    clip.right < whole.right ? clip.right : whole.right,
                    clip.bottom < whole.bottom ? clip.bottom : whole.bottom};
  return Register(dc);
}

// An unknown handle reports kMemory.
DcKind KindOf(HDC hdc) {
  Dc* dc = DcOf(hdc);
  return dc ? dc->kind : DcKind::kMemory;
}

}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

// A memory DC starts with a 1 x 1 bitmap selected, as on the platform.
extern "C" HDC CreateCompatibleDC(HDC hdc) {
  // A null hdc is allowed; a non-null one must be a live DC.
  if (hdc && !DcOf(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* dc = new Dc;
  dc->kind = DcKind::kMemory;
  // Until another bitmap is selected, the new DC holds the default bitmap.
  HDC handle = Register(dc);
  AttachBitmap(dc, DefaultBitmap());
  return handle;
}

extern "C" BOOL DeleteDC(HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // The DC leaves the table before its resources are released, so lookups stop finding it first.
    std::lock_guard<std::mutex> hold(g_lock);
    Table().erase(dc);
  }
  // Memory DCs give back their bitmap and printer DCs their printer state. Nothing here destroys
  // the cairo surface of a surface DC.
  if (dc->kind == DcKind::kMemory) DetachBitmap(dc);
  if (dc->kind == DcKind::kPrinter) ReleasePrinterDc(dc);
  delete dc;
  return TRUE;
}

extern "C" int SaveDC(HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  // The level returned is the depth after the push, so the first SaveDC returns 1.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

// `saved` is a level returned by SaveDC, or negative: relative to the latest.
extern "C" BOOL RestoreDC(HDC hdc, int saved) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // With depth 3, saved -1 gives level 3 (the latest) and -3 gives level 1. Zero, or anything
  // beyond the stack, fails.
  const int level = saved < 0 ? depth + saved + 1 : saved;
  if (level < 1 || level > depth) return FALSE;
  DcState state = dc->saved[static_cast<std::size_t>(level - 1)];
  // Restoring pops that level and every later one: restoring level 2 of 3 leaves one saved state.
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  // A memory DC must really reattach the saved bitmap. If that bitmap is gone or will not attach,
  // the current one stays, so the state names the bitmap actually selected.
  if (dc->kind == DcKind::kMemory && state.bitmap != dc->state.bitmap) {
    if (!BitmapOf(state.bitmap) || !AttachBitmap(dc, state.bitmap)) state.bitmap = dc->state.bitmap;
  }
  dc->state = std::move(state);
  return TRUE;
}

// A setter returns the previous value. Both macros return `fail` for an unknown handle.
#define MFP_DC_SETTER(Name, Type, field, fail)  \
  extern "C" Type Name(HDC hdc, Type value) {   \
    Dc* dc = DcOf(hdc);                         \
    if (!dc) return fail;                       \
    Type old = static_cast<Type>(dc->state.field); \
    dc->state.field = value;                    \
    return old;                                 \
  }
#define MFP_DC_GETTER(Name, Type, field, fail) \
  extern "C" Type Name(HDC hdc) {              \
    Dc* dc = DcOf(hdc);                        \
    return dc ? static_cast<Type>(dc->state.field) : fail; \
  }

MFP_DC_SETTER(SetTextColor, COLORREF, textColor, CLR_INVALID)
MFP_DC_GETTER(GetTextColor, COLORREF, textColor, CLR_INVALID)
MFP_DC_SETTER(SetBkColor, COLORREF, bkColor, CLR_INVALID)
MFP_DC_GETTER(GetBkColor, COLORREF, bkColor, CLR_INVALID)
MFP_DC_GETTER(GetBkMode, int, bkMode, 0)
MFP_DC_SETTER(SetTextAlign, UINT, textAlign, 0xFFFFFFFFu)
MFP_DC_GETTER(GetTextAlign, UINT, textAlign, 0xFFFFFFFFu)
MFP_DC_GETTER(GetStretchBltMode, int, stretchMode, 0)

extern "C" int SetBkMode(HDC hdc, int mode) {
  Dc* dc = DcOf(hdc);
  // Any mode other than these two is refused with 0, the same answer as for an unknown DC.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = dc->state.bkMode;
  dc->state.bkMode = mode;
  return old;
}

// Lines and rectangles on raster DCs mix with the pixels under them
// (rop2.cpp); printer DCs hand the mode to the driver as the mix.
extern "C" int SetROP2(HDC hdc, int mode) {
  Dc* dc = DcOf(hdc);
  // Only the sixteen binary raster operations are accepted.
  if (!dc || mode < 1 || mode > 16) return 0;
  const int old = dc->state.rop2;
  dc->state.rop2 = mode;
  return old;
}

extern "C" int SetStretchBltMode(HDC hdc, int mode) {
  Dc* dc = DcOf(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return old;
}

// Only MM_TEXT is offered: one logical unit is one pixel.
extern "C" int SetMapMode(HDC hdc, int mode) {
  // No mode is stored; MM_TEXT is both the old and the only mode.
  if (!DcOf(hdc) || mode != MM_TEXT) return 0;
  return MM_TEXT;
}

extern "C" BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.viewportOrg;
  dc->state.viewportOrg = POINT{x, y};
  return TRUE;
}

extern "C" BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
  Dc* dc = DcOf(hdc);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewportOrg;
  return TRUE;
}

// Printer DCs answer from the printer; every other kind reports the screen.
extern "C" int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  if (dc->kind == DcKind::kPrinter) return PrinterCaps(dc, index);
  int width = kScreenWidth, height = kScreenHeight;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres are pixels times 25.4 over the dpi: 1024 pixels at 96 dpi give 262144 / 960 =
    // 273.
    case HORZSIZE: return width * 254 / (kScreenDpi * 10);
    case VERTSIZE: return height * 254 / (kScreenDpi * 10);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    // -1 here reports more colours, pens or brushes than a palette could list.
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_FLOODFILL | RC_DI_BITMAP;
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // The screen has no physical page, so these are zero.
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}
