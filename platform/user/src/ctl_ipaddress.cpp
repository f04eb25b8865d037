// The IP address control: four fields of up to three digits, one of which
// has the caret while the control has the focus. The fields are drawn by
// the control itself; there are no child windows.
#include <algorithm>
#include <array>

#include "user/commctrl.h"
#include "user_internal.h"

namespace mfp::user {
namespace {

// The number of fields, one for each byte of the address.
constexpr int kFields = 4;

// The values a field may hold; LeaveField clamps into it, and the default covers a whole byte.
struct Range {
  int low = 0;
  int high = 255;
};

struct IpState : ControlState {
  std::array<std::u16string, kFields> fields;  // digits; empty when blank
  // Each field's range, set by IPM_SETRANGE and applied only when the user leaves a field.
  std::array<Range, kFields> ranges;
  // Always 0 to 3; MoveTo clamps, and IPM_SETFOCUS limits it.
  int current = 0;  // the field with the caret
  // Set and cleared by WM_SETFOCUS and WM_KILLFOCUS; the caret is drawn only while it is set.
  bool focused = false;
};

// Reads decimal digits; -1 means a blank field. Fields hold at most three digits, so the result is
// at most 999.
int ValueOf(const std::u16string& digits) {
  if (digits.empty()) return -1;
  int v = 0;
  for (char16_t c : digits) v = v * 10 + (c - u'0');
  return v;
}

// The reverse of ValueOf: a negative value gives a blank field.
std::u16string DigitsOf(int value) {
  if (value < 0) return {};
  const std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

// The window text mirrors the fields: "a.b.c.d", blanks empty.
void SyncText(Window* w, IpState* s) {
  w->text = s->fields[0] + u"." + s->fields[1] + u"." + s->fields[2] + u"." + s->fields[3];
}

// Every change to the fields must go through here or SyncText, so that the window text keeps
// matching the fields.
void Changed(Window* w, IpState* s) {
  SyncText(w, s);
  InvalidateRect(w->handle, nullptr, TRUE);
}

// The user leaves field `f`: the parent hears IPN_FIELDCHANGED and may
// change the value, which is then kept inside the field's range.
void LeaveField(HWND hwnd, int f) {
  // Takes the window handle and looks the window up again, because the parent's handler may
  // destroy it.
  Window* w = WindowOf(hwnd);
  if (!w || f < 0 || f >= kFields) return;
  IpState* s = StateOf<IpState>(w);
  // A blank field goes to the parent as -1.
  int value = ValueOf(s->fields[static_cast<std::size_t>(f)]);
  if (w->parent) {
    NMIPADDRESS nm{NMHDR{hwnd, static_cast<UINT_PTR>(w->id), IPN_FIELDCHANGED}, f, value};
    Send(w->parent->handle, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm), true);
    // The notification is sent synchronously and the parent may destroy the control, so the window
    // is looked up again before going on.
    w = WindowOf(hwnd);
    if (!w) return;
    value = nm.iValue;
  }
  const Range& r = s->ranges[static_cast<std::size_t>(f)];
  // The parent's value is clamped into the field's range; -1 or any negative value leaves the
  // field blank. With the range 10 to 200, typing 5 gives 10.
  if (value >= 0) value = std::clamp(value, r.low, r.high);
  else value = -1;
  const std::u16string digits = DigitsOf(value);
  // The parent hears EN_CHANGE only when clamping or the parent changed the digits.
  if (digits != s->fields[static_cast<std::size_t>(f)]) {
    s->fields[static_cast<std::size_t>(f)] = digits;
    Changed(w, s);
    NotifyParent(w, EN_CHANGE);
  }
}

// Moves the caret to field `f`, clamped to 0 to 3. The old field is left after the move, so
// IPN_FIELDCHANGED arrives with the caret already in the new field.
void MoveTo(HWND hwnd, IpState* s, int f) {
  f = std::clamp(f, 0, kFields - 1);
  if (f == s->current) return;
  const int old = s->current;
  s->current = f;
  InvalidateRect(hwnd, nullptr, TRUE);
  LeaveField(hwnd, old);
}

// Digits fill the current field and move on after the third; '.' and space skip ahead; backspace
// deletes or moves back. Other characters are ignored.
void OnChar(HWND hwnd, Window* w, IpState* s, WPARAM ch) {
  std::u16string& field = s->fields[static_cast<std::size_t>(s->current)];
  if (ch >= '0' && ch <= '9') {
    // A digit typed into a full field goes on into the next field. In the last field it is
    // dropped.
    if (field.size() >= 3) {
      if (s->current == kFields - 1) return;
      MoveTo(hwnd, s, s->current + 1);
      if (!WindowOf(hwnd)) return;
      // Calls itself once; the new field is blank or shorter, so the digit is added there.
      OnChar(hwnd, w, s, ch);
      return;
    }
    field.push_back(static_cast<char16_t>(ch));
    Changed(w, s);
    NotifyParent(w, EN_CHANGE);
    // The third digit moves on at once, so typing "192168" fills two fields.
    if (WindowOf(hwnd) && field.size() == 3 && s->current < kFields - 1) MoveTo(hwnd, s, s->current + 1);
    return;
  }
  // A separator moves on only from a field that has digits, so typing "1..2" does not skip a
  // field.
  if (ch == '.' || ch == ' ') {
    if (!field.empty() && s->current < kFields - 1) MoveTo(hwnd, s, s->current + 1);
    return;
  }
  if (ch == 0x08) {
    if (field.empty()) {
      // Backspace in a blank field moves back to the end of the field before it; in field 0,
      // MoveTo clamps and nothing moves.
      MoveTo(hwnd, s, s->current - 1);
      return;
    }
    field.pop_back();
    Changed(w, s);
    NotifyParent(w, EN_CHANGE);
  }
}

// Returns true for the keys it handles, so the caller passes the other keys to DefWindowProcW.
bool OnKeyDown(HWND hwnd, IpState* s, WPARAM vk) {
  switch (vk) {
    case VK_LEFT: MoveTo(hwnd, s, s->current - 1); return true;
    case VK_RIGHT: MoveTo(hwnd, s, s->current + 1); return true;
    case VK_HOME: MoveTo(hwnd, s, 0); return true;
    case VK_END: MoveTo(hwnd, s, kFields - 1); return true;
    // Delete clears the whole current field, not one digit.
    case VK_DELETE: {
      Window* w = WindowOf(hwnd);
      std::u16string& field = s->fields[static_cast<std::size_t>(s->current)];
      if (w && !field.empty()) {
        field.clear();
        Changed(w, s);
        NotifyParent(w, EN_CHANGE);
      }
      return true;
    }
    default: return false;
  }
}

// Parses "a.b.c.d" (fields may be blank); false for anything else.
bool Parse(std::u16string_view text, std::array<std::u16string, kFields>* out) {
  // More than three digits or four fields, or any other character, rejects the whole text and
  // leaves out untouched.
  std::array<std::u16string, kFields> fields;
  std::size_t f = 0;
  for (char16_t c : text) {
    if (c == u'.') {
      if (++f >= kFields) return false;
    } else if (c >= u'0' && c <= u'9' && fields[f].size() < 3) {
      fields[f].push_back(c);
    } else {
      return false;
    }
  }
  // Rewrites each field from its value: "300" becomes "255" and "007" becomes "7". Ranges are not
  // applied here.
  for (auto& field : fields)
    if (!field.empty()) field = DigitsOf(std::min(ValueOf(field), 255));
  *out = fields;
  return true;
}

// A sunken box cut into four equal cells, with the dots drawn across the borders between them.
void Paint(Window* w, IpState* s, HDC hdc) {
  RECT r = ClientRect(w);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  FillRect(hdc, &r, GetSysColorBrush(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT);
  InflateRect(&r, -2, -2);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  // Any pixels left after dividing by four stay unused at the right edge.
  const int width = (r.right - r.left) / kFields;
  for (int f = 0; f < kFields; ++f) {
    RECT cell{r.left + f * width, r.top, r.left + (f + 1) * width, r.bottom};
    const std::u16string& text = s->fields[static_cast<std::size_t>(f)];
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (f < kFields - 1) {
      RECT dot{cell.right - 3, r.top, cell.right + 3, r.bottom};
      DrawTextW(hdc, u".", 1, &dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    if (s->focused && f == s->current && !disabled) {
      SIZE size{0, 0};
      GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
      // The caret goes after the centred text, at cell centre plus half the text width: a cell
      // from 0 to 40 with text 20 wide puts it at x 30.
      const int x = (cell.left + cell.right + size.cx) / 2;
      RECT caret{x, cell.top + 2, x + 1, cell.bottom - 2};
      FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
}

}  // namespace

// The message procedure of the IP address control; the address lives only in the four fields.
LRESULT IpAddressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  IpState* s = StateOf<IpState>(w);
  switch (msg) {
    case WM_CREATE: {
      std::array<std::u16string, kFields> fields;
      // Text the window is created with is used only if it parses; otherwise the fields start
      // blank.
      if (Parse(w->text, &fields)) s->fields = fields;
      SyncText(w, s);
      return 0;
    }
    case IPM_CLEARADDRESS:
      for (auto& f : s->fields) f.clear();
      Changed(w, s);
      return 0;
    // Fills all four fields from the bytes of lParam; these values skip the fields' ranges.
    case IPM_SETADDRESS: {
      const DWORD a = static_cast<DWORD>(lp);
      const int values[kFields] = {static_cast<int>(FIRST_IPADDRESS(a)), static_cast<int>(SECOND_IPADDRESS(a)),
                                   static_cast<int>(THIRD_IPADDRESS(a)), static_cast<int>(FOURTH_IPADDRESS(a))};
      for (int f = 0; f < kFields; ++f) s->fields[static_cast<std::size_t>(f)] = DigitsOf(values[f]);
      Changed(w, s);
      return TRUE;
    }
    case IPM_GETADDRESS: {
      DWORD a = 0;
      int filled = 0;
      for (int f = 0; f < kFields; ++f) {
        const int v = ValueOf(s->fields[static_cast<std::size_t>(f)]);
        if (v >= 0) ++filled;
        // Shifting left by 8 for each field puts field 0 in the top byte.
        a = (a << 8) | static_cast<DWORD>(std::clamp(v, 0, 255));
      }
      if (lp) *reinterpret_cast<DWORD*>(lp) = a;
      return filled;
    }
    case IPM_ISBLANK:
      return std::all_of(s->fields.begin(), s->fields.end(), [](const std::u16string& f) { return f.empty(); })
                 ? TRUE
                 : FALSE;
    case IPM_SETRANGE: {
      // The low byte of lParam is the minimum and the next byte the maximum: 0xC80A gives 10 to
      // 200.
      const int low = LOBYTE(LOWORD(lp)), high = HIBYTE(LOWORD(lp));
      if (wp >= static_cast<WPARAM>(kFields) || low > high) return FALSE;
      s->ranges[wp] = Range{low, high};
      return TRUE;
    }
    case IPM_SETFOCUS: {
      // Field numbers 0 to 3 are used as given; anything larger picks the first blank field, or
      // field 0 when none is blank.
      int f = static_cast<int>(std::min<WPARAM>(wp, kFields));
      if (f >= kFields) {
        f = 0;
        for (int i = 0; i < kFields; ++i)
          if (s->fields[static_cast<std::size_t>(i)].empty()) {
            f = i;
            break;
          }
      }
      // SetFocus runs WM_SETFOCUS, which resets current to 0, so the field is set only after it.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!WindowOf(hwnd)) return 0;
      s->current = f;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_SETTEXT: {
      std::array<std::u16string, kFields> fields;
      if (!Parse(lp ? std::u16string_view(reinterpret_cast<LPCWSTR>(lp)) : std::u16string_view(), &fields))
        return FALSE;
      s->fields = fields;
      Changed(w, s);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_CHAR:
      // A disabled control ignores typing and keys, but still answers the IPM_ messages.
      if (!(w->style & WS_DISABLED)) OnChar(hwnd, w, s, wp);
      return 0;
    case WM_KEYDOWN:
      if (!(w->style & WS_DISABLED) && OnKeyDown(hwnd, s, wp)) return 0;
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN: {
      if (w->style & WS_DISABLED) return 0;
      const RECT r = ClientRect(w);
      // Maps the click's x onto the four equal cells: in a window 160 pixels wide, x 50 lands in
      // field 1.
      const int field = r.right > 0 ? GET_X_LPARAM(lp) * kFields / r.right : 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (WindowOf(hwnd)) MoveTo(hwnd, s, field);
      return 0;
    }
    case WM_SETFOCUS:
      s->focused = true;
      // Gaining the focus always starts at field 0.
      s->current = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      // Losing the focus counts as leaving the current field, so the parent hears
      // IPN_FIELDCHANGED.
      LeaveField(hwnd, s->current);
      if (Window* again = WindowOf(hwnd)) NotifyParent(again, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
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
