// Window state: text, window data, properties, enabled and visible state,
// focus and activation.
#include <cstring>

#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// These hold the focus, active and capture handles. They can go stale, so each getter checks
// WindowOf, and ForgetFocus clears them when a window is destroyed.
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;

// Dialog windows keep their three data slots in the first bytes of the
// window data.
bool DialogSlot(Window* w, int index, LONG_PTR** slot) {
  // Only dialog windows have these slots. They are stored in Window fields, so they never touch
  // the extra bytes.
  if (!w->isDialog) return false;
  switch (index) {
    case DWLP_MSGRESULT: *slot = &w->msgResult; return true;
    case DWLP_USER: *slot = &w->dlgUser; return true;
    default: return false;
  }
}

// Fixed indexes are checked first, then the dialog slots and the dialog procedure, then a
// bounds-checked read from the extra bytes. The size picks a 4-byte read or a pointer-sized one.
LONG_PTR GetLong(HWND hwnd, int index, std::size_t size) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->handle : w->owner);
    // The id of a child window, or the menu handle of a top-level one.
    case GWLP_ID: return w->parent ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  LONG_PTR* slot = nullptr;
  if (DialogSlot(w, index, &slot)) return *slot;
  if (w->isDialog && index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlgProc);
  // Example: with 8 extra bytes, index 4 with size 4 reads bytes 4 to 7. Index 6 with size 4 needs
  // up to byte 10, so it fails with ERROR_INVALID_INDEX and answers 0.
  if (index < 0 || static_cast<std::size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (size == sizeof(LONG)) {
    LONG v;
    // memcpy is used because the byte vector gives no alignment for a LONG.
    std::memcpy(&v, &w->extra[static_cast<std::size_t>(index)], sizeof v);
    return v;
  }
  LONG_PTR v;
  std::memcpy(&v, &w->extra[static_cast<std::size_t>(index)], sizeof v);
  return v;
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, std::size_t size, bool unicode) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The old value is read first and returned by every successful branch. For a bad extra index,
  // GetLong has already set ERROR_INVALID_INDEX.
  const LONG_PTR old = GetLong(hwnd, index, size);
  switch (index) {
    case GWLP_WNDPROC:
      // Subclassing: the new procedure speaks the caller's character set.
      w->proc = reinterpret_cast<WNDPROC>(value);
      // The A or W entry point decides how messages are later translated for this procedure.
      w->unicode = unicode;
      return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      // A child window ignores this set, and its parent stays the same.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      if (w->parent) w->id = value;
      else w->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
      // The whole style word is replaced and the window is repainted.
      w->style = static_cast<DWORD>(value);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
    default: break;
  }
  LONG_PTR* slot = nullptr;
  if (DialogSlot(w, index, &slot)) {
    *slot = value;
    return old;
  }
  if (w->isDialog && index == DWLP_DLGPROC) {
    w->dlgProc = reinterpret_cast<DLGPROC>(value);
    // The dialog procedure's character set is recorded from the caller, like the window
    // procedure's.
    w->dlgUnicode = unicode;
    return old;
  }
  if (index < 0 || static_cast<std::size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (size == sizeof(LONG)) {
    // A 4-byte write leaves the bytes around it untouched.
    const LONG v = static_cast<LONG>(value);
    std::memcpy(&w->extra[static_cast<std::size_t>(index)], &v, sizeof v);
  } else {
    std::memcpy(&w->extra[static_cast<std::size_t>(index)], &value, sizeof value);
  }
  return old;
}

}  // namespace

// Called while a window is destroyed. It clears the globals without sending any messages.
void ForgetFocus(Window* w) {
  if (g_focus == w->handle) g_focus = nullptr;
  if (g_active == w->handle) g_active = nullptr;
  if (g_capture == w->handle) g_capture = nullptr;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!WindowOf(hwnd)) return FALSE;
  // The text goes through WM_SETTEXT, so the window procedure decides what is stored. A nonzero
  // answer means success.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

