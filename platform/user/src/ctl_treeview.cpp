// The tree view: items linked to their parent and siblings, looked up by
// handle in a per-tree table (handles are never reused, so a stale or
// foreign one simply is not found). The rows on screen are the items whose
// ancestors are all expanded, in order; they are recomputed after a change
// of shape and scrolled by whole rows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "ctl_listview_parts.h"

namespace mfp::user {
namespace {

using namespace lists;

// One item. parent, first/last child and prev/next sibling form doubly linked child lists.
// TreeState::nodes owns every Node by handle; these pointers own nothing.
struct Node {
  HTREEITEM handle = nullptr;
  Node* parent = nullptr;
  Node* first = nullptr;
  Node* last = nullptr;
  Node* prev = nullptr;
  Node* next = nullptr;
  std::u16string text;
  // When set, the label comes from TVN_GETDISPINFO and text stays empty.
  bool textCallback = false;
  int image = 0;
  int selImage = 0;
  int children = 0;  // TVIF_CHILDREN: 0, 1 or I_CHILDRENCALLBACK
  LPARAM param = 0;
  UINT state = 0;
};

// rows caches the visible order and is rebuilt by Rows only while rowsValid is false. Any change
// that can alter which items show must clear it, as Refresh does.
struct TreeState : ControlState {
  std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes;
  Node root;  // never shown; its children are the top-level items
  // caret is the selected item and drop the drop target. Delete nulls either before freeing its
  // node.
  Node* caret = nullptr;
  Node* drop = nullptr;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  // Index into rows of the topmost painted row, kept in range by UpdateBar.
  int top = 0;
  // Horizontal step per depth level in pixels; TVM_SETINDENT clamps it to 8..256.
  int indent = 19;
  int itemHeight = 0;  // 0: from the font and the images
  // CLR_NONE means the system colour is used instead.
  COLORREF bk = CLR_NONE;
  COLORREF fg = CLR_NONE;
  std::vector<Node*> rows;
  bool rowsValid = false;
  unsigned shape = 0;  // counts changes of shape, so a paint can tell
  ThumbDrag drag;
  bool focused = false;
  LineCache line;
};

// Item handles are unique across all trees for the life of the process.
std::uintptr_t g_nextItem = 0x7E000000;

// A null handle is not looked up. A handle from another tree, or of a deleted item, is simply
// absent from this map.
Node* Find(TreeState* s, HTREEITEM h) {
  if (!h) return nullptr;
  auto it = s->nodes.find(h);
  return it == s->nodes.end() ? nullptr : it->second.get();
}

// The parent named by an insertion or a relation: NULL and TVI_ROOT are
// the invisible root.
Node* ParentOf(TreeState* s, HTREEITEM h) { return !h || h == TVI_ROOT ? &s->root : Find(s, h); }

// Preorder walk with an explicit stack. Children are pushed last to first so they pop in order,
// and only an expanded node's children are pushed. Example: A (expanded, children A1 and A2) then
// B gives A, A1, A2, B; with A collapsed it gives A, B.
const std::vector<Node*>& Rows(TreeState* s) {
  if (s->rowsValid) return s->rows;
  s->rows.clear();
  std::vector<Node*> stack;
  for (Node* c = s->root.last; c; c = c->prev) stack.push_back(c);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    s->rows.push_back(n);
    if (n->state & TVIS_EXPANDED)
      for (Node* c = n->last; c; c = c->prev) stack.push_back(c);
  }
  s->rowsValid = true;
  return s->rows;
}

// Linear search of the rows. An item under a collapsed ancestor gives -1.
int RowOf(TreeState* s, const Node* n) {
  const auto& rows = Rows(s);
  auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Counts ancestors without the invisible root, so a top-level item has depth 0 and its child depth
// 1.
int Depth(const Node* n) {
  int d = 0;
  for (const Node* p = n->parent; p && p->parent; p = p->parent) ++d;
  return d;
}

// Also true when a equals n, so the collapsed or deleted item itself counts.
bool IsAncestor(const Node* a, const Node* n) {
  for (const Node* p = n; p; p = p->parent)
    if (p == a) return true;
  return false;
}

// ---- Asking the parent for callback values ----------------------------------------------

struct Shown {
  // What an item shows once any callback fields have been answered.
  std::u16string text;
  int image = 0;
  int selImage = 0;
  int children = 0;
};

// The item's label, pictures and child flag, with TVN_GETDISPINFO for the
// ones the program keeps itself.
Shown Display(Window* w, Node* n, UINT wanted) {
  // Starts from the stored values and asks only for fields that are both wanted and marked as
  // callbacks. With none, the parent is never notified.
  Shown out{n->text, n->image, n->selImage, n->children};
  UINT mask = 0;
  if ((wanted & TVIF_TEXT) && n->textCallback) mask |= TVIF_TEXT;
  if ((wanted & TVIF_IMAGE) && n->image == I_IMAGECALLBACK) mask |= TVIF_IMAGE;
  if ((wanted & TVIF_SELECTEDIMAGE) && n->selImage == I_IMAGECALLBACK) mask |= TVIF_SELECTEDIMAGE;
  if ((wanted & TVIF_CHILDREN) && n->children == I_CHILDRENCALLBACK) mask |= TVIF_CHILDREN;
  if (!mask) return out;
  // The buffer handed out matches the parent's character set. The narrow buffer goes through the
  // wide record's pointer field.
  const bool unicode = ParentWantsUnicode(w);
  constexpr int kMax = 260;
  char16_t wide[kMax] = {};
  char narrow[kMax] = {};
  NMTVDISPINFOW info{};
  info.item.mask = mask;
  info.item.hItem = n->handle;
  info.item.state = n->state;
  info.item.lParam = n->param;
  info.item.pszText = unicode ? wide : reinterpret_cast<LPWSTR>(narrow);
  info.item.cchTextMax = kMax;
  HWND hwnd = w->handle;
  Notify(w, &info.hdr, unicode ? TVN_GETDISPINFOW : TVN_GETDISPINFOA);
  // If the window was destroyed while the parent answered, the stored values are returned
  // unchanged.
  if (!WindowOf(hwnd)) return out;
  if (mask & TVIF_TEXT) {
    // The parent may fill our buffer or point at a text of its own; either
    // way at most kMax units are read.
    const void* p = info.item.pszText;
    out.text.clear();
    if (p && p != LPSTR_TEXTCALLBACKW) {
      if (unicode) {
        const auto* t = static_cast<const char16_t*>(p);
        for (int i = 0; i < kMax && t[i]; ++i) out.text.push_back(t[i]);
      } else {
        const auto* t = static_cast<const char*>(p);
        std::string bytes;
        for (int i = 0; i < kMax && t[i]; ++i) bytes.push_back(t[i]);
        out.text = Widen(bytes.c_str());
      }
    }
  }
  if (mask & TVIF_IMAGE) out.image = info.item.iImage;
  if (mask & TVIF_SELECTEDIMAGE) out.selImage = info.item.iSelectedImage;
  if (mask & TVIF_CHILDREN) out.children = info.item.cChildren;
  return out;
}

// Real children decide first. Otherwise cChildren decides, asked from the parent when it is
// I_CHILDRENCALLBACK. This may notify the parent.
bool HasChildren(Window* w, Node* n) {
  if (n->first) return true;
  if (n->children == I_CHILDRENCALLBACK) return Display(w, n, TVIF_CHILDREN).children != 0;
  return n->children != 0;
}

// ---- Geometry ----------------------------------------------------------------------------------

bool Bordered(Window* w) { return (w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE); }

// The rows' area: the client area inside the border, less the scroll bar.
RECT RowsArea(Window* w) {
  RECT r = ClientRect(w);
  // Two pixels per side for the sunken edge that Paint draws.
  if (Bordered(w)) InflateRect(&r, -2, -2);
  if (HasBar(w)) r.right -= kBarWidth;
  return r;
}

// An explicit height wins. Otherwise it is the font's line height plus 3, raised to the image
// height and rounded up to even. Example: a 13-pixel line gives 16, and a 14-pixel line gives 17,
// rounded to 18.
int RowHeight(Window* w, TreeState* s) {
  if (s->itemHeight > 0) return s->itemHeight;
  int h = LineHeight(w, &s->line) + 3;
  int cx = 0, cy = 0;
  if (s->images && ImageList_GetIconSize(s->images, &cx, &cy)) h = std::max(h, cy);
  return (h + 1) & ~1;
}

// Whole rows that fit, but at least one, so paging always moves. Example: 200 pixels at 16 per row
// give 12.
int PageRows(Window* w, TreeState* s) {
  const RECT a = RowsArea(w);
  return std::max(1, static_cast<int>((a.bottom - a.top) / RowHeight(w, s)));
}

// Whether items get a column for their button and lines to the left of
// their picture; top-level items get one only with TVS_LINESATROOT.
bool RootColumn(Window* w) {
  return (w->style & TVS_LINESATROOT) && (w->style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Where an item's picture starts.
int ItemLeft(Window* w, TreeState* s, const Node* n) {
  // Example: indent 19 at depth 2 with a root column puts the picture 57 pixels in.
  return RowsArea(w).left + (Depth(n) + (RootColumn(w) ? 1 : 0)) * s->indent;
}

// Image width plus a 3-pixel gap, or 0 without an image list, so the label starts right after the
// picture.
int ImageWidth(TreeState* s) {
  int cx = 0, cy = 0;
  return s->images && ImageList_GetIconSize(s->images, &cx, &cy) ? cx + 3 : 0;
}

// Layout of one shown row, shared by hit testing, painting and TVM_GETITEMRECT so all three agree.
struct RowBoxes {
  RECT line;   // the whole row
  RECT image;  // the picture
  RECT text;   // the highlighted label
};

// y is measured from the scroll position, so rows above top get negative y. The label box is its
// text width plus 4, and finding the text may notify the parent for a callback label.
RowBoxes Boxes(Window* w, TreeState* s, Node* n, int row, HDC measure) {
  const RECT a = RowsArea(w);
  const int h = RowHeight(w, s);
  const int y = a.top + (row - s->top) * h;
  RowBoxes b;
  b.line = RECT{a.left, y, a.right, y + h};
  const int left = ItemLeft(w, s, n);
  b.image = RECT{left, y, left + ImageWidth(s), y + h};
  const Shown shown = Display(w, n, TVIF_TEXT);
  b.text = RECT{b.image.right, y, b.image.right + TextWidth(measure, shown.text) + 4, y + h};
  return b;
}

// A DC with the control's font, for measuring.
struct MeasureDc {
  HDC dc;
  // The DC is deleted when the object leaves scope, on every path out of its users.
  explicit MeasureDc(Window* w) : dc(CreateCompatibleDC(nullptr)) { SelectObject(dc, FontOf(w)); }
  ~MeasureDc() { DeleteDC(dc); }
};

// Drops the row cache and bumps shape so a paint in progress stops. It then resets the scroll bar
// for the new row count, where UpdateBar may clamp top, and repaints everything.
void Refresh(Window* w, TreeState* s) {
  s->rowsValid = false;
  ++s->shape;
  const int total = static_cast<int>(Rows(s).size());
  s->top = UpdateBar(w, total, PageRows(w, s), s->top);
  InvalidateRect(w->handle, nullptr, TRUE);
}

// Clamps through UpdateBar and repaints only when top actually moved.
void ScrollTo(Window* w, TreeState* s, int top) {
  const int total = static_cast<int>(Rows(s).size());
  const int old = s->top;
  s->top = UpdateBar(w, total, PageRows(w, s), top);
  if (s->top != old) InvalidateRect(w->handle, nullptr, TRUE);
}

// ---- Notifications -------------------------------------------------------------------------

void Describe(const Node* n, TVITEMW* item) {
  // Without a node only the mask is set and the rest stays zero, as for itemNew in TVN_DELETEITEM.
  item->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  if (!n) return;
  item->hItem = n->handle;
  item->state = n->state;
  // All low 16 state bits are reported as valid.
  item->stateMask = 0xFFFF;
  item->lParam = n->param;
}

// Sends an NMTREEVIEW notification; the A and W records have one layout
// when they carry no text, so only the code differs.
LRESULT NotifyTree(Window* w, UINT codeA, UINT codeW, UINT action, const Node* oldItem, const Node* newItem) {
  NMTREEVIEWW nm{};
  nm.action = action;
  Describe(oldItem, &nm.itemOld);
  Describe(newItem, &nm.itemNew);
  // The current cursor position, converted to the control's client coordinates.
  GetCursorPos(&nm.ptDrag);
  ScreenToClient(w->handle, &nm.ptDrag);
  return Notify(w, &nm.hdr, ParentWantsUnicode(w) ? codeW : codeA);
}

// Sends a bare NMHDR. Callers treat a nonzero answer as handled and skip their default action.
LRESULT NotifyPlain(Window* w, UINT code) {
  NMHDR hdr{};
  return Notify(w, &hdr, code);
}

// ---- Changing the tree --------------------------------------------------------------------

bool Select(Window* w, TreeState* s, Node* n, UINT action);
// Declared ahead because Expand, EnsureVisible and Select call one another.
void EnsureVisible(Window* w, TreeState* s, Node* n);

// Expands or collapses `n`. `byUser` notifications are always sent; the
// program's TVM_EXPAND notifies only until the item was first expanded.
bool Expand(Window* w, TreeState* s, Node* n, UINT code, bool byUser) {
  HWND hwnd = w->handle;
  // Only the expand and collapse bits pick the action. TVE_TOGGLE, which has both bits, resolves
  // from the current state.
  UINT action = code & TVE_TOGGLE;
  if (!n) return false;
  const HTREEITEM handle = n->handle;
  if (!action || !HasChildren(w, n)) return false;
  // HasChildren may notify the parent, so the window and the item are checked again by handle. The
  // same recheck follows each later call out.
  if (!WindowOf(hwnd) || !(n = Find(s, handle))) return false;
  const bool expanded = (n->state & TVIS_EXPANDED) != 0;
  if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  // Expanding an expanded item succeeds without notifying. Collapsing a collapsed one fails unless
  // it also resets.
  if (action == TVE_EXPAND && expanded) return true;
  if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET)) return false;
  const bool notify = byUser || !(n->state & TVIS_EXPANDEDONCE);
  if (notify) {
    // A nonzero answer to TVN_ITEMEXPANDING cancels the change.
    if (NotifyTree(w, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDINGW, action, nullptr, n)) return false;
    if (!WindowOf(hwnd) || !(n = Find(s, handle))) return false;
  }
  if (action == TVE_EXPAND) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    // The reset also clears EXPANDEDONCE, so the next TVM_EXPAND notifies again. It deletes every
    // child through TVM_DELETEITEM so each deletion is reported.
    if (code & TVE_COLLAPSERESET) {
      n->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
      while (n->first) SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(n->first->handle));
      if (!WindowOf(hwnd) || !(n = Find(s, handle))) return false;
    }
  }
  // Rows are recomputed before TVN_ITEMEXPANDED, so the parent already sees the new layout.
  Refresh(w, s);
  if (notify) {
    NotifyTree(w, TVN_ITEMEXPANDEDA, TVN_ITEMEXPANDEDW, action, nullptr, n);
    if (!WindowOf(hwnd) || !(n = Find(s, handle))) return true;
  }
  // A selection hidden by the collapse moves up to the collapsed item.
  if (action == TVE_COLLAPSE && s->caret && s->caret != n && IsAncestor(n, s->caret)) Select(w, s, n, TVC_UNKNOWN);
  return true;
}

