// Pens, brushes, fonts and palettes behind their handles; stock objects;
// DeleteObject and GetObject for every kind, bitmaps included.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gdi_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Guards the handle table. Every insert, lookup and erase below takes it, and it is never held
// while an object is built or freed.
std::mutex g_lock;
// Holds the live pens, brushes, fonts, palettes and regions; a handle counts as one of these only
// if its pointer is in this set. The set is allocated once and never freed, so it stays usable for
// calls made while other statics are being destroyed.
std::unordered_set<GdiObject*>& Table() {
  static auto* table = new std::unordered_set<GdiObject*>;
  return *table;
}

// The stock makers set the stock flag, which makes DeleteObject answer TRUE without freeing the
// object; only style and colour are set here.
GdiObject* MakeStockPen(UINT style, COLORREF color) {
  GdiObject* o = NewObject(ObjKind::kPen);
  o->stock = true;
  o->pen.style = style;
  o->pen.color = color;
  return o;
}

GdiObject* MakeStockBrush(UINT style, COLORREF color) {
  GdiObject* o = NewObject(ObjKind::kBrush);
  o->stock = true;
  o->brush.style = style;
  o->brush.color = color;
  return o;
}

// Copies at most LF_FACESIZE - 1 characters of the face name and stops at its terminator, so the
// last slot of lfFaceName is never written. A negative height asks for the character height rather
// than the cell height, as in any LOGFONT.
GdiObject* MakeStockFont(const char16_t* face, int height, bool fixed) {
  GdiObject* o = NewObject(ObjKind::kFont);
  o->stock = true;
  o->font.lfHeight = height;
  o->font.lfWeight = FW_NORMAL;
  o->font.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) o->font.lfFaceName[i] = face[i];
  return o;
}

}  // namespace

// Puts the new object into the table before returning it, so AnyObjectOf accepts the pointer as a
// handle from then on; the lock covers only the insert.
GdiObject* NewObject(ObjKind kind) {
  auto* o = new GdiObject;
  o->kind = kind;
  std::lock_guard<std::mutex> hold(g_lock);
  Table().insert(o);
  return o;
}

// Looks the pointer up in the table without dereferencing it, so a bitmap, DC, stale or foreign
// handle yields nullptr instead of being read as a GdiObject.
GdiObject* AnyObjectOf(const void* handle) {
  auto* o = static_cast<GdiObject*>(const_cast<void*>(handle));
  std::lock_guard<std::mutex> hold(g_lock);
  return Table().count(o) ? o : nullptr;
}

// A live object of the wrong kind, such as a brush passed where a palette is wanted, yields
// nullptr just like an unknown handle.
GdiObject* ObjectOf(const void* handle, ObjKind kind) {
  GdiObject* o = AnyObjectOf(handle);
  return o && o->kind == kind ? o : nullptr;
}

// The first call, with any index valid or not, builds every stock object once under
// std::call_once; later calls only index the array.
HGDIOBJ StockObject(int index) {
  // Indexed by the stock constants up to DC_PEN; any slot that no line below fills stays null and
  // is returned as such.
  static GdiObject* stock[DC_PEN + 1] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    stock[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    stock[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    stock[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, 0);
    stock[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    stock[BLACK_PEN] = MakeStockPen(PS_SOLID, 0);
    stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    stock[OEM_FIXED_FONT] = MakeStockFont(u"DejaVu Sans Mono", -12, true);
    stock[ANSI_FIXED_FONT] = MakeStockFont(u"DejaVu Sans Mono", -12, true);
    stock[ANSI_VAR_FONT] = MakeStockFont(u"DejaVu Sans", -11, false);
    stock[SYSTEM_FONT] = MakeStockFont(u"DejaVu Sans", -12, false);
    stock[DEVICE_DEFAULT_FONT] = MakeStockFont(u"DejaVu Sans", -12, false);
    stock[SYSTEM_FIXED_FONT] = MakeStockFont(u"DejaVu Sans Mono", -12, true);
    stock[DEFAULT_GUI_FONT] = MakeStockFont(u"DejaVu Sans", -11, false);
    // The default palette is built inline and also marked stock, so it survives DeleteObject.
    GdiObject* pal = NewObject(ObjKind::kPalette);
    pal->stock = true;
    // The twenty static colours of the default palette.
    static constexpr BYTE kDefault[20][3] = {
        {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
        {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
        {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
        {0, 255, 255}, {255, 255, 255}};
    for (const auto& c : kDefault) pal->palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    stock[DEFAULT_PALETTE] = pal;
    stock[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    stock[DC_PEN] = MakeStockPen(PS_SOLID, 0);
  });
  // Out-of-range indexes, negative ones included, return nullptr instead of reading past the
  // array.
  if (index < 0 || index > DC_PEN) return nullptr;
  return stock[index];
}

}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

extern "C" HGDIOBJ GetStockObject(int index) { return StockObject(index); }

// Only the bits under PS_STYLE_MASK are checked and kept, and any style up to PS_INSIDEFRAME
// passes. A width of 0 or less becomes 1, so CreatePen(PS_SOLID, 0, c) gives a one-pixel pen.
extern "C" HPEN CreatePen(int style, int width, COLORREF color) {
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kPen);
  o->pen.style = static_cast<UINT>(style & PS_STYLE_MASK);
  o->pen.width = width < 1 ? 1 : width;
  o->pen.color = color;
  return reinterpret_cast<HPEN>(o);
}

// Only the x member of lopnWidth is taken as the width; y is ignored.
extern "C" HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

extern "C" HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObject* o = NewObject(ObjKind::kBrush);
  o->brush.color = color;
  return reinterpret_cast<HBRUSH>(o);
}

// The hatch must lie between HS_HORIZONTAL and HS_DIAGCROSS; anything else fails with
// ERROR_INVALID_PARAMETER and creates nothing.
extern "C" HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kBrush);
  o->brush.style = BS_HATCHED;
  o->brush.hatch = hatch;
  o->brush.color = color;
  return reinterpret_cast<HBRUSH>(o);
}

