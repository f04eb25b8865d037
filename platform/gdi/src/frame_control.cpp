// DrawFrameControl: the standard pictures of the classic 3-D look (check
// boxes, radio buttons, push buttons, scroll arrows, the combo box's drop
// button, the size grip, caption buttons and menu marks), drawn pixel by
// pixel in the system colours so they look the same on every surface.
#include <algorithm>
#include <array>

#include "gdi_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

// Paints single pixels and rectangles through one cairo context.
class Painter {
 public:
  explicit Painter(Dc* dc) : dc_(dc), canvas_(dc) {}
  bool ok() const { return canvas_.ok(); }
  void Fill(const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetColor(canvas_.cr(), dc_, color);
    cairo_rectangle(canvas_.cr(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(canvas_.cr());
  }
  void Dot(int x, int y, COLORREF color) { Fill(RECT{x, y, x + 1, y + 1}, color); }
  // The classic 50% dither of two colours; the phase follows the device
  // pixel so that neighbouring areas line up.
  void Dither(const RECT& r, COLORREF even, COLORREF odd) {
    Fill(r, even);
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetColor(canvas_.cr(), dc_, odd);
    const int ox = dc_->origin.x + dc_->state.viewportOrg.x, oy = dc_->origin.y + dc_->state.viewportOrg.y;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left + (((r.left + ox + y + oy) & 1) ? 0 : 1); x < r.right; x += 2)
        cairo_rectangle(canvas_.cr(), x, y, 1, 1);
    cairo_fill(canvas_.cr());
  }
  // A solid triangle pointing in `dir` (0 up, 1 down, 2 left, 3 right) with
  // `size` rows, its base 2 * size - 1 pixels, centred on (cx, cy).
  void Arrow(int dir, int cx, int cy, int size, COLORREF color) {
    for (int i = 0; i < size; ++i) {
      const int half = i;  // row i of the tip-first triangle is 2i+1 long
      if (dir == 0 || dir == 1) {
        const int y = dir == 0 ? cy - size / 2 + i : cy + (size - 1) / 2 - i;
        Fill(RECT{cx - half, y, cx + half + 1, y + 1}, color);
      } else {
        const int x = dir == 2 ? cx - size / 2 + i : cx + (size - 1) / 2 - i;
        Fill(RECT{x, cy - half, x + 1, cy + half + 1}, color);
      }
    }
  }

 private:
  Dc* dc_;
  Canvas canvas_;
};

// The check mark of check boxes and menus, 7 x 7.
constexpr std::array<const char*, 7> kCheck = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

void CheckMark(Painter& p, int x, int y, COLORREF color) {
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 7; ++i)
      if (kCheck[j][i] == 'X') p.Dot(x + i, y + j, color);
}

// A square of side `side` centred in `r`.
RECT CentredSquare(const RECT& r, int side) {
  const int x = r.left + (r.right - r.left - side) / 2, y = r.top + (r.bottom - r.top - side) / 2;
  return RECT{x, y, x + side, y + side};
}

