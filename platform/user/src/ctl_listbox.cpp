// The list box: single selection, or several rows with LBS_EXTENDEDSEL
// (click, Ctrl+click, Shift+click) or LBS_MULTIPLESEL (each click toggles).
// With LBS_NOTIFY the parent hears LBN_SELCHANGE when the user changes the
// selection and LBN_DBLCLK on a double click; changes made by the program
// are silent.
#include <algorithm>

#include "classic_look.h"
#include "item_messages.h"

namespace mfp::user {
namespace {

// A single-selection list keeps its selection in current; LBS_EXTENDEDSEL and LBS_MULTIPLESEL
// lists keep it in each item's selected flag. IsSelected hides the difference.
struct ListState : ControlState {
  ItemList list;
  int current = -1;  // the single selection
  // The row with the focus rectangle in a multi-selection list, and the target of the arrow keys
  // there.
  int caret = 0;
  // Where a Shift+click range starts. Ordinary clicks, toggles and LB_SETSEL move it; range clicks
  // leave it.
  int anchor = 0;
  // The first row shown.
  int top = 0;
  // 0 means the row height follows the font; LB_SETITEMHEIGHT or WM_MEASUREITEM set a fixed one.
  int itemHeight = 0;
};

// Pixels taken from the right of the rows when the bar is shown.
constexpr int kScrollWidth = 16;  // a vertical scroll bar's width

bool Multi(Window* w) { return (w->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }

// Without LBS_NOTIFY the parent hears nothing.
void Notify(Window* w, int code) {
  if (w->style & LBS_NOTIFY) NotifyParent(w, code);
}

int ItemHeight(Window* w, ListState* s) {
  if (s->itemHeight) return s->itemHeight;
  const int height = FontLineHeight(w);
  // Without a usable font height, 13 pixels is used.
  return height > 0 ? height : 13;
}

bool IsSelected(Window* w, ListState* s, int row) {
  if (!s->list.Valid(static_cast<WPARAM>(row))) return false;
  // Rows outside the list are never selected.
  return Multi(w) ? s->list.items[static_cast<std::size_t>(row)].selected : s->current == row;
}

// The selection of every row, in order, so ClickRow can tell whether a click changed anything.
std::vector<bool> Snapshot(Window* w, ListState* s) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < s->list.items.size(); ++i) out.push_back(IsSelected(w, s, static_cast<int>(i)));
  return out;
}

// A click on a row, with the keys held that `flags` names.
void ClickRow(HWND hwnd, Window* w, ListState* s, int row, LPARAM flags) {
  auto& items = s->list.items;
  // Taken before the change, so LBN_SELCHANGE goes out only when the selection really changes;
  // clicking the selected row again is silent.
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
    // A Ctrl click flips the row and makes it the new anchor.
    items[static_cast<std::size_t>(row)].selected = !items[static_cast<std::size_t>(row)].selected;
    s->anchor = row;
  } else {
    // A plain click selects only this row.
    for (auto& item : items) item.selected = false;
    items[static_cast<std::size_t>(row)].selected = true;
    s->anchor = row;
  }
  // The caret follows every click, whatever the mode.
  s->caret = row;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (Snapshot(w, s) != before) Notify(w, LBN_SELCHANGE);
  // The list may be gone after LBN_SELCHANGE, so the window is checked before LBN_DBLCLK.
  if ((flags & kRowDouble) && WindowOf(hwnd)) Notify(w, LBN_DBLCLK);
}

bool Bordered(Window* w) { return (w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE); }

// Rows that fit in the list at once.
int VisibleRows(Window* w, ListState* s);

// The vertical scroll bar a list with WS_VSCROLL shows when its rows do not
// all fit (always, greyed, with LBS_DISABLENOSCROLL); empty when none.
RECT ScrollBarArea(Window* w, ListState* s) {
  // VisibleRows does not use this rectangle, so the two functions do not call each other without
  // end.
  if (!(w->style & WS_VSCROLL)) return RECT{0, 0, 0, 0};
  RECT r = ClientRect(w);
  if (Bordered(w)) InflateRect(&r, -2, -2);
  const bool needed = static_cast<int>(s->list.items.size()) > VisibleRows(w, s);
  if (!needed && !(w->style & LBS_DISABLENOSCROLL)) return RECT{0, 0, 0, 0};
  // The bar is kScrollWidth pixels wide, or the whole width in a narrower list.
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
  // Whole rows only, and at least 1: a bordered client area 100 pixels high loses 4 pixels to the
  // border, and with 13-pixel rows shows 7 rows.
  return std::max(1, static_cast<int>(r.bottom - r.top) / std::max(1, ItemHeight(w, s)));
}

