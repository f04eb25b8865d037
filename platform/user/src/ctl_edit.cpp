// The edit control: text with a limit, selection and caret, read-only and
// password styles, digits-only and case-forcing styles, and the EN_*
// notifications. Every change of the text by the user or the program sends
// EN_UPDATE and then EN_CHANGE.
#include <algorithm>

#include "classic_look.h"

namespace mfp::user {
namespace {

constexpr std::size_t kDefaultLimit = 32767;

struct EditState : ControlState {
  std::size_t limit = kDefaultLimit;
  std::size_t anchor = 0;
  std::size_t caret = 0;
  bool modified = false;
  bool focused = false;
  char16_t password = 0;
};

std::u16string& Clipboard() {
  static auto* clipboard = new std::u16string;
  return *clipboard;
}

std::size_t SelStart(const EditState* s) { return std::min(s->anchor, s->caret); }
std::size_t SelEnd(const EditState* s) { return std::max(s->anchor, s->caret); }

void Changed(HWND hwnd) {
  if (Window* w = WindowOf(hwnd)) {
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(w, EN_UPDATE);
  }
  if (Window* w = WindowOf(hwnd)) NotifyParent(w, EN_CHANGE);
}

// Replaces the selection with `text`, cut to the limit; false when nothing
// of it fits.
bool Replace(Window* w, EditState* s, std::u16string text, bool byUser) {
  const std::size_t start = SelStart(s), end = SelEnd(s);
  const std::size_t kept = w->text.size() - (end - start);
  if (kept + text.size() > s->limit) {
    text.resize(s->limit > kept ? s->limit - kept : 0);
    if (text.empty() && end == start) {
      NotifyParent(w, EN_MAXTEXT);
      return false;
    }
  }
  w->text.replace(start, end - start, text);
  s->anchor = s->caret = start + text.size();
  if (byUser) s->modified = true;
  Changed(w->handle);
  return true;
}

std::u16string Shown(Window* w, const EditState* s) {
  if (!(w->style & ES_PASSWORD) || !s->password) return w->text;
  return std::u16string(w->text.size(), s->password);
}

// A sunken white field (grey when read-only or disabled) with the text; the
// selection shows in the highlight colours while the edit has the focus (or
// always with ES_NOHIDESEL). The caret is not drawn: pictures of a window
// never show it.
void Paint(Window* w, EditState* s, HDC hdc) {
  const bool plain = !(w->style & (ES_READONLY | WS_DISABLED));
  HBRUSH brush = ControlColor(w, hdc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  RECT r = ClientRect(w);
  FillRect(hdc, &r, brush ? brush : GetSysColorBrush(plain ? COLOR_WINDOW : COLOR_BTNFACE));
  if ((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE)) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  InflateRect(&r, -1, 0);
  if (w->style & WS_DISABLED) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  const std::u16string shown = Shown(w, s);
  UINT format = DT_NOPREFIX | ((w->style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  if (w->style & ES_CENTER) format |= DT_CENTER;
  else if (w->style & ES_RIGHT) format |= DT_RIGHT;
  const RECT text = LabelRect(hdc, shown, r, format);
  DrawTextW(hdc, shown.c_str(), static_cast<int>(shown.size()), &r, format);
  const bool showSelection = s->focused || (w->style & ES_NOHIDESEL);
  if (showSelection && SelEnd(s) > SelStart(s) && !(w->style & ES_MULTILINE) && SelEnd(s) <= shown.size()) {
    SIZE before{0, 0}, selected{0, 0};
    GetTextExtentPoint32W(hdc, shown.c_str(), static_cast<int>(SelStart(s)), &before);
    GetTextExtentPoint32W(hdc, shown.c_str() + SelStart(s), static_cast<int>(SelEnd(s) - SelStart(s)), &selected);
    RECT sel{text.left + before.cx, text.top, text.left + before.cx + selected.cx, text.bottom};
    IntersectRect(&sel, &sel, &r);
    FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const std::u16string part = shown.substr(SelStart(s), SelEnd(s) - SelStart(s));
    TextOutW(hdc, sel.left, text.top, part.c_str(), static_cast<int>(part.size()));
  }
}

void MoveCaret(EditState* s, std::size_t to, bool extend) {
  s->caret = to;
  if (!extend) s->anchor = to;
}

LRESULT OnChar(Window* w, EditState* s, WPARAM wp) {
  auto ch = static_cast<char16_t>(wp);
  if (w->style & ES_READONLY) {
    MessageBeep(0);
    return 0;
  }
  if (ch == 0x08) {
    if (SelEnd(s) == SelStart(s)) {
      if (s->caret == 0) return 0;
      s->anchor = s->caret - 1;
    }
    Replace(w, s, u"", true);
    return 0;
  }
  std::u16string insert(1, ch);
  if (ch == u'\r') {
    if (!(w->style & ES_MULTILINE)) return 0;
    insert = u"\r\n";
  } else if (ch < 0x20) {
    return 0;
  }
  if ((w->style & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) {
    MessageBeep(0);
    return 0;
  }
  if ((w->style & ES_UPPERCASE) && ch >= u'a' && ch <= u'z') insert[0] = static_cast<char16_t>(ch - 32);
  if ((w->style & ES_LOWERCASE) && ch >= u'A' && ch <= u'Z') insert[0] = static_cast<char16_t>(ch + 32);
  Replace(w, s, insert, true);
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, Window* w, EditState* s, WPARAM wp, LPARAM lp) {
  const bool shift = ShiftDown();
  switch (wp) {
    case VK_LEFT: MoveCaret(s, s->caret ? s->caret - 1 : 0, shift); break;
    case VK_RIGHT: MoveCaret(s, std::min(s->caret + 1, w->text.size()), shift); break;
    case VK_HOME: MoveCaret(s, 0, shift); break;
    case VK_END: MoveCaret(s, w->text.size(), shift); break;
    case VK_DELETE:
      if (w->style & ES_READONLY) return 0;
      if (SelEnd(s) == SelStart(s)) {
        if (s->caret >= w->text.size()) return 0;
        s->anchor = s->caret + 1;
      }
      Replace(w, s, u"", true);
      return 0;
    default: return DefWindowProcW(hwnd, WM_KEYDOWN, wp, lp);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(u"\r\n", start);
    if (at == std::u16string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  EditState* s = StateOf<EditState>(w);
  switch (msg) {
    case WM_CREATE:
      if (w->style & ES_PASSWORD) s->password = u'*';
      return 0;
    case WM_SETTEXT:
      w->text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
      s->anchor = s->caret = 0;
      s->modified = false;
      if (w->style & ES_MULTILINE) InvalidateRect(hwnd, nullptr, TRUE);
      else Changed(hwnd);
      return TRUE;
    case EM_GETSEL: {
      const DWORD start = static_cast<DWORD>(SelStart(s)), end = static_cast<DWORD>(SelEnd(s));
      if (wp) *reinterpret_cast<DWORD*>(wp) = start;
      if (lp) *reinterpret_cast<DWORD*>(lp) = end;
      return (start > 0xFFFF || end > 0xFFFF) ? -1 : MAKELONG(start, end);
    }
    case EM_SETSEL: {
      const auto size = static_cast<LONG_PTR>(w->text.size());
      auto clamp = [&](LONG_PTR v) { return static_cast<std::size_t>(v < 0 || v > size ? size : v); };
      const auto start = static_cast<LONG_PTR>(static_cast<INT>(wp)), end = static_cast<LONG_PTR>(static_cast<INT>(lp));
      if (start == -1) {
        s->anchor = s->caret;
      } else {
        s->anchor = clamp(start);
        s->caret = clamp(end);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      if (!lp) return 0;
      Replace(w, s, reinterpret_cast<LPCWSTR>(lp), true);
      return 0;
    }
    case EM_LIMITTEXT: s->limit = wp ? static_cast<std::size_t>(wp) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY:
      if (wp) w->style |= ES_READONLY;
      else w->style &= ~static_cast<DWORD>(ES_READONLY);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char16_t>(wp);
      if (wp) w->style |= ES_PASSWORD;
      else w->style &= ~static_cast<DWORD>(ES_PASSWORD);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return (w->style & ES_PASSWORD) ? s->password : 0;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_CANUNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER: return 0;
    case EM_GETLINECOUNT: return (w->style & ES_MULTILINE) ? static_cast<LRESULT>(Lines(w->text).size()) : 1;
    case EM_LINELENGTH: return static_cast<LRESULT>(Lines(w->text)[0].size());
    case EM_GETLINE: {
      if (!lp) return 0;
      const auto lines = Lines(w->text);
      const std::size_t line = (w->style & ES_MULTILINE) ? wp : 0;
      if (line >= lines.size()) return 0;
      auto* buffer = reinterpret_cast<LPWSTR>(lp);
      const std::size_t size = static_cast<WORD>(buffer[0]);
      const std::size_t n = std::min(size, lines[line].size());
      std::copy(lines[line].begin(), lines[line].begin() + static_cast<std::ptrdiff_t>(n), buffer);
      return static_cast<LRESULT>(n);
    }
    case WM_CLEAR:
      if (!(w->style & ES_READONLY) && SelEnd(s) > SelStart(s)) Replace(w, s, u"", true);
      return 0;
    case WM_COPY:
      if (!(w->style & ES_PASSWORD)) Clipboard() = w->text.substr(SelStart(s), SelEnd(s) - SelStart(s));
      return 0;
    case WM_CUT:
      if ((w->style & (ES_READONLY | ES_PASSWORD)) || SelEnd(s) == SelStart(s)) return 0;
      Clipboard() = w->text.substr(SelStart(s), SelEnd(s) - SelStart(s));
      Replace(w, s, u"", true);
      return 0;
    case WM_PASTE:
      if (!(w->style & ES_READONLY) && !Clipboard().empty()) Replace(w, s, Clipboard(), true);
      return 0;
    case WM_CHAR: return OnChar(w, s, wp);
    case WM_KEYDOWN: return OnKeyDown(hwnd, w, s, wp, lp);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (w->style & ES_MULTILINE) &&
          (w->style & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_LBUTTONDOWN:
      if (!(w->style & WS_DISABLED)) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(w, EN_KILLFOCUS);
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