void EnsureVisible(Window* w, TreeState* s, Node* n) {
  HWND hwnd = w->handle;
  const HTREEITEM handle = n->handle;
  // The parent may change the tree while it hears of each expansion, so the
  // ancestors are named by handle and looked up again each time.
  std::vector<HTREEITEM> ancestors;
  for (Node* p = n->parent; p && p != &s->root; p = p->parent) ancestors.push_back(p->handle);
  // Ancestors are expanded outermost first under TVM_EXPAND rules. If the parent refuses one, the
  // item stays hidden and RowOf below gives -1.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    Node* p = Find(s, *it);
    if (p && !(p->state & TVIS_EXPANDED)) Expand(w, s, p, TVE_EXPAND, false);
    if (!WindowOf(hwnd) || !(n = Find(s, handle))) return;
  }
  // The item is scrolled just into view, to the top if above or to the bottom row if below.
  // Example: row 30 with page 12 gives top 30 - 12 + 1 = 19.
  const int row = RowOf(s, n);
  if (row < 0) return;
  const int page = PageRows(w, s);
  if (row < s->top) ScrollTo(w, s, row);
  else if (row >= s->top + page) ScrollTo(w, s, row - page + 1);
}

// Moves the selection to `n` (NULL: none), asking the parent first.
bool Select(Window* w, TreeState* s, Node* n, UINT action) {
  // Reselecting the current item only scrolls it into view, with no notifications.
  if (n == s->caret) {
    if (n) EnsureVisible(w, s, n);
    return true;
  }
  HWND hwnd = w->handle;
  const HTREEITEM handle = n ? n->handle : nullptr;
  // A nonzero answer to TVN_SELCHANGING cancels. The target is then looked up again because the
  // parent may have deleted it.
  if (NotifyTree(w, TVN_SELCHANGINGA, TVN_SELCHANGINGW, action, s->caret, n)) return false;
  if (!WindowOf(hwnd)) return false;
  if (handle && !(n = Find(s, handle))) return false;
  Node* old = s->caret;
  // TVIS_SELECTED moves with the caret; Apply never lets a caller set it.
  if (old) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
  s->caret = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(w, s, n);
    if (!WindowOf(hwnd)) return false;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Reports the old item and the one now selected, which may differ from n if handlers moved the
  // selection meanwhile.
  NotifyTree(w, TVN_SELCHANGEDA, TVN_SELCHANGEDW, action, old, s->caret);
  return true;
}

