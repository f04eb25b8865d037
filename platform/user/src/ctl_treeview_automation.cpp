// Automation of tree views: reading items and clicking them as a person
// would, through the mouse messages the tree gets from a real click.
#include <cstring>

#include "ctl_listview_parts.h"

namespace mfp::ui {
namespace {

using namespace mfp::user;

// Answers true only for a live tree-view window that is visible and enabled along its whole parent
// chain, since a person could not click it otherwise.
bool IsTree(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return false;
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
  return EqualNoCase(w->cls->name, WC_TREEVIEWW);
}

// Runs queued messages and collects garbage, so that what the click posted has happened before the
// caller looks at the tree again.
void Settle() {
  PumpQueue();
  CollectGarbage();
}

// Scrolls the item into view (expanding its parents) and answers its
// label's rectangle.
bool LabelRect(HWND tree, HTREEITEM item, RECT* r) {
  // A zero answer ends the call with false and leaves r unset.
  if (!SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))) return false;
  // TVM_GETITEMRECT takes the item handle in the rectangle's first bytes on input and writes the
  // rectangle over it; TRUE asks for the label only, not the whole row.
  std::memcpy(r, &item, sizeof item);
  return SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(r)) != 0;
}

LPARAM Middle(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

// Walks the tree depth first, each item before its children, reading every level through
// TVM_GETNEXTITEM whether or not it is expanded; an unknown window gives an empty list.
std::vector<HTREEITEM> TreeItems(HWND tree) {
  std::vector<HTREEITEM> out;
  if (!WindowOf(tree)) return out;
  std::vector<HTREEITEM> stack;
  auto next = [&](HTREEITEM h, WPARAM code) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(h)));
  };
  // Roots go in at the front, so that for roots A, B, C the stack is C, B, A and A pops first.
  for (HTREEITEM h = next(nullptr, TVGN_ROOT); h; h = next(h, TVGN_NEXT)) stack.insert(stack.begin(), h);
  while (!stack.empty()) {
    HTREEITEM h = stack.back();
    stack.pop_back();
    out.push_back(h);
    std::vector<HTREEITEM> kids;
    for (HTREEITEM c = next(h, TVGN_CHILD); c; c = next(c, TVGN_NEXT)) kids.push_back(c);
    // Children are pushed in reverse for the same reason, so the output runs A, A's subtree, then
    // B.
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return out;
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
  // Texts longer than 1023 characters come back cut to that length; a failed query gives an empty
  // string.
  char16_t buffer[1024] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 1024;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
  return ToUtf8(buffer);
}

HTREEITEM TreeSelection(HWND tree) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

bool SelectTreeItem(HWND tree, HTREEITEM item) {
  RECT r;
  if (!IsTree(tree) || !LabelRect(tree, item, &r)) return false;
  // The button-down handler may destroy the tree, so each later message first checks the window
  // still exists.
  SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, Middle(r));
  if (WindowOf(tree)) SendMessageW(tree, WM_LBUTTONUP, 0, Middle(r));
  Settle();
  return true;
}

bool DoubleClickTreeItem(HWND tree, HTREEITEM item) {
  RECT r;
  if (!IsTree(tree) || !LabelRect(tree, item, &r)) return false;
  const LPARAM at = Middle(r);
  SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(tree)) SendMessageW(tree, WM_LBUTTONUP, 0, at);
  // Down, up, double-click and up again is the order the tree gets from a real double click.
  if (WindowOf(tree)) SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (WindowOf(tree)) SendMessageW(tree, WM_LBUTTONUP, 0, at);
  Settle();
  return true;
}

bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand) {
  if (!IsTree(tree)) return false;
  TVITEMW tv{};
  tv.mask = TVIF_STATE | TVIF_CHILDREN;
  tv.hItem = item;
  tv.stateMask = TVIS_EXPANDED;
  // Items without children cannot expand, so the call fails; an item already in the wanted state
  // answers true without a click.
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) || !tv.cChildren) return false;
  if (((tv.state & TVIS_EXPANDED) != 0) == expand) return true;
  RECT r;
  if (!LabelRect(tree, item, &r)) return false;
  // Without buttons, a double click on the label toggles the item instead.
  if (!(GetWindowLongW(tree, GWL_STYLE) & TVS_HASBUTTONS)) return DoubleClickTreeItem(tree, item);
  // The button sits somewhere left of the label: find it as a person's eye
  // would, by looking along the row.
  const int y = (r.top + r.bottom) / 2;
  // Hit-tests each pixel leftward from just before the label; the first one on this item's button
  // gets the click, and false means none was found.
  for (int x = r.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{POINT{x, y}, 0, nullptr};
    SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.hItem == item && (hit.flags & TVHT_ONITEMBUTTON)) {
      SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      if (WindowOf(tree)) SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      Settle();
      return true;
    }
  }
  return false;
}

bool RightClickTreeItem(HWND tree, HTREEITEM item) {
  RECT r;
  if (!IsTree(tree) || !LabelRect(tree, item, &r)) return false;
  POINT screen{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tree, &screen);
  // The cursor is moved to the item first, so code reading its position during the click finds it
  // there; moving it may itself destroy the tree.
  MoveMouseTo(screen);
  if (!WindowOf(tree)) return false;
  SendMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, Middle(r));
  if (WindowOf(tree)) SendMessageW(tree, WM_RBUTTONUP, 0, Middle(r));
  Settle();
  return true;
}

}  // namespace mfp::ui