extern "C" BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!WindowOf(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

extern "C" int GetWindowTextW(HWND hwnd, LPWSTR text, int size) {
  if (!WindowOf(hwnd) || !text || size <= 0) return 0;
  // The buffer is emptied first, so a procedure that writes nothing leaves an empty string. The
  // size counts characters including the terminator.
  text[0] = 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

extern "C" int GetWindowTextA(HWND hwnd, LPSTR text, int size) {
  if (!WindowOf(hwnd) || !text || size <= 0) return 0;
  text[0] = 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

extern "C" int GetWindowTextLengthW(HWND hwnd) {
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" int GetWindowTextLengthA(HWND hwnd) {
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Both A and W versions read the same way; only the set functions record a character set.
extern "C" LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG))); }
extern "C" LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG))); }
extern "C" LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }
extern "C" LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }
extern "C" LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG), true));
}
extern "C" LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG), false));
}
extern "C" LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR), true);
}
extern "C" LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR), false);
}

extern "C" BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  Window* w = WindowOf(hwnd);
  if (!w || !name) return FALSE;
  // An atom is stored under a one-character key made from its low word, and a text name under the
  // text itself.
  w->props[IS_INTRESOURCE(name) ? std::u16string(1, LOWORD(reinterpret_cast<ULONG_PTR>(name))) : name] = data;
  return TRUE;
}

extern "C" HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  Window* w = WindowOf(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IS_INTRESOURCE(name) ? std::u16string(1, LOWORD(reinterpret_cast<ULONG_PTR>(name))) : name);
  return it == w->props.end() ? nullptr : it->second;
}

extern "C" HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  Window* w = WindowOf(hwnd);
  // The value is read through GetPropW and then erased, and the removed value is the answer.
  HANDLE old = GetPropW(hwnd, name);
  if (w && old) w->props.erase(IS_INTRESOURCE(name) ? std::u16string(1, LOWORD(reinterpret_cast<ULONG_PTR>(name))) : name);
  return old;
}

// Answers whether the window was disabled before.
extern "C" BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Example: enabling a window that is already enabled compares 1 with !FALSE = 1 and returns
  // FALSE without sending WM_ENABLE.
  if (!!enable == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~static_cast<DWORD>(WS_DISABLED);
  else w->style |= WS_DISABLED;
  // Disabling a window that holds the focus, or has a descendant that does, clears the focus.
  if (!enable && (g_focus == hwnd || IsChild(hwnd, g_focus))) SetFocus(nullptr);
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0, true);
  InvalidateRect(hwnd, nullptr, TRUE);
  // WM_ENABLE may have led a procedure to destroy windows, which are freed here.
  CollectGarbage();
  return wasDisabled;
}

extern "C" BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Answers whether the window was visible before.
extern "C" BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  // Every command except SW_HIDE shows the window.
  const bool show = command != SW_HIDE;
  if (show == was) return was ? TRUE : FALSE;
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, true);
  // w stays readable even if the window was destroyed during WM_SHOWWINDOW, since the graveyard
  // keeps it. WindowOf still decides whether to go on.
  if (WindowOf(hwnd)) DisplayShown(w, show);
  if (!show && WindowOf(hwnd) && (g_focus == hwnd || IsChild(hwnd, g_focus))) SetFocus(nullptr);
  // The parent repaints the area the window covers, whether it is shown or hidden.
  if (WindowOf(hwnd) && w->parent) InvalidateRect(w->parent->handle, &w->rect, TRUE);
  if (WindowOf(hwnd) && show) {
    InvalidateRect(hwnd, nullptr, TRUE);
    // Only a top-level window is activated, and not for the no-activate show commands.
    if (!w->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE)
      SetActiveWindow(hwnd);
  }
  CollectGarbage();
  return was ? TRUE : FALSE;
}

