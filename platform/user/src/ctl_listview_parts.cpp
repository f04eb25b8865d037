// Shared pieces of the tree view, list view and header controls.
#include "ctl_listview_parts.h"

#include "classic_look.h"

#include <algorithm>

namespace mfp::user::lists {

bool ParentWantsUnicode(Window* w) {
  Window* p = w ? w->parent : nullptr;
  if (!p) return true;
  // With no parent the answer is Unicode. A dialog with a dialog procedure uses its dialog flag,
  // and any other parent its window's flag.
  return p->isDialog && p->dlgProc ? p->dlgUnicode : p->unicode;
}

LRESULT Notify(Window* w, NMHDR* hdr, UINT code) {
  // With no window or no parent nothing is sent and the answer is 0.
  if (!w || !w->parent) return 0;
  hdr->hwndFrom = w->handle;
  hdr->idFrom = static_cast<UINT_PTR>(w->id);
  hdr->code = code;
  return Send(w->parent->handle, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(hdr), true);
}

int LineHeight(Window* w) {
  TEXTMETRICW tm{};
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  // Text is measured in a memory DC holding the window's font. 13 pixels are used when no positive
  // height comes back.
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int LineHeight(Window* w, LineCache* cache) {
  HFONT font = FontOf(w);
  // The cached height is reused only while it is positive and the window's font is unchanged.
  if (cache->height > 0 && cache->font == font) return cache->height;
  cache->font = font;
  cache->height = LineHeight(w);
  return cache->height;
}

int TextWidth(HDC hdc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size);
  return size.cx;
}

bool HasBar(Window* w) { return (w->style & WS_VSCROLL) != 0; }

int UpdateBar(Window* w, int total, int page, int pos) {
  page = std::max(page, 1);
  // The position is clamped to 0..total-page, and the bar is shown only when the rows outnumber
  // the page. With total 30, page 10 and pos 25, the answer is 20 with the bar shown. With total
  // 0, max stays 0.
  const int maxTop = std::max(0, total - page);
  pos = std::clamp(pos, 0, maxTop);
  if (total > page) w->style |= WS_VSCROLL;
  else w->style &= ~static_cast<DWORD>(WS_VSCROLL);
  w->vscroll.min = 0;
  w->vscroll.max = std::max(total - 1, 0);
  w->vscroll.page = page;
  w->vscroll.pos = pos;
  return pos;
}

void DrawBar(HDC hdc, RECT bar, const ScrollState& s) { DrawScrollBar(hdc, bar, true, s, false); }

int BarHit(RECT bar, const ScrollState& s, POINT pt) {
  if (!PtInRect(&bar, pt)) return -1;
  const ScrollBarLayout p = LayOutScrollBar(bar, true, s);
  // Arrows and the track above or below the thumb map to scroll codes. The thumb itself and points
  // outside answer -1, so callers can try a thumb drag instead.
  if (PtInRect(&p.first, pt)) return SB_LINEUP;
  if (PtInRect(&p.second, pt)) return SB_LINEDOWN;
  if (!p.hasThumb || !PtInRect(&p.track, pt)) return -1;
  if (pt.y < p.thumb.top) return SB_PAGEUP;
  if (pt.y >= p.thumb.bottom) return SB_PAGEDOWN;
  return -1;
}

bool StartThumbDrag(RECT bar, const ScrollState& s, POINT pt, ThumbDrag* drag) {
  const ScrollBarLayout p = LayOutScrollBar(bar, true, s);
  if (!p.hasThumb || !PtInRect(&p.thumb, pt)) return false;
  drag->active = true;
  // grab keeps the pointer's offset inside the thumb, so the thumb does not jump to the pointer
  // when dragging starts.
  drag->grab = pt.y - p.thumb.top;
  return true;
}

int ThumbDragPos(RECT bar, const ScrollState& s, int y, const ThumbDrag& drag) {
  const ScrollBarLayout p = LayOutScrollBar(bar, true, s);
  const int room = (p.track.bottom - p.track.top) - (p.thumb.bottom - p.thumb.top);
  const long long span = static_cast<long long>(s.max) - s.min + 1 - s.page;
  if (!p.hasThumb || room <= 0 || span <= 0) return s.min;
  // The pixel offset across the free track maps onto max-min+1-page positions, rounded to nearest,
  // in 64 bits. With room 80, span 20 and the thumb 40 pixels in, the answer is min + (800 + 40) /
  // 80 = min + 10.
  const long long at = std::clamp<long long>(y - drag.grab - p.track.top, 0, room);
  return s.min + static_cast<int>((at * span + room / 2) / room);
}

bool PressOnBar(Window* w, RECT bar, POINT pt, ThumbDrag* drag, const std::function<void(int)>& scrollTo) {
  // A press anywhere on the bar answers true even when it hits nothing, so callers don't treat it
  // as a press on the rows. Capture lets the drag keep receiving moves outside the bar.
  if (!HasBar(w) || !PtInRect(&bar, pt)) return false;
  const int code = BarHit(bar, w->vscroll, pt);
  if (code >= 0) scrollTo(ScrollRequest(w->vscroll, code, 0));
  else if (StartThumbDrag(bar, w->vscroll, pt, drag)) SetCapture(w->handle);
  return true;
}

void FollowThumb(RECT bar, const ScrollState& s, LPARAM lp, bool release, ThumbDrag* drag,
                 const std::function<void(int)>& scrollTo) {
  if (!drag->active) return;
  // Every move scrolls. A release also scrolls to its final position before the drag ends and
  // capture is released.
  scrollTo(ThumbDragPos(bar, s, GET_Y_LPARAM(lp), *drag));
  if (release) {
    drag->active = false;
    ReleaseCapture();
  }
}

int ScrollRequest(const ScrollState& s, int code, int thumb) {
  const int page = std::max(s.page, 1);
  switch (code) {
    // Targets are not clamped here, so they can fall outside min..max.
    case SB_LINEUP: return s.pos - 1;
    case SB_LINEDOWN: return s.pos + 1;
    case SB_PAGEUP: return s.pos - page;
    case SB_PAGEDOWN: return s.pos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    case SB_TOP: return s.min;
    case SB_BOTTOM: return s.max;
    default: return s.pos;
  }
}

std::u16string TextIn(const void* text, bool unicode) {
  // A null text gives an empty string. Otherwise the text is read up to its terminator, as UTF-16
  // or through Widen.
  if (!text) return {};
  if (unicode) return std::u16string(static_cast<const char16_t*>(text));
  return Widen(static_cast<LPCSTR>(text));
}

void CopyLabelOut(std::u16string_view text, void* out, int size, bool unicode) {
  // Nothing is written when there is no buffer or its size is not positive.
  if (!out || size <= 0) return;
  if (unicode) CopyText(text, static_cast<LPWSTR>(out), size);
  else CopyText(text, static_cast<LPSTR>(out), size);
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  // Only ASCII A to Z are folded. A shorter string that is a prefix sorts first, so "abc" against
  // "ABCD" gives -1.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void DrawLabel(HDC hdc, RECT r, std::u16string_view text, UINT align) {
  // Text is drawn on one line, centred vertically, with ampersands shown literally and an ellipsis
  // when it is too wide.
  DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &r,
            align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace mfp::user::lists