// Removes n from its parent's list, patching first or last when it sat at an end. n keeps its
// parent and its own children.
void Unlink(Node* n) {
  (n->prev ? n->prev->next : n->parent->first) = n->next;
  (n->next ? n->next->prev : n->parent->last) = n->prev;
  n->prev = n->next = nullptr;
}

// Inserts n after `after`, or at the front when after is null. Example: siblings A, C with after =
// A give A, n, C.
void LinkAfter(Node* parent, Node* after, Node* n) {
  n->parent = parent;
  n->prev = after;
  n->next = after ? after->next : parent->first;
  (n->next ? n->next->prev : parent->last) = n;
  (after ? after->next : parent->first) = n;
}

// Deletes `n` (the root: every item) with its descendants, telling the
// parent about each one, children first.
bool Delete(Window* w, TreeState* s, Node* n) {
  HWND hwnd = w->handle;
  // The branch in the order the parent hears of it: each item after its
  // children, siblings in order.
  std::vector<HTREEITEM> doomed;
  // A generic lambda that takes itself as an argument, since a lambda cannot name itself.
  auto collect = [&](auto&& self, Node* x) -> void {
    for (Node* c = x->first; c; c = c->next) self(self, c);
    if (x != &s->root) doomed.push_back(x->handle);
  };
  collect(collect, n);
  // Where the selection goes when it is among the deleted items.
  HTREEITEM successor = nullptr;
  const bool caretGoes = s->caret && (n == &s->root || IsAncestor(n, s->caret));
  // The successor is the next sibling, else the previous one, else the parent unless it is the
  // root. Deleting everything leaves no selection.
  if (caretGoes && n != &s->root) {
    if (n->next) successor = n->next->handle;
    else if (n->prev) successor = n->prev->handle;
    else if (n->parent != &s->root) successor = n->parent->handle;
  }
  // Deletion notices go only to a live parent window, so none are sent once the parent is being
  // destroyed.
  const bool tell = w->parent && w->parent->alive;
  for (auto it = doomed.begin(); it != doomed.end() && tell; ++it) {
    Node* x = Find(s, *it);
    if (!x) continue;
    NotifyTree(w, TVN_DELETEITEMA, TVN_DELETEITEMW, 0, x, nullptr);
    if (!WindowOf(hwnd)) return false;
  }
  // Only the top of the deleted branch is unlinked; the rest goes with it.
  // The parent may have deleted some of it already while being told.
  if (n == &s->root) {
    s->root.first = s->root.last = nullptr;
  } else if (Find(s, doomed.back())) {
    // Post-order puts n last in doomed, so this checks that the parent did not already delete n
    // while being told.
    Unlink(n);
  }
  // Erasing from the map frees each node. caret and drop are cleared first so they never point at
  // freed memory.
  for (HTREEITEM h : doomed) {
    Node* x = Find(s, h);
    if (!x) continue;
    if (s->caret == x) s->caret = nullptr;
    if (s->drop == x) s->drop = nullptr;
    s->nodes.erase(h);
  }
  Refresh(w, s);
  // The successor is selected only after the map is cleaned and the rows recomputed, and only if
  // it survived.
  if (caretGoes && successor && w->parent && w->parent->alive)
    if (Node* next = Find(s, successor)) Select(w, s, next, TVC_UNKNOWN);
  return true;
}

