// Text output and measurement: TextOut, ExtTextOut, GetTextExtentPoint32,
// GetTextMetrics and GetTextFace. DrawText lives in drawtext.cpp. Printer
// DCs hand each call to the printer text of printer_text*.cpp.
#include "text.h"

#include <cmath>
#include <string>

#include "fonts.h"
#include "gdi/printdc.h"
#include "gdi_internal.h"
#include "printer_internal.h"
#include "win/codepage.h"
#include "win/utf8.h"

namespace mfp::gdi {
namespace {

// A zero character would end the text for Cairo, so it is drawn as a space.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // EncodeUtf8 appends to `out`. In UTF-8 a zero byte can only come from U+0000, so the loop
  // changes no other character.
  mfp::win::EncodeUtf8(text, out);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

// Metric hinting rounds glyph metrics to whole pixels, so the advances that Advance measures match
// what DrawString draws.
void UseFont(cairo_t* cr, const RealFont& f) {
  cairo_set_font_face(cr, f.face);
  cairo_set_font_size(cr, f.em);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// A scratch context for measuring, shared by all callers of one thread.
cairo_t* Measurer() {
  // Each thread creates its own surface and context once and never frees them, so measuring needs
  // no lock. Every user must set its font through UseFont, because the previous caller's settings
  // remain.
  thread_local cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  thread_local cairo_t* cr = cairo_create(s);
  return cr;
}

}  // namespace

bool FontOfDc(HDC hdc, RealFont* out) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  GdiObject* o = ObjectOf(dc->state.font, ObjKind::kFont);
  // When the DC's font handle is not a live font, such as null, the stock SYSTEM_FONT is measured
  // and drawn instead.
  if (!o) o = ObjectOf(StockObject(SYSTEM_FONT), ObjKind::kFont);
  return o && Realize(o->font, out);
}

// Measures the whole string in one call, so kerning between characters counts. The advance is
// rounded half away from zero: 37.5 gives 38.
int Advance(const RealFont& f, std::u16string_view text) {
  if (text.empty()) return 0;
  cairo_t* cr = Measurer();
  UseFont(cr, f);
  cairo_text_extents_t e;
  const std::string utf8 = ToUtf8(text);
  cairo_text_extents(cr, utf8.c_str(), &e);
  return static_cast<int>(std::lround(e.x_advance));
}

bool DrawString(HDC hdc, int x, int y, UINT align, UINT options, const RECT* rect, std::u16string_view text,
                const INT* dx) {
  Dc* dc = DcOf(hdc);
  // Printer DCs are handed over before any font is realized, so a printer never uses the screen
  // font path.
  if (dc && dc->kind == DcKind::kPrinter) {
    return PrinterExtTextOut(dc, x, y, align, options, rect, text.data(), static_cast<UINT>(text.size()), dx) != FALSE;
  }
  RealFont f;
  if (!dc || !FontOfDc(hdc, &f)) return false;
  // With TA_UPDATECP the x and y arguments are ignored. After drawing only the current x moves, by
  // the text width.
  if (align & TA_UPDATECP) {
    x = dc->state.current.x;
    y = dc->state.current.y;
  }
  int width = 0;
  if (dx) {
    // `dx` must hold one advance for each UTF-16 unit of `text`; their sum becomes the width used
    // for alignment, background and underline.
    for (std::size_t i = 0; i < text.size(); ++i) width += dx[i];
  } else {
    width = Advance(f, text);
  }
  Canvas c(dc);
  if (!c.ok()) return false;
  cairo_t* cr = c.cr();
  // The opaque rectangle is filled before the clip is set, so it is never clipped by itself.
  if (rect && (options & ETO_OPAQUE)) {
    SetColor(cr, dc, dc->state.bkColor);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
  }
  if (rect && (options & ETO_CLIPPED)) {
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_clip(cr);
  }
  // Position relative to the reference point, along the escapement.
  double ox = 0;
  // TA_CENTER contains the TA_RIGHT bit, so it is tested first and in full. For width 40, centre
  // gives ox -20 and right gives -40.
  if ((align & TA_CENTER) == TA_CENTER) ox = -width / 2.0;
  else if (align & TA_RIGHT) ox = -width;
  // The default (top) puts the baseline one ascent below y. TA_BASELINE contains the TA_BOTTOM
  // bit, hence the full test. With ascent 13 and descent 3: top gives 13, bottom -3, baseline 0.
  double baseline = f.ascent;
  if ((align & TA_BASELINE) == TA_BASELINE) baseline = 0;
  else if (align & TA_BOTTOM) baseline = -f.descent;
  cairo_translate(cr, x, y);
  // Cairo's y axis points down, so rotating by -angle turns the text counterclockwise on screen
  // for a positive angle.
  cairo_rotate(cr, -f.angle);
  if (dc->state.bkMode == OPAQUE) {
    SetColor(cr, dc, dc->state.bkColor);
    // The background cell is drawn in the rotated space, so it turns with the text.
    cairo_rectangle(cr, ox, baseline - f.ascent, width, f.height);
    cairo_fill(cr);
  }
  SetColor(cr, dc, dc->state.textColor);
  UseFont(cr, f);
  if (dx) {
    double pen = ox;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::string one = ToUtf8(text.substr(i, 1));
      cairo_move_to(cr, pen, baseline);
      cairo_show_text(cr, one.c_str());
      pen += dx[i];
    }
  } else {
    const std::string utf8 = ToUtf8(text);
    cairo_move_to(cr, ox, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  // Line thickness is em / 14 rounded down, at least 1: em 28 gives 2, em 10 gives 1.
  const double thickness = f.em / 14 < 1 ? 1 : std::floor(f.em / 14);
  // The underline sits ceil(descent / 3) below the baseline, and strikeout round(ascent / 3) above
  // it; descent 4 gives 2 and ascent 13 gives 4. One fill draws both, and an empty path draws
  // nothing.
  if (f.lf.lfUnderline) cairo_rectangle(cr, ox, baseline + std::ceil(f.descent / 3.0), width, thickness);
  if (f.lf.lfStrikeOut) cairo_rectangle(cr, ox, baseline - std::round(f.ascent / 3.0), width, thickness);
  cairo_fill(cr);
  if (align & TA_UPDATECP) dc->state.current.x = x + width;
  return true;
}

// The first call measures and the second converts. With count -1 the terminator is converted too,
// so it is popped off.
std::u16string Widen(LPCSTR text, int count) {
  if (!text || count == 0) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, count, out.data(), n);
  if (count < 0 && !out.empty()) out.pop_back();
  return out;
}

}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                            const INT* dx) {
  Dc* dc = DcOf(hdc);
  // Null text is accepted only with a zero count. Alignment comes from the DC's text-align state.
  if (!dc || (count && !text)) return FALSE;
  return DrawString(hdc, x, y, dc->state.textAlign, options, rect, std::u16string_view(text ? text : u"", count), dx)
             ? TRUE
             : FALSE;
}

