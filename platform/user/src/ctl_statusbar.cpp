// The status bar: a bar at the bottom (or top) of its parent, cut into parts
// by the right edges the program gives, each showing a text in a sunken
// frame (raised with SBT_POPOUT, none with SBT_NOBORDERS) or drawn by the
// parent (SBT_OWNERDRAW). Simple mode shows one part with its own text.
//
// Programs also draw straight into the bar through GetDC while they work
// without a message loop (a transfer's progress, for instance). Those pixels
// stay on the screen until a paint covers them; a paint here is clipped to
// the area that was invalidated, as on screen. A picture taken through the
// automation interface repaints everything, so the bar remembers what was
// drawn into it from outside and lays it over the picture's paint.
#include <algorithm>
#include <cstdint>

#include "user/commctrl.h"
#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

constexpr int kMaxParts = 256;
constexpr int kMaxEdge = 0x7FFF;  // edges beyond this are taken as this
constexpr int kBorderX = 0;       // SB_GETBORDERS: left and right margin,
constexpr int kBorderY = 2;       //   top and bottom margin,
constexpr int kBetween = 2;       //   and the gap between two parts

struct Part {
  int right = -1;  // -1: to the bar's right end
  std::u16string text;
  UINT type = 0;   // SBT_*
  ULONG_PTR data = 0;  // what an owner-drawn part hands to WM_DRAWITEM
};

struct StatusState : ControlState {
  std::vector<Part> parts{Part{}};
  Part simplePart;
  bool simple = false;
  int minHeight = 0;

  // Pixels: what the last paint left (RGB, in the top-level window's
  // backing at `origin`), and what was drawn over it from outside a paint
  // since (the top byte marks a pixel that was).
  POINT origin{};
  SIZE size{};
  std::vector<std::uint32_t> painted;
  std::vector<std::uint32_t> outside;
  bool keepOutside = false;  // the next paint is for a picture
};

constexpr std::uint32_t kRgb = 0x00FFFFFFu;
constexpr std::uint32_t kMarked = 0x01000000u;