// Copies only the fields named in the mask. A pszText of -1 marks a callback label.
template <typename Item>
void Apply(Node* n, const Item& item, bool unicode) {
  if (item.mask & TVIF_TEXT) {
    const void* text = item.pszText;
    n->textCallback = reinterpret_cast<LONG_PTR>(text) == -1;
    n->text = n->textCallback ? std::u16string() : TextIn(text, unicode);
  }
  if (item.mask & TVIF_IMAGE) n->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n->selImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) n->param = item.lParam;
  if (item.mask & TVIF_CHILDREN) n->children = item.cChildren;
  if (item.mask & TVIF_STATE) {
    // Selection and expansion are the tree's own business.
    const UINT mask = item.stateMask & ~static_cast<UINT>(TVIS_SELECTED | TVIS_EXPANDEDONCE | TVIS_FOCUSED);
    // Example: stateMask EXPANDED|SELECTED with state SELECTED clears EXPANDED and leaves SELECTED
    // as it was.
    n->state = (n->state & ~mask) | (item.state & mask);
  }
}

// TVI_FIRST inserts at the front, and TVI_LAST or null at the end. TVI_SORT inserts before the
// first sibling whose label compares greater, ignoring case; any other value must be a sibling
// under the same parent or the call returns 0.
template <typename Insert>
LRESULT InsertItem(Window* w, TreeState* s, const Insert* in, bool unicode) {
  if (!in) return 0;
  Node* parent = ParentOf(s, in->hParent);
  if (!parent) return 0;
  Node* after = nullptr;  // insert after this sibling; NULL: first
  const HTREEITEM where = in->hInsertAfter;
  auto node = std::make_unique<Node>();
  Apply(node.get(), in->item, unicode);
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (where == TVI_LAST || !where) {
    after = parent->last;
  } else if (where == TVI_SORT) {
    // Callback labels never stop the scan. Example: siblings apple, Cherry plus new banana stop at
    // Cherry, so it goes after apple.
    after = nullptr;
    for (Node* c = parent->first; c; c = c->next) {
      if (!node->textCallback && !c->textCallback &&
          CompareNoCase(c->text, node->text) > 0)
        break;
      after = c;
    }
  } else {
    after = Find(s, where);
    if (!after || after->parent != parent) return 0;
  }
  // Handles step by 0x10 from one process-wide counter, so no two items share one.
  g_nextItem += 0x10;
  node->handle = reinterpret_cast<HTREEITEM>(g_nextItem);
  Node* n = node.get();
  s->nodes.emplace(n->handle, std::move(node));
  LinkAfter(parent, after, n);
  // Rows change only if the new item can show, under the root or an expanded parent.
  if (parent == &s->root || (parent->state & TVIS_EXPANDED)) Refresh(w, s);
  else InvalidateRect(w->handle, nullptr, TRUE);  // the parent's button may appear
  return reinterpret_cast<LRESULT>(n->handle);
}

