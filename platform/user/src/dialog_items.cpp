// The dialog item helpers: finding controls by id, their texts and numbers,
// check marks, and tab and group order.
#include <cstdlib>

#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

bool Navigable(Window* c) { return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED); }

// Parses a decimal number: leading blanks, an optional sign (when signed),
// digits, trailing blanks; nothing else.
bool ParseInt(const std::u16string& text, bool isSigned, long long* out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-' && !isSigned) return false;
    negative = text[i] == u'-';
    ++i;
  }
  const std::size_t digits = i;
  long long value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i] - u'0');
    if (value > 0xFFFFFFFFLL) return false;
    ++i;
  }
  if (i == digits) return false;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i != text.size()) return false;
  *out = negative ? -value : value;
  if (isSigned) return *out >= -0x80000000LL && *out <= 0x7FFFFFFFLL;
  return *out <= 0xFFFFFFFFLL;
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" HWND GetDlgItem(HWND dialog, int id) {
  Window* d = WindowOf(dialog);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (Window* c : d->children)
    if (static_cast<int>(c->id) == id) return c->handle;
  return nullptr;
}

extern "C" int GetDlgCtrlID(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

extern "C" BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

extern "C" BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

extern "C" UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, text, size));
}

extern "C" UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, text, size));
}

extern "C" BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  const std::string digits =
      isSigned ? std::to_string(static_cast<INT>(value)) : std::to_string(static_cast<unsigned long>(value));
  const std::u16string wide(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, wide.c_str());
}

extern "C" UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  const int length = GetWindowTextLengthW(c);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(c, text.data(), length + 1)));
  long long value = 0;
  if (!ParseInt(text, isSigned != FALSE, &value)) return 0;
  if (ok) *ok = TRUE;
  return static_cast<UINT>(value);
}

extern "C" BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  Window* d = WindowOf(dialog);
  if (!d) return FALSE;
  std::vector<HWND> buttons;
  for (Window* c : d->children)
    if (static_cast<int>(c->id) >= first && static_cast<int>(c->id) <= last) buttons.push_back(c->handle);
  for (HWND b : buttons)
    SendMessageW(b, BM_SETCHECK, GetDlgCtrlID(b) == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

extern "C" LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wp, lp) : 0;
}

extern "C" LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

// The controls a dialog's Tab key walks through, in order: its children,
// where a visible, enabled child with WS_EX_CONTROLPARENT (a property page
// in its sheet) stands for its own controls.
static void TabOrder(Window* d, std::vector<Window*>* out, int depth) {
  for (Window* c : d->children) {
    if ((c->exStyle & WS_EX_CONTROLPARENT) && depth < 8) {
      if (Navigable(c)) TabOrder(c, out, depth + 1);
      continue;
    }
    out->push_back(c);
  }
}

// The next (or previous) visible, enabled control with WS_TABSTOP after
// `control`, wrapping around; from NULL, the first (or last) one.
extern "C" HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = WindowOf(dialog);
  if (!d) return nullptr;
  std::vector<Window*> all;
  TabOrder(d, &all, 0);
  std::vector<Window*> stops;
  for (Window* c : all)
    if (Navigable(c) && (c->style & WS_TABSTOP)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  if (!control) return previous ? stops.back()->handle : stops.front()->handle;
  // A control inside a control (a combo box's edit) counts as its container;
  // start from the control's place among all of them, tab stop or not.
  const std::size_t n = all.size();
  std::size_t at = n;
  for (Window* c = WindowOf(control); c && c != d && at == n; c = c->parent)
    for (std::size_t i = 0; i < n; ++i)
      if (all[i] == c) {
        at = i;
        control = c->handle;
      }
  if (at == n) return stops.front()->handle;
  for (std::size_t step = 1; step <= n; ++step) {
    Window* c = all[(previous ? at + n - step : at + step) % n];
    if (Navigable(c) && (c->style & WS_TABSTOP)) return c->handle;
  }
  return control;
}

// The next (or previous) visible, enabled control of `control`'s group: the
// controls from one carrying WS_GROUP up to the next that carries it.
extern "C" HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = WindowOf(dialog);
  if (!d || d->children.empty()) return nullptr;
  // A group lies within one dialog: a control of a page (a WS_EX_CONTROLPARENT
  // child) is grouped among the page's controls.
  for (Window* c = WindowOf(control); c && c->parent && c->parent != d; c = c->parent) {
    if (c->parent->exStyle & WS_EX_CONTROLPARENT) {
      d = c->parent;
      break;
    }
    control = c->parent->handle;
  }
  const auto& all = d->children;
  std::size_t at = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->handle == control) at = i;
  std::size_t start = at;
  while (start > 0 && !(all[start]->style & WS_GROUP)) --start;
  std::size_t end = at + 1;
  while (end < all.size() && !(all[end]->style & WS_GROUP)) ++end;
  const std::size_t n = end - start;
  for (std::size_t step = 1; step <= n; ++step) {
    const std::size_t offset = (at - start + (previous ? n - step : step)) % n;
    Window* c = all[start + offset];
    if (Navigable(c)) return c->handle;
  }
  return control;
}