extern "C" BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                            const INT* dx) {
  // Glyph indices are 16-bit whichever entry takes them.
  if (options & ETO_GLYPH_INDEX)
    return ExtTextOutW(hdc, x, y, options, rect, reinterpret_cast<LPCWSTR>(text), count, dx);
  const std::u16string wide = Widen(text, static_cast<int>(count));
  // A character the code page turns into one unit keeps its own advance.
  return ExtTextOutW(hdc, x, y, options, rect, wide.c_str(), static_cast<UINT>(wide.size()),
                     wide.size() == count ? dx : nullptr);
}

extern "C" BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // A negative count is refused, so the -1 form that Widen accepts is never reached from here.
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  if (!size || count < 0 || (count && !text)) return FALSE;
  if (Dc* dc = DcOf(hdc); dc && dc->kind == DcKind::kPrinter) return PrinterTextExtent(dc, text, count, size);
  RealFont f;
  if (!FontOfDc(hdc, &f)) return FALSE;
  // cx is the rounded advance of the whole text and cy is the font height. A zero count gives cx
  // 0.
  size->cx = Advance(f, std::u16string_view(text ? text : u"", static_cast<std::size_t>(count)));
  size->cy = f.height;
  return TRUE;
}

extern "C" BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  if (count < 0) return FALSE;
  const std::u16string wide = Widen(text, count);
  return GetTextExtentPoint32W(hdc, wide.c_str(), static_cast<int>(wide.size()), size);
}

extern "C" BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  if (!tm) return FALSE;
  if (Dc* dc = DcOf(hdc); dc && dc->kind == DcKind::kPrinter) return PrinterTextMetrics(dc, tm);
  RealFont f;
  if (!FontOfDc(hdc, &f)) return FALSE;
  *tm = TEXTMETRICW{};
  tm->tmHeight = f.height;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  tm->tmInternalLeading = f.internalLeading;
  tm->tmAveCharWidth = f.aveWidth;
  tm->tmMaxCharWidth = f.maxWidth;
  // A weight of 0 in the logical font reports FW_NORMAL.
  tm->tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = kScreenDpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f.lf.lfItalic;
  tm->tmUnderlined = f.lf.lfUnderline;
  tm->tmStruckOut = f.lf.lfStrikeOut;
  // The low bit set means a variable pitch, as the platform has it; 0x06 marks
  // a TrueType vector font.
  tm->tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch ? 0 : 1) | 0x06 | (f.serif ? FF_ROMAN : FF_SWISS));
  tm->tmCharSet = f.lf.lfCharSet;
  return TRUE;
}

extern "C" BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  TEXTMETRICW w;
  if (!tm || !GetTextMetricsW(hdc, &w)) return FALSE;
  *tm = TEXTMETRICA{w.tmHeight, w.tmAscent, w.tmDescent, w.tmInternalLeading, w.tmExternalLeading,
                    w.tmAveCharWidth, w.tmMaxCharWidth, w.tmWeight, w.tmOverhang, w.tmDigitizedAspectX,
                    w.tmDigitizedAspectY, 0x20, 0xFF, 0x1F, 0x20, w.tmItalic, w.tmUnderlined, w.tmStruckOut,
                    w.tmPitchAndFamily, w.tmCharSet};
  return TRUE;
}

// Unlike FontOfDc, this has no stock fallback: a DC whose font handle is not a live font answers
// 0.
extern "C" int GetTextFaceW(HDC hdc, int size, LPWSTR face) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  if (dc->kind == DcKind::kPrinter) return PrinterTextFace(dc, size, face);
  GdiObject* o = ObjectOf(dc->state.font, ObjKind::kFont);
  if (!o) return 0;
  int n = 0;
  while (n < LF_FACESIZE && o->font.lfFaceName[n]) ++n;
  // With no buffer, the answer is the length plus room for the terminator.
  if (!face) return n + 1;
  if (size <= 0) return 0;
  // At most size - 1 units are copied, then terminated, and the count copied is returned: a 5-unit
  // name with size 3 copies 2 and returns 2.
  const int copy = n < size - 1 ? n : size - 1;
  for (int i = 0; i < copy; ++i) face[i] = o->font.lfFaceName[i];
  face[copy] = 0;
  return copy;
}