// The brush keeps its own copy of the picture, so the bitmap may be deleted
// afterwards.
extern "C" HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Image* image = BitmapOf(bitmap);
  if (!image) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kBrush);
  o->brush.style = BS_PATTERN;
  o->brush.pattern = *image;
  // ToDeviceFormat runs on the brush's copy, not on the bitmap's Image, so the bitmap's own pixels
  // stay as they were.
  ToDeviceFormat(&o->brush.pattern);
  return reinterpret_cast<HBRUSH>(o);
}

extern "C" HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // lbHatch carries the hatch index for BS_HATCHED and the bitmap handle for BS_PATTERN. BS_NULL
  // hands back the shared stock null brush rather than a new object, so deleting that handle later
  // does nothing.
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(StockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

extern "C" HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kFont);
  o->font = *font;
  // Forces a terminator in the last face-name slot, so a name filling all LF_FACESIZE characters
  // is cut to LF_FACESIZE - 1.
  o->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return reinterpret_cast<HFONT>(o);
}

extern "C" HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTW w{};
  // LOGFONTA and LOGFONTW share the same fields before lfFaceName, so those bytes are copied as
  // they are; the face name is widened separately into the zeroed w.
  std::memcpy(&w, font, offsetof(LOGFONTA, lfFaceName));
  // Face names are plain ASCII in practice; other bytes map through Latin-1.
  for (int i = 0; i < LF_FACESIZE - 1 && font->lfFaceName[i]; ++i)
    w.lfFaceName[i] = static_cast<WCHAR>(static_cast<BYTE>(font->lfFaceName[i]));
  return CreateFontIndirectW(&w);
}

// Builds a LOGFONTW from the arguments, narrowing each DWORD flag to its BYTE field. A null face
// leaves the name empty, and a longer one is cut to LF_FACESIZE - 1 characters.
extern "C" HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

extern "C" HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // Needs the exact palVersion checked here and at least one entry; all palNumEntries entries of
  // palPalEntry are copied into the object.
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = NewObject(ObjKind::kPalette);
  o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(o);
}

// With no buffer, the full entry count is returned whatever start and count are. Otherwise at most
// count entries from start are copied, clipped at the end: with 20 entries, start 18 and count 5
// copy and return 2. A start at or past the end returns 0.
extern "C" UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  GdiObject* o = ObjectOf(palette, ObjKind::kPalette);
  if (!o) return 0;
  const UINT size = static_cast<UINT>(o->palette.size());
  if (!entries) return size;
  if (start >= size) return 0;
  const UINT n = count < size - start ? count : size - start;
  std::memcpy(entries, &o->palette[start], n * sizeof(PALETTEENTRY));
  return n;
}

