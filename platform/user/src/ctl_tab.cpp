// The tab control: rows of tabs over a framed display area, drawn in the
// classic look (raised tabs, the selected one taller and joined to the area
// below it). Mouse clicks and the arrow keys change the selection, asking
// the parent first with TCN_SELCHANGING.
//
// A single-line control whose tabs do not fit shows a horizontal up-down
// control at its right end; its arrows scroll the tabs one at a time. With
// TCS_MULTILINE the tabs wrap into as many rows as they need, each row but a
// lone one stretched to the full width (unless TCS_RAGGEDRIGHT), and the row
// holding the selected tab always lies next to the display area: the rows
// rotate, keeping their order, when the selection moves to another row.
// TCS_SCROLLOPPOSITE, TCS_BOTTOM and TCS_VERTICAL are not supported: the
// tabs are always on top.
#include <algorithm>

#include "user/controls.h"
#include "user/tabctrl.h"
#include "user_internal.h"

namespace mfp::user {
namespace {

struct TabItem {
  std::u16string text;
  LPARAM param = 0;
  DWORD state = 0;
  int image = -1;
};

struct TabState : ControlState {
  std::vector<TabItem> items;
  int cur = -1;
  int focus = -1;
  bool focused = false;
  int fixedWidth = 0;
  int fixedHeight = 0;
  HANDLE imageList = nullptr;
  int first = 0;           // the first tab shown while a single row scrolls
  HWND scroller = nullptr;  // the up-down control that scrolls it
};

constexpr int kPadX = 6;      // space either side of a label
constexpr int kFirstX = 2;    // where the first (unselected) tab starts
constexpr int kRaise = 2;     // how much taller and wider the selected tab is
constexpr int kScrollerId = 1;

int TextHeight(Window* w) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  TEXTMETRICW tm{};
  const int h = GetTextMetricsW(dc, &tm) ? tm.tmHeight : 13;
  DeleteDC(dc);
  return h > 0 ? h : 13;
}

int ItemHeight(Window* w, TabState* s) { return s->fixedHeight > 0 ? s->fixedHeight : TextHeight(w) + 7; }

// Where every tab lies, for the control's current size, style, selection
// and scroll position.
struct TabLayout {
  std::vector<RECT> rects;  // unselected tabs, in client coordinates
  std::vector<int> rowOf;   // the row each tab wrapped into (0: the first tabs)
  int rows = 1;
  int itemHeight = 0;
  int rowBottom = 0;      // where the display area's frame begins
  bool scrolls = false;   // a single row wider than the control
  int maxFirst = 0;       // the furthest the single row may scroll
  RECT scroller{};        // where the up-down control goes while it scrolls
  int visibleRight = 0;   // tabs from here on lie under the up-down control
};

std::vector<int> ItemWidths(Window* w, TabState* s) {
  std::vector<int> widths(s->items.size());
  const bool fixed = (w->style & TCS_FIXEDWIDTH) && s->fixedWidth > 0;
  HDC dc = fixed ? nullptr : CreateCompatibleDC(nullptr);
  if (dc) SelectObject(dc, FontOf(w));
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (fixed) {
      widths[i] = s->fixedWidth;
      continue;
    }
    SIZE size{0, 0};
    const std::u16string& text = s->items[i].text;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widths[i] = size.cx + 2 * kPadX;
  }
  if (dc) DeleteDC(dc);
  return widths;
}

