// Automation of list views: reading rows and clicking them, and clicking
// the header's columns, through the mouse messages of a real click.
#include "ctl_listview_parts.h"

namespace mfp::ui {
namespace {

using namespace mfp::user;

bool IsList(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return false;
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
  return EqualNoCase(w->cls->name, WC_LISTVIEWW);
}

void Settle() {
  PumpQueue();
  CollectGarbage();
}

// Scrolls the row into view and answers the middle of its label.
bool RowPoint(HWND list, int row, LPARAM* at) {
  // LVM_ENSUREVISIBLE runs first so the rectangle asked for next lies in the visible client area.
  // Presetting the rectangle's left field to LVIR_LABEL asks for the label part only. For a label
  // spanning 20..120 across and 40..56 down, the point is (70, 48), packed into an LPARAM in
  // client coordinates.
  if (!SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE)) return false;
  RECT r{LVIR_LABEL, 0, 0, 0};
  if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return false;
  *at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return true;
}

}  // namespace

int ListRowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The buffer is zero-filled, so an unanswered request yields an empty string, and texts longer
// than 1024 units are cut at cchTextMax.
std::string ListItemText(HWND list, int row, int column) {
  char16_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  if (!WindowOf(list)) return {};
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return ToUtf8(buffer);
}

std::vector<int> ListSelection(HWND list) {
  std::vector<int> out;
  if (!WindowOf(list)) return out;
  // Starting from -1 searches from the first row, and each answer is the start of the next search.
  // The loop ends when the control answers -1, so rows come out in the order the control reports
  // them.
  for (int i = -1;;) {
    i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
    if (i < 0) break;
    out.push_back(i);
  }
  return out;
}

bool SelectListItem(HWND list, int row, bool extend) {
  LPARAM at = 0;
  if (!IsList(list) || !RowPoint(list, row, &at)) return false;
  // With extend the click carries MK_CONTROL, like a Ctrl+click. The button-up keeps the same key
  // flags except MK_LBUTTON, since the button is then released.
  const WPARAM keys = MK_LBUTTON | (extend ? MK_CONTROL : 0);
  SendMessageW(list, WM_LBUTTONDOWN, keys, at);
  // A handler of the button-down may destroy the list, so each later message is sent only if the
  // window still exists. Settle still runs and the call still answers true.
  if (WindowOf(list)) SendMessageW(list, WM_LBUTTONUP, keys & ~static_cast<WPARAM>(MK_LBUTTON), at);
  Settle();
  return true;
}

bool DoubleClickListItem(HWND list, int row) {
  LPARAM at = 0;
  if (!IsList(list) || !RowPoint(list, row, &at)) return false;
  // The four messages follow the order of a real double click: down, up, double-click, up.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(list)) SendMessageW(list, WM_LBUTTONUP, 0, at);
  if (WindowOf(list)) SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (WindowOf(list)) SendMessageW(list, WM_LBUTTONUP, 0, at);
  Settle();
  return true;
}

bool RightClickListItem(HWND list, int row) {
  LPARAM at = 0;
  if (!IsList(list) || !RowPoint(list, row, &at)) return false;
  POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  // The pointer is moved onto the row in screen coordinates before the press, so handlers that
  // read the cursor position find it over the row. If the list is gone after the move, the call
  // answers false.
  ClientToScreen(list, &screen);
  MoveMouseTo(screen);
  if (!WindowOf(list)) return false;
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
  if (WindowOf(list)) SendMessageW(list, WM_RBUTTONUP, 0, at);
  Settle();
  return true;
}

bool ClickColumn(HWND list, int column) {
  if (!IsList(list)) return false;
  // The click goes to the header window, not the list, at the middle of the column's header item
  // in the header's own client coordinates. It fails when there is no header, the header is hidden
  // or the column has no rectangle.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT r{};
  if (!header || !IsWindowVisible(header) ||
      !SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
    return false;
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(header)) SendMessageW(header, WM_LBUTTONUP, 0, at);
  Settle();
  return true;
}

}  // namespace mfp::ui
