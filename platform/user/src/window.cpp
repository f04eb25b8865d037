// The window table: creating and destroying windows, parents, children and
// owners, and finding windows.
//
// Handles are looked up in the table on every use, so a stale handle is
// refused rather than followed. A destroyed window leaves the table at
// once, but its memory is kept until no window procedure is running, so a
// control that destroys its own dialog from a notification returns safely.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "menu_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// Owns every live window, keyed by its handle. WindowOf looks only here, so a handle that is gone
// from this map is refused. The map is created on first use and never deleted.
std::unordered_map<HWND, std::unique_ptr<Window>>& Table() {
  static auto* table = new std::unordered_map<HWND, std::unique_ptr<Window>>;
  return *table;
}
// Holds handles in creation order. Every handle here is also in Table, because Unlink removes a
// window from both at once. That is why the loops over Order call WindowOf(h)->parent without a
// null check.
std::vector<HWND>& Order() {
  static auto* order = new std::vector<HWND>;
  return *order;
}
// Holds windows that have left the table but whose memory is still needed. A raw Window* held by a
// running procedure or by DestroyTree stays valid until CollectGarbage clears this.
std::vector<std::unique_ptr<Window>>& Graveyard() {
  static auto* graveyard = new std::vector<std::unique_ptr<Window>>;
  return *graveyard;
}
// Each new window takes this value, and it then grows by 4. It is only ever increased, so a handle
// is not handed out twice.
ULONG_PTR g_nextHandle = 0x10010;

// CW_USEDEFAULT places a top-level window at the screen's corner with a
// fixed size.
void DefaultPlacement(int* x, int* y, int* width, int* height) {
  // Example: x == CW_USEDEFAULT gives (0, 0) whatever y is; width == CW_USEDEFAULT gives 640 by
  // 480 whatever height is.
  if (*x == CW_USEDEFAULT) *x = *y = 0;
  if (*width == CW_USEDEFAULT) {
    *width = 640;
    *height = 480;
  }
}

// The window is removed from its parent's children and from Order first. Its ownership then moves
// to the graveyard before the table entry is erased, so the object outlives its handle.
void Unlink(Window* w) {
  if (w->parent) {
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  }
  auto& order = Order();
  order.erase(std::remove(order.begin(), order.end(), w->handle), order.end());
  auto it = Table().find(w->handle);
  if (it != Table().end()) {
    Graveyard().push_back(std::move(it->second));
    Table().erase(it);
  }
}

void DestroyTree(Window* w) {
  // The alive flag stops re-entry. A procedure that calls DestroyWindow on itself during
  // WM_DESTROY finds alive false and returns at once.
  if (!w->alive) return;
  w->alive = false;
  // Owned top-level windows go first.
  for (HWND h : AllWindows()) {
    Window* o = WindowOf(h);
    if (o && o->owner == w->handle && o->alive) DestroyWindow(h);
  }
  // WM_DESTROY reaches the window before its children go, and WM_NCDESTROY arrives after them. The
  // window is still in the table for both sends.
  Send(w->handle, WM_DESTROY, 0, 0, true);
  // The children are copied, because each child's Unlink erases it from w->children while this
  // loop runs.
  const std::vector<Window*> children = w->children;
  for (Window* c : children) DestroyTree(c);
  // Per-window state elsewhere is dropped before Unlink takes the handle out of the table.
  DropTimersOf(w->handle);
  ForgetFocus(w);
  ForgetWindowInput(w->handle);
  ForgetClipboardWindow(w->handle);
  Send(w->handle, WM_NCDESTROY, 0, 0, true);
  DisplayDestroyed(w);
  DropBacking(w);
  Unlink(w);
}

}  // namespace

// This is nonzero while window procedures run. CollectGarbage frees nothing until it is back to
// zero.
int g_procDepth = 0;

// Frees destroyed windows once no window procedure is running.
void CollectGarbage() {
  if (g_procDepth == 0) Graveyard().clear();
}

Window* WindowOf(HWND hwnd) {
  auto it = Table().find(hwnd);
  return it == Table().end() ? nullptr : it->second.get();
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> tops, rest;
  // Top-level windows come first, then child windows, each group in creation order. Example: A
  // (top), B (child of A), C (top) gives A, C, B.
  for (HWND h : Order()) (WindowOf(h)->parent ? rest : tops).push_back(h);
  tops.insert(tops.end(), rest.begin(), rest.end());
  return tops;
}

Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// The offset of the window's client area: children sit below the
// top-level window's menu bar.
POINT OffsetInTopLevel(Window* w) {
  // Adds the rect origin of the window and of each ancestor below the top level; the top level's
  // own origin is not added. Example: a child at (10, 20) directly under a top level with a
  // 20-pixel menu bar gives (10, 40).
  POINT p{0, 0};
  while (w && w->parent) {
    p.x += w->rect.left;
    p.y += w->rect.top;
    w = w->parent;
  }
  if (w) p.y += MenuBarHeight(w);
  return p;
}

