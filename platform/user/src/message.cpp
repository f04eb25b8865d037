// Calling window procedures: SendMessage, CallWindowProc and the ANSI and
// Unicode translation of the messages that carry texts.
#include <cstring>

#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// How a message carries text, so the ANSI and Unicode paths know what to convert: kNone passes
// through unchanged, kInString is a string the procedure reads, kOutBuffer a buffer of wParam
// units it fills, kOutItem a list or combo item text whose length is asked first, kChar one
// character in wParam, kCreate a CREATESTRUCT, kGetLine an EM_GETLINE buffer whose first word
// holds its capacity.
enum class TextKind { kNone, kInString, kOutBuffer, kOutItem, kChar, kCreate, kGetLine };

bool IsListText(UINT msg) {
  switch (msg) {
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_FINDSTRING: case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: case LB_GETTEXT: return true;
    default: return false;
  }
}
bool IsComboText(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: case CB_INSERTSTRING: case CB_FINDSTRING: case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: case CB_GETLBTEXT: return true;
    default: return false;
  }
}

// List and combo messages are checked first so that their owner-drawn case can turn them into
// kNone; for example, LB_ADDSTRING to a list with LBS_OWNERDRAWFIXED and no LBS_HASSTRINGS passes
// its lParam through untouched.
TextKind KindOf(HWND hwnd, UINT msg) {
  // Owner-drawn lists without strings carry item data, not texts.
  if (IsListText(msg) || IsComboText(msg)) {
    Window* w = WindowOf(hwnd);
    const DWORD ownerDraw = IsListText(msg) ? (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)
                                            : (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
    const DWORD hasStrings = IsListText(msg) ? LBS_HASSTRINGS : CBS_HASSTRINGS;
    if (w && (w->style & ownerDraw) && !(w->style & hasStrings)) return TextKind::kNone;
    return msg == LB_GETTEXT || msg == CB_GETLBTEXT ? TextKind::kOutItem : TextKind::kInString;
  }
  switch (msg) {
    case WM_SETTEXT: case EM_REPLACESEL: return TextKind::kInString;
    case WM_GETTEXT: return TextKind::kOutBuffer;
    case WM_CHAR: case WM_SYSCHAR: return TextKind::kChar;
    case WM_CREATE: case WM_NCCREATE: return TextKind::kCreate;
    case EM_GETLINE: return TextKind::kGetLine;
    default: return TextKind::kNone;
  }
}

// Only reached for kOutItem messages, so any message other than LB_GETTEXT is CB_GETLBTEXT.
UINT LengthMessage(UINT msg) { return msg == LB_GETTEXT ? LB_GETTEXTLEN : CB_GETLBTEXTLEN; }

// The caller speaks ANSI, the procedure Unicode.
LRESULT AnsiToUnicode(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (KindOf(hwnd, msg)) {
    case TextKind::kNone: break;
    case TextKind::kInString: {
      if (!lp) break;
      const std::u16string wide = Widen(reinterpret_cast<LPCSTR>(lp));
      return proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    case TextKind::kOutBuffer: {
      // A zero-sized buffer returns 0 without calling the procedure. The result is clamped to wp -
      // 1 so the view stays inside the buffer: with wp 10 and a procedure returning 12, r becomes
      // 9.
      if (!lp || wp == 0) return 0;
      std::u16string buf(wp, u'\0');
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) r = 0;
      if (static_cast<WPARAM>(r) >= wp) r = static_cast<LRESULT>(wp - 1);
      return CopyText(std::u16string_view(buf.data(), static_cast<std::size_t>(r)), reinterpret_cast<LPSTR>(lp),
                      static_cast<int>(wp));
    }
    case TextKind::kOutItem: {
      // The length is asked first so the wide buffer holds len units plus a terminator; a negative
      // length or a null lParam is returned as is. The result is the narrowed length in bytes,
      // copied with its terminator, which can differ from len.
      const LRESULT len = proc(hwnd, LengthMessage(msg), wp, 0);
      if (len < 0 || !lp) return len;
      std::u16string buf(static_cast<std::size_t>(len) + 1, u'\0');
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) return r;
      if (r > len) r = len;
      const std::string narrow = Narrow(std::u16string_view(buf.data(), static_cast<std::size_t>(r)));
      std::memcpy(reinterpret_cast<char*>(lp), narrow.c_str(), narrow.size() + 1);
      return static_cast<LRESULT>(narrow.size());
    }
    case TextKind::kChar: {
      // Only the low byte is widened; when Widen yields nothing the original wp is passed on.
      const char byte = static_cast<char>(wp & 0xFF);
      const std::u16string wide = Widen(std::string_view(&byte, 1));
      return proc(hwnd, msg, wide.empty() ? wp : wide[0], lp);
    }
    case TextKind::kCreate: {
      if (!lp) break;
      const auto* a = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // Names that are integer ids are not widened, and the class id is passed through as the
      // pointer itself. The wide strings live until this case returns, which covers the procedure
      // call.
      const std::u16string name = a->lpszName && !IS_INTRESOURCE(a->lpszName) ? Widen(a->lpszName) : u"";
      const std::u16string cls = a->lpszClass && !IS_INTRESOURCE(a->lpszClass) ? Widen(a->lpszClass) : u"";
      CREATESTRUCTW w{a->lpCreateParams, a->hInstance, a->hMenu, a->hwndParent, a->cy, a->cx, a->y, a->x,
                      a->style, a->lpszName ? name.c_str() : nullptr,
                      IS_INTRESOURCE(a->lpszClass) ? reinterpret_cast<LPCWSTR>(a->lpszClass) : cls.c_str(),
                      a->dwExStyle};
      return proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(&w));
    }
    case TextKind::kGetLine: {
      if (!lp) return 0;
      // The first WORD of the caller's buffer is its capacity in characters; the wide buffer gets
      // the same value in its first unit, since the procedure reads it from there. For example,
      // size 5 gives a 6-unit buffer, and at most 5 narrowed bytes are copied back with no
      // terminator.
      WORD size;
      std::memcpy(&size, reinterpret_cast<void*>(lp), sizeof size);
      std::u16string buf(static_cast<std::size_t>(size) + 1, u'\0');
      buf[0] = size;
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) r = 0;
      if (r > size) r = size;
      const std::string narrow = Narrow(std::u16string_view(buf.data(), static_cast<std::size_t>(r)));
      const std::size_t n = narrow.size() < size ? narrow.size() : size;
      std::memcpy(reinterpret_cast<char*>(lp), narrow.data(), n);
      return static_cast<LRESULT>(n);
    }
  }
  // kNone and the null-lParam cases that break reach the procedure unchanged.
  return proc(hwnd, msg, wp, lp);
}