// Picks the entry with the smallest squared RGB distance to color. Because the comparison is
// strict, ties keep the lowest index; an empty palette returns 0 and an unknown handle returns
// CLR_INVALID.
extern "C" UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  GdiObject* o = ObjectOf(palette, ObjKind::kPalette);
  if (!o) return CLR_INVALID;
  UINT best = 0;
  int bestDistance = 1 << 30;
  for (UINT i = 0; i < o->palette.size(); ++i) {
    const PALETTEENTRY& e = o->palette[i];
    const int dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// A selected bitmap cannot be deleted (FALSE, as the platform answers);
// deleting a stock object does nothing.
extern "C" BOOL DeleteObject(HGDIOBJ object) {
  // A null handle fails without setting an error code.
  if (!object) return FALSE;
  // Pens, brushes, fonts, palettes and regions are tried first, then bitmaps; any other handle
  // fails with ERROR_INVALID_HANDLE.
  if (GdiObject* o = AnyObjectOf(object)) {
    if (o->stock) return TRUE;
    {
      // The object leaves the table under the lock before it is freed, so no lookup can return it
      // once delete runs.
      std::lock_guard<std::mutex> hold(g_lock);
      Table().erase(o);
    }
    delete o;
    return TRUE;
  }
  auto bitmap = static_cast<HBITMAP>(object);
  if (BitmapOf(bitmap)) {
    // The default bitmap stays in place but is reported as deleted.
    if (bitmap == DefaultBitmap()) return TRUE;
    if (BitmapInUse(bitmap)) return FALSE;
    return ReleaseBitmap(bitmap);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// Tries the object table, then bitmaps, then DCs, and tells memory DCs apart from other DCs; an
// unknown handle returns 0 without setting an error.
extern "C" DWORD GetObjectType(HGDIOBJ object) {
  if (GdiObject* o = AnyObjectOf(object)) {
    switch (o->kind) {
      case ObjKind::kPen: return OBJ_PEN;
      case ObjKind::kBrush: return OBJ_BRUSH;
      case ObjKind::kFont: return OBJ_FONT;
      case ObjKind::kPalette: return OBJ_PAL;
      case ObjKind::kRegion: return OBJ_REGION;
    }
  }
  if (BitmapOf(static_cast<HBITMAP>(object))) return OBJ_BITMAP;
  if (Dc* dc = DcOf(static_cast<HDC>(object))) return dc->kind == DcKind::kMemory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

namespace {

// Copies `value` into the caller's buffer the way GetObject does: with no
// buffer the size is returned; a short buffer receives what fits.
int CopyOut(const void* value, int valueSize, int size, LPVOID buffer) {
  // The order of checks matters: a null buffer reports the full size even when size is 0 or
  // negative, and only then does a non-positive size return 0. For a 16-byte value and size 8, 8
  // bytes are copied and 8 is returned.
  if (!buffer) return valueSize;
  if (size <= 0) return 0;
  const int n = size < valueSize ? size : valueSize;
  std::memcpy(buffer, value, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

// Builds the platform structure for the handle's kind and hands it to CopyOut. A pen becomes a
// LOGPEN with its width in x, and a brush becomes a LOGBRUSH whose third member is the hatch
// index. A font gives its stored LOGFONTW and a palette only its entry count as a WORD. Regions
// return 0.
extern "C" int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  if (GdiObject* o = AnyObjectOf(object)) {
    switch (o->kind) {
      case ObjKind::kPen: {
        LOGPEN p{o->pen.style, POINT{o->pen.width, 0}, o->pen.color};
        return CopyOut(&p, sizeof p, size, buffer);
      }
      case ObjKind::kBrush: {
        LOGBRUSH b{o->brush.style, o->brush.color, static_cast<ULONG_PTR>(o->brush.hatch)};
        return CopyOut(&b, sizeof b, size, buffer);
      }
      case ObjKind::kFont: return CopyOut(&o->font, sizeof o->font, size, buffer);
      case ObjKind::kPalette: {
        const WORD count = static_cast<WORD>(o->palette.size());
        return CopyOut(&count, sizeof count, size, buffer);
      }
      case ObjKind::kRegion: break;
    }
    return 0;
  }
  // For a bitmap only size, row stride, one plane and depth are filled; bmBits stays null.
  if (Image* image = BitmapOf(static_cast<HBITMAP>(object))) {
    BITMAP bm{};
    bm.bmWidth = image->width;
    bm.bmHeight = image->height;
    bm.bmWidthBytes = static_cast<LONG>(image->stride);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(image->bitsPerPixel);
    return CopyOut(&bm, sizeof bm, size, buffer);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// Only fonts are converted here; every other kind goes to GetObjectW unchanged.
extern "C" int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  GdiObject* o = ObjectOf(object, ObjKind::kFont);
  if (!o) return GetObjectW(object, size, buffer);
  LOGFONTA a{};
  std::memcpy(&a, &o->font, offsetof(LOGFONTA, lfFaceName));
  // Face characters below 0x100 are kept as single bytes and others become '?'; copying stops at
  // the terminator or after LF_FACESIZE - 1 characters.
  for (int i = 0; i < LF_FACESIZE - 1 && o->font.lfFaceName[i]; ++i)
    a.lfFaceName[i] = o->font.lfFaceName[i] < 0x100 ? static_cast<CHAR>(o->font.lfFaceName[i]) : '?';
  return CopyOut(&a, sizeof a, size, buffer);
}

// Multiplies in 64 bits so the product cannot overflow, then rounds the quotient. A zero
// denominator, or a result outside the int range, returns -1.
extern "C" int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  // MulDiv(5, 1, 2) gives quotient 2 and remainder 1, and since 2 * 1 >= 2 it rounds to 3.
  // MulDiv(-5, 1, 2) gives -2 and -1, and the differing signs round it to -3.
  long long q = product / denominator;
  const long long r = product % denominator;
  // Rounds half away from zero, as the platform does.
  if (2 * (r < 0 ? -r : r) >= (denominator < 0 ? -static_cast<long long>(denominator) : denominator))
    q += ((product < 0) != (denominator < 0)) ? -1 : 1;
  if (q > 0x7FFFFFFF || q < -0x7FFFFFFFLL - 1) return -1;
  return static_cast<int>(q);
}
