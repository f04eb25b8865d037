// Scroll bars: the scroll bar control and the standard bars of windows
// with WS_HSCROLL or WS_VSCROLL. A bar never moves itself: a click sends
// WM_HSCROLL or WM_VSCROLL to its owner, which sets the new position.
#include <algorithm>

#include "classic_look.h"
#include "items.h"

namespace mfp::user {
namespace {

// Holds the state of scroll bars and turns clicks on them into messages to their owners. BarOf
// finds the ScrollState to work on: a window's own horizontal or vertical bar, or the state of a
// scroll bar control. SetInfo and Clamp keep the position between min and MaxPos. LayOutScrollBar
// splits a bar's rectangle into arrows, track and thumb, and DrawScrollBar paints that layout.
// ScrollBarProc answers the SBM_ messages and hands kMsgScrollAction to Act, which sends
// WM_HSCROLL or WM_VSCROLL to the parent and then SB_ENDSCROLL. The exported functions reach the
// same state through BarOf, except that SB_CTL changes go through SBM_SETSCROLLINFO.
struct ScrollBarState : ControlState {
  ScrollState bar;
  UINT disabledArrows = ESB_ENABLE_BOTH;  // SBM_ENABLE_ARROWS
};

// Answers null for an unknown window or bar code. For SB_CTL it also answers null unless the
// window's class procedure is ScrollBarProc, so StateOf is read as ScrollBarState only for real
// scroll bar controls.
ScrollState* BarOf(HWND hwnd, int which) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  switch (which) {
    case SB_HORZ: return &w->hscroll;
    case SB_VERT: return &w->vscroll;
    case SB_CTL: return w->cls->proc == ScrollBarProc ? &StateOf<ScrollBarState>(w)->bar : nullptr;
    default: return nullptr;
  }
}

constexpr int kMinThumb = 8;  // the shortest thumb, in pixels

// The highest position the thumb can reach with the page in view.
int MaxPos(const ScrollState& s) { return s.page > 0 ? s.max - s.page + 1 : s.max; }

// The upper bound never drops below min. With min 0, max 99 and page 10, MaxPos is 90, so 95
// becomes 90 and -5 becomes 0. A range with max below min always gives min.
int Clamp(const ScrollState& s, int pos) { return std::max(s.min, std::min(pos, std::max(s.min, MaxPos(s)))); }

// Applies the range, then the page, then the position, and clamps the position even when only the
// range or page changed. The page is capped at the range's size: min 0, max 9 and nPage 25 give
// page 10, and a reversed range gives page 0. Answers the clamped position.
int SetInfo(ScrollState* s, const SCROLLINFO* info) {
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    s->max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) {
    const long long range = static_cast<long long>(s->max) - s->min + 1;
    s->page = static_cast<int>(std::min<long long>(info->nPage, range > 0 ? range : 0));
  }
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  s->pos = Clamp(*s, s->pos);
  return s->pos;
}

// Fills only the fields named in fMask and answers false for a null info. The track position is
// the one Act stores while the thumb is dragged.
bool GetInfo(const ScrollState* s, SCROLLINFO* info) {
  if (!info) return false;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(s->page);
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
  return true;
}