// The caller speaks Unicode, the procedure ANSI.
LRESULT UnicodeToAnsi(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (KindOf(hwnd, msg)) {
    case TextKind::kNone: break;
    case TextKind::kInString: {
      if (!lp) break;
      const std::string narrow = Narrow(std::u16string_view(reinterpret_cast<LPCWSTR>(lp)));
      return proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(narrow.c_str()));
    }
    case TextKind::kOutBuffer: {
      if (!lp || wp == 0) return 0;
      std::string buf(wp, '\0');
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) r = 0;
      if (static_cast<WPARAM>(r) >= wp) r = static_cast<LRESULT>(wp - 1);
      const std::u16string wide = Widen(std::string_view(buf.data(), static_cast<std::size_t>(r)));
      return CopyText(wide, reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
    }
    case TextKind::kOutItem: {
      const LRESULT len = proc(hwnd, LengthMessage(msg), wp, 0);
      if (len < 0 || !lp) return len;
      std::string buf(static_cast<std::size_t>(len) + 1, '\0');
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) return r;
      if (r > len) r = len;
      const std::u16string wide = Widen(std::string_view(buf.data(), static_cast<std::size_t>(r)));
      std::memcpy(reinterpret_cast<char16_t*>(lp), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
      return static_cast<LRESULT>(wide.size());
    }
    case TextKind::kChar: {
      const char16_t unit = static_cast<char16_t>(wp & 0xFFFF);
      const std::string narrow = Narrow(std::u16string_view(&unit, 1));
      // The narrowed byte goes through BYTE, so a character above 0x7F does not sign-extend into
      // wp.
      return proc(hwnd, msg, narrow.empty() ? wp : static_cast<BYTE>(narrow[0]), lp);
    }
    case TextKind::kCreate: {
      if (!lp) break;
      const auto* w = reinterpret_cast<const CREATESTRUCTW*>(lp);
      const std::string name = w->lpszName && !IS_INTRESOURCE(w->lpszName) ? Narrow(w->lpszName) : "";
      const std::string cls = w->lpszClass && !IS_INTRESOURCE(w->lpszClass) ? Narrow(w->lpszClass) : "";
      CREATESTRUCTA a{w->lpCreateParams, w->hInstance, w->hMenu, w->hwndParent, w->cy, w->cx, w->y, w->x,
                      w->style, w->lpszName ? name.c_str() : nullptr,
                      IS_INTRESOURCE(w->lpszClass) ? reinterpret_cast<LPCSTR>(w->lpszClass) : cls.c_str(),
                      w->dwExStyle};
      return proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(&a));
    }
    case TextKind::kGetLine: {
      if (!lp) return 0;
      WORD size;
      std::memcpy(&size, reinterpret_cast<void*>(lp), sizeof size);
      // Two extra bytes keep room for the size WORD even when the capacity is 0 or 1.
      std::string buf(static_cast<std::size_t>(size) + 2, '\0');
      std::memcpy(buf.data(), &size, sizeof size);
      LRESULT r = proc(hwnd, msg, wp, reinterpret_cast<LPARAM>(buf.data()));
      if (r < 0) r = 0;
      if (r > size) r = size;
      const std::u16string wide = Widen(std::string_view(buf.data(), static_cast<std::size_t>(r)));
      const std::size_t n = wide.size() < size ? wide.size() : size;
      // Only n units are written, with no terminator, matching the ANSI path.
      std::memcpy(reinterpret_cast<char16_t*>(lp), wide.data(), n * sizeof(char16_t));
      return static_cast<LRESULT>(n);
    }
  }
  return proc(hwnd, msg, wp, lp);
}