int TextHeight(Window* w) {
  TEXTMETRICW tm{};
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int BarHeight(Window* w, StatusState* s) { return std::max(s->minHeight, TextHeight(w) + 2 * kBorderY + 6); }

bool HasGrip(Window* w) {
  return (w->style & SBARS_SIZEGRIP) && !(w->parent && (w->parent->style & WS_MAXIMIZE));
}

// Places the bar along its parent's bottom (or top with CCS_TOP), as wide as
// the parent's client area. Moves only on a change, so the WM_SIZE that the
// move itself sends ends here.
void Reposition(Window* w, StatusState* s) {
  if (!w->parent || (w->style & CCS_NORESIZE)) return;
  RECT pc{};
  GetClientRect(w->parent->handle, &pc);
  const int height = BarHeight(w, s);
  int y = (w->style & 3) == CCS_TOP ? 0 : pc.bottom - height;
  if (w->style & CCS_NOPARENTALIGN) y = w->rect.top;
  if (w->rect.left == 0 && w->rect.top == y && w->rect.right == pc.right && w->rect.bottom == y + height) return;
  MoveWindow(w->handle, 0, y, pc.right, height, TRUE);
}

const std::vector<Part>& Shown(StatusState* s, std::vector<Part>& one) {
  if (!s->simple) return s->parts;
  one = {s->simplePart};
  one[0].right = -1;
  return one;
}

// The rectangle of part `index` in the bar's client coordinates.
RECT PartRect(Window* w, const std::vector<Part>& parts, std::size_t index) {
  const RECT c = ClientRect(w);
  const int end = c.right - kBorderX;
  int left = kBorderX;
  for (std::size_t i = 0; i < index; ++i) {
    const int right = parts[i].right < 0 ? end : std::min(parts[i].right, end);
    left = std::max(left, right + kBetween);
  }
  int right = parts[index].right < 0 ? end : std::min(parts[index].right, end);
  left = std::min(left, end);
  right = std::max(left, right);
  return RECT{left, kBorderY, right, c.bottom - kBorderY};
}

void InvalidatePart(Window* w, StatusState* s, std::size_t index) {
  std::vector<Part> one;
  const std::vector<Part>& parts = Shown(s, one);
  if (index >= parts.size()) return;
  const RECT r = PartRect(w, parts, index);
  InvalidateRect(w->handle, &r, TRUE);
  UpdateWindow(w->handle);
}

void DrawGrip(HDC hdc, RECT c) {
  // Three pairs of diagonal lines, light over dark, in the bottom-right
  // corner.
  const int size = std::min<int>(12, c.bottom - c.top);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(hdc, dark);
  for (int k = 0; k < 3; ++k) {
    const int d = size - k * 4;
    for (int line = 0; line < 3; ++line) {
      SelectObject(hdc, line == 0 ? light : dark);
      const int off = d - line;
      if (off <= 0) continue;
      MoveToEx(hdc, c.right - off, c.bottom - 1, nullptr);
      LineTo(hdc, c.right, c.bottom - 1 - off);
    }
  }
  SelectObject(hdc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

// A part's text: up to two tabs split it into left, centred and right
// pieces.
void DrawPartText(HDC hdc, const Part& p, RECT r) {
  r.left += 3;
  r.right -= 3;
  std::u16string_view rest = p.text;
  const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int piece = 0; piece < 3 && !rest.empty(); ++piece) {
    std::size_t tab = (p.type & SBT_NOTABPARSING) || piece == 2 ? std::u16string_view::npos : rest.find(u'\t');
    const std::u16string text(rest.substr(0, tab));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r,
              align[piece] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (tab == std::u16string_view::npos) break;
    rest = rest.substr(tab + 1);
  }
}

void Paint(Window* w, StatusState* s, HDC hdc) {
  const RECT c = ClientRect(w);
  FillRect(hdc, &c, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  // A copy: the parent may change the parts while it draws one of them.
  std::vector<Part> one;
  const std::vector<Part> parts = Shown(s, one);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    RECT r = PartRect(w, parts, i);
    if (r.right <= r.left) continue;
    if (!(p.type & SBT_NOBORDERS)) {
      RECT edge = r;
      DrawEdge(hdc, &edge, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    if (p.type & SBT_OWNERDRAW) {
      const int saved = SaveDC(hdc);
      IntersectClipRect(hdc, inner.left, inner.top, inner.right, inner.bottom);
      DrawItem(w, hdc, 0, static_cast<UINT>(s->simple ? SB_SIMPLEID : i), ODA_DRAWENTIRE, 0, r, p.data);
      RestoreDC(hdc, saved);
    } else {
      DrawPartText(hdc, p, inner);
    }
  }
  if (HasGrip(w)) DrawGrip(hdc, c);
}

// ---- Pixels drawn from outside a paint ----------------------------------------

struct Pixels {
  std::uint32_t* data = nullptr;
  int stride = 0;  // in pixels
  RECT area{};     // the bar's area in the backing, cut to it
};

bool Locate(Window* w, Pixels* px) {
  cairo_surface_t* surface = BackingOf(TopLevelOf(w));
  if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return false;
  cairo_surface_flush(surface);
  px->data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  px->stride = cairo_image_surface_get_stride(surface) / 4;
  const POINT o = OffsetInTopLevel(w);
  const RECT c = ClientRect(w);
  px->area = RECT{std::max<LONG>(0, o.x), std::max<LONG>(0, o.y),
                  std::min<LONG>(o.x + c.right, cairo_image_surface_get_width(surface)),
                  std::min<LONG>(o.y + c.bottom, cairo_image_surface_get_height(surface))};
  return px->data && px->area.right > px->area.left && px->area.bottom > px->area.top;
}

bool SameGeometry(const StatusState* s, const Pixels& px) {
  return s->origin.x == px.area.left && s->origin.y == px.area.top && s->size.cx == px.area.right - px.area.left &&
         s->size.cy == px.area.bottom - px.area.top &&
         s->painted.size() == static_cast<std::size_t>(s->size.cx) * static_cast<std::size_t>(s->size.cy);
}

// Adds to `outside` every pixel that differs from what the last paint left.
void CaptureOutside(Window* w, StatusState* s) {
  Pixels px;
  if (!Locate(w, &px) || !SameGeometry(s, px)) return;
  s->outside.resize(s->painted.size(), 0);
  for (int y = 0; y < s->size.cy; ++y)
    for (int x = 0; x < s->size.cx; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(s->size.cx) + static_cast<std::size_t>(x);
      const std::uint32_t now = px.data[(px.area.top + y) * px.stride + px.area.left + x] & kRgb;
      if (now != s->painted[i]) s->outside[i] = now | kMarked;
    }
  s->keepOutside = true;
}

// After a paint: a picture's paint gets the outside drawing laid back over
// it; a real paint forgets the outside drawing it covered (`covered`, in
// client coordinates). Then remembers what the bar now shows.
void AfterPaint(Window* w, StatusState* s, RECT covered) {
  Pixels px;
  if (!Locate(w, &px)) return;
  const bool same = SameGeometry(s, px);
  const POINT o = OffsetInTopLevel(w);
  if (!same) {
    s->outside.clear();
  } else {
    // What changed outside the area this paint reached was drawn from
    // outside a paint since the last one: keep it too.
    s->outside.resize(s->painted.size(), 0);
    for (int y = 0; y < s->size.cy; ++y)
      for (int x = 0; x < s->size.cx; ++x) {
        const POINT client{px.area.left + x - o.x, px.area.top + y - o.y};
        if (PtInRect(&covered, client)) continue;
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(s->size.cx) + static_cast<std::size_t>(x);
        const std::uint32_t now = px.data[(px.area.top + y) * px.stride + px.area.left + x] & kRgb;
        if (now != s->painted[i]) s->outside[i] = now | kMarked;
      }
  }
  if (!s->outside.empty()) {
    cairo_surface_t* surface = BackingOf(TopLevelOf(w));
    for (int y = 0; y < s->size.cy; ++y)
      for (int x = 0; x < s->size.cx; ++x) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(s->size.cx) + static_cast<std::size_t>(x);
        if (!(s->outside[i] & kMarked)) continue;
        const POINT client{px.area.left + x - o.x, px.area.top + y - o.y};
        if (!s->keepOutside && PtInRect(&covered, client)) s->outside[i] = 0;
        else px.data[(px.area.top + y) * px.stride + px.area.left + x] = s->outside[i] & kRgb;
      }
    cairo_surface_mark_dirty(surface);
  }
  s->keepOutside = false;
  s->origin = POINT{px.area.left, px.area.top};
  s->size = SIZE{px.area.right - px.area.left, px.area.bottom - px.area.top};
  s->painted.resize(static_cast<std::size_t>(s->size.cx) * static_cast<std::size_t>(s->size.cy));
  for (int y = 0; y < s->size.cy; ++y)
    for (int x = 0; x < s->size.cx; ++x)
      s->painted[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->size.cx) + static_cast<std::size_t>(x)] =
          px.data[(px.area.top + y) * px.stride + px.area.left + x] & kRgb;
}

// ---- Messages ----------------------------------------------------------------------

bool SetParts(Window* w, StatusState* s, WPARAM count, const INT* edges) {
  if (count == 0 || count > kMaxParts || !edges) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  s->parts.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // -1 runs to the end; an edge left of the bar (a narrow parent) makes
    // an empty part.
    const int e = edges[i];
    s->parts[i].right = e == -1 ? -1 : std::clamp(e, 0, kMaxEdge);
  }
  if (!s->parts.empty() && !s->simple) w->text = s->parts[0].text;
  InvalidateRect(w->handle, nullptr, TRUE);
  return true;
}

bool SetText(Window* w, StatusState* s, WPARAM wp, std::u16string text, LPARAM data) {
  const std::size_t index = wp & 0xFF;
  const UINT type = static_cast<UINT>(wp & 0xFF00);
  Part* p = index == SB_SIMPLEID ? &s->simplePart : index < s->parts.size() ? &s->parts[index] : nullptr;
  if (!p) return false;
  if (type & SBT_OWNERDRAW) {
    text.clear();
    p->data = static_cast<ULONG_PTR>(data);
  }
  const bool same = p->text == text && p->type == type && !(type & SBT_OWNERDRAW);
  p->text = std::move(text);
  p->type = type;
  if (index == 0) w->text = p->text;
  if (same) return true;
  if (index == SB_SIMPLEID) {
    if (s->simple) InvalidatePart(w, s, 0);
  } else if (!s->simple) {
    InvalidatePart(w, s, index);
  }
  return true;
}

const Part* PartAt(StatusState* s, WPARAM wp) {
  const std::size_t index = wp & 0xFF;
  if (index == SB_SIMPLEID) return &s->simplePart;
  return index < s->parts.size() ? &s->parts[index] : nullptr;
}

LRESULT TextResult(const Part* p) {
  if (p->type & SBT_OWNERDRAW) return static_cast<LRESULT>(static_cast<DWORD>(p->data));
  return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->type));
}

}  // namespace

