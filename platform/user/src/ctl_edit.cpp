// The edit control: text with a limit, selection and caret, read-only and
// password styles, digits-only and case-forcing styles, and the EN_*
// notifications. Every change of the text by the user or the program sends
// EN_UPDATE and then EN_CHANGE.
#include <algorithm>
#include <vector>

#include "classic_look.h"
#include "item_messages.h"

namespace mfp::user {
namespace {

constexpr std::size_t kDefaultLimit = 32767;
constexpr int kScrollWidth = 16;  // a vertical scroll bar's width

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

// One shown line: where it starts in the text and how long it is.
struct TextLine {
  std::size_t start = 0;
  std::size_t length = 0;
};

int Extent(HDC hdc, const std::u16string& text, std::size_t start, std::size_t count) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(hdc, text.c_str() + start, static_cast<int>(count), &size);
  return size.cx;
}

// The lines of a multi-line edit: a new one at each line end, and long
// paragraphs wrapped at spaces to `width` (a word wider than the line keeps
// a line of its own); the space a line breaks at shows on neither line.
std::vector<TextLine> WrapLines(HDC hdc, const std::u16string& text, int width) {
  std::vector<TextLine> out;
  std::size_t p = 0;
  while (true) {
    const std::size_t nl = text.find(u'\n', p);
    const std::size_t end = nl == std::u16string::npos ? text.size() : nl;
    const std::size_t paraEnd = (end > p && text[end - 1] == u'\r') ? end - 1 : end;
    std::size_t lineStart = p, lineEnd = p, i = p;
    bool any = false;
    while (i <= paraEnd) {
      std::size_t space = text.find(u' ', i);
      if (space == std::u16string::npos || space > paraEnd) space = paraEnd;
      if (any && Extent(hdc, text, lineStart, space - lineStart) > width) {
        out.push_back(TextLine{lineStart, lineEnd - lineStart});
        lineStart = i;
      }
      lineEnd = space;
      any = true;
      i = space + 1;
      if (space == paraEnd) break;
    }
    out.push_back(TextLine{lineStart, lineEnd - lineStart});
    if (nl == std::u16string::npos) break;
    p = nl + 1;
  }
  return out;
}

// A sunken white field (grey when read-only or disabled) with the text, one
// line centred or several wrapped from the top; the selection shows in the
// highlight colours while the edit has the focus (or always with
// ES_NOHIDESEL). The caret is not drawn: pictures of a window never show it.
void Paint(Window* w, EditState* s, HDC hdc) {
  const bool plain = !(w->style & (ES_READONLY | WS_DISABLED));
  HBRUSH brush = ControlColor(w, hdc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  RECT r = ClientRect(w);
  FillRect(hdc, &r, brush ? brush : GetSysColorBrush(plain ? COLOR_WINDOW : COLOR_BTNFACE));
  if ((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE)) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const std::u16string shown = Shown(w, s);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const int lineHeight = tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
  const bool multi = (w->style & ES_MULTILINE) != 0;
  // A multi-line field with WS_VSCROLL keeps a vertical scroll bar inside
  // its border, ranging over its lines (greyed while they all fit).
  const bool bar = multi && (w->style & WS_VSCROLL) && r.right - r.left > 2 * kScrollWidth;
  if (bar) {
    const RECT area{r.right - kScrollWidth, r.top, r.right, r.bottom};
    r.right = area.left;
    const int count = static_cast<int>(WrapLines(hdc, shown, r.right - r.left - 2).size());
    ScrollState state;
    state.max = std::max(0, count - 1);
    state.page = std::max(1, static_cast<int>(area.bottom - area.top) / lineHeight);
    DrawScrollBar(hdc, area, true, state, (w->style & WS_DISABLED) || count <= state.page);
  }
  InflateRect(&r, -1, 0);
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (w->style & WS_DISABLED) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  const COLORREF normal = GetTextColor(hdc);
  SetBkMode(hdc, TRANSPARENT);
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  const std::vector<TextLine> lines =
      multi ? WrapLines(hdc, shown, r.right - r.left) : std::vector<TextLine>{TextLine{0, shown.size()}};
  const bool showSelection = (s->focused || (w->style & ES_NOHIDESEL)) && SelEnd(s) > SelStart(s);
  const std::size_t selStart = std::min(SelStart(s), shown.size()), selEnd = std::min(SelEnd(s), shown.size());
  int y = multi ? r.top : r.top + (r.bottom - r.top - lineHeight) / 2;
  for (const TextLine& line : lines) {
    if (y >= r.bottom) break;
    const int width = Extent(hdc, shown, line.start, line.length);
    int x = r.left;
    if (w->style & ES_CENTER) x = r.left + (r.right - r.left - width) / 2;
    else if (w->style & ES_RIGHT) x = r.right - width;
    SetTextColor(hdc, normal);
    TextOutW(hdc, x, y, shown.c_str() + line.start, static_cast<int>(line.length));
    const std::size_t a = std::max(selStart, line.start), b = std::min(selEnd, line.start + line.length);
    if (showSelection && a < b) {
      const int from = x + Extent(hdc, shown, line.start, a - line.start);
      RECT sel{from, y, from + Extent(hdc, shown, a, b - a), y + lineHeight};
      FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutW(hdc, from, y, shown.c_str() + a, static_cast<int>(b - a));
    }
    y += lineHeight;
  }
  RestoreDC(hdc, saved);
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

// The program's text replaces the whole text, unmodified, with the caret
// at the start.
LRESULT OnSetText(HWND hwnd, Window* w, EditState* s, LPARAM lp) {
  w->text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
  s->anchor = s->caret = 0;
  s->modified = false;
  if (w->style & ES_MULTILINE) InvalidateRect(hwnd, nullptr, TRUE);
  else Changed(hwnd);
  return TRUE;
}

// EM_GETSEL: both ends through the pointers, and packed in the answer when
// they fit in a word each (-1 when not).
LRESULT OnGetSel(EditState* s, WPARAM wp, LPARAM lp) {
  const DWORD start = static_cast<DWORD>(SelStart(s)), end = static_cast<DWORD>(SelEnd(s));
  if (wp) *reinterpret_cast<DWORD*>(wp) = start;
  if (lp) *reinterpret_cast<DWORD*>(lp) = end;
  return (start > 0xFFFF || end > 0xFFFF) ? -1 : MAKELONG(start, end);
}

// EM_SETSEL: a start of -1 removes the selection; an end out of range (or
// -1) means the end of the text.
LRESULT OnSetSel(HWND hwnd, Window* w, EditState* s, WPARAM wp, LPARAM lp) {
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

// Sets or clears the style bit `bit` and redraws.
void SetStyleBit(HWND hwnd, Window* w, DWORD bit, bool on) {
  if (on) w->style |= bit;
  else w->style &= ~bit;
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT OnSetPasswordChar(HWND hwnd, Window* w, EditState* s, WPARAM wp) {
  s->password = static_cast<char16_t>(wp);
  SetStyleBit(hwnd, w, ES_PASSWORD, wp != 0);
  return 0;
}

// EM_GETLINE: the buffer's first word gives its size in characters; the
// line is copied without a terminating zero.
LRESULT OnGetLine(Window* w, WPARAM wp, LPARAM lp) {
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

// A password is never copied out of the field.
LRESULT OnCut(Window* w, EditState* s) {
  if ((w->style & (ES_READONLY | ES_PASSWORD)) || SelEnd(s) == SelStart(s)) return 0;
  Clipboard() = w->text.substr(SelStart(s), SelEnd(s) - SelStart(s));
  Replace(w, s, u"", true);
  return 0;
}

// A multi-line field with ES_WANTRETURN keeps the Return key from the
// dialog.
LRESULT OnGetDlgCode(Window* w, LPARAM lp) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const auto* m = reinterpret_cast<const MSG*>(lp);
  if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (w->style & ES_MULTILINE) &&
      (w->style & ES_WANTRETURN))
    code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT OnFocus(HWND hwnd, Window* w, EditState* s, bool focused) {
  s->focused = focused;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(w, focused ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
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
    case WM_SETTEXT: return OnSetText(hwnd, w, s, lp);
    case EM_GETSEL: return OnGetSel(s, wp, lp);
    case EM_SETSEL: return OnSetSel(hwnd, w, s, wp, lp);
    case EM_REPLACESEL:
      if (lp) Replace(w, s, reinterpret_cast<LPCWSTR>(lp), true);
      return 0;
    case EM_LIMITTEXT: s->limit = wp ? static_cast<std::size_t>(wp) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: SetStyleBit(hwnd, w, ES_READONLY, wp != 0); return TRUE;
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(hwnd, w, s, wp);
    case EM_GETPASSWORDCHAR: return (w->style & ES_PASSWORD) ? s->password : 0;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_CANUNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER: return 0;
    case EM_GETLINECOUNT: return (w->style & ES_MULTILINE) ? static_cast<LRESULT>(Lines(w->text).size()) : 1;
    case EM_LINELENGTH: return static_cast<LRESULT>(Lines(w->text)[0].size());
    case EM_GETLINE: return OnGetLine(w, wp, lp);
    case WM_CLEAR:
      if (!(w->style & ES_READONLY) && SelEnd(s) > SelStart(s)) Replace(w, s, u"", true);
      return 0;
    case WM_COPY:
      if (!(w->style & ES_PASSWORD)) Clipboard() = w->text.substr(SelStart(s), SelEnd(s) - SelStart(s));
      return 0;
    case WM_CUT: return OnCut(w, s);
    case WM_PASTE:
      if (!(w->style & ES_READONLY) && !Clipboard().empty()) Replace(w, s, Clipboard(), true);
      return 0;
    case WM_CHAR: return OnChar(w, s, wp);
    case WM_KEYDOWN: return OnKeyDown(hwnd, w, s, wp, lp);
    case WM_GETDLGCODE: return OnGetDlgCode(w, lp);
    case WM_LBUTTONDOWN:
      if (!(w->style & WS_DISABLED)) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS: return OnFocus(hwnd, w, s, true);
    case WM_KILLFOCUS: return OnFocus(hwnd, w, s, false);
    case WM_PAINT: return PaintControl(hwnd, [&](HDC hdc) { Paint(w, s, hdc); });
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
