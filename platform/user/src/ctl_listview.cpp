// The list view in report mode. Rows live in one vector (index = row), each
// with its cells by sub-item; the header control above them is a child
// window that mirrors the columns. Only the rows in view are painted, and a
// state change repaints its own row only, so long lists stay quick to fill,
// scroll and select.
#include <algorithm>

#include "classic_look.h"
#include "ctl_listview_state.h"

namespace mfp::user {
namespace {

using namespace lists;
using namespace listview;

// Sets the horizontal bar's range and page from the columns and clamps the
// origin `x` into it; without the bar the columns start at the left edge.
void UpdateHBar(Window* w, ListState* s, int x) {
  // The rows area gives the visible width, which is floored at 1 so the page is never zero. For
  // example, with total 500 and width 200 the origin may range from 0 to 300, so a request of 350
  // becomes 300.
  const RECT a = RowsArea(w);
  const int width = std::max(1, static_cast<int>(a.right - a.left));
  const int total = TotalWidth(s);
  // Without WS_HSCROLL the origin is forced to 0, whatever `x` asked for, so the columns cannot
  // stay scrolled once the bar goes away.
  s->left = (w->style & WS_HSCROLL) ? std::clamp(x, 0, std::max(0, total - width)) : 0;
  w->hscroll.min = 0;
  // The maximum is total minus 1, so the position plus the page reaches the total. With total 500
  // and page 200 the position runs 0..300, the same range as `s->left`.
  w->hscroll.max = std::max(total - 1, 0);
  w->hscroll.page = width;
  w->hscroll.pos = s->left;
}

// Places the bars and the header. Each bar takes room from the other's
// direction, so showing one may call for the other: a few passes settle it.
void Layout(Window* w, ListState* s) {
  // The old top and left are kept so that the whole view is repainted only when the passes below
  // actually moved either origin.
  const int old = s->top;
  const int oldLeft = s->left;
  // Each pass decides WS_HSCROLL from the rows area as it stands now, then lets UpdateBar settle
  // the vertical position for that area. Three passes give the pair of bars room to agree after
  // either one changes.
  for (int pass = 0; pass < 3; ++pass) {
    const RECT a = RowsArea(w);
    // LVS_NOSCROLL keeps the horizontal bar off even when the columns are wider than the view.
    const bool wide = !(w->style & LVS_NOSCROLL) && TotalWidth(s) > a.right - a.left;
    if (wide) w->style |= WS_HSCROLL;
    else w->style &= ~static_cast<DWORD>(WS_HSCROLL);
    // UpdateBar is given the row count, the rows per page and the current top, and returns the top
    // to keep. That value is stored, so `s->top` stays inside what the bar allows.
    s->top = UpdateBar(w, Count(s), PageRows(w, s), s->top);
  }
  // The horizontal bar is set only once, after the passes, so it uses the final style and width.
  UpdateHBar(w, s, s->left);
  if (s->header) {
    const RECT in = Inner(w);
    // The header stops short of the vertical bar when one is shown, so the two do not overlap.
    const int right = in.right - (HasBar(w) ? kBarWidth : 0);
    // The right edge is never left of the left edge, so a very narrow window gives a zero width,
    // not a negative one. The height is the header's own height at the top of the inner area.
    const RECT place{in.left, in.top, std::max(in.left, static_cast<LONG>(right)), in.top + HeaderHeight(w)};
    // The header is moved only when its place changed, so repeated layouts do not keep moving and
    // repainting it.
    if (!EqualRect(&place, &s->headerRect)) {
      s->headerRect = place;
      MoveWindow(s->header, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
    // The header's origin is synced with `s->left` on every layout, moved or not, so its columns
    // line up with the cells below.
    SetHeaderOrigin(s->header, s->left);
  }
  // A full repaint happens only if the vertical top or the horizontal origin changed.
  if (old != s->top || oldLeft != s->left) InvalidateRect(w->handle, nullptr, TRUE);
}

// Scrolls the columns so that `x` pixels of them lie left of the view; the
// header follows.
void ScrollSideways(Window* w, ListState* s, int x) {
  // Without the horizontal bar there is nothing to scroll, and the origin stays at 0 as UpdateHBar
  // keeps it.
  if (!(w->style & WS_HSCROLL)) return;
  const int old = s->left;
  // UpdateHBar clamps `x`, so a request past either end lands on the end and may leave the origin
  // as it was.
  UpdateHBar(w, s, x);
  // When clamping left the origin unchanged, neither the header nor the rows are touched.
  if (s->left == old) return;
  if (s->header) SetHeaderOrigin(s->header, s->left);
  InvalidateRect(w->handle, nullptr, TRUE);
}

// A sideways line: about a character's width.
int LineStep(Window* w, ListState* s) { return std::max(1, LineHeight(w, &s->line) / 2); }

// Repaints one row across the whole width of the rows area, not just over its columns, so
// highlight drawn past the last column is redrawn too.
void InvalidateRow(Window* w, ListState* s, int row) {
  const int page = PageRows(w, s);
  // Rows above the top, or more than a page below it, are not on screen and cost no repaint. `top
  // + page` itself is allowed, because that row may be partly shown.
  if (row < s->top || row > s->top + page) return;
  // Only the vertical extent of the row's bounds is used; the horizontal extent is replaced below.
  RECT r = Boxes(w, s, row).bounds;
  const RECT a = RowsArea(w);
  r.left = a.left;
  r.right = a.right;
  InvalidateRect(w->handle, &r, TRUE);
}

// UpdateBar clamps the requested top into the bar's range. Asking for a top past the end therefore
// stops at the last full page, and nothing is repainted if the top did not move.
void ScrollTo(Window* w, ListState* s, int top) {
  const int old = s->top;
  s->top = UpdateBar(w, Count(s), PageRows(w, s), top);
  if (s->top != old) InvalidateRect(w->handle, nullptr, TRUE);
}

void EnsureVisible(Window* w, ListState* s, int row, bool partialOk) {
  const int page = PageRows(w, s);
  (void)partialOk;  // rows are scrolled whole, so a partly shown row is the last one in view
  // A row already in view leaves the top unchanged.
  if (row < s->top) ScrollTo(w, s, row);
  else if (row >= s->top + page) ScrollTo(w, s, row - page + 1);
}

// ---- Texts --------------------------------------------------------------------------------------

void SetCell(Row* r, int subItem, const void* text, bool unicode) {
  // The cell vector grows to hold `subItem`, and the new cells are default-built. Setting sub-item
  // 3 on a row with one cell leaves it with four.
  const auto sub = static_cast<std::size_t>(subItem);
  if (r->cells.size() <= sub) r->cells.resize(sub + 1);
  Cell& c = r->cells[sub];
  // A text pointer equal to -1 marks a callback cell: nothing is stored, and the flag records that
  // the text has to be asked for.
  c.callback = reinterpret_cast<LONG_PTR>(text) == -1;
  c.text = c.callback ? std::u16string() : TextIn(text, unicode);
}

// ---- Notifications and state --------------------------------------------------------------

LRESULT NotifyList(Window* w, UINT code, int item, UINT newState, UINT oldState, UINT changed, LPARAM param) {
  // All fields not set here stay zero, including the sub-item and the action point. Notify sends
  // the structure with `code`.
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = param;
  // The return is the parent's answer, which callers use as a refusal for LVN_ITEMCHANGING and
  // LVN_DELETEALLITEMS.
  return Notify(w, &nm.hdr, code);
}

// Fills the activation notice for a row. An `item` of -1 or one out of range still produces a
// notice, with zero state and param.
LRESULT NotifyActivate(Window* w, UINT code, int item, int subItem, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.ptAction = pt;
  // State and param are read only for a valid row. Old and new state are both the row's current
  // state, since nothing changes here.
  if (ValidRow(StateOf<ListState>(w), item)) {
    const Row& r = StateOf<ListState>(w)->rows[static_cast<std::size_t>(item)];
    nm.uNewState = nm.uOldState = r.state;
    nm.lParam = r.param;
  }
  // Only the Shift flag is reported among the key flags.
  if (ShiftDown()) nm.uKeyFlags |= LVKF_SHIFT;
  return Notify(w, &nm.hdr, code);
}

// SetState and ClearOthers call each other, so SetState is declared ahead of its definition.
bool SetState(Window* w, ListState* s, int row, UINT state, UINT mask);

// Takes the selection (and with `focusToo` the focus, in the same change)
// from every row but `keep`.
bool ClearOthers(Window* w, ListState* s, int keep, bool focusToo = false) {
  // The handle is kept because any SetState call can run parent code that destroys the window.
  // WindowOf(hwnd) is then the only safe check.
  HWND hwnd = w->handle;
  // The loop ends as soon as `selCount` falls to what `keep` accounts for: 1 if `keep` is a
  // selected row, else 0. With 3 selected rows including `keep`, it stops once the other two are
  // cleared, without walking the rest of the list.
  for (int i = 0; s->selCount > (ValidRow(s, keep) && (s->rows[static_cast<std::size_t>(keep)].state & LVIS_SELECTED) ? 1 : 0) &&
                  i < Count(s);
       ++i) {
    // `keep` and unselected rows are skipped, so each cleared row gets exactly one notification
    // pair.
    if (i == keep || !(s->rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) continue;
    // With `focusToo`, the row that has the focus loses focus and selection in the same SetState
    // call. Only selection is cleared on the others.
    SetState(w, s, i, 0, LVIS_SELECTED | (focusToo && i == s->focus ? LVIS_FOCUSED : 0));
    // A destroyed window ends the walk, and false tells the caller to stop touching `s`.
    if (!WindowOf(hwnd)) return false;
  }
  return true;
}

// Changes a row's state bits with LVN_ITEMCHANGING (which may refuse it)
// and LVN_ITEMCHANGED. One row holds the focus, and in a single-selection
// list one row the selection: those move away first.
bool SetState(Window* w, ListState* s, int row, UINT state, UINT mask) {
  // The handle is kept so that the window's survival can be checked after every notification,
  // since the parent may destroy it.
  HWND hwnd = w->handle;
  // An invalid row is refused with false and no notification.
  if (!ValidRow(s, row)) return false;
  UINT old = s->rows[static_cast<std::size_t>(row)].state;
  // Only bits inside `mask` take their value from `state`. For example, old state SELECTED|FOCUSED
  // with state 0 and mask SELECTED gives FOCUSED.
  UINT now = (old & ~mask) | (state & mask);
  // A change that leaves the bits as they were succeeds at once and sends no notification.
  if (now == old) return true;
  // In a single-selection list, a row gaining the selection first takes it from all others, each
  // with its own notification pair.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (w->style & LVS_SINGLESEL)) {
    // Those nested notifications may delete rows, so `row` is checked again before it is indexed.
    if (!ClearOthers(w, s, row) || !ValidRow(s, row)) return false;
  }
  // Focus moving here first leaves the old focused row through its own SetState call, so
  // `s->focus` is never left on two rows.
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED) && s->focus != row && ValidRow(s, s->focus)) {
    SetState(w, s, s->focus, 0, LVIS_FOCUSED);
    // The nested call may have destroyed the window or removed `row`, and either one ends the
    // change.
    if (!WindowOf(hwnd) || !ValidRow(s, row)) return false;
  }
  // The state is read and merged again, because the nested changes may already have given this row
  // the requested bits. In that case no pair is sent for it.
  old = s->rows[static_cast<std::size_t>(row)].state;
  now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  // The param is read before notifying, so both notices carry the row's param as it was before
  // they ran.
  const LPARAM param = s->rows[static_cast<std::size_t>(row)].param;
  // A nonzero answer to LVN_ITEMCHANGING refuses the change. The row is left as it was, and the
  // result is false.
  if (NotifyList(w, LVN_ITEMCHANGING, row, now, old, LVIF_STATE, param)) return false;
  if (!WindowOf(hwnd) || !ValidRow(s, row)) return false;
  Row& r = s->rows[static_cast<std::size_t>(row)];
  // The state is merged a third time, because the parent's LVN_ITEMCHANGING handler may have
  // changed the row's state itself.
  old = r.state;
  now = (old & ~mask) | (state & mask);
  r.state = now;
  // The selected count moves only when the selection bit actually flipped, keeping `selCount`
  // equal to the number of selected rows.
  if ((now ^ old) & LVIS_SELECTED) s->selCount += (now & LVIS_SELECTED) ? 1 : -1;
  // `s->focus` follows the focus bit: it is set when this row holds it and cleared when this row
  // gives it up.
  if (now & LVIS_FOCUSED) s->focus = row;
  else if (s->focus == row) s->focus = -1;
  InvalidateRow(w, s, row);
  // The answer to LVN_ITEMCHANGED is ignored; that notice only reports the change.
  NotifyList(w, LVN_ITEMCHANGED, row, now, old, LVIF_STATE, param);
  // True means the change was made and the window still exists after the parent saw it.
  return WindowOf(hwnd) != nullptr;
}

// LVM_SETITEMSTATE on every row: one notification pair for the lot.
bool SetAllStates(Window* w, ListState* s, UINT state, UINT mask) {
  // The handle is kept to detect the window being destroyed by the LVN_ITEMCHANGING handler.
  HWND hwnd = w->handle;
  // Focus cannot go to every row at once, so it is dropped from the mask and stays where it is.
  if (mask & LVIS_FOCUSED) mask &= ~static_cast<UINT>(LVIS_FOCUSED);  // one row at most holds it
  // A single-selection list cannot select all rows, so a request to select drops the selection
  // bit. A request to deselect all still goes through.
  if ((w->style & LVS_SINGLESEL) && (state & LVIS_SELECTED)) mask &= ~static_cast<UINT>(LVIS_SELECTED);
  // When the mask is empty after those removals, nothing changes and no notification is sent.
  if (!mask) return true;
  // Item -1 tells the parent the change covers every row. A nonzero answer refuses it for all of
  // them.
  if (NotifyList(w, LVN_ITEMCHANGING, -1, state & mask, 0, LVIF_STATE, 0)) return false;
  if (!WindowOf(hwnd)) return false;
  // The selected count is rebuilt from scratch during the pass, since any row may have flipped.
  s->selCount = 0;
  for (Row& r : s->rows) {
    r.state = (r.state & ~mask) | (state & mask);
    if (r.state & LVIS_SELECTED) ++s->selCount;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // The single LVN_ITEMCHANGED also carries item -1. Unlike SetState, focus and `selCount` need no
  // per-row tracking here.
  NotifyList(w, LVN_ITEMCHANGED, -1, state & mask, 0, LVIF_STATE, 0);
  return true;
}

// ---- Items ------------------------------------------------------------------------------------

template <typename Item>
LRESULT InsertItem(Window* w, ListState* s, const Item* item, bool unicode) {
  // Only whole items can be inserted: a nonzero sub-item or a negative index gives -1 with nothing
  // inserted.
  if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
  Row r;
  // Every row has at least its label cell, even when no text is given.
  r.cells.resize(1);
  if (item->mask & LVIF_TEXT) SetCell(&r, 0, item->pszText, unicode);
  if (item->mask & LVIF_IMAGE) r.image = item->iImage;
  if (item->mask & LVIF_PARAM) r.param = item->lParam;
  // The requested state is applied after the row is in place, through SetState, so selection and
  // focus rules and notifications hold for it.
  UINT state = (item->mask & LVIF_STATE) ? (item->state & item->stateMask) : 0;
  // An index past the end appends the row.
  int at = std::min(item->iItem, Count(s));
  const UINT sort = w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  // A row with a callback label has no text to sort by, so it goes where asked even in a sorted
  // list.
  if (sort && !r.cells[0].callback) {
    // Sorted lists keep rows in label order; equal labels keep their
    // insertion order.
    const bool down = (sort & LVS_SORTDESCENDING) != 0;
    // Tells which existing rows belong before the new one. Callback and empty rows are never
    // before it.
    auto before = [&](const Row& x) {
      if (x.cells.empty() || x.cells[0].callback) return false;
      const int c = CompareNoCase(x.cells[0].text, r.cells[0].text);
      // Equal labels count as before, so the new row goes after them. For example, ascending rows
      // "a","b","b","c" with a new "b" give true, true, true, false, so the row is inserted at 3.
      return down ? c >= 0 : c <= 0;
    };
    // partition_point finds the first row for which `before` is false, by binary search over the
    // rows.
    at = static_cast<int>(std::partition_point(s->rows.begin(), s->rows.end(), before) - s->rows.begin());
  }
  // The row count is kept below the largest int, since indices and the return value are ints.
  if (static_cast<long long>(s->rows.size()) >= 0x7FFFFFFF) return -1;
  s->rows.insert(s->rows.begin() + at, std::move(r));
  // Focus and mark indices at or after the insertion point shift down one, so they stay on the
  // same rows.
  if (s->focus >= at) ++s->focus;
  if (s->mark >= at) ++s->mark;
  HWND hwnd = w->handle;
  // Layout runs before the repaint so the bars and the top are settled for the new count.
  Layout(w, s);
  // Only an insertion at or above the bottom of the view changes what is on screen. It repaints
  // from the new row, or from the top of the view if the row is above it, down to the bottom.
  if (at < s->top + PageRows(w, s) + 1) {
    RECT dirty = RowsArea(w);
    dirty.top = Boxes(w, s, std::max(at, s->top)).bounds.top;
    InvalidateRect(hwnd, &dirty, TRUE);
  }
  // The parent hears of the new row before any state is applied, and the answer is ignored.
  NotifyList(w, LVN_INSERTITEM, at, 0, 0, 0, 0);
  if (!WindowOf(hwnd)) return -1;
  // The state is used as its own mask, so only the bits set in it are applied. The row was checked
  // again because the parent may have removed it.
  if (state && ValidRow(s, at)) SetState(w, s, at, state, state);
  // The index actually used is returned. In a sorted list it can differ from `iItem`.
  return at;
}

// `row` must be valid on entry: its param is read before any check here.
bool DeleteRow(Window* w, ListState* s, int row) {
  HWND hwnd = w->handle;
  // The parent is told before the row goes, while its param can still be looked up.
  NotifyList(w, LVN_DELETEITEM, row, 0, 0, 0, s->rows[static_cast<std::size_t>(row)].param);
  // The parent may have destroyed the window or deleted rows while handling the notice, so the row
  // is checked again.
  if (!WindowOf(hwnd) || !ValidRow(s, row)) return false;
  // The selected count drops only if the row being removed was selected.
  if (s->rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED) --s->selCount;
  s->rows.erase(s->rows.begin() + row);
  // Focus and mark on the removed row become -1, and indices after it shift up one.
  if (s->focus == row) s->focus = -1;
  else if (s->focus > row) --s->focus;
  if (s->mark == row) s->mark = -1;
  else if (s->mark > row) --s->mark;
  Layout(w, s);
  // The rows from the removed row's old place down to the bottom of the view move up, so only
  // those are repainted.
  if (row < s->top + PageRows(w, s) + 1) {
    RECT dirty = RowsArea(w);
    dirty.top = Boxes(w, s, std::max(row, s->top)).bounds.top;
    InvalidateRect(hwnd, &dirty, TRUE);
  }
  return true;
}

// With `tell`, the parent is told of the deletion first. Without it, the rows go with no notice at
// all.
void DeleteAll(Window* w, ListState* s, bool tell) {
  HWND hwnd = w->handle;
  // A zero answer to LVN_DELETEALLITEMS asks for one LVN_DELETEITEM per row. A nonzero answer
  // skips them.
  if (tell && !NotifyList(w, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0)) {
    if (!WindowOf(hwnd)) return;
    // The parent wants LVN_DELETEITEM for each row.
    for (int i = 0; i < Count(s); ++i) {
      // Each notice carries the row's param while the row still exists. The rows are removed
      // together only after the loop.
      NotifyList(w, LVN_DELETEITEM, i, 0, 0, 0, s->rows[static_cast<std::size_t>(i)].param);
      if (!WindowOf(hwnd)) return;
    }
  }
  // The handle is checked again for the case where the parent's answer was nonzero and it
  // destroyed the window.
  if (!WindowOf(hwnd)) return;
  s->rows.clear();
  // With no rows left, focus and mark are both -1 and the top returns to 0.
  s->focus = s->mark = -1;
  s->selCount = 0;
  s->top = 0;
  Layout(w, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

template <typename Item>
LRESULT GetItem(Window* w, ListState* s, Item* item, bool unicode) {
  // The row must exist and the sub-item must not be negative. The text's column is not checked
  // here.
  if (!item || !ValidRow(s, item->iItem) || item->iSubItem < 0) return FALSE;
  if (item->mask & LVIF_TEXT) {
    // CellText may call the parent for callback text, which is why the row is validated again
    // below.
    const std::u16string text = CellText(w, s, item->iItem, item->iSubItem);
    CopyLabelOut(text, item->pszText, item->cchTextMax, unicode);
  }
  // A callback may have changed the rows.
  if (!ValidRow(s, item->iItem)) return FALSE;
  // The row is looked up only after the text step, so this reference is not left over from before
  // a callback.
  const Row& again = s->rows[static_cast<std::size_t>(item->iItem)];
  if (item->mask & LVIF_IMAGE) item->iImage = again.image;
  if (item->mask & LVIF_PARAM) item->lParam = again.param;
  if (item->mask & LVIF_STATE) item->state = again.state & item->stateMask;
  // Rows are never indented, so a request for the indent always gets 0.
  if (item->mask & LVIF_INDENT) item->iIndent = 0;
  return TRUE;
}

template <typename Item>
LRESULT SetItem(Window* w, ListState* s, const Item* item, bool unicode) {
  // A sub-item outside 0..0xFFFF is refused, which also bounds how far SetCell can grow a row's
  // cells.
  if (!item || !ValidRow(s, item->iItem) || item->iSubItem < 0 || item->iSubItem > 0xFFFF) return FALSE;
  HWND hwnd = w->handle;
  const int row = item->iItem;
  // Only text, image and param go through this notification pair. State bits are handled by
  // SetState below, with their own pair.
  const UINT changed = item->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
  if (changed) {
    const LPARAM param = s->rows[static_cast<std::size_t>(row)].param;
    // A nonzero answer to LVN_ITEMCHANGING refuses the whole call. This includes any state part of
    // it, since that comes afterwards.
    if (NotifyList(w, LVN_ITEMCHANGING, row, 0, 0, changed, param)) return FALSE;
    if (!WindowOf(hwnd) || !ValidRow(s, row)) return FALSE;
    Row& r = s->rows[static_cast<std::size_t>(row)];
    // Text goes to any sub-item's cell. Image and param belong to the item, so only sub-item 0
    // sets them.
    if (item->mask & LVIF_TEXT) SetCell(&r, item->iSubItem, item->pszText, unicode);
    if (item->iSubItem == 0) {
      if (item->mask & LVIF_IMAGE) r.image = item->iImage;
      if (item->mask & LVIF_PARAM) r.param = item->lParam;
    }
    InvalidateRow(w, s, row);
    // The param sent with LVN_ITEMCHANGED is the new one, if it was just set.
    NotifyList(w, LVN_ITEMCHANGED, row, 0, 0, changed, r.param);
    // The parent may have destroyed the window or removed the row while handling LVN_ITEMCHANGED.
    if (!WindowOf(hwnd) || !ValidRow(s, row)) return FALSE;
  }
  // State is applied only for sub-item 0, and its outcome becomes the result.
  if ((item->mask & LVIF_STATE) && item->iSubItem == 0) return SetState(w, s, row, item->state, item->stateMask);
  return TRUE;
}

template <typename Item>
LRESULT GetItemText(Window* w, ListState* s, WPARAM wp, Item* item, bool unicode) {
  // The row comes from `wp` as a signed int. A missing or zero-sized buffer returns 0 without
  // writing anything.
  if (!item || !ValidRow(s, static_cast<long long>(static_cast<INT>(wp))) || !item->pszText || item->cchTextMax <= 0)
    return 0;
  const std::u16string text = CellText(w, s, static_cast<int>(wp), item->iSubItem);
  CopyLabelOut(text, item->pszText, item->cchTextMax, unicode);
  // The returned length is counted from what ended up in the caller's buffer, so it matches the
  // text actually delivered.
  if (unicode) return static_cast<LRESULT>(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(item->pszText)));
  return static_cast<LRESULT>(std::char_traits<char>::length(reinterpret_cast<const char*>(item->pszText)));
}

template <typename Item>
LRESULT SetItemText(Window* w, ListState* s, WPARAM wp, const Item* item, bool unicode) {
  if (!item) return FALSE;
  // A copy is made so the caller's structure is not modified. With the mask set to text only,
  // SetItem changes nothing but the cell and sends its usual notification pair.
  Item copy = *item;
  copy.mask = LVIF_TEXT;
  // `wp` is read as a signed int, so -1 is rejected by SetItem's row check.
  copy.iItem = static_cast<int>(static_cast<INT>(wp));
  return SetItem(w, s, &copy, unicode);
}

// Returns the next row after `start` whose state has every requested bit. A `start` of -1 searches
// from the first row.
LRESULT NextItem(Window* w, ListState* s, int start, UINT flags) {
  (void)w;
  const int n = Count(s);
  if (start < -1 || start >= n) return -1;
  // Only these four state flags take part; direction flags are handled separately. With none of
  // them set, every row matches.
  const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto matches = [&](int i) {
    const UINT st = s->rows[static_cast<std::size_t>(i)].state;
    if ((want & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) return false;
    if ((want & LVNI_SELECTED) && !(st & LVIS_SELECTED)) return false;
    if ((want & LVNI_CUT) && !(st & LVIS_CUT)) return false;
    if ((want & LVNI_DROPHILITED) && !(st & LVIS_DROPHILITED)) return false;
    return true;
  };
  // LVNI_ABOVE searches backwards from the row before `start`. A start of -1 or 0 therefore finds
  // nothing.
  if (flags & LVNI_ABOVE) {
    for (int i = start - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  // A request for the focused row from the beginning returns `s->focus` directly, which is -1 when
  // no row has it.
  if (want == LVNI_FOCUSED && start == -1) return s->focus;
  // With nothing selected, no row can match a selection request, so the scan is skipped.
  if ((want & LVNI_SELECTED) && s->selCount == 0) return -1;
  // With no state flags set, this simply returns `start + 1` when that row exists, and -1 past the
  // end.
  for (int i = start + 1; i < n; ++i)
    if (matches(i)) return i;
  return -1;
}

template <typename Find>
LRESULT FindItem(Window* w, ListState* s, int start, const Find* find, bool unicode) {
  // A missing structure or a `start` out of -1..n-1 gives -1.
  if (!find) return -1;
  const int n = Count(s);
  if (start < -1 || start >= n) return -1;
  std::u16string wanted;
  // The search string is converted only for string and partial matches. Otherwise `wanted` stays
  // empty.
  if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) wanted = TextIn(find->psz, unicode);
  auto matches = [&](int i) {
    // LVFI_PARAM takes precedence: rows are compared by param alone, and no text is fetched.
    if (find->flags & LVFI_PARAM) return s->rows[static_cast<std::size_t>(i)].param == find->lParam;
    // Only the label, sub-item 0, is searched. A callback label is asked from the parent for each
    // row tried.
    const std::u16string text = CellText(w, s, i, 0);
    if (find->flags & LVFI_PARTIAL)
      return text.size() >= wanted.size() && CompareNoCase(std::u16string_view(text).substr(0, wanted.size()), wanted) == 0;
    return CompareNoCase(text, wanted) == 0;
  };
  // The search starts after `start`, so the row at `start` itself is tried only when wrapping.
  for (int i = start + 1; i < n; ++i)
    if (matches(i)) return i;
  // With wrap, the search continues from row 0 through `start`. With 5 rows and start 3, the order
  // is 4, 0, 1, 2, 3.
  if (find->flags & LVFI_WRAP)
    for (int i = 0; i <= start && i < n; ++i)
      if (matches(i)) return i;
  return -1;
}

// Sorts rows by the caller's comparison of their params, not their labels. Rows that compare equal
// keep their order.
LRESULT SortItems(Window* w, ListState* s, LPARAM sortParam, PFNLVCOMPARE compare) {
  if (!compare) return FALSE;
  // stable_sort only compares and moves, so a comparison that is not a
  // strict order gives some order, never a read outside the rows.
  std::stable_sort(s->rows.begin(), s->rows.end(),
                   [&](const Row& a, const Row& b) { return compare(a.param, b.param, sortParam) < 0; });
  // The focus index is found again by scanning, since rows moved. The mark index is left as it
  // was.
  s->focus = -1;
  for (int i = 0; i < Count(s); ++i)
    if (s->rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) s->focus = i;
  // Every row may have moved, so the whole view is repainted.
  InvalidateRect(w->handle, nullptr, TRUE);
  return TRUE;
}

// ---- Columns ------------------------------------------------------------------------------------

void MirrorColumn(ListState* s, int index, bool insert) {
  // Without a header, columns exist only in `s->cols`.
  if (!s->header) return;
  const Col& c = s->cols[static_cast<std::size_t>(index)];
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  // The header receives a pointer into the column's own text, valid only while SendMessageW runs.
  item.pszText = const_cast<LPWSTR>(c.text.c_str());
  item.cxy = c.width;
  // Only the alignment bits carry over to the header, plus HDF_STRING so it draws the text.
  item.fmt = (c.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  // The same index is used in both controls, keeping header item i as the mirror of column i.
  SendMessageW(s->header, insert ? HDM_INSERTITEMW : HDM_SETITEMW, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&item));
}

template <typename Column>
void ApplyColumn(Col* c, const Column& col, bool unicode, int index) {
  // Only the fields named in the mask change, so a column can be updated piece by piece.
  if (col.mask & LVCF_FMT) c->fmt = col.fmt;
  // Widths are clamped to 0..32767: a negative width becomes 0.
  if (col.mask & LVCF_WIDTH) c->width = std::clamp(col.cx, 0, 32767);
  if (col.mask & LVCF_TEXT) c->text = TextIn(col.pszText, unicode);
  // The sub-item number is clamped into the range SetItem accepts for sub-items.
  if (col.mask & LVCF_SUBITEM) c->subItem = std::clamp(col.iSubItem, 0, 0xFFFF);
  if (col.mask & LVCF_IMAGE) c->image = col.iImage;
  // The first column is always left-aligned.
  if (index == 0) c->fmt &= ~LVCFMT_JUSTIFYMASK;
}

template <typename Column>
LRESULT InsertColumn(Window* w, ListState* s, WPARAM wp, const Column* col, bool unicode) {
  // A negative index is refused with -1. An index past the end appends the column.
  if (!col || static_cast<INT>(wp) < 0) return -1;
  const int at = std::min(static_cast<int>(wp), static_cast<int>(s->cols.size()));
  Col c;
  // By default the column shows the sub-item matching its position, unless LVCF_SUBITEM gives
  // another.
  c.subItem = at;
  ApplyColumn(&c, *col, unicode, at);
  // The cells of the columns from here on move one column right; the item's
  // label stays in column 0.
  const auto from = static_cast<std::size_t>(std::max(at, 1));
  // Appending shifts nothing. Inserting at 1 in a 3-column list puts an empty cell at index 1 of
  // each row that has more than one cell. Shorter rows are left alone.
  if (from < s->cols.size())
    for (Row& r : s->rows)
      if (r.cells.size() > from) r.cells.insert(r.cells.begin() + static_cast<std::ptrdiff_t>(from), Cell{});
  s->cols.insert(s->cols.begin() + at, std::move(c));
  // The header gets the new item at the same index, so the two controls stay in step.
  MirrorColumn(s, at, true);
  // Layout runs because the total width changed, which can show or hide the horizontal bar.
  Layout(w, s);
  InvalidateRect(w->handle, nullptr, TRUE);
  return at;
}

template <typename Column>
LRESULT GetColumn(ListState* s, WPARAM wp, Column* col, bool unicode) {
  // `wp` is checked as a signed column index before it is used unsigned below.
  if (!col || !ValidCol(s, static_cast<INT>(wp))) return FALSE;
  const Col& c = s->cols[wp];
  if (col->mask & LVCF_FMT) col->fmt = c.fmt;
  if (col->mask & LVCF_WIDTH) col->cx = c.width;
  if (col->mask & LVCF_TEXT) CopyLabelOut(c.text, col->pszText, col->cchTextMax, unicode);
  if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
  if (col->mask & LVCF_IMAGE) col->iImage = c.image;
  // Columns are never reordered, so a column's order is its index.
  if (col->mask & LVCF_ORDER) col->iOrder = static_cast<int>(wp);
  return TRUE;
}

template <typename Column>
LRESULT SetColumn(Window* w, ListState* s, WPARAM wp, const Column* col, bool unicode) {
  if (!col || !ValidCol(s, static_cast<INT>(wp))) return FALSE;
  // ApplyColumn keeps column 0 left-aligned here too, since it receives the index.
  ApplyColumn(&s->cols[wp], *col, unicode, static_cast<int>(wp));
  MirrorColumn(s, static_cast<int>(wp), false);
  Layout(w, s);
  InvalidateRect(w->handle, nullptr, TRUE);
  return TRUE;
}

LRESULT SetColumnWidth(Window* w, ListState* s, WPARAM wp, int width) {
  // Any value other than the two autosize codes is taken as a width in pixels.
  if (!ValidCol(s, static_cast<INT>(wp))) return FALSE;
  Col& c = s->cols[wp];
  const int asked = width;
  // Autosizing measures text in a memory DC that holds the window's font, so it matches what is
  // drawn.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, FontOf(w));
    int widest = 0;
    // Every row's cell for this column is measured. For callback cells this asks the parent once
    // per row.
    for (int i = 0; i < Count(s); ++i) widest = std::max(widest, TextWidth(dc, CellText(w, s, i, static_cast<int>(wp))));
    // With LVSCW_AUTOSIZE_USEHEADER the header's own text counts too, so it is never cut off.
    if (asked == LVSCW_AUTOSIZE_USEHEADER) widest = std::max(widest, TextWidth(dc, c.text));
    DeleteDC(dc);
    // A cell margin is added on each side. Column 0 also gets room for a small image plus 4
    // pixels. For example, widest 80 in column 1 gives 80 + 2·kCellMargin.
    width = widest + 2 * kCellMargin + (wp == 0 ? SmallImageWidth(s) + 4 : 0);
    // The last column stretches to the edge when it asks for the header's size.
    if (asked == LVSCW_AUTOSIZE_USEHEADER && wp + 1 == s->cols.size()) {
      const RECT a = RowsArea(w);
      // The last column grows to fill what remains of the rows area right of its start, but never
      // shrinks below its measured width.
      width = std::max(width, static_cast<int>(a.right - a.left) - ColumnLeft(s, static_cast<int>(wp)));
    }
  }
  // Any explicit width is clamped the same way as in ApplyColumn, so -5 becomes 0.
  c.width = std::clamp(width, 0, 32767);
  MirrorColumn(s, static_cast<int>(wp), false);
  Layout(w, s);
  InvalidateRect(w->handle, nullptr, TRUE);
  return TRUE;
}

// ---- Hit testing --------------------------------------------------------------------------------

// The row and column under `pt`; with `subItems` any cell counts, else only
// the first column's picture and label (or the whole row with full-row
// selection).
int HitTest(Window* w, ListState* s, POINT pt, UINT* flags, int* column, bool subItems) {
  // Points outside the rows area get only the outside flags and row -1. The header's band is above
  // the area, so it counts as LVHT_ABOVE.
  const RECT a = RowsArea(w);
  UINT f = 0;
  if (pt.y < a.top) f |= LVHT_ABOVE;
  if (pt.y >= a.bottom) f |= LVHT_BELOW;
  if (pt.x < a.left) f |= LVHT_TOLEFT;
  if (pt.x >= a.right) f |= LVHT_TORIGHT;
  *column = -1;
  // Any outside flag ends the test before rows are computed.
  if (f) {
    *flags = f;
    return -1;
  }
  // The row is found from the offset below the area's top, in whole row heights. With top 10, area
  // top 20, y 65 and height 15, it is row 13.
  const int row = s->top + (pt.y - a.top) / RowHeight(w, s);
  // The x position is turned into column space by adding the horizontal origin.
  const int x = pt.x - a.left + s->left;
  int col = -1;
  // Columns are walked left to right, adding up widths. A point past the last column leaves `col`
  // at -1.
  for (int i = 0, left = 0; i < static_cast<int>(s->cols.size()); ++i) {
    const int width = s->cols[static_cast<std::size_t>(i)].width;
    if (x >= left && x < left + width) {
      col = i;
      break;
    }
    left += width;
  }
  // Space past the last row or the last column is nowhere.
  if (!ValidRow(s, row) || col < 0) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  // The boxes are needed only to tell the picture from the label in column 0.
  const RowBoxes b = Boxes(w, s, row);
  // In column 0, any point outside the picture counts as the label, including space right of the
  // text.
  if (col == 0) {
    *flags = pt.x < b.icon.right && pt.x >= b.icon.left ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  } else if (subItems || (s->exStyle & LVS_EX_FULLROWSELECT)) {
    *flags = LVHT_ONITEMLABEL;
  } else {
    *flags = LVHT_NOWHERE;
    // Without sub-items or full-row selection, cells outside column 0 do not hit the item.
    return -1;
  }
  *column = col;
  return row;
}

// The rectangle's `left` field carries the requested part on the way in and is overwritten with
// the answer.
LRESULT GetItemRect(Window* w, ListState* s, int row, RECT* rect) {
  if (!rect || !ValidRow(s, row)) return FALSE;
  const RowBoxes b = Boxes(w, s, row);
  switch (rect->left) {
    case LVIR_BOUNDS: *rect = b.bounds; return TRUE;
    case LVIR_ICON: *rect = b.icon; return TRUE;
    case LVIR_LABEL: *rect = b.label; return TRUE;
    case LVIR_SELECTBOUNDS:
      *rect = (s->exStyle & LVS_EX_FULLROWSELECT) ? b.bounds : RECT{b.icon.left, b.icon.top, b.label.right, b.label.bottom};
      return TRUE;
    // An unknown code returns FALSE and leaves the rectangle as it was.
    default: return FALSE;
  }
}

// On the way in, `top` carries the column and `left` the part wanted.
LRESULT GetSubItemRect(Window* w, ListState* s, int row, RECT* rect) {
  if (!rect || !ValidRow(s, row)) return FALSE;
  const int col = rect->top;
  const int code = rect->left;
  // Column 0 is accepted even with no columns at all, since the item's label still has boxes.
  if (!ValidCol(s, col) && !(col == 0 && s->cols.empty())) return FALSE;
  const RowBoxes b = Boxes(w, s, row);
  // For column 0, bounds and label parts use the item's boxes, so the whole row answers for the
  // bounds.
  if (col == 0 && code != LVIR_ICON) {
    *rect = code == LVIR_BOUNDS ? b.bounds : b.label;
    return TRUE;
  }
  if (code == LVIR_ICON && col == 0) {
    *rect = b.icon;
    return TRUE;
  }
  // Other columns get their own slice in client coordinates: the area's left, minus the scroll,
  // plus the column's start.
  const int left = RowsArea(w).left - s->left + ColumnLeft(s, col);
  *rect = RECT{left, b.bounds.top, left + s->cols[static_cast<std::size_t>(col)].width, b.bounds.bottom};
  return TRUE;
}

// ---- Input --------------------------------------------------------------------------------------

// What a click on `row` does to the selection: with Ctrl (`extend`) the row
// is toggled, with Shift (`range`) the rows from the mark to it are chosen,
// otherwise it becomes the only selected row. It takes the focus.
void ClickRow(Window* w, ListState* s, int row, bool extend, bool range) {
  // The handle is kept because each SetState call may run parent code that destroys the window.
  HWND hwnd = w->handle;
  const bool multi = !(w->style & LVS_SINGLESEL);
  // Ctrl toggles just this row and moves the focus to it. The rest of the selection stays, and the
  // mark moves to the row.
  if (multi && extend && !range) {
    const bool on = !(s->rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED);
    SetState(w, s, row, (on ? LVIS_SELECTED : 0) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (WindowOf(hwnd)) s->mark = row;
    return;
  }
  // Shift needs a valid mark. Without one, or in a single-selection list, it acts as a plain
  // click. The mark itself is not moved by a range click.
  if (multi && range && ValidRow(s, s->mark)) {
    const int lo = std::min(s->mark, row), hi = std::max(s->mark, row);
    // Shift alone replaces the selection with the range; with Ctrl it adds.
    for (int i = 0; i < Count(s) && !extend; ++i) {
      // Rows selected outside the range lose their selection one at a time, each with its own
      // notification pair.
      if ((i < lo || i > hi) && (s->rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) {
        SetState(w, s, i, 0, LVIS_SELECTED);
        if (!WindowOf(hwnd)) return;
      }
    }
    // Every row from `lo` to `hi` is selected. Rows already selected produce no notification.
    for (int i = lo; i <= hi && i < Count(s); ++i) {
      SetState(w, s, i, LVIS_SELECTED, LVIS_SELECTED);
      if (!WindowOf(hwnd)) return;
    }
    // The focus goes to the clicked end of the range, not to the mark.
    SetState(w, s, row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  // A plain click clears every other row's selection and takes focus from the row holding it. The
  // row is then checked in case notices removed it.
  if (!ClearOthers(w, s, row, true) || !ValidRow(s, row)) return;
  // Selection and focus arrive in one SetState call, so the row gets a single notification pair
  // for both.
  SetState(w, s, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (WindowOf(hwnd)) s->mark = row;
}

// The vertical bar's rectangle is where presses on that bar are sorted out.
RECT BarArea(Window* w) { return VBarRect(w); }

// The sideways request a press at `pt` on the horizontal bar stands for,
// -1 when it is not on an arrow or the track.
int HBarHit(RECT bar, const ScrollState& sc, POINT pt) {
  // Returns an SB_ code for an arrow or the track on either side of the thumb. The thumb itself
  // gives -1, which HBarClick turns into a drag.
  if (!PtInRect(&bar, pt)) return -1;
  const ScrollBarLayout p = LayOutScrollBar(bar, false, sc);
  if (PtInRect(&p.first, pt)) return SB_LINELEFT;
  if (PtInRect(&p.second, pt)) return SB_LINERIGHT;
  // Without a thumb, a track press does nothing.
  if (!p.hasThumb || !PtInRect(&p.track, pt)) return -1;
  if (pt.x < p.thumb.left) return SB_PAGELEFT;
  if (pt.x >= p.thumb.right) return SB_PAGERIGHT;
  return -1;
}

// The origin a WM_HSCROLL request asks for, before clamping.
int SidewaysRequest(Window* w, ListState* s, int code, int thumb) {
  // The page is at least 1, so a page request always moves the origin.
  const int page = std::max(w->hscroll.page, 1);
  switch (code) {
    case SB_LINELEFT: return s->left - LineStep(w, s);
    case SB_LINERIGHT: return s->left + LineStep(w, s);
    case SB_PAGELEFT: return s->left - page;
    case SB_PAGERIGHT: return s->left + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    case SB_LEFT: return 0;
    // SB_RIGHT asks for the bar's maximum, total width minus 1. ScrollSideways then clamps it to
    // total minus view width.
    case SB_RIGHT: return w->hscroll.max;
    // Unknown codes ask for the current origin, which leaves the view where it is.
    default: return s->left;
  }
}

bool HBarClick(Window* w, ListState* s, POINT pt) {
  // With no horizontal bar shown, the press goes on to the vertical bar.
  if (!(w->style & WS_HSCROLL)) return false;
  const RECT bar = HBarRect(w);
  if (!PtInRect(&bar, pt)) return false;
  const int code = HBarHit(bar, w->hscroll, pt);
  // Arrows and the track scroll one line or page per press, with no repeat while held.
  if (code >= 0) {
    ScrollSideways(w, s, SidewaysRequest(w, s, code, 0));
    return true;
  }
  const ScrollBarLayout p = LayOutScrollBar(bar, false, w->hscroll);
  // A press on the thumb starts a drag. `grab` remembers where on the thumb it was pressed, so the
  // thumb does not jump under the pointer.
  if (p.hasThumb && PtInRect(&p.thumb, pt)) {
    s->hdrag.active = true;
    s->hdrag.grab = pt.x - p.thumb.left;
    SetCapture(w->handle);
  }
  // Any press on the horizontal bar is consumed, even one that does nothing.
  return true;
}

bool BarClick(Window* w, ListState* s, POINT pt) {
  if (HBarClick(w, s, pt)) return true;
  // The corner between the two bars does nothing.
  if ((w->style & WS_HSCROLL) && pt.y >= HBarRect(w).top && pt.x >= RowsArea(w).right) return true;
  // The vertical bar's press handling is shared code; it scrolls through ScrollTo when it asks for
  // a new top.
  return PressOnBar(w, BarArea(w), pt, &s->drag, [w, s](int top) { ScrollTo(w, s, top); });
}

// The mouse moves or lets go while a thumb is dragged.
void DragThumb(Window* w, ListState* s, LPARAM lp, bool release) {
  // A horizontal drag takes precedence. Only one of the two drags is in progress at a time.
  if (s->hdrag.active) {
    const ScrollBarLayout p = LayOutScrollBar(HBarRect(w), false, w->hscroll);
    // `room` is how far the thumb can travel, and `span` how far the origin can: the total width
    // minus the view width.
    const int room = (p.track.right - p.track.left) - (p.thumb.right - p.thumb.left);
    const long long span = static_cast<long long>(w->hscroll.max) + 1 - w->hscroll.page;
    if (p.hasThumb && room > 0 && span > 0) {
      // The thumb's left edge is placed relative to the track, keeping the grab offset, and
      // clamped to 0..room.
      const long long at = std::clamp<long long>(GET_X_LPARAM(lp) - s->hdrag.grab - p.track.left, 0, room);
      // The thumb's travel is scaled to the origin's range, rounded to nearest. With room 100,
      // span 300 and the thumb at 50, the origin is (15000 + 50) / 100 = 150.
      ScrollSideways(w, s, static_cast<int>((at * span + room / 2) / room));
    }
    // On release the drag ends and capture is given back, even if this move scrolled nothing.
    if (release) {
      s->hdrag.active = false;
      ReleaseCapture();
    }
    return;
  }
  // Otherwise the vertical bar's shared drag code follows the mouse.
  FollowThumb(BarArea(w), w->vscroll, lp, release, &s->drag, [w, s](int top) { ScrollTo(w, s, top); });
}

void ButtonDown(Window* w, ListState* s, WPARAM keys, LPARAM lp, bool right) {
  HWND hwnd = w->handle;
  // A press takes the keyboard focus first. The focus change may run code that destroys the
  // window.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!WindowOf(hwnd)) return;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // Presses on either bar scroll and skip selection and click notices.
  if (BarClick(w, s, pt)) return;
  UINT flags = 0;
  int col = -1;
  // Sub-items do not count, so beyond column 0 only a full-row-selection list hits the row.
  const int row = HitTest(w, s, pt, &flags, &col, false);
  if (row >= 0) {
    // `selected` is read before any change, to decide whether a right click keeps the selection.
    const bool selected = (s->rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED) != 0;
    // A right click keeps a selection that includes the row.
    if (!right || !selected) ClickRow(w, s, row, !right && (keys & MK_CONTROL), !right && (keys & MK_SHIFT));
    else SetState(w, s, row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (!(keys & (MK_CONTROL | MK_SHIFT)) && !right) {
    // A click on empty space drops the selection.
    ClearOthers(w, s, -1);
  }
  // Right clicks report NM_RCLICK on button release instead, from RightButtonUp.
  if (!WindowOf(hwnd) || right) return;
  // NM_CLICK is sent even when nothing was hit, with item -1. The column is reported as 0 there.
  NotifyActivate(w, NM_CLICK, row, std::max(col, 0), pt);
}

void RightButtonUp(Window* w, ListState* s, LPARAM lp) {
  HWND hwnd = w->handle;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags = 0;
  int col = -1;
  const int row = HitTest(w, s, pt, &flags, &col, false);
  // A nonzero answer to NM_RCLICK means the parent handled it, and no context menu is asked for.
  if (NotifyActivate(w, NM_RCLICK, row, std::max(col, 0), pt) || !WindowOf(hwnd)) return;
  POINT screen = pt;
  ClientToScreen(hwnd, &screen);
  // WM_CONTEXTMENU wants screen coordinates, so the client point is converted first.
  SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
}

void DoubleClick(Window* w, ListState* s, LPARAM lp) {
  HWND hwnd = w->handle;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // Double clicks on the bars are treated as bar presses and send no notices.
  if (BarClick(w, s, pt)) return;
  UINT flags = 0;
  int col = -1;
  const int row = HitTest(w, s, pt, &flags, &col, false);
  // NM_DBLCLK goes out even on empty space, with row -1.
  NotifyActivate(w, NM_DBLCLK, row, std::max(col, 0), pt);
  // Activation follows only for a hit row, and only if the window survived NM_DBLCLK.
  if (row >= 0 && WindowOf(hwnd)) NotifyActivate(w, LVN_ITEMACTIVATE, row, std::max(col, 0), pt);
}

void KeyDown(Window* w, ListState* s, WPARAM vk) {
  HWND hwnd = w->handle;
  NMLVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  // The parent hears of every key before the list acts on it. Its answer is ignored.
  Notify(w, &nm.hdr, LVN_KEYDOWN);
  if (!WindowOf(hwnd)) return;
  const int n = Count(s);
  // An empty list ignores navigation keys.
  if (n == 0) return;
  // `at` is -1 when no row has the focus. Moving down then goes to row 0.
  const int at = ValidRow(s, s->focus) ? s->focus : -1;
  const int page = PageRows(w, s);
  int next = -1;
  switch (vk) {
    case VK_UP: next = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: next = at + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    // Page Up from a row that is not at the top first goes to the top row. From the top row it
    // moves a page up. With page 10 and focus at top 20, it lands on 11.
    case VK_PRIOR: next = at < 0 ? 0 : (at == s->top ? at - page + 1 : s->top); break;
    case VK_NEXT: {
      const int bottom = s->top + page - 1;
      // Page Down goes first to the view's last full row, then a page on from there. With top 20
      // and page 10, the bottom is 29, and focus on 29 moves to 38.
      next = at < 0 ? 0 : (at == bottom ? at + page - 1 : bottom);
      break;
    }
    // Space acts as a plain click on the focused row, making it the only selected row.
    case VK_SPACE:
      if (at >= 0) ClickRow(w, s, at, false, false);
      return;
    case VK_LEFT:
    case VK_RIGHT:
      // Report rows run top to bottom: the side keys scroll the columns.
      ScrollSideways(w, s, s->left + (vk == VK_LEFT ? -1 : 1) * LineStep(w, s));
      return;
    case VK_RETURN: {
      POINT none{0, 0};
      // A nonzero answer to NM_RETURN stops activation.
      if (NotifyActivate(w, NM_RETURN, at, 0, none) || !WindowOf(hwnd)) return;
      // Activation needs a focused row. Without one, only NM_RETURN is sent.
      if (at >= 0) NotifyActivate(w, LVN_ITEMACTIVATE, at, 0, none);
      return;
    }
    default: return;
  }
  // Targets outside the list are clamped: Up from row 0 asks for -1 and stays at 0, and Page Down
  // past the end goes to the last row.
  next = std::clamp(next, 0, n - 1);
  // Shift extends from the mark as with a click. Without Shift the new row becomes the only
  // selection.
  ClickRow(w, s, next, false, ShiftDown());
  // The view scrolls only if the row still exists after the notices.
  if (WindowOf(hwnd) && ValidRow(s, next)) EnsureVisible(w, s, next, false);
}

// Typing a character selects the next row whose label starts with it,
// going round to the top.
void TypeAhead(Window* w, ListState* s, char16_t ch) {
  const int n = Count(s);
  // Control characters below space are ignored, as is an empty list.
  if (ch < u' ' || n == 0) return;
  // Without a focused row the search starts at row 0. With one, it starts at the row after it.
  const int from = ValidRow(s, s->focus) ? s->focus : -1;
  for (int k = 1; k <= n; ++k) {
    // Adding `n` keeps the index nonnegative when `from` is -1. With 5 rows and focus on 3, rows
    // 4, 0, 1, 2, 3 are tried in that order.
    const int row = (from + k + n) % n;
    const std::u16string label = CellText(w, s, row, 0);
    // CellText may call the parent for callback labels, so the window and row are checked before
    // going on.
    if (!WindowOf(w->handle) || !ValidRow(s, row)) return;
    // The first row found becomes the only selected row and takes the focus.
    if (StartsWith(label, ch)) {
      ClickRow(w, s, row, false, false);
      if (WindowOf(w->handle) && ValidRow(s, row)) EnsureVisible(w, s, row, false);
      return;
    }
  }
}

// Notifications from the header: a column click becomes LVN_COLUMNCLICK, a
// width change is taken over; all of them go on to the parent as well.
LRESULT FromHeader(Window* w, ListState* s, NMHDR* hdr) {
  HWND hwnd = w->handle;
  // Only notices from this list's own header are handled, and only when there is a parent to pass
  // them on to.
  if (!hdr || hdr->hwndFrom != s->header || !w->parent) return 0;
  auto* nm = reinterpret_cast<NMHEADERW*>(hdr);
  const UINT code = hdr->code;
  // Width changes are taken over both while dragging and after the change, so the rows follow the
  // header live.
  if ((code == HDN_ITEMCHANGEDW || code == HDN_ITEMCHANGEDA || code == HDN_TRACKW || code == HDN_TRACKA) &&
      nm->pitem && (nm->pitem->mask & HDI_WIDTH) && ValidCol(s, nm->iItem)) {
    // The width is clamped as everywhere else, and a header index that is no column is ignored.
    s->cols[static_cast<std::size_t>(nm->iItem)].width = std::clamp(nm->pitem->cxy, 0, 32767);
    Layout(w, s);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // The header's notice goes to the parent unchanged, and the parent's answer is returned.
  const LRESULT result = Send(w->parent->handle, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr), true);
  // The parent may have destroyed the window while handling the notice.
  if (!WindowOf(hwnd)) return result;
  // With LVS_NOSORTHEADER no column click is reported.
  if ((code == HDN_ITEMCLICKW || code == HDN_ITEMCLICKA) && !(w->style & LVS_NOSORTHEADER)) {
    NMLISTVIEW click{};
    click.iItem = -1;
    // The column click reports the header item index as the sub-item, with no item.
    click.iSubItem = nm->iItem;
    Notify(w, &click.hdr, LVN_COLUMNCLICK);
  }
  return result;
}

void Create(Window* w, ListState* s) {
  // The header is always created, but it is visible only when ShowsHeader says so.
  DWORD style = WS_CHILD | HDS_HORZ;
  if (ShowsHeader(w)) style |= WS_VISIBLE;
  // Header buttons are only given when columns can be clicked.
  if (!(w->style & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  // The header is created with zero size; Layout below gives it its place.
  s->header = CreateWindowExW(0, WC_HEADERW, nullptr, style, 0, 0, 0, 0, w->handle, nullptr, w->instance, nullptr);
  // The header is given the list's font, if one is set, so its text matches the rows.
  if (s->header && w->font) SendMessageW(s->header, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
  Layout(w, s);
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A handle this code does not know returns 0 for every message.
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ListState* s = StateOf<ListState>(w);
  // `wp` is read as a signed int, so -1 passed as WPARAM arrives as index -1.
  const int index = static_cast<int>(static_cast<INT>(wp));
  switch (msg) {
    case WM_CREATE: Create(w, s); return 0;
    case LVM_GETITEMCOUNT: return Count(s);
    case LVM_SETITEMCOUNT:
      if (index < 0) return FALSE;
      // LVM_SETITEMCOUNT only reserves space, capped at 1 << 20 rows. It does not add rows.
      s->rows.reserve(std::min<std::size_t>(static_cast<std::size_t>(index), 1u << 20));
      return TRUE;
    case LVM_INSERTITEMW: return InsertItem(w, s, reinterpret_cast<const LVITEMW*>(lp), true);
    case LVM_INSERTITEMA: return InsertItem(w, s, reinterpret_cast<const LVITEMA*>(lp), false);
    // The row is validated before DeleteRow, which needs it valid.
    case LVM_DELETEITEM: return ValidRow(s, index) && DeleteRow(w, s, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: DeleteAll(w, s, true); return TRUE;
    case LVM_GETITEMW: return GetItem(w, s, reinterpret_cast<LVITEMW*>(lp), true);
    case LVM_GETITEMA: return GetItem(w, s, reinterpret_cast<LVITEMA*>(lp), false);
    case LVM_SETITEMW: return SetItem(w, s, reinterpret_cast<const LVITEMW*>(lp), true);
    case LVM_SETITEMA: return SetItem(w, s, reinterpret_cast<const LVITEMA*>(lp), false);
    case LVM_GETITEMTEXTW: return GetItemText(w, s, wp, reinterpret_cast<LVITEMW*>(lp), true);
    case LVM_GETITEMTEXTA: return GetItemText(w, s, wp, reinterpret_cast<LVITEMA*>(lp), false);
    case LVM_SETITEMTEXTW: return SetItemText(w, s, wp, reinterpret_cast<const LVITEMW*>(lp), true);
    case LVM_SETITEMTEXTA: return SetItemText(w, s, wp, reinterpret_cast<const LVITEMA*>(lp), false);
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lp);
      if (!item) return FALSE;
      // Index -1 changes every row through SetAllStates, with one notification pair.
      if (index == -1) return SetAllStates(w, s, item->state, item->stateMask);
      return ValidRow(s, index) && SetState(w, s, index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      // `lp` is the mask of state bits to read. Unknown rows give 0.
      return ValidRow(s, index) ? static_cast<LRESULT>(s->rows[static_cast<std::size_t>(index)].state & static_cast<UINT>(lp)) : 0;
    // Only the low word of `lp` carries the flags.
    case LVM_GETNEXTITEM: return NextItem(w, s, index, static_cast<UINT>(LOWORD(lp)));
    case LVM_GETSELECTEDCOUNT: return s->selCount;
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s->mark;
      const int mark = static_cast<int>(lp);
      // An invalid mark is stored as -1. The old mark is returned either way.
      s->mark = ValidRow(s, mark) ? mark : -1;
      return old;
    }
    case LVM_FINDITEMW: return FindItem(w, s, index, reinterpret_cast<const LVFINDINFOW*>(lp), true);
    case LVM_FINDITEMA: return FindItem(w, s, index, reinterpret_cast<const LVFINDINFOA*>(lp), false);
    case LVM_SORTITEMS: return SortItems(w, s, static_cast<LPARAM>(wp), reinterpret_cast<PFNLVCOMPARE>(lp));
    case LVM_INSERTCOLUMNW: return InsertColumn(w, s, wp, reinterpret_cast<const LVCOLUMNW*>(lp), true);
    case LVM_INSERTCOLUMNA: return InsertColumn(w, s, wp, reinterpret_cast<const LVCOLUMNA*>(lp), false);
    case LVM_GETCOLUMNW: return GetColumn(s, wp, reinterpret_cast<LVCOLUMNW*>(lp), true);
    case LVM_GETCOLUMNA: return GetColumn(s, wp, reinterpret_cast<LVCOLUMNA*>(lp), false);
    case LVM_SETCOLUMNW: return SetColumn(w, s, wp, reinterpret_cast<const LVCOLUMNW*>(lp), true);
    case LVM_SETCOLUMNA: return SetColumn(w, s, wp, reinterpret_cast<const LVCOLUMNA*>(lp), false);
    case LVM_DELETECOLUMN:
      // Column 0 holds the items' labels and stays.
      if (!ValidCol(s, index) || index == 0) return FALSE;
      // Cells are removed from the same index, keeping each row's cells lined up with the columns.
      s->cols.erase(s->cols.begin() + index);
      for (Row& r : s->rows)
        if (r.cells.size() > static_cast<std::size_t>(index)) r.cells.erase(r.cells.begin() + index);
      // The header drops its item at the same index to stay in step.
      if (s->header) SendMessageW(s->header, HDM_DELETEITEM, wp, 0);
      Layout(w, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return ValidCol(s, index) ? s->cols[static_cast<std::size_t>(index)].width : 0;
    // The low word is read as a signed short, so the negative autosize codes keep their values.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(w, s, wp, static_cast<int>(static_cast<short>(LOWORD(lp))));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETSTRINGWIDTHW:
    case LVM_GETSTRINGWIDTHA: {
      if (!lp) return 0;
      HDC dc = CreateCompatibleDC(nullptr);
      SelectObject(dc, FontOf(w));
      // The string is measured with the list's font. Its encoding is taken from which of the two
      // messages arrived.
      const int width = TextWidth(dc, TextIn(reinterpret_cast<const void*>(lp), msg == LVM_GETSTRINGWIDTHW));
      DeleteDC(dc);
      return width;
    }
    case LVM_GETITEMRECT: return GetItemRect(w, s, index, reinterpret_cast<RECT*>(lp));
    case LVM_GETSUBITEMRECT: return GetSubItemRect(w, s, index, reinterpret_cast<RECT*>(lp));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!info) return -1;
      int col = -1;
      // Only LVM_SUBITEMHITTEST counts cells beyond column 0, and only it reports the column.
      info->iItem = HitTest(w, s, info->pt, &info->flags, &col, msg == LVM_SUBITEMHITTEST);
      if (msg == LVM_SUBITEMHITTEST) info->iSubItem = col;
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
      if (!ValidRow(s, index)) return FALSE;
      // The partial flag is passed on, but EnsureVisible treats both cases the same.
      EnsureVisible(w, s, index, lp != 0);
      return TRUE;
    case LVM_SCROLL: {
      // dx in pixels; dy in pixels, rounded to whole rows.
      ScrollSideways(w, s, s->left + static_cast<int>(static_cast<INT>(wp)));
      const int dy = static_cast<int>(lp);
      const int h = RowHeight(w, s);
      // For example, dy 35 with rows 16 high gives 2 rows. Any remainder is dropped.
      int rows = dy / h;
      // A nonzero move smaller than a row still scrolls one row in its direction, so dy 5 moves
      // one row.
      if (!rows && dy) rows = dy > 0 ? 1 : -1;
      ScrollTo(w, s, s->top + rows);
      return TRUE;
    }
    case LVM_GETORIGIN:
      // Report view has no origin of its own: the answer is FALSE, with the
      // view's position (columns scrolled left) filled in all the same.
      if (lp) *reinterpret_cast<POINT*>(lp) = POINT{s->left, 0};
      return FALSE;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return PageRows(w, s);
    case LVM_REDRAWITEMS: {
      const int last = static_cast<int>(lp);
      if (index < 0 || last < index) return FALSE;
      // Only rows from the top of the view through the bottom, including the partly shown row, are
      // repainted. The range is clipped to both.
      for (int i = std::max(index, s->top); i <= last && i <= s->top + PageRows(w, s); ++i) InvalidateRow(w, s, i);
      return TRUE;
    }
    case LVM_UPDATE:
      // LVM_UPDATE repaints only the named row.
      if (!ValidRow(s, index)) return FALSE;
      InvalidateRow(w, s, index);
      return TRUE;
    case LVM_GETIMAGELIST:
      // Any type other than small or state returns the normal list.
      return reinterpret_cast<LRESULT>(wp == LVSIL_SMALL ? s->small : wp == LVSIL_STATE ? s->stateImages : s->normal);
    case LVM_SETIMAGELIST: {
      // An unknown type returns 0 and leaves all lists as they were.
      if (wp != LVSIL_NORMAL && wp != LVSIL_SMALL && wp != LVSIL_STATE) return 0;
      HIMAGELIST& slot = wp == LVSIL_SMALL ? s->small : wp == LVSIL_STATE ? s->stateImages : s->normal;
      HIMAGELIST old = slot;
      // The previous list is returned to the caller, and the new one is taken as given.
      slot = reinterpret_cast<HIMAGELIST>(lp);
      // Layout runs again because row and picture sizes may depend on the lists.
      Layout(w, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A zero `wp` means every bit of `lp` is applied.
      const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
      Layout(w, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(s->exStyle);
    case LVM_GETCALLBACKMASK: return static_cast<LRESULT>(s->callbackMask);
    case LVM_SETCALLBACKMASK: s->callbackMask = static_cast<UINT>(wp); return TRUE;
    // Colors are passed through Resolve with a system color, so the answer is an actual color.
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(Resolve(s->bk, COLOR_WINDOW));
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(Resolve(s->fg, COLOR_WINDOWTEXT));
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(Resolve(s->textBk, COLOR_WINDOW));
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR:
      (msg == LVM_SETBKCOLOR ? s->bk : msg == LVM_SETTEXTCOLOR ? s->fg : s->textBk) = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_NOTIFY: return FromHeader(w, s, reinterpret_cast<NMHDR*>(lp));
    // A new size changes the rows area, so the bars, header and top are settled again.
    case WM_SIZE: Layout(w, s); return 0;
    case WM_SETFONT:
      // The default handler runs first, then the header is given the same font.
      DefWindowProcW(hwnd, msg, wp, lp);
      if (s->header) SendMessageW(s->header, WM_SETFONT, wp, lp);
      Layout(w, s);
      return 0;
    case WM_STYLECHANGED:
      // A style change may show or hide the header.
      if (s->header) ShowWindow(s->header, ShowsHeader(w) ? SW_SHOW : SW_HIDE);
      Layout(w, s);
      return 0;
    case WM_VSCROLL: {
      const int code = LOWORD(wp);
      // SB_ENDSCROLL is ignored. Thumb positions come from the high word, so they are limited to
      // 16 bits.
      if (code != SB_ENDSCROLL)
        ScrollTo(w, s, ScrollRequest(w->vscroll, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? static_cast<int>(HIWORD(wp)) : 0));
      return 0;
    }
    case WM_HSCROLL: {
      const int code = LOWORD(wp);
      if (code != SB_ENDSCROLL)
        ScrollSideways(w, s, SidewaysRequest(w, s, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? static_cast<int>(HIWORD(wp)) : 0));
      return 0;
    }
    // The wheel asks the shared code for a new top, and ScrollTo clamps it.
    case WM_MOUSEWHEEL: ScrollTo(w, s, WheelRequest(w->vscroll, wp)); return 0;
    // Moves matter only while a thumb is being dragged. DragThumb ignores them otherwise.
    case WM_MOUSEMOVE: DragThumb(w, s, lp, false); return 0;
    // Releasing the left button ends any thumb drag.
    case WM_LBUTTONUP: DragThumb(w, s, lp, true); return 0;
    case WM_LBUTTONDOWN: ButtonDown(w, s, wp, lp, false); return 0;
    case WM_RBUTTONDOWN: ButtonDown(w, s, wp, lp, true); return 0;
    case WM_RBUTTONUP: RightButtonUp(w, s, lp); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(w, s, lp); return 0;
    case WM_KEYDOWN: KeyDown(w, s, wp); return 0;
    case WM_CHAR: TypeAhead(w, s, static_cast<char16_t>(wp)); return 0;
    // The list asks for the arrow keys and characters, so a dialog does not take them for
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The focus flag changes and the whole view is repainted before the parent hears of it.
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR hdr{};
      Notify(w, &hdr, s->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_DESTROY:
      // Rows are reported deleted only if a parent exists, is still alive to hear it, and there
      // are rows.
      if (w->parent && w->parent->alive && !s->rows.empty()) DeleteAll(w, s, true);
      // Image lists not marked as shared belong to the list.
      if (!(w->style & LVS_SHAREIMAGELISTS)) {
        // Each list the control owns is destroyed once.
        for (HIMAGELIST list : {s->small, s->normal, s->stateImages})
          if (list) ImageList_Destroy(list);
      }
      // The slots are cleared whether or not the lists were destroyed, so they are not used again.
      s->small = s->normal = s->stateImages = nullptr;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // Painting happens only for a window still known here, but EndPaint always runs after
      // BeginPaint.
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // The background is not erased here, since Paint is expected to cover it. This avoids flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
