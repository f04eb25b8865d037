// The progress bar: a position in a range, drawn in the classic look (a thin
// sunken frame, blocks of the highlight colour, or one bar with
// PBS_SMOOTH). Positions are kept inside the range, so the bar never draws
// past its own width.
#include <algorithm>

#include "user/commctrl.h"
#include "user_internal.h"

namespace mfp::user {
namespace {

struct ProgressState : ControlState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
};

int Clamp(const ProgressState* s, long long v) {
  const int lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Moves to `pos` (clamped) and answers the old position; redraws only on a
// change.
int MoveTo(Window* w, ProgressState* s, long long pos) {
  const int old = s->pos;
  const int next = Clamp(s, pos);
  if (next != old) {
    s->pos = next;
    InvalidateRect(w->handle, nullptr, FALSE);
  }
  return old;
}

void SetRange(Window* w, ProgressState* s, int low, int high) {
  s->low = low;
  s->high = high;
  s->pos = Clamp(s, s->pos);
  InvalidateRect(w->handle, nullptr, TRUE);
}

void Paint(Window* w, ProgressState* s, HDC hdc) {
  RECT r = ClientRect(w);
  DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  InflateRect(&r, -1, -1);
  HBRUSH back = s->back == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->back);
  FillRect(hdc, &r, back);
  if (s->back != CLR_DEFAULT) DeleteObject(back);
  InflateRect(&r, -1, -1);
  const bool vertical = (w->style & PBS_VERTICAL) != 0;
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const long long span = static_cast<long long>(s->high) - s->low;
  if (length <= 0 || span <= 0) return;
  const int filled = static_cast<int>((static_cast<long long>(s->pos) - s->low) * length / span);
  HBRUSH bar = s->bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(s->bar);
  const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  // Blocks are two thirds as wide as the bar is thick, two pixels apart;
  // only whole blocks that fit inside the filled length are drawn, except
  // that a full bar is filled to the end.
  const int block = (w->style & PBS_SMOOTH) ? length : std::max(2, thickness * 2 / 3);
  const int gap = (w->style & PBS_SMOOTH) ? 0 : 2;
  for (int at = 0; at < filled; at += block + gap) {
    const int end = std::min(filled, at + block);
    const RECT b = vertical ? RECT{r.left, r.bottom - end, r.right, r.bottom - at}
                            : RECT{r.left + at, r.top, r.left + end, r.bottom};
    FillRect(hdc, &b, bar);
  }
  if (s->bar != CLR_DEFAULT) DeleteObject(bar);
}

}  // namespace

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ProgressState* s = StateOf<ProgressState>(w);
  switch (msg) {
    case PBM_SETRANGE: {
      const LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      SetRange(w, s, LOWORD(lp), HIWORD(lp));
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      SetRange(w, s, static_cast<int>(static_cast<INT>(wp)), static_cast<int>(static_cast<INT>(lp)));
      return old;
    }
    case PBM_GETRANGE:
      if (lp) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->low, s->high};
      return wp ? s->low : s->high;
    case PBM_SETPOS: return MoveTo(w, s, static_cast<int>(static_cast<INT>(wp)));
    case PBM_DELTAPOS: return MoveTo(w, s, static_cast<long long>(s->pos) + static_cast<INT>(wp));
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(static_cast<INT>(wp));
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning of the range.
      const long long lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
      long long next = static_cast<long long>(s->pos) + s->step;
      if (hi > lo && (next > hi || next < lo)) next = lo + ((next - lo) % (hi - lo) + (hi - lo)) % (hi - lo);
      return MoveTo(w, s, next);
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      COLORREF& c = msg == PBM_SETBARCOLOR ? s->bar : s->back;
      const COLORREF old = c;
      c = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