// Holds g_procDepth one higher for the lifetime of a procedure call, and lowers it on any exit, an
// exception included.
struct DepthGuard {
  DepthGuard() { ++g_procDepth; }
  ~DepthGuard() { --g_procDepth; }
};

// Whether a procedure takes Unicode: the predefined and registered class
// procedures are known; any other follows the caller.
bool ProcIsUnicode(WNDPROC proc, bool fallback) {
  // The first window whose own procedure matches decides, and a window's own procedure is checked
  // before its class's; with no match, the caller's side is assumed and no translation happens.
  for (HWND h : AllWindows()) {
    Window* w = WindowOf(h);
    if (w->proc == proc) return w->unicode;
    if (w->cls->proc == proc) return w->cls->unicode;
  }
  return fallback;
}

}  // namespace

LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool callerUnicode) {
  // A null procedure returns 0 without touching the depth.
  if (!proc) return 0;
  DepthGuard guard;
  // When both sides use the same character set, the message goes straight through; otherwise the
  // translator matching the caller's side is used, all inside the depth guard.
  if (procUnicode == callerUnicode) return proc(hwnd, msg, wp, lp);
  return callerUnicode ? UnicodeToAnsi(proc, hwnd, msg, wp, lp) : AnsiToUnicode(proc, hwnd, msg, wp, lp);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool callerUnicode) {
  Window* w = WindowOf(hwnd);
  // An unknown handle sets ERROR_INVALID_WINDOW_HANDLE and returns 0, which a caller cannot tell
  // from a procedure that returned 0.
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallProc(w->proc, w->unicode, hwnd, msg, wp, lp, callerUnicode);
}

void NotifyParent(Window* control, int code) {
  if (!control || !control->parent) return;
  // The control id is cut to 16 bits for the low word, and the notification code goes in the high
  // word; the message is sent as Unicode.
  Send(control->parent->handle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->id), static_cast<WORD>(code)),
       reinterpret_cast<LPARAM>(control->handle), true);
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // CollectGarbage runs only here, after the whole send (nested sends included) has returned, not
  // inside Send.
  const LRESULT r = Send(hwnd, msg, wp, lp, true);
  CollectGarbage();
  return r;
}

extern "C" LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT r = Send(hwnd, msg, wp, lp, false);
  CollectGarbage();
  return r;
}

extern "C" LRESULT CallWindowProcW(LPVOID proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto p = reinterpret_cast<WNDPROC>(proc);
  // A procedure not found on any window is taken as Unicode, matching this caller, so its message
  // is passed untranslated.
  return CallProc(p, ProcIsUnicode(p, true), hwnd, msg, wp, lp, true);
}

extern "C" LRESULT CallWindowProcA(LPVOID proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto p = reinterpret_cast<WNDPROC>(proc);
  // The ANSI counterpart: an unknown procedure is taken as ANSI.
  return CallProc(p, ProcIsUnicode(p, false), hwnd, msg, wp, lp, false);
}