TabLayout LayOut(Window* w, TabState* s) {
  TabLayout l;
  const int n = static_cast<int>(s->items.size());
  const std::vector<int> widths = ItemWidths(w, s);
  const int clientWidth = ClientRect(w).right;
  l.itemHeight = ItemHeight(w, s);
  l.rects.resize(widths.size());
  l.rowOf.assign(widths.size(), 0);
  if (w->style & TCS_MULTILINE) {
    // Wrap: a tab that would cross the right edge starts a new row (a row
    // always takes at least one tab, however narrow the control).
    const int limit = clientWidth - kFirstX;
    std::vector<int> rowStart{0};
    int x = kFirstX;
    for (int i = 0; i < n; ++i) {
      if (i > rowStart.back() && x + widths[static_cast<std::size_t>(i)] > limit) {
        rowStart.push_back(i);
        x = kFirstX;
      }
      l.rowOf[static_cast<std::size_t>(i)] = static_cast<int>(rowStart.size()) - 1;
      x += widths[static_cast<std::size_t>(i)];
    }
    l.rows = static_cast<int>(rowStart.size());
    rowStart.push_back(n);
    const int selRow = s->cur >= 0 && s->cur < n ? l.rowOf[static_cast<std::size_t>(s->cur)] : 0;
    const bool justify = l.rows > 1 && !(w->style & TCS_RAGGEDRIGHT);
    for (int row = 0; row < l.rows; ++row) {
      const int begin = rowStart[static_cast<std::size_t>(row)], end = rowStart[static_cast<std::size_t>(row) + 1];
      int used = 0;
      for (int i = begin; i < end; ++i) used += widths[static_cast<std::size_t>(i)];
      const int extra = justify ? std::max(0, limit - kFirstX - used) : 0;
      const int count = end - begin;
      // Rows rotate so that the selected tab's row is the bottom one.
      const int fromBottom = (row - selRow + l.rows) % l.rows;
      const int top = kRaise + (l.rows - 1 - fromBottom) * l.itemHeight;
      x = kFirstX;
      for (int i = begin; i < end; ++i) {
        const int k = i - begin;
        const int width = widths[static_cast<std::size_t>(i)] + extra / count + (k < extra % count ? 1 : 0);
        l.rects[static_cast<std::size_t>(i)] = RECT{x, top, x + width, top + l.itemHeight};
        x += width;
      }
    }
    l.rowBottom = kRaise + l.rows * l.itemHeight;
    l.visibleRight = clientWidth;
    return l;
  }
  l.rowBottom = kRaise + l.itemHeight;
  int total = kFirstX;
  for (int width : widths) total += width;
  l.visibleRight = clientWidth;
  int first = 0;
  if (total > clientWidth && n > 1) {
    l.scrolls = true;
    const int height = std::max(l.itemHeight - 2, 8);
    l.scroller = RECT{clientWidth - 2 * height, l.rowBottom - 2 - height, clientWidth, l.rowBottom - 2};
    l.visibleRight = l.scroller.left;
    // The furthest scroll that still fills the room left of the arrows.
    int tail = 0;
    l.maxFirst = n - 1;
    for (int i = n - 1; i >= 0; --i) {
      tail += widths[static_cast<std::size_t>(i)];
      if (kFirstX + tail > l.visibleRight) break;
      l.maxFirst = i;
    }
    first = std::clamp(s->first, 0, l.maxFirst);
  }
  int x = kFirstX;
  for (int i = 0; i < first; ++i) x -= widths[static_cast<std::size_t>(i)];
  for (int i = 0; i < n; ++i) {
    l.rects[static_cast<std::size_t>(i)] = RECT{x, kRaise, x + widths[static_cast<std::size_t>(i)], l.rowBottom};
    x += widths[static_cast<std::size_t>(i)];
  }
  return l;
}

// Whether tab `i` can be seen (and so clicked): a scrolled row hides the
// tabs before the first one shown and those under the arrows.
bool Shown(const TabLayout& l, int i) {
  const RECT& r = l.rects[static_cast<std::size_t>(i)];
  return r.left >= 0 && r.left < l.visibleRight;
}

// Scrolls a single row so that tab `index` shows whole (as far as it can).
void ScrollIntoView(Window* w, TabState* s, int index) {
  if (w->style & TCS_MULTILINE) return;
  TabLayout l = LayOut(w, s);
  if (!l.scrolls || index < 0 || index >= static_cast<int>(s->items.size())) return;
  s->first = std::clamp(s->first, 0, l.maxFirst);
  if (index < s->first) {
    s->first = index;
    return;
  }
  while (s->first < l.maxFirst && LayOut(w, s).rects[static_cast<std::size_t>(index)].right > l.visibleRight)
    ++s->first;
}