// Reads through Display, so callback fields come back already answered. cChildren is 1 whenever
// real children exist.
template <typename Item>
LRESULT GetItem(Window* w, TreeState* s, Item* item, bool unicode) {
  if (!item) return FALSE;
  Node* n = Find(s, item->hItem);
  if (!n) return FALSE;
  const Shown shown = Display(w, n, item->mask);
  if (item->mask & TVIF_TEXT) CopyLabelOut(shown.text, item->pszText, item->cchTextMax, unicode);
  if (item->mask & TVIF_IMAGE) item->iImage = shown.image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = shown.selImage;
  if (item->mask & TVIF_PARAM) item->lParam = n->param;
  // Only the bits the caller names in stateMask are reported.
  if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
  if (item->mask & TVIF_CHILDREN) item->cChildren = n->first ? 1 : shown.children;
  return TRUE;
}

template <typename Item>
LRESULT SetItem(Window* w, TreeState* s, const Item* item, bool unicode) {
  if (!item) return FALSE;
  Node* n = Find(s, item->hItem);
  if (!n) return FALSE;
  // Selection, focus and EXPANDEDONCE bits are filtered out by Apply, but TVIS_EXPANDED can change
  // here.
  Apply(n, *item, unicode);
  // TVIS_EXPANDED may have changed which rows show.
  Refresh(w, s);
  return TRUE;
}

// ---- Hit testing ------------------------------------------------------------------------------

Node* HitTest(Window* w, TreeState* s, POINT pt, UINT* flags) {
  // Outside the rows area, the edges crossed are reported with no item. Inside, the row is
  // derived; example: top 5, area top 2, height 16 and y 40 give row 5 + 38 / 16 = 7.
  const RECT a = RowsArea(w);
  UINT f = 0;
  if (pt.y < a.top) f |= TVHT_ABOVE;
  if (pt.y >= a.bottom) f |= TVHT_BELOW;
  if (pt.x < a.left) f |= TVHT_TOLEFT;
  if (pt.x >= a.right) f |= TVHT_TORIGHT;
  if (f) {
    *flags = f;
    return nullptr;
  }
  const auto& rows = Rows(s);
  const int row = s->top + (pt.y - a.top) / RowHeight(w, s);
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node* n = rows[static_cast<std::size_t>(row)];
  MeasureDc m(w);
  const RowBoxes b = Boxes(w, s, n, row, m.dc);
  const int left = b.image.left;
  // The last indent width before the picture is the button column, when the item shows a button.
  // Anything further left is indent.
  if (pt.x < left - s->indent) f = TVHT_ONITEMINDENT;
  else if (pt.x < left)
    f = (w->style & TVS_HASBUTTONS) && (n->parent != &s->root || RootColumn(w)) && HasChildren(w, n)
            ? TVHT_ONITEMBUTTON
            : TVHT_ONITEMINDENT;
  else if (pt.x < b.image.right) f = TVHT_ONITEMICON;
  else if (pt.x < b.text.right) f = TVHT_ONITEMLABEL;
  else f = TVHT_ONITEMRIGHT;
  *flags = f;
  return n;
}

// ---- Painting ---------------------------------------------------------------------------------

// One dot of the tree's lines on every other pixel, so lines meet in step.
void Dots(HDC hdc, int x0, int y0, int x1, int y1, COLORREF color) {
  // The (x + y) parity makes a checkerboard, so vertical and horizontal lines that meet share
  // their dots.
  if (x0 == x1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      if (((x0 + y) & 1) == 0) SetPixel(hdc, x0, y, color);
  } else {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
      if (((x + y0) & 1) == 0) SetPixel(hdc, x, y0, color);
  }
}

