// The list box: single selection, or several rows with LBS_EXTENDEDSEL
// (click, Ctrl+click, Shift+click) or LBS_MULTIPLESEL (each click toggles).
// With LBS_NOTIFY the parent hears LBN_SELCHANGE when the user changes the
// selection and LBN_DBLCLK on a double click; changes made by the program
// are silent.
#include <algorithm>

#include "classic_look.h"
#include "items.h"

namespace mfp::user {
namespace {

struct ListState : ControlState {
  ItemList list;
  int current = -1;  // the single selection
  int caret = 0;
  int anchor = 0;
  int top = 0;
  int itemHeight = 0;
};

constexpr int kScrollWidth = 16;  // a vertical scroll bar's width

bool Multi(Window* w) { return (w->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }

void Notify(Window* w, int code) {
  if (w->style & LBS_NOTIFY) NotifyParent(w, code);
}

int ItemHeight(Window* w, ListState* s) {
  if (s->itemHeight) return s->itemHeight;
  TEXTMETRICW tm{};
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

bool IsSelected(Window* w, ListState* s, int row) {
  if (!s->list.Valid(static_cast<WPARAM>(row))) return false;
  return Multi(w) ? s->list.items[static_cast<std::size_t>(row)].selected : s->current == row;
}

std::vector<bool> Snapshot(Window* w, ListState* s) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < s->list.items.size(); ++i) out.push_back(IsSelected(w, s, static_cast<int>(i)));
  return out;
}

// A click on a row, with the keys held that `flags` names.
void ClickRow(HWND hwnd, Window* w, ListState* s, int row, LPARAM flags) {
  auto& items = s->list.items;
  const std::vector<bool> before = Snapshot(w, s);
  if (!Multi(w)) {
    s->current = row;
  } else if (w->style & LBS_MULTIPLESEL) {
    items[static_cast<std::size_t>(row)].selected = !items[static_cast<std::size_t>(row)].selected;
    s->anchor = row;
  } else if (flags & kRowRange) {
    const int lo = std::min(s->anchor, row), hi = std::max(s->anchor, row);
    if (!(flags & kRowExtend))
      for (auto& item : items) item.selected = false;
    for (int i = lo; i <= hi; ++i) items[static_cast<std::size_t>(i)].selected = true;
  } else if (flags & kRowExtend) {
    items[static_cast<std::size_t>(row)].selected = !items[static_cast<std::size_t>(row)].selected;
    s->anchor = row;
  } else {
    for (auto& item : items) item.selected = false;
    items[static_cast<std::size_t>(row)].selected = true;
    s->anchor = row;
  }
  s->caret = row;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (Snapshot(w, s) != before) Notify(w, LBN_SELCHANGE);
  if ((flags & kRowDouble) && WindowOf(hwnd)) Notify(w, LBN_DBLCLK);
}

bool Bordered(Window* w) { return (w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE); }

// Rows that fit in the list at once.
int VisibleRows(Window* w, ListState* s);

// The vertical scroll bar a list with WS_VSCROLL shows when its rows do not
// all fit (always, greyed, with LBS_DISABLENOSCROLL); empty when none.
RECT ScrollBarArea(Window* w, ListState* s) {
  if (!(w->style & WS_VSCROLL)) return RECT{0, 0, 0, 0};
  RECT r = ClientRect(w);
  if (Bordered(w)) InflateRect(&r, -2, -2);
  const bool needed = static_cast<int>(s->list.items.size()) > VisibleRows(w, s);
  if (!needed && !(w->style & LBS_DISABLENOSCROLL)) return RECT{0, 0, 0, 0};
  return RECT{std::max(r.left, r.right - kScrollWidth), r.top, r.right, r.bottom};
}

// The rows' area: inside the sunken border and left of the scroll bar.
RECT RowsArea(Window* w, ListState* s) {
  RECT r = ClientRect(w);
  if (Bordered(w)) InflateRect(&r, -2, -2);
  const RECT bar = ScrollBarArea(w, s);
  if (bar.right > bar.left) r.right = bar.left;
  return r;
}

int VisibleRows(Window* w, ListState* s) {
  RECT r = ClientRect(w);
  if (Bordered(w)) InflateRect(&r, -2, -2);
  return std::max(1, static_cast<int>(r.bottom - r.top) / std::max(1, ItemHeight(w, s)));
}

// A sunken white box; selected rows in the highlight colours, and the
// focus rectangle on the caret row while the list has the focus.
void Paint(Window* w, ListState* s, HDC hdc) {
  RECT r = ClientRect(w);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  HBRUSH brush = ControlColor(w, hdc, WM_CTLCOLORLISTBOX);
  FillRect(hdc, &r, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
  if (Bordered(w)) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const RECT bar = ScrollBarArea(w, s);
  if (bar.right > bar.left) {
    ScrollState state;
    state.min = 0;
    state.max = std::max(0, static_cast<int>(s->list.items.size()) - 1);
    state.page = VisibleRows(w, s);
    state.pos = s->top;
    const bool needed = static_cast<int>(s->list.items.size()) > state.page;
    DrawScrollBar(hdc, bar, true, state, disabled || !needed);
  }
  r = RowsArea(w, s);
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  const int height = ItemHeight(w, s);
  const bool ownerDraw = (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  const bool focused = GetFocus() == w->handle;
  const int caret = Multi(w) ? s->caret : s->current;
  SetBkMode(hdc, TRANSPARENT);
  for (int i = s->top; i < static_cast<int>(s->list.items.size()); ++i) {
    RECT row{r.left, r.top + (i - s->top) * height, r.right, r.top + (i - s->top + 1) * height};
    if (row.top >= r.bottom) break;
    const bool selected = IsSelected(w, s, i);
    const Item& item = s->list.items[static_cast<std::size_t>(i)];
    if (ownerDraw) {
      UINT state = selected ? ODS_SELECTED : 0;
      if (focused && i == caret) state |= ODS_FOCUS;
      if (disabled) state |= ODS_DISABLED;
      DrawItem(w, hdc, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, item.data);
      continue;
    }
    if (selected) FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{row.left + 2, row.top, row.right, row.bottom};
    // LBS_USETABSTOPS: tabs in the rows move to the standard stops.
    const UINT tabs = (w->style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0;
    DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | tabs);
    if (focused && i == caret) DrawFocusRect(hdc, &row);
  }
  RestoreDC(hdc, saved);
}

LRESULT GetText(const ListState* s, WPARAM wp, LPARAM lp) {
  if (!s->list.Valid(wp)) return LB_ERR;
  const Item& item = s->list.items[wp];
  if (!s->list.hasStrings) {
    if (lp) *reinterpret_cast<ULONG_PTR*>(lp) = item.data;
    return sizeof(ULONG_PTR);
  }
  if (!lp) return LB_ERR;
  auto* out = reinterpret_cast<LPWSTR>(lp);
  std::copy(item.text.begin(), item.text.end(), out);
  out[item.text.size()] = 0;
  return static_cast<LRESULT>(item.text.size());
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ListState* s = StateOf<ListState>(w);
  auto& items = s->list.items;
  const int count = static_cast<int>(items.size());
  switch (msg) {
    case WM_CREATE:
      s->list.sorted = (w->style & LBS_SORT) != 0;
      s->list.hasStrings =
          !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (w->style & LBS_HASSTRINGS);
      return 0;
    case WM_SETFONT:
      DefWindowProcW(hwnd, msg, wp, lp);
      // An owner-drawn list asks its parent for the row height once it
      // knows its font.
      if ((w->style & LBS_OWNERDRAWFIXED) && w->parent && !s->itemHeight) {
        const RECT area = RowsArea(w, s);
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(w->id), 0, static_cast<UINT>(area.right - area.left),
                              static_cast<UINT>(ItemHeight(w, s)), 0};
        Send(w->parent->handle, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&mis), true);
        if (WindowOf(hwnd) && mis.itemHeight > 0 && mis.itemHeight < 256) s->itemHeight = static_cast<int>(mis.itemHeight);
      }
      return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const int at = msg == LB_ADDSTRING ? s->list.Add(ItemFrom(s->list, lp))
                                         : s->list.Insert(static_cast<int>(static_cast<INT>(wp)), ItemFrom(s->list, lp));
      if (at < 0) return LB_ERR;
      if (s->current >= at && static_cast<int>(items.size()) > 1) ++s->current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LB_DELETESTRING: {
      if (!s->list.Valid(wp)) return LB_ERR;
      const int at = static_cast<int>(wp);
      items.erase(items.begin() + at);
      if (s->current == at) s->current = -1;
      else if (s->current > at) --s->current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(items.size());
    }
    case LB_RESETCONTENT:
      items.clear();
      s->current = -1;
      s->caret = s->anchor = s->top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return Multi(w) ? (count ? s->caret : LB_ERR) : s->current;
    case LB_SETCURSEL: {
      if (Multi(w)) return LB_ERR;
      const int index = static_cast<int>(static_cast<INT>(wp));
      s->current = s->list.Valid(static_cast<WPARAM>(index)) ? index : -1;
      if (s->current >= 0) s->caret = s->current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return s->current == index && index >= 0 ? index : LB_ERR;
    }
    case LB_GETSEL: return s->list.Valid(wp) ? (IsSelected(w, s, static_cast<int>(wp)) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
      if (!Multi(w)) return LB_ERR;
      const int index = static_cast<int>(static_cast<INT>(lp));
      if (index == -1) {
        for (auto& item : items) item.selected = wp != 0;
      } else if (s->list.Valid(static_cast<WPARAM>(index))) {
        items[static_cast<std::size_t>(index)].selected = wp != 0;
        s->caret = s->anchor = index;
      } else {
        return LB_ERR;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multi(w)) return LB_ERR;
      int first = msg == LB_SELITEMRANGE ? LOWORD(lp) : static_cast<int>(static_cast<INT>(wp));
      int last = msg == LB_SELITEMRANGE ? HIWORD(lp) : static_cast<int>(static_cast<INT>(lp));
      bool select = msg == LB_SELITEMRANGE ? wp != 0 : first <= last;
      if (first > last) std::swap(first, last);
      for (int i = std::max(first, 0); i <= last && i < count; ++i) items[static_cast<std::size_t>(i)].selected = select;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi(w)) return LB_ERR;
      return std::count_if(items.begin(), items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(w)) return LB_ERR;
      auto* out = reinterpret_cast<INT*>(lp);
      int n = 0;
      for (int i = 0; i < count && n < static_cast<int>(wp); ++i)
        if (items[static_cast<std::size_t>(i)].selected) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_GETTEXT: return GetText(s, wp, lp);
    case LB_GETTEXTLEN:
      if (!s->list.Valid(wp)) return LB_ERR;
      return s->list.hasStrings ? static_cast<LRESULT>(items[wp].text.size()) : sizeof(ULONG_PTR);
    case LB_SETITEMDATA:
      if (!s->list.Valid(wp)) return LB_ERR;
      items[wp].data = static_cast<ULONG_PTR>(lp);
      return 0;
    case LB_GETITEMDATA: return s->list.Valid(wp) ? static_cast<LRESULT>(items[wp].data) : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      if (s->list.hasStrings && !lp) return LB_ERR;
      const int start = static_cast<int>(static_cast<INT>(wp));
      const int found = s->list.hasStrings
                            ? s->list.Find(start, reinterpret_cast<LPCWSTR>(lp), msg == LB_FINDSTRINGEXACT)
                            : s->list.FindData(start, static_cast<ULONG_PTR>(lp));
      if (found < 0) return LB_ERR;
      if (msg == LB_SELECTSTRING) {
        if (Multi(w)) return LB_ERR;
        s->current = s->caret = found;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return found;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      if (!s->list.Valid(wp) && wp != 0) return LB_ERR;
      s->top = static_cast<int>(wp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETCARETINDEX:
      if (!s->list.Valid(wp)) return LB_ERR;
      s->caret = static_cast<int>(wp);
      return 0;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX:
      if (!s->list.Valid(wp)) return LB_ERR;
      s->anchor = static_cast<int>(wp);
      return 0;
    case LB_GETITEMHEIGHT: return ItemHeight(w, s);
    case LB_SETITEMHEIGHT: s->itemHeight = static_cast<int>(LOWORD(lp)); return 0;
    case LB_GETITEMRECT: {
      if (!s->list.Valid(wp) || !lp) return LB_ERR;
      const int h = ItemHeight(w, s);
      const int i = static_cast<int>(wp) - s->top;
      const RECT area = RowsArea(w, s);
      *reinterpret_cast<RECT*>(lp) = RECT{area.left, area.top + i * h, area.right, area.top + (i + 1) * h};
      return 0;
    }
    case kMsgClickRow:
      if (!s->list.Valid(wp) || (w->style & (WS_DISABLED | LBS_NOSEL))) return FALSE;
      SetFocus(hwnd);
      if (WindowOf(hwnd)) ClickRow(hwnd, w, s, static_cast<int>(wp), lp);
      return TRUE;
    case WM_KEYDOWN: {
      if (wp != VK_UP && wp != VK_DOWN) return DefWindowProcW(hwnd, msg, wp, lp);
      const int next = (Multi(w) ? s->caret : s->current) + (wp == VK_DOWN ? 1 : -1);
      if (s->list.Valid(static_cast<WPARAM>(next))) ClickRow(hwnd, w, s, next, ShiftDown() ? kRowRange : 0);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: Notify(w, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(w, LBN_KILLFOCUS); return 0;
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