// A sunken white box; selected rows in the highlight colours, and the
// focus rectangle on the caret row while the list has the focus.
void Paint(Window* w, ListState* s, HDC hdc) {
  RECT r = ClientRect(w);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  // The parent may supply a brush with WM_CTLCOLORLISTBOX; the window colour is used otherwise.
  HBRUSH brush = ControlColor(w, hdc, WM_CTLCOLORLISTBOX);
  FillRect(hdc, &r, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
  if (Bordered(w)) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // The bar is greyed when the list is disabled or all rows fit.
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
  // The clip keeps partial rows out of the border and the bar; SaveDC and RestoreDC put the clip
  // back for later drawing.
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  const int height = ItemHeight(w, s);
  const bool ownerDraw = (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  const bool focused = GetFocus() == w->handle;
  // The focus rectangle sits on the caret in a multi-selection list and on the selected row in a
  // single-selection one.
  const int caret = Multi(w) ? s->caret : s->current;
  SetBkMode(hdc, TRANSPARENT);
  for (int i = s->top; i < static_cast<int>(s->list.items.size()); ++i) {
    RECT row{r.left, r.top + (i - s->top) * height, r.right, r.top + (i - s->top + 1) * height};
    // Rows below the area stop the loop; the last row drawn may be cut off by the clip.
    if (row.top >= r.bottom) break;
    const bool selected = IsSelected(w, s, i);
    const Item& item = s->list.items[static_cast<std::size_t>(i)];
    // Owner-drawn rows are drawn by the parent, with the row's data and the same selection, focus
    // and disabled states.
    if (ownerDraw) {
      UINT state = selected ? ODS_SELECTED : 0;
      if (focused && i == caret) state |= ODS_FOCUS;
      if (disabled) state |= ODS_DISABLED;
      DrawItem(w, hdc, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, item.data);
      continue;
    }
    // LBS_USETABSTOPS: tabs in the rows move to the standard stops.
    const UINT tabs = (w->style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0;
    DrawTextRow(hdc, row, item.text, selected, disabled, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | tabs);
    if (focused && i == caret) DrawFocusRect(hdc, &row);
  }
  RestoreDC(hdc, saved);
}

// An owner-drawn list asks its parent for the row height once it knows
// its font.
LRESULT OnSetFont(HWND hwnd, Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  // The font is stored first, so ItemHeight below already measures the new font.
  DefWindowProcW(hwnd, WM_SETFONT, wp, lp);
  // The parent is asked only while no height is fixed, so later WM_SETFONT messages do not ask
  // again.
  if ((w->style & LBS_OWNERDRAWFIXED) && w->parent && !s->itemHeight) {
    const RECT area = RowsArea(w, s);
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(w->id), 0, static_cast<UINT>(area.right - area.left),
                          static_cast<UINT>(ItemHeight(w, s)), 0};
    Send(w->parent->handle, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&mis), true);
    // Heights outside 1 to 255 are ignored and the font height stays.
    if (WindowOf(hwnd) && mis.itemHeight > 0 && mis.itemHeight < 256) s->itemHeight = static_cast<int>(mis.itemHeight);
  }
  return 0;
}

// LB_ADDSTRING and LB_INSERTSTRING (before row `wp`, -1 at the end).
LRESULT OnInsert(HWND hwnd, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
  // Where the item goes depends on the list's sort setting, which is why the index is taken from
  // Add or Insert and not from wp.
  const int at = msg == LB_ADDSTRING ? s->list.Add(ItemFrom(s->list, lp))
                                     : s->list.Insert(static_cast<int>(static_cast<INT>(wp)), ItemFrom(s->list, lp));
  if (at < 0) return LB_ERR;
  // Keeps the single selection on the same item when a row is inserted at or above it.
  if (s->current >= at && s->list.items.size() > 1) ++s->current;
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

LRESULT OnDeleteString(HWND hwnd, ListState* s, WPARAM wp) {
  if (!s->list.Valid(wp)) return LB_ERR;
  auto& items = s->list.items;
  const int at = static_cast<int>(wp);
  items.erase(items.begin() + at);
  if (s->current == at) s->current = -1;
  else if (s->current > at) --s->current;
  InvalidateRect(hwnd, nullptr, TRUE);
  // Returns the number of rows left.
  return static_cast<LRESULT>(items.size());
}

// The list returns to its state at creation, with nothing selected and the first row on top.
LRESULT OnResetContent(HWND hwnd, ListState* s) {
  s->list.items.clear();
  s->current = -1;
  s->caret = s->anchor = s->top = 0;
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// Only for single selection. Passing -1, or any bad index, clears the selection and returns
// LB_ERR.
LRESULT OnSetCurSel(HWND hwnd, Window* w, ListState* s, WPARAM wp) {
  if (Multi(w)) return LB_ERR;
  const int index = static_cast<int>(static_cast<INT>(wp));
  // The caret follows a valid selection but stays where it is when the selection is cleared.
  s->current = s->list.Valid(static_cast<WPARAM>(index)) ? index : -1;
  if (s->current >= 0) s->caret = s->current;
  InvalidateRect(hwnd, nullptr, TRUE);
  return s->current == index && index >= 0 ? index : LB_ERR;
}

// LB_SETSEL: one row, or every row with index -1.
LRESULT OnSetSel(HWND hwnd, Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  // Only for multi-selection lists. Index -1 sets every row but leaves caret and anchor alone.
  if (!Multi(w)) return LB_ERR;
  auto& items = s->list.items;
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

// LB_SELITEMRANGE (select flag, range in lParam's words) and
// LB_SELITEMRANGEEX (first and last; selects when first <= last).
LRESULT OnSelItemRange(HWND hwnd, Window* w, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
  // Only for multi-selection lists. Rows outside the list are skipped, so a range reaching past
  // the end is cut off at the last row.
  if (!Multi(w)) return LB_ERR;
  auto& items = s->list.items;
  const int count = static_cast<int>(items.size());
  int first = msg == LB_SELITEMRANGE ? LOWORD(lp) : static_cast<int>(static_cast<INT>(wp));
  int last = msg == LB_SELITEMRANGE ? HIWORD(lp) : static_cast<int>(static_cast<INT>(lp));
  // With LB_SELITEMRANGEEX, reversed bounds mean deselect: first 5 and last 2 deselect rows 2 to
  // 5.
  const bool select = msg == LB_SELITEMRANGE ? wp != 0 : first <= last;
  if (first > last) std::swap(first, last);
  for (int i = std::max(first, 0); i <= last && i < count; ++i) items[static_cast<std::size_t>(i)].selected = select;
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// Only multi-selection lists count selected rows; a single-selection list gets LB_ERR.
LRESULT OnGetSelCount(Window* w, ListState* s) {
  if (!Multi(w)) return LB_ERR;
  const auto& items = s->list.items;
  return std::count_if(items.begin(), items.end(), [](const Item& i) { return i.selected; });
}

// LB_GETSELITEMS: up to `wp` selected rows into the array at `lp`.
LRESULT OnGetSelItems(Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  // A null array still counts, so the result is the number of selected rows, up to wp.
  if (!Multi(w)) return LB_ERR;
  const auto& items = s->list.items;
  auto* out = reinterpret_cast<INT*>(lp);
  int n = 0;
  for (int i = 0; i < static_cast<int>(items.size()) && n < static_cast<int>(wp); ++i)
    if (items[static_cast<std::size_t>(i)].selected) {
      if (out) out[n] = i;
      ++n;
    }
  return n;
}

// LB_FINDSTRING, LB_FINDSTRINGEXACT and LB_SELECTSTRING, which also
// selects what it found in a single-selection list.
LRESULT OnFind(HWND hwnd, Window* w, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
  // FindItem does the search; a miss is LB_ERR.
  const int found = FindItem(s->list, wp, lp, msg == LB_FINDSTRINGEXACT);
  if (found < 0) return LB_ERR;
  if (msg == LB_SELECTSTRING) {
    // A multi-selection list gets LB_ERR even though the string was found.
    if (Multi(w)) return LB_ERR;
    s->current = s->caret = found;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return found;
}

LRESULT OnSetTopIndex(HWND hwnd, ListState* s, WPARAM wp) {
  // 0 is accepted even in an empty list. Scrolling is not limited, so the last row may be put on
  // top.
  if (!s->list.Valid(wp) && wp != 0) return LB_ERR;
  s->top = static_cast<int>(wp);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnGetItemRect(Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  if (!s->list.Valid(wp) || !lp) return LB_ERR;
  const int h = ItemHeight(w, s);
  // Rows above the top give a rectangle above the area, since i is then negative.
  const int i = static_cast<int>(wp) - s->top;
  const RECT area = RowsArea(w, s);
  *reinterpret_cast<RECT*>(lp) = RECT{area.left, area.top + i * h, area.right, area.top + (i + 1) * h};
  return 0;
}

// Handles kMsgClickRow, with the row in wp and the key flags in lp. A disabled or LBS_NOSEL list
// refuses it.
LRESULT OnClickRow(HWND hwnd, Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  if (!s->list.Valid(wp) || (w->style & (WS_DISABLED | LBS_NOSEL))) return FALSE;
  // The list takes the focus before the click, and the handler checks that it still exists
  // afterwards.
  SetFocus(hwnd);
  if (WindowOf(hwnd)) ClickRow(hwnd, w, s, static_cast<int>(wp), lp);
  return TRUE;
}

// The arrow keys move the selection as a click on the next row would.
LRESULT OnKeyDown(HWND hwnd, Window* w, ListState* s, WPARAM wp, LPARAM lp) {
  if (wp != VK_UP && wp != VK_DOWN) return DefWindowProcW(hwnd, WM_KEYDOWN, wp, lp);
  // Moves from the caret in a multi-selection list and from the selection in a single one; at
  // either end, nothing happens.
  const int next = (Multi(w) ? s->caret : s->current) + (wp == VK_DOWN ? 1 : -1);
  // Shift+arrow extends a range from the anchor; a plain arrow acts like a plain click and sends
  // LBN_SELCHANGE.
  if (s->list.Valid(static_cast<WPARAM>(next))) ClickRow(hwnd, w, s, next, ShiftDown() ? kRowRange : 0);
  return 0;
}

// Sets `field` to the row `wp` names; LB_ERR when there is no such row.
LRESULT SetRowIndex(const ListState* s, int& field, WPARAM wp) {
  // Only a row that exists is accepted; the field is left unchanged otherwise.
  if (!s->list.Valid(wp)) return LB_ERR;
  field = static_cast<int>(wp);
  return 0;
}

}  // namespace

// The message procedure of the list box. It passes LB_ messages to the handlers above and draws
// the list itself.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ListState* s = StateOf<ListState>(w);
  // Read once, before the switch, for LB_GETCOUNT and LB_GETCURSEL.
  const int count = static_cast<int>(s->list.items.size());
  switch (msg) {
    case WM_CREATE:
      // Passes LBS_SORT, the owner-draw styles and LBS_HASSTRINGS to SetUpItemList when the list
      // is created.
      SetUpItemList(s->list, (w->style & LBS_SORT) != 0, (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0,
                    (w->style & LBS_HASSTRINGS) != 0);
      return 0;
    case WM_SETFONT: return OnSetFont(hwnd, w, s, wp, lp);
    case LB_ADDSTRING:
    case LB_INSERTSTRING: return OnInsert(hwnd, s, msg, wp, lp);
    case LB_DELETESTRING: return OnDeleteString(hwnd, s, wp);
    case LB_RESETCONTENT: return OnResetContent(hwnd, s);
    case LB_GETCOUNT: return count;
    // A multi-selection list reports its caret, or LB_ERR when it is empty; a single-selection one
    // reports current, -1 if none.
    case LB_GETCURSEL: return Multi(w) ? (count ? s->caret : LB_ERR) : s->current;
    case LB_SETCURSEL: return OnSetCurSel(hwnd, w, s, wp);
    case LB_GETSEL: return s->list.Valid(wp) ? (IsSelected(w, s, static_cast<int>(wp)) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: return OnSetSel(hwnd, w, s, wp, lp);
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: return OnSelItemRange(hwnd, w, s, msg, wp, lp);
    case LB_GETSELCOUNT: return OnGetSelCount(w, s);
    case LB_GETSELITEMS: return OnGetSelItems(w, s, wp, lp);
    case LB_GETTEXT: return GetItemText(s->list, wp, lp);
    case LB_GETTEXTLEN: return GetItemTextLength(s->list, wp);
    case LB_SETITEMDATA: return SetItemData(s->list, wp, lp);
    case LB_GETITEMDATA: return GetItemData(s->list, wp);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: return OnFind(hwnd, w, s, msg, wp, lp);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return OnSetTopIndex(hwnd, s, wp);
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETCARETINDEX: return SetRowIndex(s, s->caret, wp);
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX: return SetRowIndex(s, s->anchor, wp);
    case LB_GETITEMHEIGHT: return ItemHeight(w, s);
    // Only the low word is used; 0 makes the height follow the font again.
    case LB_SETITEMHEIGHT: s->itemHeight = static_cast<int>(LOWORD(lp)); return 0;
    case LB_GETITEMRECT: return OnGetItemRect(w, s, wp, lp);
    case kMsgClickRow: return OnClickRow(hwnd, w, s, wp, lp);
    case WM_KEYDOWN: return OnKeyDown(hwnd, w, s, wp, lp);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: Notify(w, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(w, LBN_KILLFOCUS); return 0;
    // PaintControl hands Paint the device context.
    case WM_PAINT: return PaintControl(hwnd, [&](HDC hdc) { Paint(w, s, hdc); });
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