extern "C" BOOL IsWindowVisible(HWND hwnd) {
  // A window is visible only if it and every ancestor have WS_VISIBLE. A stale handle gives FALSE.
  for (Window* w = WindowOf(hwnd); w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return WindowOf(hwnd) ? TRUE : FALSE;
}

// Moves the keyboard focus: WM_KILLFOCUS to the old window, then
// WM_SETFOCUS to the new one. Answers the old focus window.
extern "C" HWND SetFocus(HWND hwnd) {
  // A null hwnd is allowed and just clears the focus.
  if (hwnd && !WindowOf(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = g_focus;
  if (old == hwnd) return old;
  // The focus is updated before WM_KILLFOCUS, so the losing window already sees the new focus. If
  // that handler moves the focus again, g_focus no longer equals hwnd and WM_SETFOCUS is skipped.
  g_focus = hwnd;
  if (old && WindowOf(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0, true);
  if (hwnd && WindowOf(hwnd) && g_focus == hwnd) {
    Window* top = TopLevelOf(WindowOf(hwnd));
    // The focused window's top level becomes active without any WM_ACTIVATE messages.
    if (top->handle != g_active) g_active = top->handle;
    // A dialog remembers the last of its controls to get the focus.
    if (top->isDialog && top != WindowOf(hwnd)) top->lastFocus = hwnd;
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0, true);
  }
  CollectGarbage();
  return old;
}

// A stale focus handle gives null.
extern "C" HWND GetFocus(void) { return WindowOf(g_focus) ? g_focus : nullptr; }

extern "C" HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  // The top level of hwnd becomes active. The old window gets WM_ACTIVATE with WA_INACTIVE, then
  // the new one gets WA_ACTIVE. A stale hwnd changes nothing.
  g_active = TopLevelOf(w)->handle;
  if (old != g_active) {
    if (old && WindowOf(old)) Send(old, WM_ACTIVATE, 0 /*WA_INACTIVE*/, reinterpret_cast<LPARAM>(g_active), true);
    if (WindowOf(g_active)) Send(g_active, WM_ACTIVATE, 1 /*WA_ACTIVE*/, reinterpret_cast<LPARAM>(old), true);
  }
  return old;
}

extern "C" HWND GetActiveWindow(void) { return WindowOf(g_active) ? g_active : nullptr; }
// TRUE when some window was active before, or when hwnd itself is now the active window.
extern "C" BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == hwnd; }
extern "C" HWND GetForegroundWindow(void) { return GetActiveWindow(); }

// The window losing the capture is told with WM_CAPTURECHANGED (lParam
// the new capture window).
extern "C" HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  // A stale hwnd releases the capture. The old holder is answered only if it still exists.
  g_capture = WindowOf(hwnd) ? hwnd : nullptr;
  if (old && old != g_capture && WindowOf(old))
    Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(g_capture), true);
  return WindowOf(old) ? old : nullptr;
}
extern "C" BOOL ReleaseCapture(void) {
  HWND old = g_capture;
  g_capture = nullptr;
  if (old && WindowOf(old)) Send(old, WM_CAPTURECHANGED, 0, 0, true);
  // Always TRUE, even when nothing held the capture.
  return TRUE;
}
extern "C" HWND GetCapture(void) { return WindowOf(g_capture) ? g_capture : nullptr; }

namespace {

// A property name: an atom passes as it is, a text is widened.
struct PropName {
  // When a text is widened, wide points into the object's own text, so the object must outlive the
  // W call. The locals in the A functions do.
  explicit PropName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
      wide = reinterpret_cast<LPCWSTR>(name);
    } else {
      text = Widen(name);
      wide = text.c_str();
    }
  }
  std::u16string text;
  LPCWSTR wide = nullptr;
};

}  // namespace

extern "C" BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  // A null name is refused before PropName is built, because IS_INTRESOURCE would accept it.
  if (!name) return FALSE;
  PropName n(name);
  return SetPropW(hwnd, n.wide, data);
}

extern "C" HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  PropName n(name);
  return GetPropW(hwnd, n.wide);
}

extern "C" HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  PropName n(name);
  return RemovePropW(hwnd, n.wide);
}