HWND CreateWindowInternal(DWORD exStyle, WndClass* cls, std::u16string name, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          bool callerUnicode, const void* callerName, const void* callerClass) {
  Window* parentWindow = nullptr;
  // HWND_MESSAGE counts as no parent, so such a window is created as a top level with no owner.
  if (parent && parent != HWND_MESSAGE) {
    parentWindow = WindowOf(parent);
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if ((style & WS_CHILD) && !parentWindow) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  w->handle = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  w->cls = cls;
  w->thread = GetCurrentThreadId();
  w->proc = cls->proc;
  w->unicode = cls->unicode;
  w->style = style;
  w->exStyle = exStyle;
  w->instance = instance;
  // The extra bytes are sized by the class and zero-filled. GetLong and SetLong check their
  // indexes against this size.
  w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
  // For a child, the menu argument is its control id. For a top level, the owner is the top level
  // of the given window, not the window itself.
  if (style & WS_CHILD) {
    w->parent = parentWindow;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    w->owner = parentWindow ? TopLevelOf(parentWindow)->handle : nullptr;
    w->menu = menu;
    DefaultPlacement(&x, &y, &width, &height);
  }
  // A child is not given DefaultPlacement, so CW_USEDEFAULT gives it origin 0 and size 0.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  // Negative sizes are clamped to zero. Example: x=10, y=5, width=-3, height=20 gives RECT{10, 5,
  // 10, 25}.
  w->rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
  HWND handle = w->handle;
  Window* raw = w.get();
  // The window is linked into the table, the order and its parent before any message is sent, so
  // its procedure can use the handle during WM_NCCREATE.
  Table().emplace(handle, std::move(w));
  Order().push_back(handle);
  if (raw->parent) raw->parent->children.push_back(raw);

  raw->text = std::move(name);

  // The creation messages carry the caller's own texts; the window text is
  // already set from them.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                   static_cast<LPCWSTR>(callerName), static_cast<LPCWSTR>(callerClass), exStyle};
  // Both structures are built from the adjusted position and size, but only the one matching the
  // caller's character set is passed.
  CREATESTRUCTA csa{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    static_cast<LPCSTR>(callerName), static_cast<LPCSTR>(callerClass), exStyle};
  const LPARAM lp = callerUnicode ? reinterpret_cast<LPARAM>(&cs) : reinterpret_cast<LPARAM>(&csa);
  // Creation fails if WM_NCCREATE answers 0 or the procedure destroyed the window. A window still
  // alive is destroyed first.
  if (!Send(handle, WM_NCCREATE, 0, lp, callerUnicode) || !WindowOf(handle)) {
    if (WindowOf(handle)) DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A WM_CREATE answer of -1 aborts creation in the same way.
  if (Send(handle, WM_CREATE, 0, lp, callerUnicode) == -1 || !WindowOf(handle)) {
    if (WindowOf(handle)) DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Window* created = WindowOf(handle);
  // A window created visible has everything to paint, as a shown one does.
  if (created->style & WS_VISIBLE) {
    // The whole window is invalidated with erase before the display is told it is shown.
    InvalidateRect(handle, nullptr, TRUE);
    DisplayShown(created, true);
  }
  const RECT client = ClientRect(created);
  // The client width and height come from ClientRect, not from the rect passed in.
  Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom), true);
  // Each later send first checks that the window still exists, because a procedure may destroy it
  // in answer to the previous message.
  if (WindowOf(handle)) Send(handle, WM_MOVE, 0, MAKELPARAM(x, y), true);
  // The low word of wParam is WM_CREATE and the high word is the control id truncated to 16 bits.
  if (parentWindow && WindowOf(parent) && !(exStyle & WS_EX_NOPARENTNOTIFY) && (style & WS_CHILD))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menu))),
         reinterpret_cast<LPARAM>(handle), true);
  // A window destroyed during the closing messages yields null without an error being set.
  return WindowOf(handle) ? handle : nullptr;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WndClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // An integer-resource name gives empty text. The raw pointer still reaches the creation
  // structure as callerName.
  std::u16string name = windowName && !IS_INTRESOURCE(windowName) ? std::u16string(windowName) : std::u16string();
  HWND h = CreateWindowInternal(exStyle, cls, name, style, x, y, width, height, parent, menu, instance, param, true,
                                windowName, className);
  // Runs at the end of the public call, so windows destroyed during creation are freed once no
  // procedure is running.
  CollectGarbage();
  return h;
}

extern "C" HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::u16string wideClass;
  LPCWSTR cn = reinterpret_cast<LPCWSTR>(className);
  // A class atom passes through as its pointer. A text is widened into wideClass, which stays
  // alive through FindClass.
  if (className && !IS_INTRESOURCE(className)) {
    wideClass = Widen(className);
    cn = wideClass.c_str();
  }
  WndClass* cls = FindClass(cn);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  std::u16string name = windowName && !IS_INTRESOURCE(windowName) ? Widen(windowName) : std::u16string();
  HWND h = CreateWindowInternal(exStyle, cls, name, style, x, y, width, height, parent, menu, instance, param,
                                false, windowName, className);
  CollectGarbage();
  return h;
}