// What a click on the bar does: the request to the owner, then the end of
// the scroll. Dragging the thumb sends track positions before the final one.
void Act(HWND hwnd, Window* w, ScrollBarState* s, int code, int thumb) {
  // With no parent there is no one to tell, so nothing is sent, not even SB_ENDSCROLL.
  if (!w->parent) return;
  HWND parent = w->parent->handle;
  const UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  const auto lp = reinterpret_cast<LPARAM>(hwnd);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    const int target = Clamp(s->bar, thumb);
    const int from = s->bar.pos;
    const int step = target >= from ? 1 : -1;
    // One track message for each position the thumb passes, at most ten.
    const int span = std::abs(target - from);
    // The stride is a tenth of the distance, at least 1. From 0 to 100 the stride is 10 and tracks
    // go 10, 20 … 100. From 10 to 0 the stride is 1 and tracks go 9 … 0.
    const int stride = std::max(1, span / 10);
    // The parent's handler may destroy the bar, so the window is checked before each message. The
    // last step always lands exactly on the target.
    for (int p = from; p != target && WindowOf(hwnd);) {
      p = std::abs(target - p) <= stride ? target : p + step * stride;
      s->bar.trackPos = p;
      // Only 16 bits of the position fit in wParam, while trackPos keeps the full value for
      // GetScrollInfo with SIF_TRACKPOS.
      Send(parent, msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(p)), lp, true);
    }
    if (!WindowOf(hwnd)) return;
    s->bar.trackPos = target;
    // Sent even when the target equals the current position and no track message went out. The
    // bar's own pos is left for the parent to set.
    Send(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(target)), lp, true);
  } else {
    // Arrow and page requests go out with a zero position in the high word.
    Send(parent, msg, MAKEWPARAM(code, 0), lp, true);
  }
  // SB_ENDSCROLL is sent only while both the bar and its parent still exist.
  if (WindowOf(hwnd) && WindowOf(parent)) Send(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), lp, true);
}

void Paint(Window* w, ScrollBarState* s, HDC hdc) {
  // Lets the parent set the DC's colours. The brush it answers is not used for the drawing.
  ControlColor(w, hdc, WM_CTLCOLORSCROLLBAR);
  DrawScrollBar(hdc, ClientRect(w), (w->style & SBS_VERT) != 0, s->bar, (w->style & WS_DISABLED) != 0,
                s->disabledArrows);
}

}  // namespace

// Answers an empty layout, with no thumb, when the rectangle has no length or thickness.
ScrollBarLayout LayOutScrollBar(RECT rect, bool vertical, const ScrollState& bar) {
  ScrollBarLayout out;
  const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  const int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  if (length <= 0 || thickness <= 0) return out;
  // Square arrow buttons, shared out evenly when the bar is too short.
  const int arrow = std::min(thickness, length / 2);
  const int track = length - 2 * arrow;
  auto span = [&](int from, int to) {
    return vertical ? RECT{rect.left, rect.top + from, rect.right, rect.top + to}
                    : RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
  };
  out.first = span(0, arrow);
  out.second = span(length - arrow, length);
  out.track = span(arrow, arrow + track);
  const long long range = static_cast<long long>(bar.max) - bar.min + 1;
  // No thumb when there is nothing to scroll: a range of one or fewer positions, or a page that
  // covers the whole range.
  if (range <= 1 || (bar.page > 0 && bar.page >= range)) return out;
  // The thumb stands for the page: as long as the track times the page's
  // share of the range, never shorter than kMinThumb; without a page it is
  // square.
  long long thumb = bar.page > 0 ? track * static_cast<long long>(bar.page) / range : thickness;
  thumb = std::max<long long>(kMinThumb, thumb);
  // A thumb longer than the track is left out.
  if (thumb > track) return out;
  const long long reach = std::max<long long>(1, static_cast<long long>(MaxPos(bar)) - bar.min);
  // The position is mapped from min…MaxPos onto the track's free length. With track 100, thumb 10,
  // min 0, max 99 and page 10, reach is 90, so position 45 gives an offset of 90*45/90 = 45.
  const long long at = (track - thumb) * std::clamp<long long>(static_cast<long long>(bar.pos) - bar.min, 0, reach) / reach;
  out.thumb = span(arrow + static_cast<int>(at), arrow + static_cast<int>(at + thumb));
  out.hasThumb = true;
  return out;
}

