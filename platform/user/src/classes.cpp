// Window classes: the application's registered classes and the predefined
// control and dialog classes. Class names are compared without case.
#include <cstring>
#include <mutex>

#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// All classes, application and predefined, in registration order, each record owned by its
// unique_ptr. The list is created on first use and never destroyed.
std::vector<std::unique_ptr<WndClass>>& Classes() {
  static auto* classes = new std::vector<std::unique_ptr<WndClass>>;
  return *classes;
}

// Application classes get atoms counting up from 0xC000, one per successful registration, and
// atoms of removed classes are not reused.
ATOM g_nextAtom = 0xC000;

// The predefined classes are registered first so that the duplicate test and FindClass see them. A
// class needs a name, a procedure and extra-byte counts of 0 to 4096. A name already held by
// another application class fails without regard to case, but a predefined name may be reused, and
// FindClass then finds the new class first. Class extra bytes start zeroed.
ATOM Register(WndClass c) {
  RegisterBuiltInClasses();
  if (c.name.empty() || !c.proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (c.clsExtra < 0 || c.wndExtra < 0 || c.clsExtra > 4096 || c.wndExtra > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (auto& existing : Classes()) {
    if (EqualNoCase(existing->name, c.name) && !existing->builtIn) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  c.atom = g_nextAtom++;
  c.extra.assign(static_cast<std::size_t>(c.clsExtra), 0);
  Classes().push_back(std::make_unique<WndClass>(std::move(c)));
  return Classes().back()->atom;
}

void AddBuiltIn(const char16_t* name, WNDPROC proc, ATOM atom, HBRUSH background, UINT style) {
  WndClass c;
  c.name = name;
  c.proc = proc;
  c.unicode = true;
  c.atom = atom;
  c.builtIn = true;
  c.style = style | CS_GLOBALCLASS;
  c.background = background;
  // Only the dialog class reserves DLGWINDOWEXTRA bytes in each of its windows.
  c.wndExtra = atom == 0x8002 ? DLGWINDOWEXTRA : 0;
  Classes().push_back(std::make_unique<WndClass>(std::move(c)));
}

}  // namespace

void RegisterBuiltInClasses() {
  static std::once_flag once;
  // call_once registers the predefined classes exactly once, even when several threads arrive
  // together.
  std::call_once(once, [] {
    AddBuiltIn(u"Button", ButtonProc, 0x0080, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"Edit", EditProc, 0x0081, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"Static", StaticProc, 0x0082, nullptr, 0);
    AddBuiltIn(u"ListBox", ListBoxProc, 0x0083, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"ScrollBar", ScrollBarProc, 0x0084, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"ComboBox", ComboProc, 0x0085, nullptr, CS_DBLCLKS);
    // A system colour index plus one stands for that colour's brush, so dialogs are filled with
    // COLOR_BTNFACE.
    AddBuiltIn(u"#32770", DialogWindowProc, 0x8002, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), CS_DBLCLKS);
    AddBuiltIn(u"msctls_updown32", UpDownProc, 0xC0F0, nullptr, 0);
    AddBuiltIn(u"SysTreeView32", TreeViewProc, 0xC0F1, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"SysListView32", ListViewProc, 0xC0F2, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"SysHeader32", HeaderProc, 0xC0F3, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"SysTabControl32", TabControlProc, 0xC0F4, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"ToolbarWindow32", ToolbarProc, 0xC0F5, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"tooltips_class32", TooltipProc, 0xC0F6, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"msctls_statusbar32", StatusBarProc, 0xC0F7, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"msctls_progress32", ProgressProc, 0xC0F8, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"msctls_trackbar32", TrackbarProc, 0xC0F9, nullptr, CS_DBLCLKS);
    AddBuiltIn(u"SysIPAddress32", IpAddressProc, 0xC0FA, nullptr, CS_DBLCLKS);
  });
}

// `name` is a class name or an atom (MAKEINTRESOURCE); the predefined
// classes also answer to their template ordinals 0x80..0x85.
WndClass* FindClass(LPCWSTR name) {
  RegisterBuiltInClasses();
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    // An atom is matched against both kinds of class in registration order.
    const ATOM atom = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : Classes())
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  std::u16string_view wanted(name);
  // Application classes take precedence over the predefined ones.
  for (auto& c : Classes())
    if (!c->builtIn && EqualNoCase(c->name, wanted)) return c.get();
  // A predefined class is tried only when no application class has the name.
  for (auto& c : Classes())
    if (c->builtIn && EqualNoCase(c->name, wanted)) return c.get();
  return nullptr;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WndClass c;
  // An atom given as the name leaves the name empty, and Register then rejects it with
  // ERROR_INVALID_PARAMETER.
  c.name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : std::u16string(wc->lpszClassName);
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.clsExtra = wc->cbClsExtra;
  c.wndExtra = wc->cbWndExtra;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  c.unicode = true;
  return Register(std::move(c));
}