// Shows, moves or removes the up-down control after a change of the tabs,
// the size, the font or the selection.
void SyncScroller(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return;
  TabState* s = StateOf<TabState>(w);
  const TabLayout l = LayOut(w, s);
  if (!l.scrolls) {
    s->first = 0;
    if (HWND old = s->scroller) {
      s->scroller = nullptr;
      if (WindowOf(old)) DestroyWindow(old);
    }
    return;
  }
  s->first = std::clamp(s->first, 0, l.maxFirst);
  if (!s->scroller || !WindowOf(s->scroller)) {
    s->scroller = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_HORZ, l.scroller.left,
                                  l.scroller.top, l.scroller.right - l.scroller.left,
                                  l.scroller.bottom - l.scroller.top, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kScrollerId)), w->instance, nullptr);
    w = WindowOf(hwnd);
    if (!w) return;
    s = StateOf<TabState>(w);
    if (!s->scroller) return;
  } else {
    MoveWindow(s->scroller, l.scroller.left, l.scroller.top, l.scroller.right - l.scroller.left,
               l.scroller.bottom - l.scroller.top, TRUE);
  }
  SendMessageW(s->scroller, UDM_SETRANGE32, 0, l.maxFirst);
  SendMessageW(s->scroller, UDM_SETPOS32, 0, s->first);
}

int HitTest(Window* w, TabState* s, POINT pt) {
  const TabLayout l = LayOut(w, s);
  if (l.scrolls && pt.x >= l.visibleRight) return -1;
  // The selected tab stands in front of its neighbours.
  if (s->cur >= 0 && s->cur < static_cast<int>(s->items.size()) && Shown(l, s->cur)) {
    RECT r = l.rects[static_cast<std::size_t>(s->cur)];
    InflateRect(&r, kRaise, 0);
    r.top -= kRaise;
    if (PtInRect(&r, pt)) return s->cur;
  }
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
    if (Shown(l, i) && PtInRect(&l.rects[static_cast<std::size_t>(i)], pt)) return i;
  return -1;
}

LRESULT Notify(Window* w, UINT code) {
  NMHDR hdr{w->handle, static_cast<UINT_PTR>(w->id), code};
  HWND parent = GetParent(w->handle);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&hdr));
}

// Changes the selection as the user does: the parent may refuse with a
// non-zero answer to TCN_SELCHANGING. False when nothing changed.
bool UserSelect(HWND hwnd, int index) {
  Window* w = WindowOf(hwnd);
  TabState* s = StateOf<TabState>(w);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->cur) return false;
  if (Notify(w, TCN_SELCHANGING)) return false;
  w = WindowOf(hwnd);
  if (!w) return false;
  s = StateOf<TabState>(w);
  if (index >= static_cast<int>(s->items.size())) return false;
  s->cur = index;
  s->focus = index;
  ScrollIntoView(w, s, index);
  SyncScroller(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (WindowOf(hwnd)) Notify(w, TCN_SELCHANGE);
  return true;
}

void Line(HDC hdc, int left, int top, int right, int bottom, int color) {
  const RECT r{left, top, right, bottom};
  if (right > left && bottom > top) FillRect(hdc, &r, GetSysColorBrush(color));
}

// A raised tab: light left and top edges, dark right edges, the two top
// corners cut by one pixel; open at the bottom.
void TabEdges(HDC hdc, const RECT& r) {
  Line(hdc, r.left, r.top + 2, r.left + 1, r.bottom, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.left + 1, r.top + 1, r.left + 2, r.top + 2, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.left + 2, r.top, r.right - 2, r.top + 1, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.right - 2, r.top + 1, r.right - 1, r.top + 2, COLOR_3DDKSHADOW);
  Line(hdc, r.right - 1, r.top + 2, r.right, r.bottom, COLOR_3DDKSHADOW);
  Line(hdc, r.right - 2, r.top + 2, r.right - 1, r.bottom, COLOR_BTNSHADOW);
}

