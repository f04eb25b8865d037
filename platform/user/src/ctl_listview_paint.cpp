// The list view's geometry, its cells' texts and its painting in the
// classic look: a white field in a sunken edge, the selected row in the
// highlight colour (the face colour when another window has the focus),
// a focus rectangle, grid lines and the small pictures.
#include <algorithm>

#include "classic_look.h"
#include "ctl_listview_state.h"

namespace mfp::user::listview {

using namespace lists;

// ---- Geometry ---------------------------------------------------------------------------------

bool Bordered(Window* w) { return (w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE); }

RECT Inner(Window* w) {
  RECT r = ClientRect(w);
  // A border or client edge takes 2 pixels on each side, the room the sunken edge in Paint draws
  // into.
  if (Bordered(w)) InflateRect(&r, -2, -2);
  return r;
}

bool ShowsHeader(Window* w) { return !(w->style & LVS_NOCOLUMNHEADER); }

int HeaderHeight(Window* w) {
  // The header is one text line plus 7 pixels, so a 13-pixel line gives 20. It is 0 under
  // LVS_NOCOLUMNHEADER.
  return ShowsHeader(w) ? LineHeight(w, &StateOf<ListState>(w)->line) + 7 : 0;
}

RECT RowsArea(Window* w) {
  RECT r = Inner(w);
  r.top += HeaderHeight(w);
  if (HasBar(w)) r.right -= kBarWidth;
  if (w->style & WS_HSCROLL) r.bottom -= kBarWidth;
  // The area is clamped so that it never has negative size when the bars and header fill the
  // control.
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

RECT VBarRect(Window* w) {
  const RECT a = RowsArea(w);
  const RECT in = Inner(w);
  // The vertical bar runs from the inner top, beside the header too. It stops above the horizontal
  // bar when there is one, which leaves the corner square that Paint fills.
  return RECT{a.right, in.top, a.right + kBarWidth, (w->style & WS_HSCROLL) ? a.bottom : in.bottom};
}

RECT HBarRect(Window* w) {
  const RECT a = RowsArea(w);
  const RECT in = Inner(w);
  return RECT{in.left, a.bottom, a.right, a.bottom + kBarWidth};
}

int RowHeight(Window* w, ListState* s) {
  // Row height is a text line plus 2, raised to the small icon's height, plus 1 for the grid line.
  // A 13-pixel line with 16-pixel icons and grid lines gives max(15, 16) + 1 = 17.
  int h = LineHeight(w, &s->line) + 2;
  int cx = 0, cy = 0;
  if (s->small && ImageList_GetIconSize(s->small, &cx, &cy)) h = std::max(h, cy);
  return h + ((s->exStyle & LVS_EX_GRIDLINES) ? 1 : 0);
}

int PageRows(Window* w, ListState* s) {
  const RECT a = RowsArea(w);
  // This counts only whole rows, with at least 1 even for an empty area: 100 pixels at 17 per row
  // gives 5.
  return std::max(1, static_cast<int>((a.bottom - a.top) / RowHeight(w, s)));
}

int TotalWidth(const ListState* s) {
  int x = 0;
  for (const Col& c : s->cols) x += c.width;
  return x;
}

int ColumnLeft(const ListState* s, int col) {
  int x = 0;
  // This is the offset from the first column's left edge, without horizontal scrolling. col must
  // not exceed the number of columns.
  for (int i = 0; i < col; ++i) x += s->cols[static_cast<std::size_t>(i)].width;
  return x;
}

int SmallImageWidth(const ListState* s) {
  int cx = 0, cy = 0;
  return s->small && ImageList_GetIconSize(s->small, &cx, &cy) ? cx : 0;
}

RowBoxes Boxes(Window* w, ListState* s, int row) {
  const RECT a = RowsArea(w);
  const int h = RowHeight(w, s);
  // Rows above s->top get negative offsets, so they land above the area.
  const int y = a.top + (row - s->top) * h;
  // Columns scrolled to the left start left of the area.
  const LONG x = a.left - s->left;
  RowBoxes b;
  const int width0 = s->cols.empty() ? 0 : s->cols[0].width;
  b.bounds = RECT{x, y, x + TotalWidth(s), y + h};
  const int icon = SmallImageWidth(s);
  b.icon = RECT{x + 2, y, x + 2 + icon, y + h};
  // The icon box starts 2 pixels in, and the label starts 2 past the icon, or at x when there is
  // no icon. The label ends where column 0 ends, but never left of the icon. At x = 0 with a
  // 16-pixel icon and a 100-pixel column, the icon spans 2..18 and the label 20..100.
  b.label = RECT{icon ? b.icon.right + 2 : x, y, std::max(x + width0, b.icon.right), y + h};
  if (!icon) b.icon.right = b.icon.left;
  return b;
}

// A cell's text, asking the parent with LVN_GETDISPINFO for callback texts.
std::u16string CellText(Window* w, ListState* s, int row, int subItem) {
  // The row is indexed unchecked, so callers must pass a valid row. Subitems outside the row's
  // cells give an empty string.
  const Row& r = s->rows[static_cast<std::size_t>(row)];
  if (subItem < 0) return {};
  const auto sub = static_cast<std::size_t>(subItem);
  if (sub >= r.cells.size()) return {};
  if (!r.cells[sub].callback) return r.cells[sub].text;
  const bool unicode = ParentWantsUnicode(w);
  constexpr int kMax = 260;
  char16_t wide[kMax] = {};
  char narrow[kMax] = {};
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = subItem;
  info.item.lParam = r.param;
  // An ANSI parent gets the narrow buffer through the same pointer field. kMax counts units of
  // whichever width was chosen.
  info.item.pszText = unicode ? wide : reinterpret_cast<LPWSTR>(narrow);
  info.item.cchTextMax = kMax;
  HWND hwnd = w->handle;
  Notify(w, &info.hdr, unicode ? LVN_GETDISPINFOW : LVN_GETDISPINFOA);
  std::u16string out;
  // The notification may destroy the window, so the handle saved beforehand is checked again, and
  // nothing more of the window or its state is read if it is gone.
  if (!WindowOf(hwnd)) return out;
  // The parent may fill our buffer or point at its own text; at most kMax
  // units are read either way.
  const void* p = info.item.pszText;
  // A null pointer or the callback marker itself gives an empty text.
  if (!p || p == LPSTR_TEXTCALLBACKW) return out;
  if (unicode) {
    const auto* t = static_cast<const char16_t*>(p);
    for (int i = 0; i < kMax && t[i]; ++i) out.push_back(t[i]);
  } else {
    const auto* t = static_cast<const char*>(p);
    std::string bytes;
    for (int i = 0; i < kMax && t[i]; ++i) bytes.push_back(t[i]);
    out = Widen(bytes.c_str());
  }
  return out;
}

// ---- Painting -------------------------------------------------------------------------------------

namespace {

void PaintRow(Window* w, ListState* s, HDC hdc, int row) {
  HWND hwnd = w->handle;
  const RowBoxes b = Boxes(w, s, row);
  const Row& r = s->rows[static_cast<std::size_t>(row)];
  const bool selected = (r.state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
  const bool active = s->focused || (r.state & LVIS_DROPHILITED);
  // A selection is shown while the control has the focus or the row is drop-highlighted, or always
  // under LVS_SHOWSELALWAYS. It is filled with the highlight colour when active and with the face
  // colour otherwise.
  const bool shown = selected && (active || (w->style & LVS_SHOWSELALWAYS));
  const bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  RECT highlight = fullRow ? b.bounds : b.label;
  // A full-row highlight still starts at the label when there are icons, leaving the icon
  // uncovered.
  if (fullRow && SmallImageWidth(s)) highlight.left = b.label.left;
  if (shown) FillRect(hdc, &highlight, GetSysColorBrush(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  const COLORREF normal = Resolve(s->fg, COLOR_WINDOWTEXT);
  const COLORREF lit = active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  // The image is drawn only for an index inside the list, centred vertically in the icon box. It
  // is blended as selected only while the selection is active.
  if (s->small && r.image >= 0 && r.image < ImageList_GetImageCount(s->small)) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->small, &cx, &cy);
    ImageList_Draw(s->small, r.image, hdc, b.icon.left, b.icon.top + (b.icon.bottom - b.icon.top - cy) / 2,
                   shown && active ? ILD_SELECTED : ILD_TRANSPARENT);
  }
  // left advances before zero-width columns are skipped, so the columns after them keep their
  // places.
  int left = RowsArea(w).left - s->left;
  for (std::size_t c = 0; c < s->cols.size(); ++c) {
    // The column is copied: a callback may change the list.
    const Col col = s->cols[c];
    RECT cell{left, b.bounds.top, left + col.width, b.bounds.bottom};
    left += col.width;
    if (col.width <= 0) continue;
    const std::u16string text = CellText(w, s, row, static_cast<int>(c));
    // A display callback may destroy the window or change the rows or columns, so the rest of the
    // row, and its focus rectangle, are left unpainted when any of these changed.
    if (!WindowOf(hwnd) || !ValidRow(s, row) || c >= s->cols.size()) return;
    // Column 0's text begins 2 pixels into the label, past any icon. The other columns are inset
    // by kCellMargin on both sides.
    RECT t = c == 0 ? RECT{b.label.left + 2, cell.top, cell.right - 2, cell.bottom}
                    : RECT{cell.left + kCellMargin, cell.top, cell.right - kCellMargin, cell.bottom};
    if (t.right <= t.left) continue;
    // Selected text colour applies only in column 0 unless the whole row is highlighted.
    SetTextColor(hdc, shown && (c == 0 || fullRow) ? lit : normal);
    const int j = col.fmt & LVCFMT_JUSTIFYMASK;
    DrawLabel(hdc, t, text, j == LVCFMT_CENTER ? DT_CENTER : j == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT);
  }
  if (row == s->focus && s->focused) DrawFocusRect(hdc, &highlight);
}

}  // namespace

void Paint(Window* w, ListState* s, HDC hdc) {
  HWND hwnd = w->handle;
  RECT client = ClientRect(w);
  const COLORREF bk = Resolve(s->bk, COLOR_WINDOW);
  // CLR_DEFAULT uses the shared system brush, which must not be deleted. Any other value gets its
  // own brush, deleted after use. CLR_NONE leaves the background unfilled.
  HBRUSH brush = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(bk);
  if (s->bk != CLR_NONE) FillRect(hdc, &client, brush);
  if (s->bk != CLR_DEFAULT) DeleteObject(brush);
  if (Bordered(w)) DrawEdge(hdc, &client, EDGE_SUNKEN, BF_RECT);
  const RECT a = RowsArea(w);
  if (HasBar(w)) DrawBar(hdc, VBarRect(w), w->vscroll);
  if (w->style & WS_HSCROLL) {
    DrawScrollBar(hdc, HBarRect(w), false, w->hscroll, false);
    if (HasBar(w)) {
      // The square where the two bars meet.
      RECT corner{a.right, a.bottom, a.right + kBarWidth, a.bottom + kBarWidth};
      FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  // Clipping to the rows area keeps rows from painting over the header, the edge and the bars.
  IntersectClipRect(hdc, a.left, a.top, a.right, a.bottom);
  SelectObject(hdc, FontOf(w));
  SetBkMode(hdc, TRANSPARENT);
  const int h = RowHeight(w, s);
  const int page = PageRows(w, s);
  // Rows run from top through top + page inclusive, one more than the whole rows that fit, so a
  // partly visible last row is drawn too.
  for (int row = s->top; row < Count(s) && row <= s->top + page; ++row) {
    PaintRow(w, s, hdc, row);
    if (!WindowOf(hwnd)) return;
  }
  if (s->exStyle & LVS_EX_GRIDLINES) {
    // The grid covers the whole area, below the last row too.
    HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
    const int x0 = static_cast<int>(a.left) - s->left;
    const int right = std::min(static_cast<int>(a.right), x0 + TotalWidth(s));
    // Horizontal lines sit on the last pixel of each row slot and go on to the area's bottom
    // whatever the row count. With the area top at 20 and h = 17, they fall at 36, 53 and so on.
    for (int y = a.top + h - 1; y < a.bottom; y += h) {
      RECT line{a.left, y, a.right, y + 1};
      FillRect(hdc, &line, grid);
    }
    // Vertical lines sit one pixel left of each column's right edge. They are skipped where they
    // lie left of the area or past the columns' total width as clipped to the area.
    for (std::size_t c = 0, x = 0; c < s->cols.size(); ++c) {
      x += static_cast<std::size_t>(s->cols[c].width);
      const LONG at = x0 + static_cast<LONG>(x);
      RECT line{at - 1, a.top, at, a.bottom};
      if (line.left < right && line.right > a.left) FillRect(hdc, &line, grid);
    }
  }
}

}  // namespace mfp::user::listview