extern "C" ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // ANSI class names must be strings; an atom is refused here.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WndClass c;
  // The ANSI name is widened, and the class is marked as non-Unicode.
  c.name = Widen(wc->lpszClassName);
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.clsExtra = wc->cbClsExtra;
  c.wndExtra = wc->cbWndExtra;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  c.unicode = false;
  return Register(std::move(c));
}

extern "C" ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  // The fields are copied into the extended form with its size set and no small icon, then checked
  // and registered as such.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

extern "C" ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}

// A class with windows left cannot be removed.
extern "C" BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
  // A predefined class cannot be removed and is reported as not existing.
  WndClass* c = FindClass(name);
  if (!c || c->builtIn) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Any window still using the class blocks removal.
  for (HWND h : AllWindows()) {
    if (WindowOf(h)->cls == c) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  auto& all = Classes();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->get() == c) {
      // Erasing drops the unique_ptr, which frees the class record.
      all.erase(it);
      break;
    }
  }
  return TRUE;
}

extern "C" BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  // An atom passes through unchanged, and a name is widened first.
  if (IS_INTRESOURCE(name)) return UnregisterClassW(reinterpret_cast<LPCWSTR>(name), instance);
  const std::u16string wide = Widen(name);
  return UnregisterClassW(wide.c_str(), instance);
}

// Fills the caller's structure from the class record with a null menu name. The class name given
// back is the caller's own `name` pointer, which may be an atom, and the instance argument is not
// consulted.
extern "C" BOOL GetClassInfoW(HINSTANCE, LPCWSTR name, WNDCLASSW* wc) {
  WndClass* c = FindClass(name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSW{c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon, c->cursor, c->background,
                  nullptr, name};
  return TRUE;
}

extern "C" int GetClassNameW(HWND hwnd, LPWSTR name, int size) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  return CopyText(w->cls->name, name, size);
}

extern "C" int GetClassNameA(HWND hwnd, LPSTR name, int size) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  return CopyText(w->cls->name, name, size);
}

// Named indexes are answered from the class fields. Any other nonnegative index reads a LONG_PTR
// from the class extra bytes if it fits, copied byte-wise so any offset works: with 16 extra bytes
// and an 8-byte LONG_PTR, offsets 0 through 8 work and 9 fails with ERROR_INVALID_INDEX.
extern "C" ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->clsExtra);
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, &c->extra[static_cast<std::size_t>(index)], sizeof v);
    return static_cast<ULONG_PTR>(v);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

extern "C" ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = WindowOf(hwnd);
  // Predefined classes are not changed: the call returns 0 for them and for an unknown window.
  if (!w || w->cls->builtIn) return 0;
  WndClass* c = w->cls;
  // The old value is read before any change, so the call returns the previous setting.
  const ULONG_PTR old = GetClassLongPtrW(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); return old;
    case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); return old;
    case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); return old;
    case GCL_STYLE: c->style = static_cast<UINT>(value); return old;
    // Only the background, icon, cursor and style can be set by name. The other named indexes are
    // negative, so they fail the extra-bytes test and end with ERROR_INVALID_INDEX.
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c->extra.size()) {
    std::memcpy(&c->extra[static_cast<std::size_t>(index)], &value, sizeof value);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// The ANSI forms answer exactly as the Unicode forms.
extern "C" ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) { return GetClassLongPtrW(hwnd, index); }
extern "C" ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetClassLongPtrW(hwnd, index, value);
}