// Check box: a 13 x 13 (or smaller) sunken white box, a 7 x 7 check mark
// in it. The third state shows a grey mark on a dithered face; an inactive
// or pushed box has a face-coloured inside.
void CheckBox(Painter& p, const RECT& rect, UINT state) {
  const int side = std::min<int>({13, rect.right - rect.left, rect.bottom - rect.top});
  if (side < 4) return;
  RECT box = CentredSquare(rect, side);
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    const COLORREF frame = Sys((state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    p.Fill(RECT{box.left, box.top, box.right, box.top + 1}, frame);
    p.Fill(RECT{box.left, box.bottom - 1, box.right, box.bottom}, frame);
    p.Fill(RECT{box.left, box.top, box.left + 1, box.bottom}, frame);
    p.Fill(RECT{box.right - 1, box.top, box.right, box.bottom}, frame);
    box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  } else {
    // Outer bevel: shadow over highlight; inner: dark shadow over light.
    p.Fill(RECT{box.left, box.top, box.right - 1, box.top + 1}, Sys(COLOR_BTNSHADOW));
    p.Fill(RECT{box.left, box.top, box.left + 1, box.bottom - 1}, Sys(COLOR_BTNSHADOW));
    p.Fill(RECT{box.left, box.bottom - 1, box.right, box.bottom}, Sys(COLOR_BTNHIGHLIGHT));
    p.Fill(RECT{box.right - 1, box.top, box.right, box.bottom}, Sys(COLOR_BTNHIGHLIGHT));
    p.Fill(RECT{box.left + 1, box.top + 1, box.right - 2, box.top + 2}, Sys(COLOR_3DDKSHADOW));
    p.Fill(RECT{box.left + 1, box.top + 1, box.left + 2, box.bottom - 2}, Sys(COLOR_3DDKSHADOW));
    p.Fill(RECT{box.left + 1, box.bottom - 2, box.right - 1, box.bottom - 1}, Sys(COLOR_3DLIGHT));
    p.Fill(RECT{box.right - 2, box.top + 1, box.right - 1, box.bottom - 1}, Sys(COLOR_3DLIGHT));
    box = RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  }
  const bool third = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  if (third) p.Dither(box, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE));
  else p.Fill(box, Sys((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
  if (!(state & DFCS_CHECKED)) return;
  const COLORREF ink = Sys((state & DFCS_INACTIVE) || third ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  const int inner = box.right - box.left;
  CheckMark(p, box.left + (inner - 7) / 2, box.top + (box.bottom - box.top - 7) / 2, ink);
}

// Radio button: a 12 x 12 circle with a two-tone sunken ring (shadow and
// dark shadow on the upper left, highlight and light on the lower right),
// white inside and a 4 x 4 round dot when checked.
constexpr std::array<const char*, 12> kRadio = {
    "....oooo....", "..ooiiiioo..", ".oiiwwwwiio.", ".oiwwwwwwio.", "oiwwwwwwwwio", "oiwwwwwwwwio",
    "oiwwwwwwwwio", "oiwwwwwwwwio", ".oiwwwwwwio.", ".oiiwwwwiio.", "..ooiiiioo..", "....oooo....",
};
constexpr std::array<const char*, 4> kDot = {".XX.", "XXXX", "XXXX", ".XX."};

void Radio(Painter& p, const RECT& rect, UINT state) {
  const int avail = std::min<int>(rect.right - rect.left, rect.bottom - rect.top);
  if (avail < 4) return;
  const int scale = std::max(1, avail / 12);
  const RECT box = CentredSquare(rect, 12 * scale);
  const bool mask = (state & 0xFF) == DFCS_BUTTONRADIOMASK;
  auto put = [&](int i, int j, COLORREF c) {
    p.Fill(RECT{box.left + i * scale, box.top + j * scale, box.left + (i + 1) * scale, box.top + (j + 1) * scale}, c);
  };
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i) {
      const char k = kRadio[j][i];
      if (k == '.') continue;
      if (mask) {
        put(i, j, RGB(0, 0, 0));
        continue;
      }
      const bool upperLeft = i + j < 11;
      COLORREF c;
      if (k == 'o') c = Sys(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      else if (k == 'i') c = Sys(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
      else c = Sys((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
      if ((state & (DFCS_FLAT | DFCS_MONO)) && k != 'w')
        c = Sys((state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
      put(i, j, c);
    }
  if (mask || !(state & DFCS_CHECKED)) return;
  const COLORREF ink = Sys((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (kDot[j][i] == 'X') put(4 + i, 4 + j, ink);
}

// The frame of a button-like part; answers the rectangle inside it.
RECT ButtonFrame(HDC hdc, Painter& p, const RECT& rect, UINT state) {
  RECT r = rect;
  if (state & DFCS_FLAT) {
    if (!(state & DFCS_TRANSPARENT)) p.Fill(r, Sys(COLOR_BTNFACE));
    if (state & (DFCS_PUSHED | DFCS_CHECKED | DFCS_HOT)) {
      const bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
      DrawEdge(hdc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    } else {
      r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    return r;
  }
  if (state & DFCS_MONO) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MONO | BF_ADJUST | ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE));
    return r;
  }
  // Buttons use the soft edge: white and light grey above, black and
  // shadow below (dark shadow and shadow above when down).
  const bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
  const UINT middle = (state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE;
  DrawEdge(hdc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST | middle);
  if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED) && !(state & DFCS_TRANSPARENT))
    p.Dither(r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE));
  return r;
}

// A glyph drawn in a pressed part moves one pixel right and down; an
// inactive one is embossed (highlight one pixel down-right, then shadow).
template <typename Draw>
void Glyph(UINT state, Draw draw) {
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  if (state & DFCS_INACTIVE) {
    draw(shift + 1, Sys(COLOR_BTNHIGHLIGHT));
    draw(shift, Sys(COLOR_BTNSHADOW));
  } else {
    draw(shift, Sys(COLOR_BTNTEXT));
  }
}

// A scroll arrow button: raised, or when pressed the classic flat shadow
// frame with the arrow moved one pixel; the arrow's size follows the
// button's smaller side (3 rows on the 8 or 9 pixels of an up-down button,
// 4 on a 16-pixel scroll arrow).
void ScrollArrow(HDC hdc, Painter& p, const RECT& rect, UINT state, int dir) {
  if ((state & DFCS_PUSHED) && !(state & DFCS_FLAT)) {
    RECT inner = rect;
    DrawEdge(hdc, &inner, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
  } else {
    ButtonFrame(hdc, p, rect, state & ~DFCS_PUSHED);
  }
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int side = std::min(w, h);
  const int size = std::max(2, (side + (side <= 12 ? 4 : 3)) / 4);
  const int cx = rect.left + (w - 1) / 2, cy = rect.top + (h - 1) / 2;
  Glyph(state, [&](int s, COLORREF c) { p.Arrow(dir, cx + s, cy + s, size, c); });
}

// The size grip: three ridges across the lower right corner, each one
// highlight line above two shadow lines.
void SizeGrip(Painter& p, const RECT& rect, UINT state) {
  if (!(state & DFCS_TRANSPARENT)) p.Fill(rect, Sys(COLOR_BTNFACE));
  const int side = std::min<int>(rect.right - rect.left, rect.bottom - rect.top);
  const bool mirror = (state & 0xFF) == DFCS_SCROLLSIZEGRIPRIGHT;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int q = 2 * (side - 1) - x - y;  // 0 at the corner
      if (q < 1 || q > 12) continue;
      const int k = q % 4;
      if (k == 0) continue;
      const COLORREF c = Sys(k == 3 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
      const int px = mirror ? rect.left + (side - 1 - x) : rect.right - side + x;
      p.Dot(px, rect.bottom - side + y, c);
    }
}

void Caption(HDC hdc, Painter& p, const RECT& rect, UINT state) {
  const RECT in = ButtonFrame(hdc, p, rect, state);
  const int w = in.right - in.left, h = in.bottom - in.top;
  const int u = std::max(1, std::min(w, h) / 6);
  const int l = in.left + u, t = in.top + u, r = in.right - u - 1, b = in.bottom - u - 1;
  const UINT part = state & 0xFF;
  Glyph(state, [&](int s, COLORREF c) {
    switch (part) {
      case DFCS_CAPTIONCLOSE:
        for (int i = 0; i <= std::min(r - l, b - t); ++i) {
          p.Fill(RECT{l + s + i, t + s + i, l + s + i + 2, t + s + i + 1}, c);
          p.Fill(RECT{r + s - i - 1, t + s + i, r + s - i + 1, t + s + i + 1}, c);
        }
        break;
      case DFCS_CAPTIONMIN:
        p.Fill(RECT{l + s, b + s - 1, l + s + (w + 1) / 2, b + s + 1}, c);
        break;
      case DFCS_CAPTIONMAX:
        p.Fill(RECT{l + s, t + s, r + s + 1, t + s + 2}, c);
        p.Fill(RECT{l + s, t + s, l + s + 1, b + s + 1}, c);
        p.Fill(RECT{r + s, t + s, r + s + 1, b + s + 1}, c);
        p.Fill(RECT{l + s, b + s, r + s + 1, b + s + 1}, c);
        break;
      case DFCS_CAPTIONRESTORE: {
        const int m = (r - l) / 3;
        p.Fill(RECT{l + m + s, t + s, r + s + 1, t + s + 2}, c);
        p.Fill(RECT{r + s, t + s, r + s + 1, b - m + s + 1}, c);
        p.Fill(RECT{l + s, t + m + s, r - m + s + 1, t + m + s + 2}, c);
        p.Fill(RECT{l + s, t + m + s, l + s + 1, b + s + 1}, c);
        p.Fill(RECT{r - m + s, t + m + s, r - m + s + 1, b + s + 1}, c);
        p.Fill(RECT{l + s, b + s, r - m + s + 1, b + s + 1}, c);
        break;
      }
      default: {  // DFCS_CAPTIONHELP: a question mark
        const int cx = (l + r) / 2 + s;
        p.Fill(RECT{cx - 2, t + s, cx + 2, t + s + 1}, c);
        p.Fill(RECT{cx + 1, t + s + 1, cx + 3, (t + b) / 2 + s}, c);
        p.Fill(RECT{cx - 1, (t + b) / 2 + s, cx + 1, (t + b) / 2 + s + 1}, c);
        p.Fill(RECT{cx - 1, (t + b) / 2 + s, cx + 1, b - 2 + s}, c);
        p.Fill(RECT{cx - 1, b + s - 1, cx + 1, b + s + 1}, c);
        break;
      }
    }
  });
}

// Menu marks are monochrome pictures: black on white, for use as masks.
void MenuMark(Painter& p, const RECT& rect, UINT state) {
  p.Fill(rect, RGB(255, 255, 255));
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int cx = rect.left + (w - 1) / 2, cy = rect.top + (h - 1) / 2;
  switch (state & 0xFF) {
    case DFCS_MENUCHECK: CheckMark(p, cx - 3, cy - 3, RGB(0, 0, 0)); break;
    case DFCS_MENUBULLET:
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          if (kDot[j][i] == 'X') p.Dot(cx - 1 + i, cy - 1 + j, RGB(0, 0, 0));
      break;
    case DFCS_MENUARROWRIGHT: p.Arrow(2, cx, cy, std::max(2, std::min(w, h) / 3), RGB(0, 0, 0)); break;
    default: p.Arrow(3, cx, cy, std::max(2, std::min(w, h) / 3), RGB(0, 0, 0)); break;
  }
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  Dc* dc = DcOf(hdc);
  if (!dc || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  Painter p(dc);
  if (!p.ok()) return FALSE;
  const UINT part = state & 0xFF;
  switch (type) {
    case DFC_BUTTON:
      if (part & DFCS_BUTTONPUSH) {
        const RECT in = ButtonFrame(hdc, p, *rect, state);
        if (state & DFCS_ADJUSTRECT) *rect = in;
      } else if (part & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        Radio(p, *rect, (part & DFCS_BUTTONRADIO) ? ((state & ~0xFFu) | DFCS_BUTTONRADIO) : state);
      } else {
        CheckBox(p, *rect, state);
      }
      return TRUE;
    case DFC_SCROLL:
      switch (part) {
        case DFCS_SCROLLUP: ScrollArrow(hdc, p, *rect, state, 0); return TRUE;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: ScrollArrow(hdc, p, *rect, state, 1); return TRUE;
        case DFCS_SCROLLLEFT: ScrollArrow(hdc, p, *rect, state, 2); return TRUE;
        case DFCS_SCROLLRIGHT: ScrollArrow(hdc, p, *rect, state, 3); return TRUE;
        case DFCS_SCROLLSIZEGRIP:
        case DFCS_SCROLLSIZEGRIPRIGHT: SizeGrip(p, *rect, state); return TRUE;
        default: break;
      }
      break;
    case DFC_CAPTION:
      if (part <= DFCS_CAPTIONHELP) {
        Caption(hdc, p, *rect, state);
        return TRUE;
      }
      break;
    case DFC_MENU:
    case DFC_POPUPMENU:
      MenuMark(p, *rect, state);
      return TRUE;
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
