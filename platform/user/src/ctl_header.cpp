// The header control: one raised button per column. A click on a button
// (with HDS_BUTTONS) tells the parent HDN_ITEMCLICK; dragging a divider
// resizes the column to its left, with HDN_BEGINTRACK, HDN_TRACK and
// HDN_ENDTRACK around HDN_ITEMCHANGING/HDN_ITEMCHANGED.
#include <algorithm>

#include "ctl_listview_parts.h"

namespace mfp::user {
namespace {

using namespace lists;

// One column's data as the messages store it; only the fields whose HDI_ bits are set in an item's
// mask are written, so the defaults here stay until a message names them.
struct Column {
  std::u16string text;
  int width = 0;
  // A new column is left-aligned text until HDI_FORMAT sets fmt.
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = 0;
};

// The header's per-window state; pressed and tracking use -1 for none, and at most one of them is
// set at a time because ButtonDown starts only one of the two.
struct HeaderState : ControlState {
  std::vector<Column> columns;
  HIMAGELIST images = nullptr;
  int pressed = -1;   // the button held down
  int tracking = -1;  // the column whose divider is dragged
  // The client x where the divider drag began; MouseMove measures the drag from here.
  int trackStart = 0;
  // The column's width when the drag began; the new width is this plus the distance moved.
  int trackWidth = 0;
  int origin = 0;  // pixels the buttons are shifted left, set by the list
};

// A point within this many pixels either side of a column's right edge counts as its divider.
constexpr int kDividerSlop = 3;

// Adds up the widths of the columns before `index`, starting from -origin; with widths 50 and 80
// and origin 10, column 1 spans x 40 to 120. The caller must pass a valid index.
RECT ItemRect(Window* w, HeaderState* s, int index) {
  const RECT client = ClientRect(w);
  int x = -s->origin;
  for (int i = 0; i < index; ++i) x += s->columns[static_cast<std::size_t>(i)].width;
  return RECT{x, 0, x + s->columns[static_cast<std::size_t>(index)].width, client.bottom};
}

// Unsigned, so a negative index cast to WPARAM is too large and fails too.
bool Valid(HeaderState* s, WPARAM index) { return index < s->columns.size(); }

// The column under `pt` and where on it: its button, or the divider at its
// right edge.
int HitTest(Window* w, HeaderState* s, POINT pt, UINT* flags) {
  const RECT client = ClientRect(w);
  UINT f = 0;
  // Points outside the client area get only the position flags and no column.
  if (pt.y < 0) f |= HHT_ABOVE;
  if (pt.y >= client.bottom) f |= HHT_BELOW;
  if (pt.x < 0) f |= HHT_TOLEFT;
  if (pt.x >= client.right) f |= HHT_TORIGHT;
  if (f) {
    *flags = f;
    return -1;
  }
  int x = -s->origin;
  // Dividers first, from the right, so a zero-width column's divider can
  // still be caught.
  for (int i = static_cast<int>(s->columns.size()) - 1; i >= 0; --i) {
    int right = -s->origin;
    for (int j = 0; j <= i; ++j) right += s->columns[static_cast<std::size_t>(j)].width;
    // Dividers win over buttons, so the last 3 pixels of a button and the first 3 of the next
    // count as the divider. With widths 50 and 80, x 47 to 53 is column 0's divider and x 53 is
    // not on column 1's button.
    if (pt.x >= right - kDividerSlop && pt.x <= right + kDividerSlop) {
      *flags = HHT_ONDIVIDER;
      return i;
    }
  }
  // Right of the last column, or on a column of zero width, nothing is hit and the result is -1.
  for (std::size_t i = 0; i < s->columns.size(); ++i) {
    if (pt.x >= x && pt.x < x + s->columns[i].width) {
      *flags = HHT_ONHEADER;
      return static_cast<int>(i);
    }
    x += s->columns[i].width;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// Sends the A or W code, whichever the parent takes. The parent's return value is passed back, and
// for HDN_ITEMCHANGING and HDN_BEGINTRACK a nonzero value refuses the change. `item` may be null.
LRESULT NotifyHeader(Window* w, UINT codeA, UINT codeW, int index, HDITEMW* item) {
  NMHEADERW nm{};
  nm.iItem = index;
  // The left button is the only one this control reports.
  nm.iButton = 0;
  nm.pitem = item;
  return Notify(w, &nm.hdr, ParentWantsUnicode(w) ? codeW : codeA);
}

// Changes a column's width with HDN_ITEMCHANGING (which may refuse it) and
// HDN_ITEMCHANGED.
bool SetWidth(Window* w, HeaderState* s, int index, int width) {
  HWND hwnd = w->handle;
  // The same bounds as Apply, so a width of -5 is stored as 0.
  width = std::clamp(width, 0, 32767);
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  // The parent sees the clamped width before it is stored.
  if (NotifyHeader(w, HDN_ITEMCHANGINGA, HDN_ITEMCHANGINGW, index, &item)) return false;
  // The parent's handler may have destroyed the window or deleted the column, so both are checked
  // again before the write.
  if (!WindowOf(hwnd) || !Valid(s, static_cast<WPARAM>(index))) return false;
  s->columns[static_cast<std::size_t>(index)].width = width;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyHeader(w, HDN_ITEMCHANGEDA, HDN_ITEMCHANGEDW, index, &item);
  return true;
}

// Copies the masked fields of an HDITEMA or HDITEMW into `c`; `unicode` tells TextIn how to read
// pszText.
template <typename Item>
void Apply(Column* c, const Item& item, bool unicode) {
  if (item.mask & HDI_TEXT) c->text = TextIn(item.pszText, unicode);
  if (item.mask & HDI_WIDTH) c->width = std::clamp(item.cxy, 0, 32767);
  if (item.mask & HDI_FORMAT) c->fmt = item.fmt;
  if (item.mask & HDI_LPARAM) c->param = item.lParam;
  if (item.mask & HDI_IMAGE) c->image = item.iImage;
}

// An index past the end appends, so a large index adds the column last. Inserting sends no
// notification. Returns the index used, or -1 for a null item.
template <typename Item>
LRESULT Insert(Window* w, HeaderState* s, WPARAM at, const Item* item, bool unicode) {
  if (!item) return -1;
  Column c;
  Apply(&c, *item, unicode);
  const std::size_t index = std::min<std::size_t>(at, s->columns.size());
  s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(index), std::move(c));
  InvalidateRect(w->handle, nullptr, TRUE);
  return static_cast<LRESULT>(index);
}

// Fills only the fields the caller's mask asks for. Columns are never reordered, so HDI_ORDER
// reports the column's position. Returns FALSE for a null item or a bad index.
template <typename Item>
LRESULT Get(HeaderState* s, WPARAM index, Item* item, bool unicode) {
  if (!item || !Valid(s, index)) return FALSE;
  const Column& c = s->columns[index];
  if (item->mask & HDI_TEXT) CopyLabelOut(c.text, item->pszText, item->cchTextMax, unicode);
  if (item->mask & HDI_WIDTH) item->cxy = c.width;
  if (item->mask & HDI_FORMAT) item->fmt = c.fmt;
  if (item->mask & HDI_LPARAM) item->lParam = c.param;
  if (item->mask & HDI_IMAGE) item->iImage = c.image;
  if (item->mask & HDI_ORDER) item->iOrder = static_cast<int>(index);
  return TRUE;
}

template <typename Item>
LRESULT Set(Window* w, HeaderState* s, WPARAM index, const Item* item, bool unicode) {
  if (!item || !Valid(s, index)) return FALSE;
  HWND hwnd = w->handle;
  HDITEMW copy{};
  // The notifications carry a copy without HDI_TEXT and without pszText, so the parent sees the
  // other fields but never the text pointer. Apply below still uses the caller's item, text
  // included.
  copy.mask = item->mask & ~static_cast<UINT>(HDI_TEXT);
  copy.cxy = item->cxy;
  copy.fmt = item->fmt;
  copy.lParam = item->lParam;
  copy.iImage = item->iImage;
  // A nonzero answer to HDN_ITEMCHANGING leaves the column unchanged.
  if (NotifyHeader(w, HDN_ITEMCHANGINGA, HDN_ITEMCHANGINGW, static_cast<int>(index), &copy)) return FALSE;
  if (!WindowOf(hwnd) || !Valid(s, index)) return FALSE;
  // The column may have moved since the index was checked, so the window and index are checked
  // again first.
  Apply(&s->columns[index], *item, unicode);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyHeader(w, HDN_ITEMCHANGEDA, HDN_ITEMCHANGEDW, static_cast<int>(index), &copy);
  return TRUE;
}

// Fills the whole client area with the button face first; WM_ERASEBKGND does no erasing and relies
// on this.
void Paint(Window* w, HeaderState* s, HDC hdc) {
  RECT client = ClientRect(w);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(hdc, FontOf(w));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  int x = -s->origin;
  for (std::size_t i = 0; i < s->columns.size(); ++i) {
    const Column& c = s->columns[i];
    RECT r{x, 0, x + c.width, client.bottom};
    x += c.width;
    // x still moves past a zero-width column, so the columns after it keep their places.
    if (c.width <= 0) continue;
    // The pressed button is drawn sunken and flat, and its contents move 1 pixel right and down.
    const bool down = static_cast<int>(i) == s->pressed;
    RECT edge = r;
    DrawEdge(hdc, &edge, down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (down ? BF_FLAT : 0));
    // The text keeps 6 pixels clear of each edge of the button.
    RECT text{r.left + 6 + (down ? 1 : 0), r.top + (down ? 1 : 0), r.right - 6, r.bottom};
    // An image is drawn only with HDF_IMAGE, an image list and an index inside it. It is centred
    // vertically, and the text starts 3 pixels right of it.
    if ((c.fmt & HDF_IMAGE) && s->images && c.image >= 0 && c.image < ImageList_GetImageCount(s->images)) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      ImageList_Draw(s->images, c.image, hdc, text.left, (client.bottom - cy) / 2, ILD_TRANSPARENT);
      text.left += cx + 3;
    }
    // A narrow column may leave no room after the insets and the image, so nothing is drawn.
    if (text.right > text.left) {
      const int j = c.fmt & HDF_JUSTIFYMASK;
      DrawLabel(hdc, text, c.text, j == HDF_CENTER ? DT_CENTER : j == HDF_RIGHT ? DT_RIGHT : DT_LEFT);
    }
  }
  // The space right of the last column is an empty button.
  if (x < client.right) {
    RECT rest{x, 0, client.right, client.bottom};
    DrawEdge(hdc, &rest, EDGE_RAISED, BF_RECT);
  }
}

// On a divider this starts a width drag, unless the parent refuses HDN_BEGINTRACK; on a button,
// and only with HDS_BUTTONS, it presses it. The mouse is captured either way, so the release
// arrives here even outside the window.
void ButtonDown(Window* w, HeaderState* s, LPARAM lp) {
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags = 0;
  const int index = HitTest(w, s, pt, &flags);
  if (index < 0) return;
  HWND hwnd = w->handle;
  if (flags & HHT_ONDIVIDER) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    // The column's current width goes to the parent with HDN_BEGINTRACK.
    item.cxy = s->columns[static_cast<std::size_t>(index)].width;
    if (NotifyHeader(w, HDN_BEGINTRACKA, HDN_BEGINTRACKW, index, &item) || !WindowOf(hwnd)) return;
    s->tracking = index;
    s->trackStart = pt.x;
    // item.cxy is read back after the notification, so a width the parent writes there becomes the
    // starting width of the drag.
    s->trackWidth = item.cxy;
    SetCapture(hwnd);
    return;
  }
  if (w->style & HDS_BUTTONS) {
    s->pressed = index;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

// Does nothing unless a divider drag is running. Width is start width plus distance moved, never
// below 0: started at 80 with x 130, moving to x 150 gives 100.
void MouseMove(Window* w, HeaderState* s, LPARAM lp) {
  if (s->tracking < 0 || !Valid(s, static_cast<WPARAM>(s->tracking))) return;
  HWND hwnd = w->handle;
  const int width = std::max(0, s->trackWidth + GET_X_LPARAM(lp) - s->trackStart);
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  // A nonzero answer to HDN_TRACK skips only this move; the drag goes on and the next move tries
  // again.
  if (NotifyHeader(w, HDN_TRACKA, HDN_TRACKW, s->tracking, &item) || !WindowOf(hwnd)) return;
  // Goes through HDN_ITEMCHANGING and HDN_ITEMCHANGED, so the parent can still refuse the width
  // there.
  SetWidth(w, s, s->tracking, width);
}

// Finishes a divider drag or a button press. Each needs ButtonDown to have set it, so a release
// alone does nothing.
void ButtonUp(Window* w, HeaderState* s, LPARAM lp) {
  HWND hwnd = w->handle;
  if (s->tracking >= 0) {
    // The release point is applied as one last move before HDN_ENDTRACK reports the width.
    MouseMove(w, s, lp);
    if (!WindowOf(hwnd)) return;
    // tracking is cleared before ReleaseCapture and the notification, so no mouse message they
    // cause continues the drag.
    const int index = s->tracking;
    s->tracking = -1;
    ReleaseCapture();
    if (Valid(s, static_cast<WPARAM>(index))) {
      HDITEMW item{};
      item.mask = HDI_WIDTH;
      item.cxy = s->columns[static_cast<std::size_t>(index)].width;
      // Reports the stored width, which is the old one if the parent refused the last change.
      NotifyHeader(w, HDN_ENDTRACKA, HDN_ENDTRACKW, index, &item);
    }
    return;
  }
  if (s->pressed < 0) return;
  const int pressed = s->pressed;
  s->pressed = -1;
  ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  // HDN_ITEMCLICK is sent only when the button is released over the same button it was pressed on,
  // not over a divider and not over another column.
  UINT flags = 0;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (HitTest(w, s, pt, &flags) == pressed && (flags & HHT_ONHEADER))
    NotifyHeader(w, HDN_ITEMCLICKA, HDN_ITEMCLICKW, pressed, nullptr);
}

}  // namespace

// Shifts the buttons left by `x` pixels. Windows of other classes and already-current values are
// ignored, so only a real change repaints.
void lists::SetHeaderOrigin(HWND header, int x) {
  Window* w = WindowOf(header);
  if (!w || !w->cls || w->cls->proc != HeaderProc) return;
  HeaderState* s = StateOf<HeaderState>(w);
  if (!s || s->origin == x) return;
  s->origin = x;
  InvalidateRect(header, nullptr, TRUE);
}

// The message procedure of the header control. Mouse messages go to the handlers above, and the
// HDM_ messages read and change the column list.
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  HeaderState* s = StateOf<HeaderState>(w);
  switch (msg) {
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s->columns.size());
    case HDM_INSERTITEMW: return Insert(w, s, wp, reinterpret_cast<const HDITEMW*>(lp), true);
    case HDM_INSERTITEMA: return Insert(w, s, wp, reinterpret_cast<const HDITEMA*>(lp), false);
    // Indexes shift after an erase, so any pressed button and any drag are dropped.
    case HDM_DELETEITEM:
      if (!Valid(s, wp)) return FALSE;
      s->columns.erase(s->columns.begin() + static_cast<std::ptrdiff_t>(wp));
      s->pressed = s->tracking = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMW: return Get(s, wp, reinterpret_cast<HDITEMW*>(lp), true);
    case HDM_GETITEMA: return Get(s, wp, reinterpret_cast<HDITEMA*>(lp), false);
    case HDM_SETITEMW: return Set(w, s, wp, reinterpret_cast<const HDITEMW*>(lp), true);
    case HDM_SETITEMA: return Set(w, s, wp, reinterpret_cast<const HDITEMA*>(lp), false);
    case HDM_GETITEMRECT:
      if (!Valid(s, wp) || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = ItemRect(w, s, static_cast<int>(wp));
      return TRUE;
    // Returns the hit column, or -1, and fills the flags in the same struct.
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lp);
      if (!info) return -1;
      info->iItem = HitTest(w, s, info->pt, &info->flags);
      return info->iItem;
    }
    // Returns the previous image list; the control only keeps the handle.
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case WM_LBUTTONDOWN: ButtonDown(w, s, lp); return 0;
    case WM_MOUSEMOVE: MouseMove(w, s, lp); return 0;
    case WM_LBUTTONUP: ButtonUp(w, s, lp); return 0;
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      const int index = HitTest(w, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &flags);
      if (index < 0) return 0;
      // A double click on a divider and one on a button go out as different notifications; outside
      // all columns nothing is sent.
      if (flags & HHT_ONDIVIDER) NotifyHeader(w, HDN_DIVIDERDBLCLICKA, HDN_DIVIDERDBLCLICKW, index, nullptr);
      else NotifyHeader(w, HDN_ITEMDBLCLICKA, HDN_ITEMDBLCLICKW, index, nullptr);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // The window is checked again after BeginPaint before the state is used.
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Paint covers the whole client area, so erasing here would only cause flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