extern "C" BOOL DestroyWindow(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!w->alive) return TRUE;
  // The parent handle, the notify choice and the id are read before DestroyTree, which unlinks the
  // window from its parent.
  HWND parent = w->parent ? w->parent->handle : nullptr;
  const bool notify = w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
  const LONG_PTR id = w->id;
  // The parent repaints the area the child covered.
  if (w->parent) InvalidateRect(parent, &w->rect, TRUE);
  DestroyTree(w);
  // The parent is notified only after the whole tree is gone, and only if the parent itself still
  // exists.
  if (notify && WindowOf(parent))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(hwnd),
         true);
  CollectGarbage();
  return TRUE;
}

extern "C" BOOL IsWindow(HWND hwnd) { return WindowOf(hwnd) ? TRUE : FALSE; }

extern "C" BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = WindowOf(hwnd);
  // Walks the ancestors of hwnd, so a match at any depth counts. A window is not its own child,
  // and a stale hwnd gives FALSE.
  for (Window* p = w ? w->parent : nullptr; p; p = p->parent)
    if (p->handle == parent) return TRUE;
  return FALSE;
}

// The parent of a child window, or the owner of a top-level one.
extern "C" HWND GetParent(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  return w->parent ? w->parent->handle : w->owner;
}

extern "C" HWND SetParent(HWND child, HWND parent) {
  Window* w = WindowOf(child);
  Window* p = WindowOf(parent);
  // A null parent makes the window top level. The answer is null both on failure and when the
  // window had no parent before.
  if (!w || (parent && !p)) return nullptr;
  // Example: asking for A to be reparented under its grandchild C walks up from C, reaches A and
  // refuses. The walk starts at p itself, so asking for A under A is refused too.
  for (Window* a = p; a; a = a->parent)
    if (a == w) return nullptr;  // a window cannot become its own descendant
  HWND old = w->parent ? w->parent->handle : nullptr;
  if (w->parent) {
    auto& s = w->parent->children;
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
  }
  w->parent = p;
  if (p) {
    // The window joins the end of the new parent's children. Its place in Order does not change.
    p->children.push_back(w);
    w->style |= WS_CHILD;
    DropBacking(w);
  } else {
    w->style &= ~static_cast<DWORD>(WS_CHILD);
  }
  return old;
}

extern "C" HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = TopLevelOf(w);
      while (r->owner && WindowOf(r->owner)) r = TopLevelOf(WindowOf(r->owner));
      return r->handle;
    }
    default: return nullptr;
  }
}

extern "C" HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  // The first child is the one linked earliest.
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (relation == GW_OWNER) return w->owner;
  // Siblings are the parent's children in link order, or the top-level windows in creation order.
  std::vector<HWND> siblings;
  if (w->parent) {
    for (Window* c : w->parent->children) siblings.push_back(c->handle);
  } else {
    for (HWND h : Order())
      if (!WindowOf(h)->parent) siblings.push_back(h);
  }
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    // The list always contains hwnd itself, so it is never empty and the iterator is valid.
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // At either end there is no next or previous sibling, and the answer is null.
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

extern "C" HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) {
    // With a null handle, the answer is the earliest-created top-level window.
    for (HWND h : Order())
      if (!WindowOf(h)->parent) return h;
    return nullptr;
  }
  return GetWindow(hwnd, GW_CHILD);
}

extern "C" HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

// Visits every descendant, depth first; stops when `proc` answers FALSE.
extern "C" BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  Window* p = WindowOf(parent);
  if (!p || !proc) return FALSE;
  std::vector<HWND> all;
  // The whole tree is captured first, in depth-first pre-order. Children are pushed reversed so
  // the first child pops first. Example: P has [A, B] and A has [C], which visits A, C, B.
  std::vector<Window*> stack(p->children.rbegin(), p->children.rend());
  while (!stack.empty()) {
    Window* w = stack.back();
    stack.pop_back();
    all.push_back(w->handle);
    stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
  }
  for (HWND h : all)
    if (WindowOf(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

extern "C" BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  // The top levels are taken as a snapshot first, so callbacks that create or destroy windows do
  // not disturb the loop.
  for (HWND h : Order())
    if (!WindowOf(h)->parent) tops.push_back(h);
  for (HWND h : tops)
    if (WindowOf(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

extern "C" HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  // A null class matches any class, while an unknown class matches nothing. A null name matches
  // any text. Only top-level windows count, and the earliest-created match wins.
  WndClass* cls = className ? FindClass(className) : nullptr;
  if (className && !cls) return nullptr;
  for (HWND h : Order()) {
    Window* w = WindowOf(h);
    if (w->parent) continue;
    if (cls && w->cls != cls) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

extern "C" HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  std::u16string cn, wn;
  LPCWSTR c = reinterpret_cast<LPCWSTR>(className);
  // A class atom passes through as its pointer. Texts are widened into locals that live until
  // FindWindowW returns.
  if (className && !IS_INTRESOURCE(className)) {
    cn = Widen(className);
    c = cn.c_str();
  }
  if (windowName) wn = Widen(windowName);
  return FindWindowW(c, windowName ? wn.c_str() : nullptr);
}

// The table holds no desktop window, so the answer is null.
extern "C" HWND GetDesktopWindow(void) { return nullptr; }