void KeepOutsideDrawing(Window* root) {
  if (!root) return;
  if (EqualNoCase(root->cls->name, STATUSCLASSNAMEW)) {
    if (StatusState* s = StateOf<StatusState>(root)) CaptureOutside(root, s);
  }
  for (Window* c : root->children) KeepOutsideDrawing(c);
}

LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  StatusState* s = StateOf<StatusState>(w);
  switch (msg) {
    case WM_CREATE:
      s->parts[0].text = w->text;
      Reposition(w, s);
      return 0;
    case WM_SIZE: Reposition(w, s); return 0;
    case WM_SETTEXT: {
      std::u16string text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
      return SetText(w, s, 0, std::move(text), 0) ? TRUE : FALSE;
    }
    case SB_SETTEXTW:
      return SetText(w, s, wp,
                     (lp && !(wp & SBT_OWNERDRAW)) ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string(),
                     lp)
                 ? TRUE
                 : FALSE;
    case SB_SETTEXTA:
      return SetText(w, s, wp, (lp && !(wp & SBT_OWNERDRAW)) ? Widen(reinterpret_cast<LPCSTR>(lp)) : std::u16string(),
                     lp)
                 ? TRUE
                 : FALSE;
    case SB_GETTEXTW:
    case SB_GETTEXTA: {
      const Part* p = PartAt(s, wp);
      if (!p) return 0;
      // The buffer's size is not given: it must hold the length that
      // SB_GETTEXTLENGTH answers, plus the terminator.
      if (lp && !(p->type & SBT_OWNERDRAW)) {
        if (msg == SB_GETTEXTW) CopyText(p->text, reinterpret_cast<LPWSTR>(lp), static_cast<int>(p->text.size()) + 1);
        else {
          const std::string narrow = Narrow(p->text);
          std::copy(narrow.begin(), narrow.end(), reinterpret_cast<LPSTR>(lp));
          reinterpret_cast<LPSTR>(lp)[narrow.size()] = '\0';
          return MAKELONG(static_cast<WORD>(narrow.size()), static_cast<WORD>(p->type));
        }
      }
      return TextResult(p);
    }
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTLENGTHA: {
      const Part* p = PartAt(s, wp);
      if (!p) return 0;
      const std::size_t length = msg == SB_GETTEXTLENGTHA ? Narrow(p->text).size() : p->text.size();
      return MAKELONG(static_cast<WORD>(length), static_cast<WORD>(p->type));
    }
    case SB_SETPARTS: return SetParts(w, s, wp, reinterpret_cast<const INT*>(lp)) ? TRUE : FALSE;
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<INT*>(lp);
      for (std::size_t i = 0; out && i < wp && i < s->parts.size(); ++i) out[i] = s->parts[i].right;
      return s->simple ? 1 : static_cast<LRESULT>(s->parts.size());
    }
    case SB_GETRECT: {
      std::vector<Part> one;
      const std::vector<Part>& parts = Shown(s, one);
      auto* out = reinterpret_cast<RECT*>(lp);
      if (!out || wp >= parts.size()) return FALSE;
      *out = PartRect(w, parts, wp);
      return TRUE;
    }
    case SB_GETBORDERS: {
      auto* out = reinterpret_cast<INT*>(lp);
      if (!out) return FALSE;
      out[0] = kBorderX;
      out[1] = kBorderY;
      out[2] = kBetween;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // Takes effect at the next WM_SIZE, as documented.
      if (static_cast<INT>(wp) >= 0 && wp <= static_cast<WPARAM>(kMaxEdge)) s->minHeight = static_cast<int>(wp);
      else SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    case SB_SIMPLE:
      if (s->simple != (wp != 0)) {
        s->simple = wp != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
      }
      return 0;
    case SB_ISSIMPLE: return s->simple ? TRUE : FALSE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc && WindowOf(hwnd)) {
        // On screen a paint reaches only what was invalidated; a picture
        // invalidates everything first.
        if (!s->keepOutside) IntersectClipRect(hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
        Paint(w, s, hdc);
      }
      const RECT covered = ps.rcPaint;
      EndPaint(hwnd, &ps);
      if (WindowOf(hwnd)) AfterPaint(w, s, covered);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" HWND CreateStatusWindowW(LONG style, LPCWSTR text, HWND parent, UINT id) {
  if (!WindowOf(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return CreateWindowExW(0, STATUSCLASSNAMEW, text ? text : u"", static_cast<DWORD>(style) | WS_CHILD, 0, 0, 0, 0,
                         parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), WindowOf(parent)->instance,
                         nullptr);
}

extern "C" HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  const std::u16string wide = Widen(text ? text : "");
  return CreateStatusWindowW(style, wide.c_str(), parent, id);
}
