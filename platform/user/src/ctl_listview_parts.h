// What the tree view, the list view and the header share: notifications to
// the parent, the vertical scroll bar they draw inside their own area, and
// text measuring.
#pragma once

#include <functional>
#include <string>

#include "user/commctrl.h"
#include "user_internal.h"

#ifndef WM_MOUSEWHEEL
#define WM_MOUSEWHEEL 0x020A
#endif

namespace mfp::user::lists {

// Width of the scroll bar the controls draw at their right edge.
constexpr int kBarWidth = 16;

// True when the control's parent takes the Unicode (W) forms of the
// notifications that carry texts: a dialog by its dialog procedure's kind,
// another window by its window procedure's.
bool ParentWantsUnicode(Window* w);

// Fills the header (window, id, code) and sends WM_NOTIFY to the parent;
// answers what the parent answered, 0 when there is none.
LRESULT Notify(Window* w, NMHDR* hdr, UINT code);

// The height of a line of text in the control's font; with a cache, kept
// until the control's font changes.
int LineHeight(Window* w);
struct LineCache {
  HFONT font = nullptr;
  int height = 0;
};
int LineHeight(Window* w, LineCache* cache);
// The width of `text` in the control's font.
int TextWidth(HDC hdc, std::u16string_view text);

// The bar's area inside `area` (the control's client rectangle less its
// border) and whether the control currently shows it.
inline RECT BarRect(RECT area) { return RECT{area.right - kBarWidth, area.top, area.right, area.bottom}; }
bool HasBar(Window* w);
// Shows the bar (WS_VSCROLL) when `total` rows do not fit in `page`, and
// sets its range, page and position (clamped, answered).
int UpdateBar(Window* w, int total, int page, int pos);
void DrawBar(HDC hdc, RECT bar, const ScrollState& s);
// The scroll request a click at `pt` on the bar stands for (SB_LINEUP ...),
// -1 when it misses the arrows and the track.
int BarHit(RECT bar, const ScrollState& s, POINT pt);
// Dragging the bar's thumb with the mouse: where on the thumb it was taken.
struct ThumbDrag {
  bool active = false;
  int grab = 0;
};
// Starts a drag when `pt` is on the thumb; false otherwise.
bool StartThumbDrag(RECT bar, const ScrollState& s, POINT pt, ThumbDrag* drag);
// The position the thumb dragged to height `y` stands for, before clamping.
int ThumbDragPos(RECT bar, const ScrollState& s, int y, const ThumbDrag& drag);
// The position a WM_VSCROLL request asks for, before clamping.
int ScrollRequest(const ScrollState& s, int code, int thumb);
// A press at `pt` on the control's bar at `bar`: an arrow or the track
// scrolls through `scrollTo`, the thumb starts a drag with the mouse taken.
// False when the press is not on the bar.
bool PressOnBar(Window* w, RECT bar, POINT pt, ThumbDrag* drag, const std::function<void(int)>& scrollTo);
// The mouse moves (or, with `release`, lets go) while the thumb is dragged.
void FollowThumb(RECT bar, const ScrollState& s, LPARAM lp, bool release, ThumbDrag* drag,
                 const std::function<void(int)>& scrollTo);
// The position a turn of the mouse wheel asks for: three rows a notch.
inline int WheelRequest(const ScrollState& s, WPARAM wp) {
  return s.pos - 3 * static_cast<int>(static_cast<short>(HIWORD(wp))) / 120;
}

// Shifts a header control's buttons `x` pixels to the left, for a list
// whose columns are scrolled sideways; ignored for other windows.
void SetHeaderOrigin(HWND header, int x);

// Texts for the A and W forms of the messages: the caller's ANSI text
// widened, and a label copied out in the caller's form.
std::u16string TextIn(const void* text, bool unicode);
void CopyLabelOut(std::u16string_view text, void* out, int size, bool unicode);

// Compares two labels without regard to case (<0, 0, >0), for sorting.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// True when `label` starts with `ch`, without regard to case: what typing a
// letter on a list or tree looks for.
inline bool StartsWith(std::u16string_view label, char16_t ch) {
  return !label.empty() && CompareNoCase(label.substr(0, 1), std::u16string_view(&ch, 1)) == 0;
}

// Draws a label at `r`, vertically centred, clipped to `r`, in the DC's
// colours.
void DrawLabel(HDC hdc, RECT r, std::u16string_view text, UINT align);

}  // namespace mfp::user::lists