void Paint(Window* w, TabState* s, HDC hdc) {
  const RECT client = ClientRect(w);
  const TabLayout l = LayOut(w, s);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(hdc, FontOf(w));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  const int bottom = l.rowBottom;
  RECT body{0, bottom, client.right, client.bottom};
  DrawEdge(hdc, &body, EDGE_RAISED, BF_RECT);
  const int n = static_cast<int>(s->items.size());
  const bool curShown = s->cur >= 0 && s->cur < n && Shown(l, s->cur);
  // Back rows first, so that each row's tabs stand in front of the row
  // behind them.
  for (int top = 0; top < l.rows; ++top) {
    for (int i = 0; i < n; ++i) {
      RECT r = l.rects[static_cast<std::size_t>(i)];
      if (i == s->cur || r.top != kRaise + top * l.itemHeight || !Shown(l, i)) continue;
      // Neighbours of the selected tab lie behind it.
      if (i == s->cur - 1 && curShown && l.rowOf[static_cast<std::size_t>(i)] == l.rowOf[static_cast<std::size_t>(s->cur)])
        r.right -= 1;
      FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
      TabEdges(hdc, r);
      RECT label = r;
      label.top += 1;
      DrawTextW(hdc, s->items[static_cast<std::size_t>(i)].text.c_str(), -1, &label,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  if (curShown) {
    RECT r = l.rects[static_cast<std::size_t>(s->cur)];
    InflateRect(&r, kRaise, 0);
    r.top -= kRaise;
    // The selected tab opens into the display area: its face covers the
    // area's top edge beneath it.
    RECT face{r.left, r.top, r.right, bottom + 2};
    FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
    TabEdges(hdc, RECT{r.left, r.top, r.right, bottom + 1});
    RECT label{r.left, r.top, r.right, bottom};
    DrawTextW(hdc, s->items[static_cast<std::size_t>(s->cur)].text.c_str(), -1, &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focused) {
      RECT focus{r.left + 3, r.top + 3, r.right - 3, bottom - 1};
      DrawFocusRect(hdc, &focus);
    }
  }
}

template <typename ITEM>
bool ReadItem(const ITEM* in, TabItem* item) {
  if (!in) return false;
  if (in->mask & TCIF_TEXT) {
    if constexpr (sizeof(*in->pszText) == sizeof(char16_t)) {
      item->text = in->pszText ? std::u16string(in->pszText) : std::u16string();
    } else {
      item->text = in->pszText ? Widen(in->pszText) : std::u16string();
    }
  }
  if (in->mask & TCIF_PARAM) item->param = in->lParam;
  if (in->mask & TCIF_IMAGE) item->image = in->iImage;
  if (in->mask & TCIF_STATE) item->state = (item->state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
  return true;
}

template <typename ITEM>
bool WriteItem(const TabItem& item, ITEM* out) {
  if (!out) return false;
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) CopyText(item.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_PARAM) out->lParam = item.param;
  if (out->mask & TCIF_IMAGE) out->iImage = item.image;
  if (out->mask & TCIF_STATE) out->dwState = item.state & out->dwStateMask;
  return true;
}

template <typename ITEM>
LRESULT Insert(HWND hwnd, TabState* s, WPARAM wp, const ITEM* in) {
  TabItem item;
  if (!ReadItem(in, &item)) return -1;
  const auto index = static_cast<int>(std::min<WPARAM>(wp, s->items.size()));
  if (static_cast<INT_PTR>(wp) < 0) return -1;
  s->items.insert(s->items.begin() + index, item);
  if (s->cur >= index) ++s->cur;
  if (s->focus >= index) ++s->focus;
  SyncScroller(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

}  // namespace

LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  TabState* s = StateOf<TabState>(w);
  const int count = static_cast<int>(s->items.size());
  const bool valid = wp < s->items.size();
  switch (msg) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: return Insert(hwnd, s, wp, reinterpret_cast<const TCITEMW*>(lp));
    case TCM_INSERTITEMA: return Insert(hwnd, s, wp, reinterpret_cast<const TCITEMA*>(lp));
    case TCM_GETITEMW: return valid && WriteItem(s->items[wp], reinterpret_cast<TCITEMW*>(lp));
    case TCM_GETITEMA: return valid && WriteItem(s->items[wp], reinterpret_cast<TCITEMA*>(lp));
    case TCM_SETITEMW:
    case TCM_SETITEMA: {
      if (!valid) return FALSE;
      const bool ok = msg == TCM_SETITEMW ? ReadItem(reinterpret_cast<const TCITEMW*>(lp), &s->items[wp])
                                          : ReadItem(reinterpret_cast<const TCITEMA*>(lp), &s->items[wp]);
      SyncScroller(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return ok;
    }
    case TCM_DELETEITEM: {
      if (!valid) return FALSE;
      const int index = static_cast<int>(wp);
      s->items.erase(s->items.begin() + index);
      if (s->cur == index) s->cur = -1;
      else if (s->cur > index) --s->cur;
      if (s->focus == index) s->focus = -1;
      else if (s->focus > index) --s->focus;
      SyncScroller(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focus = -1;
      SyncScroller(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
      // A program's choice: no notifications.
      if (!valid) return -1;
      const int old = s->cur;
      s->cur = s->focus = static_cast<int>(wp);
      ScrollIntoView(w, s, s->cur);
      SyncScroller(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
      if (!valid) return 0;
      if (w->style & TCS_BUTTONS) {
        s->focus = static_cast<int>(wp);
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        UserSelect(hwnd, static_cast<int>(wp));
      }
      return 0;
    case TCM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lp);
      if (!valid || !out) return FALSE;
      *out = LayOut(w, s).rects[wp];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!info) return -1;
      const int at = HitTest(w, s, info->pt);
      info->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return at;
    }
    case TCM_ADJUSTRECT: {
      // FALSE: from the control's rectangle to its display area; TRUE: the
      // control's rectangle that gives this display area. The rows are
      // those the tabs take at the control's present width.
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      const int top = LayOut(w, s).rowBottom + 4;
      if (wp) {
        r->left -= 4;
        r->right += 4;
        r->top -= top;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += top;
        r->bottom -= 4;
      }
      return 0;
    }
    case TCM_GETROWCOUNT: return LayOut(w, s).rows;
    case TCM_SETITEMSIZE: {
      const LRESULT old = MAKELONG(s->fixedWidth, ItemHeight(w, s));
      s->fixedWidth = LOWORD(lp);
      s->fixedHeight = HIWORD(lp);
      SyncScroller(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_SETITEMEXTRA: return TRUE;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->imageList);
    case TCM_SETIMAGELIST: {
      HANDLE old = s->imageList;
      s->imageList = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_HSCROLL:
      // The up-down control's arrows: its position is the first tab shown.
      if (s->scroller && reinterpret_cast<HWND>(lp) == s->scroller && LOWORD(wp) == SB_THUMBPOSITION) {
        s->first = static_cast<SHORT>(HIWORD(wp));
        SyncScroller(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      SyncScroller(hwnd);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      if (w->style & WS_DISABLED) return 0;
      const POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      const int at = HitTest(w, s, pt);
      if (at < 0) return 0;
      // The control takes the focus once the parent has let the selection
      // change: a refused click leaves the focus where it was.
      const bool takesFocus = (w->style & TCS_FOCUSONBUTTONDOWN) && !(w->style & TCS_FOCUSNEVER);
      if ((at == s->cur || UserSelect(hwnd, at)) && takesFocus && WindowOf(hwnd)) SetFocus(hwnd);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN key{};
      key.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(w->id), TCN_KEYDOWN};
      key.wVKey = static_cast<WORD>(wp);
      key.flags = static_cast<UINT>(lp);
      if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&key));
      w = WindowOf(hwnd);
      if (!w) return 0;
      s = StateOf<TabState>(w);
      // The arrows step through the tabs in order, from the end of one row
      // to the start of the next.
      int to = s->cur;
      switch (wp) {
        case VK_LEFT: case VK_UP: to = s->cur - 1; break;
        case VK_RIGHT: case VK_DOWN: to = s->cur + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = static_cast<int>(s->items.size()) - 1; break;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
      }
      UserSelect(hwnd, to);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      SyncScroller(hwnd);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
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

namespace mfp::ui {

using namespace mfp::user;

bool ChooseTab(HWND tab, int index) {
  Window* w = WindowOf(tab);
  if (!w || !EqualNoCase(w->cls->name, WC_TABCONTROLW)) return false;
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
  TabState* s = StateOf<TabState>(w);
  if (index < 0 || index >= static_cast<int>(s->items.size())) return false;
  if (index == s->cur) return true;
  // A person scrolls a hidden tab into view first, then clicks in its
  // middle.
  ScrollIntoView(w, s, index);
  SyncScroller(tab);
  w = WindowOf(tab);
  if (!w) return false;
  s = StateOf<TabState>(w);
  const RECT r = LayOut(w, s).rects[static_cast<std::size_t>(index)];
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(tab)) SendMessageW(tab, WM_LBUTTONUP, 0, at);
  PumpQueue();
  CollectGarbage();
  w = WindowOf(tab);
  return w && StateOf<TabState>(w)->cur == index;
}

std::vector<std::string> Tabs(HWND tab) {
  std::vector<std::string> out;
  Window* w = WindowOf(tab);
  if (!w || !EqualNoCase(w->cls->name, WC_TABCONTROLW)) return out;
  for (const TabItem& item : StateOf<TabState>(w)->items) out.push_back(ToUtf8(item.text));
  return out;
}

}  // namespace mfp::ui
