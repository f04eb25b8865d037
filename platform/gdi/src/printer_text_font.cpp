// Fonts on a printer DC: the logical font realized as an engine font object
// on the face file it picks, at the transform from design units to device
// pixels; the metrics, extents and face name the application reads back;
// character spacing and privately registered font files.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fonts.h"
#include "gdi/printdc.h"
#include "printer_internal.h"
#include "win/codepage.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Realizations kept per DC; the oldest goes when a new one needs room.
constexpr std::size_t kMaxCachedFonts = 32;
// The largest em height realized, in device pixels (about 27 inches at
// 600 dpi): glyph bitmaps of larger faces would take hundreds of megabytes.
constexpr double kMaxEm = 16383;
// The em height of a LOGFONT that asks for none: 12 points.
constexpr double kDefaultPoints = 12;
// The horizontal stretch of lfWidth is kept within these bounds.
constexpr double kMinStretch = 1.0 / 64, kMaxStretch = 64;
constexpr double kPi = 3.14159265358979323846;

bool SameXform(const XFORML& a, const XFORML& b) {
  return a.eM11 == b.eM11 && a.eM12 == b.eM12 && a.eM21 == b.eM21 && a.eM22 == b.eM22 && a.eDx == b.eDx &&
         a.eDy == b.eDy;
}

// The DC's font object for `face` at `xform`, made on first use.
FONTOBJ* CachedFontObject(PrinterDc* p, const FaceFile& face, const XFORML& xform, FLONG flSim) {
  for (const CachedFont& c : p->fonts) {
    if (c.path == face.path && c.member == face.member && c.flSim == flSim && SameXform(c.xform, xform)) return c.fo;
  }
  const LONG dpi = static_cast<LONG>(p->device->gdiInfo.ulLogPixelsY);
  FONTOBJ* fo = ddi::CreateFont(ddi::FontRequest{face.path.c_str(), face.member, xform, flSim, nullptr, dpi});
  if (!fo) return nullptr;
  if (p->fonts.size() >= kMaxCachedFonts) {
    ddi::DeleteFont(p->fonts.front().fo);
    p->fonts.erase(p->fonts.begin());
  }
  p->fonts.push_back(CachedFont{face.path, face.member, xform, flSim, fo});
  return fo;
}

// The LOGFONT of the selected font. Stock fonts are sized for the screen;
// on a printer they keep their physical size.
LOGFONTW SelectedFont(Dc* dc) {
  GdiObject* o = ObjectOf(dc->state.font, ObjKind::kFont);
  if (!o) o = ObjectOf(StockObject(SYSTEM_FONT), ObjKind::kFont);
  LOGFONTW lf = o ? o->font : LOGFONTW{};
  if (o && o->stock) {
    const long long dpi = dc->printer->device->gdiInfo.ulLogPixelsY;
    lf.lfHeight = static_cast<LONG>(lf.lfHeight * dpi / kScreenDpi);
  }
  return lf;
}

// cos and sin of an escapement in tenths of a degree, exact at right angles.
void Direction(int tenths, double* c, double* s) {
  switch (tenths) {
    case 0: *c = 1, *s = 0; return;
    case 900: *c = 0, *s = 1; return;
    case 1800: *c = -1, *s = 0; return;
    case 2700: *c = 0, *s = -1; return;
    default: break;
  }
  const double a = tenths / 10.0 * kPi / 180.0;
  *c = std::cos(a);
  *s = std::sin(a);
}

std::u16string FaceNameOf(const IFIMETRICS* ifi) {
  std::u16string name;
  if (!ifi || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis) return name;
  const auto* base = reinterpret_cast<const BYTE*>(ifi);
  const std::size_t room = (ifi->cjThis - static_cast<ULONG>(ifi->dpwszFaceName)) / sizeof(WCHAR);
  const auto* w = reinterpret_cast<const WCHAR*>(base + ifi->dpwszFaceName);
  for (std::size_t i = 0; i < room && w[i]; ++i) name.push_back(w[i]);
  return name;
}

