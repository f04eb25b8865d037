// DrawState: text, bitmaps, icons and caller-drawn pictures, plain or in
// the disabled (embossed) and single-colour looks of the classic desktop.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "text.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Pictures drawn through an off-screen mask stay within this size.
constexpr int kMaxSide = 4096;

// The DrawState arguments bundled together. kind is the low four bits of flags.
struct Picture {
  UINT kind;
  LPARAM data;
  WPARAM extra;
  DRAWSTATEPROC proc;
  UINT flags;
};

// extra is the length in characters; zero means the text ends at its NUL. Null data gives empty
// text.
std::u16string_view TextOf(const Picture& p) {
  const auto* text = reinterpret_cast<const char16_t*>(p.data);
  if (!text) return {};
  return p.extra ? std::u16string_view(text, p.extra) : std::u16string_view(text);
}

// The caller's rectangle only gives the size, so text is never clipped to it. DST_TEXT shows '&'
// literally, while DST_PREFIXTEXT treats it as a mnemonic.
UINT TextFormat(const Picture& p) {
  UINT format = DT_NOCLIP;
  if (p.kind == DST_TEXT) format |= DT_NOPREFIX;
  if (p.flags & DSS_HIDEPREFIX) format |= DT_HIDEPREFIX;
  if (p.flags & DSS_PREFIXONLY) format |= DT_PREFIXONLY;
  return format;
}

// The picture's own size, where it has one.
SIZE NaturalSize(HDC hdc, const Picture& p) {
  // Text is measured with the same format it is drawn with. Complex pictures and unknown handles
  // give 0 x 0.
  switch (p.kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      const std::u16string_view text = TextOf(p);
      RECT r{0, 0, 0, 0};
      DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &r,
                TextFormat(p) | DT_CALCRECT);
      return SIZE{r.right - r.left, r.bottom - r.top};
    }
    case DST_BITMAP:
      if (const Image* image = BitmapOf(reinterpret_cast<HBITMAP>(p.data))) return SIZE{image->width, image->height};
      break;
    case DST_ICON:
      if (const Image* image = IconOf(reinterpret_cast<HICON>(p.data))) return SIZE{image->width, image->height};
      break;
    default: break;
  }
  return SIZE{0, 0};
}

// Draws the picture with its top left at (x, y) in its own colours.
bool DrawPlain(HDC hdc, const Picture& p, int x, int y, int cx, int cy) {
  switch (p.kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      const std::u16string_view text = TextOf(p);
      RECT r{x, y, x + cx, y + cy};
      // The transparent mode keeps text from painting a background box; the old mode is put back
      // afterwards.
      const int oldMode = SetBkMode(hdc, TRANSPARENT);
      DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &r, TextFormat(p));
      SetBkMode(hdc, oldMode);
      return true;
    }
    case DST_BITMAP: {
      HDC mem = CreateCompatibleDC(hdc);
      if (!mem) return false;
      HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(p.data));
      // If the handle cannot be selected as a bitmap, nothing is drawn and the call fails.
      const BOOL ok = old ? BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY) : FALSE;
      if (old) SelectObject(mem, old);
      DeleteDC(mem);
      return ok != FALSE;
    }
    case DST_ICON:
      return DrawIconEx(hdc, x, y, reinterpret_cast<HICON>(p.data), cx, cy, 0, nullptr, DI_NORMAL) != FALSE;
    case DST_COMPLEX: {
      if (!p.proc) return false;
      // The callback draws at its own (0, 0), so the viewport is shifted by (x, y) and then
      // restored.
      POINT old{};
      GetViewportOrgEx(hdc, &old);
      SetViewportOrgEx(hdc, old.x + x, old.y + y, nullptr);
      const BOOL ok = p.proc(hdc, p.data, p.extra, cx, cy);
      SetViewportOrgEx(hdc, old.x, old.y, nullptr);
      return ok != FALSE;
    }
    default: return false;
  }
}

