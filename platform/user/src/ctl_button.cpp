// The button control: push buttons (default or not), check boxes (two and
// three states), radio buttons, group boxes and owner-drawn buttons.
#include "user_internal.h"

namespace mfp::user {
namespace {

struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  HANDLE image = nullptr;
  WPARAM imageType = IMAGE_BITMAP;
};

DWORD TypeOf(Window* w) { return w->style & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

void SetCheck(Window* w, UINT check) {
  ButtonState* s = StateOf<ButtonState>(w);
  const DWORD type = TypeOf(w);
  if (!IsRadio(type) && !IsCheck(type)) return;
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (s->check == check) return;
  s->check = check;
  InvalidateRect(w->handle, nullptr, TRUE);
  // A checked radio button is the one to tab to in its group.
  if (IsRadio(type)) {
    if (check) w->style |= WS_TABSTOP;
    else w->style &= ~static_cast<DWORD>(WS_TABSTOP);
  }
}

// Unchecks the other automatic radio buttons of the group.
void UncheckGroup(Window* w) {
  if (!w->parent) return;
  std::size_t start = 0, at = 0;
  auto& all = w->parent->children;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == w) at = i;
  start = at;
  while (start > 0 && !(all[start]->style & WS_GROUP)) --start;
  for (std::size_t i = start; i < all.size(); ++i) {
    if (i > start && (all[i]->style & WS_GROUP)) break;
    if (all[i] != w && all[i]->cls == w->cls && TypeOf(all[i]) == BS_AUTORADIOBUTTON) SetCheck(all[i], BST_UNCHECKED);
  }
}

// What a completed click does: automatic boxes change state, then the
// parent hears BN_CLICKED.
void Clicked(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return;
  ButtonState* s = StateOf<ButtonState>(w);
  switch (TypeOf(w)) {
    case BS_AUTOCHECKBOX: SetCheck(w, s->check ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck(w, (s->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(w, BST_CHECKED);
      UncheckGroup(w);
      break;
    default: break;
  }
  NotifyParent(w, BN_CLICKED);
}

void Paint(Window* w, HDC hdc) {
  ButtonState* s = StateOf<ButtonState>(w);
  const RECT client = ClientRect(w);
  const DWORD type = TypeOf(w);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  if (type == BS_OWNERDRAW) {
    UINT state = 0;
    if (s->pushed) state |= ODS_SELECTED;
    if (s->focused) state |= ODS_FOCUS;
    if (disabled) state |= ODS_DISABLED;
    DrawItem(w, hdc, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, client, 0);
    return;
  }
  HBRUSH background = ControlColor(w, hdc, WM_CTLCOLORBTN);
  SetBkMode(hdc, TRANSPARENT);
  if (disabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT r = client;
  if (type == BS_GROUPBOX) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &size);
    RECT frame{0, size.cy / 2, client.right, client.bottom};
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    RECT label{8, 0, 8 + size.cx + 4, size.cy};
    FillRect(hdc, &label, background);
    label.left += 2;
    DrawTextW(hdc, w->text.c_str(), -1, &label, DT_LEFT | DT_SINGLELINE);
    return;
  }
  if (IsPush(type) || (w->style & BS_PUSHLIKE)) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&r, -1, -1);
    }
    DrawEdge(hdc, &r, (s->pushed || s->check) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawTextW(hdc, w->text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focused) {
      InflateRect(&r, -2, -2);
      DrawFocusRect(hdc, &r);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel box and the label beside it.
  FillRect(hdc, &r, background);
  const int box = 13;
  const bool left = (w->style & BS_LEFTTEXT) != 0;
  RECT mark{left ? client.right - box : 0, (client.bottom - box) / 2, 0, 0};
  mark.right = mark.left + box;
  mark.bottom = mark.top + box;
  FillRect(hdc, &mark, GetSysColorBrush(COLOR_WINDOW));
  RECT edge = mark;
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  if (s->check) {
    RECT inner{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3};
    FillRect(hdc, &inner, s->check == BST_INDETERMINATE ? GetSysColorBrush(COLOR_GRAYTEXT)
                                                         : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  RECT label{left ? 0 : box + 4, 0, left ? client.right - box - 4 : client.right, client.bottom};
  DrawTextW(hdc, w->text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (s->focused) DrawFocusRect(hdc, &label);
}

LRESULT DlgCode(Window* w) {
  const DWORD type = TypeOf(w);
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  return DLGC_BUTTON;
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ButtonState* s = StateOf<ButtonState>(w);
  const bool enabled = !(w->style & WS_DISABLED);
  switch (msg) {
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: SetCheck(w, static_cast<UINT>(wp)); return 0;
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if (s->pushed != (wp != 0)) {
        s->pushed = wp != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_SETSTYLE:
      w->style = (w->style & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      // A click needs an enabled, visible button, as it would on screen.
      if (!enabled || !IsWindowVisible(hwnd) || TypeOf(w) == BS_GROUPBOX) return 0;
      Send(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0, true);
      Send(hwnd, WM_LBUTTONUP, 0, 0, true);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      s->imageType = wp;
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    case WM_GETDLGCODE: return DlgCode(w);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!enabled || TypeOf(w) == BS_GROUPBOX) return 0;
      if (msg == WM_LBUTTONDBLCLK &&
          (IsRadio(TypeOf(w)) || TypeOf(w) == BS_OWNERDRAW || (w->style & BS_NOTIFY))) {
        NotifyParent(w, BN_DOUBLECLICKED);
        return 0;
      }
      SetFocus(hwnd);
      if (!WindowOf(hwnd)) return 0;
      s->pushed = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      if (!s->pushed) return 0;
      s->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Clicked(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && enabled) {
        s->pushed = true;
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_KEYUP:
      if (wp == VK_SPACE && s->pushed) {
        s->pushed = false;
        Clicked(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (w->style & BS_NOTIFY) NotifyParent(w, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (w->style & BS_NOTIFY) NotifyParent(w, BN_KILLFOCUS);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc && WindowOf(hwnd)) Paint(w, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