// Draws the lines, the button, the picture and the label, in that order.
void PaintRow(Window* w, TreeState* s, HDC hdc, Node* n, int row) {
  const RowBoxes b = Boxes(w, s, n, row, hdc);
  const int mid = (b.line.top + b.line.bottom) / 2;
  const bool column = n->parent != &s->root || RootColumn(w);
  const COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
  if (w->style & TVS_HASLINES) {
    // Lines of the ancestors whose lists go on below this row.
    int x = b.image.left - s->indent - s->indent / 2;
    for (Node* p = n->parent; p && p != &s->root; p = p->parent, x -= s->indent)
      if (p->next && (p->parent != &s->root || RootColumn(w))) Dots(hdc, x, b.line.top, x, b.line.bottom - 1, lineColor);
    if (column) {
      const int cx = b.image.left - s->indent / 2;
      // The connector reaches up unless this is the first top-level item, and down only if a
      // sibling follows. A stub then runs right to the picture.
      const bool above = n->prev || n->parent != &s->root;
      Dots(hdc, cx, above ? b.line.top : mid, cx, n->next ? b.line.bottom - 1 : mid, lineColor);
      Dots(hdc, cx, mid, b.image.left - 1, mid, lineColor);
    }
  }
  if ((w->style & TVS_HASBUTTONS) && column && HasChildren(w, n)) {
    const int cx = b.image.left - s->indent / 2;
    // A 9x9 box centred on the connector. The horizontal bar is the minus; adding the vertical bar
    // when collapsed makes a plus.
    RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
    FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT minus{cx - 2, mid, cx + 3, mid + 1};
    FillRect(hdc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (!(n->state & TVIS_EXPANDED)) {
      RECT plus{cx, mid - 2, cx + 1, mid + 3};
      FillRect(hdc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  const bool selected = n == s->caret || n == s->drop || (n->state & TVIS_DROPHILITED);
  // Asking for callback values may destroy the window, so it is checked before any drawing.
  const Shown shown = Display(w, n, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE);
  if (!WindowOf(w->handle)) return;
  if (s->images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    // The selected image is used for the caret item only.
    const int index = n == s->caret ? shown.selImage : shown.image;
    if (index >= 0 && index < ImageList_GetImageCount(s->images))
      ImageList_Draw(s->images, index, hdc, b.image.left, b.line.top + (b.line.bottom - b.line.top - cy) / 2,
                     ILD_TRANSPARENT);
  }
  COLORREF textColor = s->fg != CLR_NONE ? s->fg : GetSysColor(COLOR_WINDOWTEXT);
  const bool active = s->focused || n == s->drop || (n->state & TVIS_DROPHILITED);
  // Highlighted in the highlight colour when focused or a drop target. Without focus, only
  // TVS_SHOWSELALWAYS shows the selection, in button-face grey.
  if (selected && (active || (w->style & TVS_SHOWSELALWAYS))) {
    FillRect(hdc, &b.text, GetSysColorBrush(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (active) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  SetTextColor(hdc, textColor);
  RECT text{b.text.left + 2, b.text.top, b.text.right - 2, b.text.bottom};
  DrawLabel(hdc, text, shown.text, DT_LEFT);
  if (n == s->caret && s->focused) DrawFocusRect(hdc, &b.text);
}

void Paint(Window* w, TreeState* s, HDC hdc) {
  RECT client = ClientRect(w);
  HBRUSH bk = s->bk != CLR_NONE ? CreateSolidBrush(s->bk) : nullptr;
  FillRect(hdc, &client, bk ? bk : GetSysColorBrush(COLOR_WINDOW));
  if (bk) DeleteObject(bk);
  if (Bordered(w)) DrawEdge(hdc, &client, EDGE_SUNKEN, BF_RECT);
  RECT a = RowsArea(w);
  if (HasBar(w)) DrawBar(hdc, RECT{a.right, a.top, a.right + kBarWidth, a.bottom}, w->vscroll);
  // Rows are clipped to their area, so a partial last row never draws over the border or the
  // scroll bar.
  IntersectClipRect(hdc, a.left, a.top, a.right, a.bottom);
  SelectObject(hdc, FontOf(w));
  SetBkMode(hdc, TRANSPARENT);
  const int h = RowHeight(w, s);
  HWND hwnd = w->handle;
  // Callbacks may change the tree while it paints; take the rows first.
  const std::vector<Node*> rows = Rows(s);
  const unsigned shape = s->shape;
  for (int row = s->top; row < static_cast<int>(rows.size()); ++row) {
    if (a.top + (row - s->top) * h >= a.bottom) break;
    PaintRow(w, s, hdc, rows[static_cast<std::size_t>(row)], row);
    // Stops when a callback destroyed the window or changed the shape. Refresh has already
    // invalidated everything, so a later paint redraws it.
    if (!WindowOf(hwnd) || s->shape != shape) break;
  }
}

// ---- Input ---------------------------------------------------------------------------------------

void KeyDown(Window* w, TreeState* s, WPARAM vk) {
  HWND hwnd = w->handle;
  NMTVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  // The answer to TVN_KEYDOWN is not used; only the window's survival is checked.
  Notify(w, &nm.hdr, TVN_KEYDOWN);
  if (!WindowOf(hwnd)) return;
  // The rows are copied because Select can rebuild them.
  const auto rows = Rows(s);
  if (rows.empty()) return;
  Node* n = s->caret;
  const int row = n ? RowOf(s, n) : -1;
  const int last = static_cast<int>(rows.size()) - 1;
  // Targets are clamped to the list. Example: with no caret, VK_DOWN goes to row 0.
  auto go = [&](int r) { Select(w, s, rows[static_cast<std::size_t>(std::clamp(r, 0, last))], TVC_BYKEYBOARD); };
  switch (vk) {
    case VK_UP: go(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(last); break;
    case VK_PRIOR: go(row - PageRows(w, s) + 1); break;
    case VK_NEXT: go(row + PageRows(w, s) - 1); break;
    // Collapses an expanded item; otherwise moves the selection to its parent.
    case VK_LEFT:
      if (!n) break;
      if (n->state & TVIS_EXPANDED) Expand(w, s, n, TVE_COLLAPSE, true);
      else if (n->parent != &s->root) Select(w, s, n->parent, TVC_BYKEYBOARD);
      break;
    // Expands a collapsed item that has children; otherwise moves to its first child.
    case VK_RIGHT:
      if (!n || !HasChildren(w, n)) break;
      if (!(n->state & TVIS_EXPANDED)) Expand(w, s, n, TVE_EXPAND, true);
      else if (n->first) Select(w, s, n->first, TVC_BYKEYBOARD);
      break;
    case VK_ADD:
    case VK_MULTIPLY:
      if (n) Expand(w, s, n, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (n) Expand(w, s, n, TVE_COLLAPSE, true);
      break;
    case VK_RETURN: NotifyPlain(w, NM_RETURN); break;
    default: break;
  }
}

// Typing a character selects the next shown item whose label starts with
// it, going round to the top.
void TypeAhead(Window* w, TreeState* s, char16_t ch) {
  // Control characters are ignored.
  if (ch < u' ') return;
  const auto rows = Rows(s);
  const int n = static_cast<int>(rows.size());
  const int from = s->caret ? RowOf(s, s->caret) : -1;
  for (int k = 1; k <= n; ++k) {
    // The search starts after the caret and wraps around. With no caret, it starts at row 0.
    Node* x = rows[static_cast<std::size_t>((from + k + n) % n)];
    const HTREEITEM h = x->handle;
    const Shown shown = Display(w, x, TVIF_TEXT);
    if (!WindowOf(w->handle)) return;
    if (!(x = Find(s, h))) return;
    if (StartsWith(shown.text, ch)) {
      Select(w, s, x, TVC_BYKEYBOARD);
      return;
    }
  }
}

RECT BarArea(Window* w) {
  const RECT a = RowsArea(w);
  return RECT{a.right, a.top, a.right + kBarWidth, a.bottom};
}

// True when the press landed on the scroll bar and was handled there.
bool BarClick(Window* w, TreeState* s, POINT pt) {
  return PressOnBar(w, BarArea(w), pt, &s->drag, [w, s](int top) { ScrollTo(w, s, top); });
}

// The mouse moves or lets go while the thumb is dragged.
void DragThumb(Window* w, TreeState* s, LPARAM lp, bool release) {
  FollowThumb(BarArea(w), w->vscroll, lp, release, &s->drag, [w, s](int top) { ScrollTo(w, s, top); });
}

void ButtonDown(Window* w, TreeState* s, LPARAM lp, bool right) {
  HWND hwnd = w->handle;
  // Taking focus may notify and even destroy the window, hence the check that follows.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!WindowOf(hwnd)) return;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (BarClick(w, s, pt)) return;
  UINT flags = 0;
  Node* n = HitTest(w, s, pt, &flags);
  const HTREEITEM handle = n ? n->handle : nullptr;
  if (right) {
    if (NotifyPlain(w, NM_RCLICK) || !WindowOf(hwnd)) return;
    POINT screen = pt;
    ClientToScreen(hwnd, &screen);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    return;
  }
  // A press on the button toggles the item without NM_CLICK and without selecting it.
  if (flags & TVHT_ONITEMBUTTON) {
    if (Node* again = Find(s, handle)) Expand(w, s, again, TVE_TOGGLE, true);
    return;
  }
  // Unless the click is handled, it selects an item hit on its icon, label or state icon, or to
  // the right of it.
  if (NotifyPlain(w, NM_CLICK) || !WindowOf(hwnd)) return;
  if (handle && (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)))
    if (Node* again = Find(s, handle)) Select(w, s, again, TVC_BYMOUSE);
}

void DoubleClick(Window* w, TreeState* s, LPARAM lp) {
  HWND hwnd = w->handle;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (BarClick(w, s, pt)) return;
  UINT flags = 0;
  Node* n = HitTest(w, s, pt, &flags);
  const HTREEITEM handle = n ? n->handle : nullptr;
  if (flags & TVHT_ONITEMBUTTON) {
    if (Node* again = Find(s, handle)) Expand(w, s, again, TVE_TOGGLE, true);
    return;
  }
  if (NotifyPlain(w, NM_DBLCLK) || !WindowOf(hwnd)) return;
  // Unhandled, a double click on an item opens or closes it.
  if (handle && (flags & TVHT_ONITEM))
    if (Node* again = Find(s, handle)) Expand(w, s, again, TVE_TOGGLE, true);
}

// Visible means present in the rows list, not necessarily scrolled onto the screen.
LRESULT NextItem(TreeState* s, WPARAM code, HTREEITEM h) {
  Node* n = Find(s, h);
  auto out = [](Node* x) { return reinterpret_cast<LRESULT>(x ? x->handle : nullptr); };
  const auto& rows = Rows(s);
  switch (code) {
    case TVGN_ROOT: return out(s->root.first);
    case TVGN_CARET: return out(s->caret);
    case TVGN_DROPHILITE: return out(s->drop);
    case TVGN_FIRSTVISIBLE:
      return out(s->top < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(s->top)] : nullptr);
    case TVGN_LASTVISIBLE: return out(rows.empty() ? nullptr : rows.back());
    case TVGN_CHILD:
      // Null or TVI_ROOT gives the first top-level item.
      if (!h || h == TVI_ROOT) return out(s->root.first);
      return out(n ? n->first : nullptr);
    case TVGN_NEXT: return out(n ? n->next : nullptr);
    case TVGN_PREVIOUS: return out(n ? n->prev : nullptr);
    case TVGN_PARENT: return out(n && n->parent != &s->root ? n->parent : nullptr);
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const int row = n ? RowOf(s, n) : -1;
      if (row < 0) return 0;
      const int other = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return out(other >= 0 && other < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(other)] : nullptr);
    }
    default: return 0;
  }
}

// A stable sort by label, ignoring case, followed by relinking in the new order. Callback labels
// sort by their empty stored text.
void SortChildren(Node* parent, bool recurse) {
  std::vector<Node*> kids;
  for (Node* c = parent->first; c; c = c->next) kids.push_back(c);
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Node* a, const Node* b) { return CompareNoCase(a->text, b->text) < 0; });
  parent->first = parent->last = nullptr;
  for (Node* c : kids) LinkAfter(parent, parent->last, c);
  if (recurse)
    for (Node* c : kids) SortChildren(c, true);
}

}  // namespace

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  TreeState* s = StateOf<TreeState>(w);
  switch (msg) {
    case TVM_INSERTITEMW: return InsertItem(w, s, reinterpret_cast<const TVINSERTSTRUCTW*>(lp), true);
    case TVM_INSERTITEMA: return InsertItem(w, s, reinterpret_cast<const TVINSERTSTRUCTA*>(lp), false);
    case TVM_DELETEITEM: {
      const auto h = reinterpret_cast<HTREEITEM>(lp);
      // Null or TVI_ROOT deletes every item.
      Node* n = !h || h == TVI_ROOT ? &s->root : Find(s, h);
      return n && Delete(w, s, n) ? TRUE : FALSE;
    }
    case TVM_EXPAND: return Expand(w, s, Find(s, reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp), false);
    case TVM_GETITEMW: return GetItem(w, s, reinterpret_cast<TVITEMW*>(lp), true);
    case TVM_GETITEMA: return GetItem(w, s, reinterpret_cast<TVITEMA*>(lp), false);
    case TVM_SETITEMW: return SetItem(w, s, reinterpret_cast<const TVITEMW*>(lp), true);
    case TVM_SETITEMA: return SetItem(w, s, reinterpret_cast<const TVITEMA*>(lp), false);
    case TVM_GETNEXTITEM: return NextItem(s, wp, reinterpret_cast<HTREEITEM>(lp));
    case TVM_SELECTITEM: {
      const auto h = reinterpret_cast<HTREEITEM>(lp);
      Node* n = Find(s, h);
      // A non-null handle must exist. Null is allowed, and for TVGN_CARET it clears the selection.
      if (h && !n) return FALSE;
      switch (wp) {
        case TVGN_CARET: return Select(w, s, n, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          // The drop highlight changes without any notification.
          s->drop = n;
          InvalidateRect(hwnd, nullptr, TRUE);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (!n) return FALSE;
          EnsureVisible(w, s, n);
          // Ancestors are expanded first, then the item becomes the top row.
          if (WindowOf(hwnd) && (n = Find(s, h))) ScrollTo(w, s, RowOf(s, n));
          return TRUE;
        default: return FALSE;
      }
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->nodes.size());
    case TVM_GETVISIBLECOUNT: return PageRows(w, s);
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT:
      s->indent = std::clamp(static_cast<int>(wp), 8, 256);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TVM_GETITEMHEIGHT: return RowHeight(w, s);
    case TVM_SETITEMHEIGHT: {
      const int old = RowHeight(w, s);
      // The height is the signed low word. Zero or less returns to automatic, and the value is
      // capped at 1024. The height in effect before is returned.
      const int h = static_cast<int>(static_cast<short>(LOWORD(wp)));
      s->itemHeight = h > 0 ? std::min(h, 1024) : 0;
      Refresh(w, s);
      return old;
    }
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? s->stateImages : s->images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wp == TVSIL_STATE ? s->stateImages : s->images;
      // Codes other than normal and state change nothing. Otherwise the previous list is returned.
      if (wp != TVSIL_NORMAL && wp != TVSIL_STATE) return 0;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      Refresh(w, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = Find(s, reinterpret_cast<HTREEITEM>(lp));
      if (!n) return FALSE;
      EnsureVisible(w, s, n);
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!info) return 0;
      Node* n = HitTest(w, s, info->pt, &info->flags);
      info->hItem = n ? n->handle : nullptr;
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lp);
      if (!rect) return FALSE;
      // On the way in the rectangle holds the item's handle.
      HTREEITEM h;
      std::memcpy(&h, rect, sizeof h);
      Node* n = Find(s, h);
      const int row = n ? RowOf(s, n) : -1;
      if (row < 0) return FALSE;
      MeasureDc m(w);
      // A nonzero wp gives the label's box; zero gives the whole row.
      const RowBoxes b = Boxes(w, s, n, row, m.dc);
      *rect = wp ? b.text : b.line;
      return TRUE;
    }
    case TVM_SORTCHILDREN: {
      Node* n = ParentOf(s, reinterpret_cast<HTREEITEM>(lp));
      if (!n) return FALSE;
      SortChildren(n, wp != 0);
      Refresh(w, s);
      return TRUE;
    }
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
      COLORREF& slot = msg == TVM_SETBKCOLOR ? s->bk : s->fg;
      const COLORREF old = slot;
      slot = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      // Returns the old colour, where CLR_NONE means the system default.
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(s->bk));
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<LONG>(s->fg));
    case WM_SIZE:
    case WM_SETFONT:
      // The default handling stores the font first, so RowHeight measures the new one.
      if (msg == WM_SETFONT) DefWindowProcW(hwnd, msg, wp, lp);
      Refresh(w, s);
      return 0;
    case WM_VSCROLL: {
      const int code = LOWORD(wp);
      // Thumb codes carry the 16-bit position in the high word.
      if (code != SB_ENDSCROLL) ScrollTo(w, s, ScrollRequest(w->vscroll, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? static_cast<int>(HIWORD(wp)) : 0));
      return 0;
    }
    case WM_MOUSEWHEEL: ScrollTo(w, s, WheelRequest(w->vscroll, wp)); return 0;
    case WM_MOUSEMOVE: DragThumb(w, s, lp, false); return 0;
    case WM_LBUTTONUP: DragThumb(w, s, lp, true); return 0;
    case WM_LBUTTONDOWN: ButtonDown(w, s, lp, false); return 0;
    // The right button acts on release, so the press itself is swallowed.
    case WM_RBUTTONDOWN: return 0;
    case WM_RBUTTONUP: ButtonDown(w, s, lp, true); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(w, s, lp); return 0;
    case WM_KEYDOWN: KeyDown(w, s, wp); return 0;
    case WM_CHAR: TypeAhead(w, s, static_cast<char16_t>(wp)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyPlain(w, s->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_DESTROY:
      // Deletes every item so the parent hears TVN_DELETEITEM for each while it still lives.
      if (!s->nodes.empty()) Delete(w, s, &s->root);
      return 0;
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