// The picture's shape as coverage (0..255 per pixel): the picture is drawn
// black on white off screen; text and caller pictures keep their smoothing,
// bitmaps and icons count their dark pixels (darker than the button face)
// as ink, so that the light background of a toolbar picture drops out.
bool ShapeOf(HDC hdc, const Picture& p, int cx, int cy, std::vector<BYTE>* coverage) {
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return false;
  HBITMAP bitmap = CreateCompatibleBitmap(hdc, cx, cy);
  HGDIOBJ oldBitmap = bitmap ? SelectObject(mem, bitmap) : nullptr;
  bool ok = oldBitmap != nullptr;
  if (ok) {
    // The target's font is copied so that the text shape matches what would be drawn.
    SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
    const RECT all{0, 0, cx, cy};
    // Black ink on white lets the brightness of each pixel stand for its ink.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(mem, RGB(0, 0, 0));
    ok = DrawPlain(mem, p, 0, 0, cx, cy);
  }
  if (ok) {
    const bool smooth = p.kind != DST_BITMAP && p.kind != DST_ICON;
    coverage->assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    for (int j = 0; j < cy; ++j)
      for (int i = 0; i < cx; ++i) {
        const COLORREF c = GetPixel(mem, i, j);
        // Luma uses weights 30/59/11. For smooth kinds, grey 128 gives coverage 127. Bitmaps are
        // compared with the face's red channel (192): luma 150 is ink (255), luma 200 is not (0).
        const int luma = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        const int face = GetRValue(GetSysColor(COLOR_BTNFACE));
        (*coverage)[static_cast<std::size_t>(j) * cx + i] =
            static_cast<BYTE>(smooth ? 255 - luma : (luma < face ? 255 : 0));
      }
  }
  if (oldBitmap) SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  if (bitmap) DeleteObject(bitmap);
  return ok;
}

// Paints `color` through the coverage with its top left at (x, y).
void PaintShape(HDC hdc, const std::vector<BYTE>& coverage, int cx, int cy, int x, int y, COLORREF color) {
  Dc* dc = DcOf(hdc);
  // If the A8 mask cannot be made, nothing is painted.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, cx, cy);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return;
  }
  // Cairo needs a flush before its pixels are written directly and mark_dirty after.
  cairo_surface_flush(mask);
  unsigned char* bits = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int j = 0; j < cy; ++j)
    std::copy_n(coverage.data() + static_cast<std::size_t>(j) * cx, cx, bits + static_cast<std::size_t>(j) * stride);
  cairo_surface_mark_dirty(mask);
  {
    // The canvas is closed before the mask is destroyed.
    Canvas c(dc);
    if (c.ok()) {
      SetColor(c.cr(), dc, color);
      cairo_mask_surface(c.cr(), mask, x, y);
    }
  }
  cairo_surface_destroy(mask);
}

COLORREF BrushColor(HDC hdc, HBRUSH brush) {
  // ResolveBrush turns COLOR_ index + 1 values into system brushes. Anything that is not a brush
  // falls back to the text colour.
  if (const GdiObject* o = ObjectOf(ResolveBrush(brush), ObjKind::kBrush)) return o->brush.color;
  return GetTextColor(hdc);
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM extra, int x, int y, int cx,
                           int cy, UINT flags) {
  const Picture p{flags & 0x000F, data, extra, proc, flags};
  // Kinds above DST_BITMAP are refused.
  if (!DcOf(hdc) || p.kind > DST_BITMAP || (p.kind == DST_COMPLEX && !proc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (cx <= 0 || cy <= 0) {
    const SIZE natural = NaturalSize(hdc, p);
    if (cx <= 0) cx = natural.cx;
    if (cy <= 0) cy = natural.cy;
  }
  // If the picture still has no size, there is nothing to draw, and the call succeeds.
  if (cx <= 0 || cy <= 0) return TRUE;
  if (!(flags & (DSS_DISABLED | DSS_MONO))) return DrawPlain(hdc, p, x, y, cx, cy) ? TRUE : FALSE;
  // The size limit applies only to the off-screen mask path.
  if (cx > kMaxSide || cy > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> coverage;
  if (!ShapeOf(hdc, p, cx, cy, &coverage)) return FALSE;
  // Disabled wins over mono. The highlight is drawn one pixel down and right, then the shadow goes
  // on top, which gives the embossed look.
  if (flags & DSS_DISABLED) {
    PaintShape(hdc, coverage, cx, cy, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    PaintShape(hdc, coverage, cx, cy, x, y, GetSysColor(COLOR_BTNSHADOW));
  } else {
    PaintShape(hdc, coverage, cx, cy, x, y, BrushColor(hdc, brush));
  }
  return TRUE;
}

extern "C" BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM extra, int x, int y, int cx,
                           int cy, UINT flags) {
  // Only text kinds with data are converted; the rest pass through unchanged.
  const UINT kind = flags & 0x000F;
  if ((kind != DST_TEXT && kind != DST_PREFIXTEXT) || !data)
    return DrawStateW(hdc, brush, proc, data, extra, x, y, cx, cy, flags);
  // extra counts ANSI characters. The widened text is passed with its own length and lives until
  // DrawStateW returns.
  const std::u16string wide = Widen(reinterpret_cast<LPCSTR>(data), extra ? static_cast<int>(extra) : -1);
  return DrawStateW(hdc, brush, proc, reinterpret_cast<LPARAM>(wide.c_str()), wide.size(), x, y, cx, cy, flags);
}
