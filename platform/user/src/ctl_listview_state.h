// The list view's state and the geometry and painting that read it, shared
// by the list view's message handling and its painting.
#pragma once

#include <string>
#include <vector>

#include "ctl_listview_parts.h"

namespace mfp::user::listview {

struct Cell {
  std::u16string text;
  bool callback = false;
};

struct Row {
  // By column: 0 is the item's label, n the sub-item shown in column n.
  // Inserting or deleting a column moves the cells of the later columns.
  std::vector<Cell> cells;
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

struct Col {
  int fmt = LVCFMT_LEFT;
  int width = 0;
  int subItem = 0;  // LVCOLUMN.iSubItem as the program gave it
  std::u16string text;
  int image = 0;
};

struct ListState : ControlState {
  std::vector<Row> rows;
  std::vector<Col> cols;
  HWND header = nullptr;
  HIMAGELIST small = nullptr;
  HIMAGELIST normal = nullptr;
  HIMAGELIST stateImages = nullptr;
  DWORD exStyle = 0;
  int top = 0;
  int focus = -1;
  int mark = -1;
  int selCount = 0;
  COLORREF bk = CLR_DEFAULT;
  COLORREF fg = CLR_DEFAULT;
  COLORREF textBk = CLR_DEFAULT;
  UINT callbackMask = 0;
  bool focused = false;
  lists::LineCache line;
  lists::ThumbDrag drag;
  lists::ThumbDrag hdrag;  // the horizontal bar's thumb
  int left = 0;            // pixels the columns are scrolled to the left
  RECT headerRect{-1, -1, -1, -1};  // where the header was last put
};

constexpr int kCellMargin = 6;

inline bool ValidRow(const ListState* s, long long i) { return i >= 0 && i < static_cast<long long>(s->rows.size()); }
inline bool ValidCol(const ListState* s, long long i) { return i >= 0 && i < static_cast<long long>(s->cols.size()); }
inline int Count(const ListState* s) { return static_cast<int>(s->rows.size()); }

// Geometry, in the list's client coordinates.
bool Bordered(Window* w);
// The client area inside the border.
RECT Inner(Window* w);
bool ShowsHeader(Window* w);
int HeaderHeight(Window* w);
// Where rows are drawn: inside the border, under the header, left of the
// scroll bar.
RECT RowsArea(Window* w);
int RowHeight(Window* w, ListState* s);
// Where the vertical and the horizontal scroll bars are drawn, when shown.
RECT VBarRect(Window* w);
RECT HBarRect(Window* w);
// Whole rows that fit in the rows' area.
int PageRows(Window* w, ListState* s);
int TotalWidth(const ListState* s);
int ColumnLeft(const ListState* s, int col);
int SmallImageWidth(const ListState* s);

struct RowBoxes {
  RECT bounds;  // all columns
  RECT icon;    // the picture in the first column
  RECT label;   // the rest of the first column
};
RowBoxes Boxes(Window* w, ListState* s, int row);

// A cell's text, asking the parent with LVN_GETDISPINFO for callback texts;
// the parent may change the list meanwhile, so callers check the row again.
std::u16string CellText(Window* w, ListState* s, int row, int subItem);

// The colour a stored COLORREF stands for: CLR_DEFAULT is the system colour.
inline COLORREF Resolve(COLORREF c, int sys) { return c == CLR_DEFAULT ? GetSysColor(sys) : c; }

// Paints the border, the scroll bar, the rows in view and the grid.
void Paint(Window* w, ListState* s, HDC hdc);

}  // namespace mfp::user::listview