void DrawScrollBar(HDC hdc, RECT rect, bool vertical, const ScrollState& bar, bool disabled, UINT disabledArrows) {
  const ScrollBarLayout at = LayOutScrollBar(rect, vertical, bar);
  // Disabling both arrows draws the whole bar as disabled, which also hides the thumb.
  if ((disabledArrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) disabled = true;
  const UINT firstOff = disabled || (disabledArrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0;
  const UINT secondOff = disabled || (disabledArrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0;
  RECT first = at.first, second = at.second;
  if (first.right > first.left && first.bottom > first.top)
    DrawFrameControl(hdc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | firstOff);
  if (second.right > second.left && second.bottom > second.top)
    DrawFrameControl(hdc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | secondOff);
  // Empty parts are skipped, so a bar too short for a track paints only its arrows.
  if (at.track.right > at.track.left && at.track.bottom > at.track.top) FillRect(hdc, &at.track, DitherBrush());
  if (at.hasThumb && !disabled) {
    RECT thumb = at.thumb;
    DrawFrameControl(hdc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ScrollBarState* s = StateOf<ScrollBarState>(w);
  switch (msg) {
    case SBM_SETPOS: {
      const int old = s->bar.pos;
      s->bar.pos = Clamp(s->bar, static_cast<int>(static_cast<INT>(wp)));
      // A nonzero lParam asks for a redraw.
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // Both range messages answer the old position, not the old range.
      const int old = s->bar.pos;
      s->bar.min = static_cast<int>(static_cast<INT>(wp));
      s->bar.max = static_cast<int>(static_cast<INT>(lp));
      s->bar.pos = Clamp(s->bar, s->bar.pos);
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      // Either output pointer may be null.
      if (wp) *reinterpret_cast<INT*>(wp) = s->bar.min;
      if (lp) *reinterpret_cast<INT*>(lp) = s->bar.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      // A null SCROLLINFO changes nothing and answers the current position.
      if (!lp) return s->bar.pos;
      const int pos = SetInfo(&s->bar, reinterpret_cast<const SCROLLINFO*>(lp));
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return pos;
    }
    case SBM_GETSCROLLINFO: return GetInfo(&s->bar, reinterpret_cast<SCROLLINFO*>(lp)) ? TRUE : FALSE;
    case SBM_ENABLE_ARROWS: {
      // Only the two arrow bits are kept. Answers FALSE when nothing changes, so no redraw
      // follows.
      const UINT arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
      if (arrows == s->disabledArrows) return FALSE;
      s->disabledArrows = arrows;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    // Carries the scroll request in wParam and the thumb position in lParam. A disabled control
    // does nothing and answers FALSE.
    case kMsgScrollAction:
      if (w->style & WS_DISABLED) return FALSE;
      // A disabled arrow does nothing when clicked.
      if ((wp == SB_LINEUP && (s->disabledArrows & ESB_DISABLE_LTUP)) ||
          (wp == SB_LINEDOWN && (s->disabledArrows & ESB_DISABLE_RTDN)) || s->disabledArrows == ESB_DISABLE_BOTH)
        return FALSE;
      Act(hwnd, w, s, static_cast<int>(wp), static_cast<int>(static_cast<INT>(lp)));
      return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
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

using namespace mfp::user;

extern "C" int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  // A control applies the change and the redraw itself through its message. Other bars change the
  // window's state and invalidate the whole window.
  if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  ScrollState* s = BarOf(hwnd, bar);
  if (!s) return 0;
  const int pos = SetInfo(s, info);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return pos;
}

extern "C" BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  ScrollState* s = BarOf(hwnd, bar);
  return s && GetInfo(s, info) ? TRUE : FALSE;
}

// Answers the old position, or 0 for an unknown bar.
extern "C" int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* s = BarOf(hwnd, bar);
  if (!s) return 0;
  const int old = s->pos;
  s->pos = Clamp(*s, pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

extern "C" int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* s = BarOf(hwnd, bar);
  return s ? s->pos : 0;
}

extern "C" BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  ScrollState* s = BarOf(hwnd, bar);
  if (!s) return FALSE;
  s->min = min;
  s->max = max;
  s->pos = Clamp(*s, s->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

extern "C" BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  ScrollState* s = BarOf(hwnd, bar);
  if (!s) return FALSE;
  if (min) *min = s->min;
  if (max) *max = s->max;
  return TRUE;
}

extern "C" BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  // For a control this shows or hides the window itself.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  // Any code other than SB_HORZ or SB_VERT changes both bits. Only the style changes: nothing is
  // repainted or laid out again here.
  const DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  if (show) w->style |= bits;
  else w->style &= ~bits;
  return TRUE;
}

extern "C" BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  // Window bars keep no disabled arrows: this only answers whether the window exists.
  return WindowOf(hwnd) ? TRUE : FALSE;
}