PrinterDc* PrinterOf(HDC hdc) {
  Dc* dc = DcOf(hdc);
  return dc && dc->kind == DcKind::kPrinter ? dc->printer : nullptr;
}

// A file name handed over in UTF-16, as the file system's UTF-8 bytes.
std::string Utf8(const WCHAR* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr) != n) return {};
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

}  // namespace

// The face is first realized at one pixel per design unit to read its
// metrics, which turn the LOGFONT's height and width into the transform.
// The transform maps the face's x axis onto the baseline and its y axis
// (downward) onto the font's downward direction on the page, so that
// upright text has positive eM11 and eM22.
bool RealizePrinterFont(Dc* dc, PrinterFont* out) {
  PrinterDc* p = dc->printer;
  const LOGFONTW lf = SelectedFont(dc);
  FaceFile face;
  if (!ChooseFaceFile(lf, &face)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  FLONG flSim = 0;
  if (lf.lfWeight >= FW_SEMIBOLD && !face.bold) flSim |= FO_SIM_BOLD;
  if (lf.lfItalic && !face.italic) flSim |= FO_SIM_ITALIC;
  if (lf.lfFaceName[0] == u'@') flSim |= FO_VERT_FACE;
  FONTOBJ* design = CachedFontObject(p, face, XFORML{1, 0, 0, 1, 0, 0}, flSim);
  const IFIMETRICS* di = design ? FONTOBJ_pifi(design) : nullptr;
  if (!di || di->fwdUnitsPerEm <= 0) {
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const double upem = di->fwdUnitsPerEm;
  const double ascender = std::abs(static_cast<double>(di->fwdWinAscender));
  const double descender = std::abs(static_cast<double>(di->fwdWinDescender));
  double em;
  if (lf.lfHeight < 0) {
    em = -static_cast<double>(lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    em = ascender + descender > 0 ? lf.lfHeight * upem / (ascender + descender) : lf.lfHeight;
  } else {
    em = kDefaultPoints * p->device->gdiInfo.ulLogPixelsY / 72.0;
  }
  em = std::clamp(em, 1.0, kMaxEm);
  const double scale = em / upem;
  double stretch = 1;
  if (lf.lfWidth != 0 && di->fwdAveCharWidth > 0) {
    stretch = std::abs(static_cast<double>(lf.lfWidth)) / (di->fwdAveCharWidth * scale);
    stretch = std::clamp(stretch, kMinStretch, kMaxStretch);
  }
  int tenths = static_cast<int>(lf.lfEscapement % 3600);
  if (tenths < 0) tenths += 3600;
  double c, s;
  Direction(tenths, &c, &s);
  const double sx = scale * stretch;
  const XFORML xform{static_cast<FLOATL>(sx * c), static_cast<FLOATL>(-sx * s), static_cast<FLOATL>(scale * s),
                     static_cast<FLOATL>(scale * c), 0, 0};
  FONTOBJ* fo = CachedFontObject(p, face, xform, flSim);
  const IFIMETRICS* ifi = fo ? FONTOBJ_pifi(fo) : nullptr;
  if (!ifi) {
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->lf = lf;
  out->fo = fo;
  out->ifi = ifi;
  out->scale = scale;
  out->xScale = stretch;
  out->cosA = c;
  out->sinA = s;
  out->escapement = tenths;
  out->ascent = ascender * scale;
  out->descent = descender * scale;
  out->flSim = flSim;
  return true;
}

void ReleasePrinterFonts(PrinterDc* p) {
  for (const CachedFont& c : p->fonts) ddi::DeleteFont(c.fo);
  p->fonts.clear();
}

BOOL PrinterTextExtent(Dc* dc, const WCHAR* text, int count, SIZE* size) {
  PrinterFont f;
  if (!RealizePrinterFont(dc, &f)) return FALSE;
  double width = 0;
  if (count > 0) {
    std::vector<POINTFIX> advances(static_cast<std::size_t>(count));
    if (!ddi::GetAdvances(f.fo, text, static_cast<ULONG>(count), FALSE, advances.data())) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (const POINTFIX& a : advances) width += std::hypot(a.x / 16.0, a.y / 16.0) + dc->printer->charExtra;
  }
  size->cx = static_cast<LONG>(std::lround(width));
  size->cy = static_cast<LONG>(std::lround(f.ascent) + std::lround(f.descent));
  return TRUE;
}

BOOL PrinterTextMetrics(Dc* dc, TEXTMETRICW* tm) {
  PrinterFont f;
  if (!RealizePrinterFont(dc, &f)) return FALSE;
  const IFIMETRICS& i = *f.ifi;
  const double s = f.scale, sx = f.scale * f.xScale;
  *tm = TEXTMETRICW{};
  tm->tmAscent = static_cast<LONG>(std::lround(f.ascent));
  tm->tmDescent = static_cast<LONG>(std::lround(f.descent));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - static_cast<LONG>(std::lround(i.fwdUnitsPerEm * s)));
  // The line gap the face asks for beyond its ascent and descent.
  const double lineGap = i.fwdMacLineGap - ((std::abs(static_cast<double>(i.fwdWinAscender)) +
                                             std::abs(static_cast<double>(i.fwdWinDescender))) -
                                            (i.fwdMacAscender - i.fwdMacDescender));
  tm->tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(lineGap * s)));
  tm->tmAveCharWidth = static_cast<LONG>(std::lround(i.fwdAveCharWidth * sx));
  tm->tmMaxCharWidth = static_cast<LONG>(std::lround(i.fwdMaxCharInc * sx));
  tm->tmWeight = (f.flSim & FO_SIM_BOLD) ? FW_BOLD : (i.usWinWeight ? i.usWinWeight : FW_NORMAL);
  const LONG dpi = static_cast<LONG>(dc->printer->device->gdiInfo.ulLogPixelsY);
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dpi;
  tm->tmFirstChar = i.wcFirstChar;
  tm->tmLastChar = i.wcLastChar;
  tm->tmDefaultChar = i.wcDefaultChar;
  tm->tmBreakChar = i.wcBreakChar;
  tm->tmItalic = static_cast<BYTE>((f.flSim & FO_SIM_ITALIC) || (i.fsSelection & FM_SEL_ITALIC) ? 1 : 0);
  tm->tmUnderlined = f.lf.lfUnderline;
  tm->tmStruckOut = f.lf.lfStrikeOut;
  // The low bit set means a variable pitch; 0x02 a vector font, 0x04 a
  // TrueType one, 0x08 a font the device draws.
  const bool fixed = (i.flInfo & FM_INFO_CONSTANT_WIDTH) != 0;
  tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 1) | 0x02 | 0x04 | 0x08 | (i.jWinPitchAndFamily & 0xF0));
  tm->tmCharSet = i.jWinCharSet;
  return TRUE;
}

int PrinterTextFace(Dc* dc, int size, LPWSTR face) {
  PrinterFont f;
  if (!RealizePrinterFont(dc, &f)) return 0;
  const std::u16string name = FaceNameOf(f.ifi);
  const int n = static_cast<int>(name.size());
  if (!face) return n + 1;
  if (size <= 0) return 0;
  const int copy = std::min(n, size - 1);
  for (int i = 0; i < copy; ++i) face[i] = name[static_cast<std::size_t>(i)];
  face[copy] = 0;
  return copy;
}

}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" int SetTextCharacterExtra(HDC hdc, int extra) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<int>(0x80000000u);
  }
  const int old = p->charExtra;
  p->charExtra = extra;
  return old;
}

extern "C" int GetTextCharacterExtra(HDC hdc) {
  PrinterDc* p = PrinterOf(hdc);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<int>(0x80000000u);
  }
  return p->charExtra;
}

extern "C" int AddFontResourceExW(LPCWSTR name, DWORD fl, PVOID reserved) {
  if (!name || !*name || fl != FR_PRIVATE || reserved) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int added = AddPrivateFontFile(Utf8(name));
  if (added == 0) SetLastError(ERROR_FILE_NOT_FOUND);
  return added;
}
