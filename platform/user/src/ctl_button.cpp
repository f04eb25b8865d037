// The button control: push buttons (default or not), check boxes (two and
// three states), radio buttons, group boxes and owner-drawn buttons.
#include "classic_look.h"
#include "win/image.h"

namespace mfp::user {
namespace {

constexpr int kMarkSize = 13;     // the check box square; the radio circle is 12 inside it
constexpr int kGroupIndent = 8;   // where a group box's caption starts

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

// Group box: an etched frame whose top line the caption interrupts.
void PaintGroupBox(Window* w, HDC hdc, HBRUSH background, bool disabled) {
  const RECT client = ClientRect(w);
  const RECT text = LabelRect(hdc, w->text, RECT{0, 0, client.right, client.bottom}, DT_LEFT | DT_SINGLELINE);
  const int height = text.bottom - text.top;
  RECT frame{0, height / 2, client.right, client.bottom};
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  if (w->text.empty()) return;
  RECT label{kGroupIndent, 0, kGroupIndent + (text.right - text.left) + 4, height};
  if (background) FillRect(hdc, &label, background);
  label.left += 2;
  DrawLabel(hdc, w->text, label, DT_LEFT | DT_SINGLELINE, disabled);
}

// While another push button of the dialog has the focus, that button shows
// the default frame and the default button does not.
bool OtherPushFocused(Window* w) {
  Window* f = WindowOf(GetFocus());
  return f && f != w && f->parent == w->parent && f->cls == w->cls && IsPush(TypeOf(f));
}

// A push button taking or losing the focus moves the default frame: the
// default buttons beside it are drawn again.
void RedrawDefault(Window* w) {
  if (!w->parent || !IsPush(TypeOf(w))) return;
  for (Window* c : w->parent->children)
    if (c != w && c->cls == w->cls && TypeOf(c) == BS_DEFPUSHBUTTON) InvalidateRect(c->handle, nullptr, TRUE);
}

// A BS_BITMAP or BS_ICON button shows its picture centred in place of the
// label, embossed when disabled.
void DrawImage(HDC hdc, ButtonState* s, const RECT& area, bool disabled) {
  SIZE size{0, 0};
  const bool icon = s->imageType == IMAGE_ICON;
  if (icon) {
    if (const Image* picture = IconOf(static_cast<HICON>(s->image))) size = SIZE{picture->width, picture->height};
  } else {
    BITMAP bm{};
    if (GetObjectW(s->image, sizeof bm, &bm)) size = SIZE{bm.bmWidth, bm.bmHeight};
  }
  if (size.cx <= 0 || size.cy <= 0) return;
  const int x = area.left + (area.right - area.left - size.cx) / 2;
  const int y = area.top + (area.bottom - area.top - size.cy) / 2;
  DrawStateW(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, size.cx, size.cy,
             (icon ? DST_ICON : DST_BITMAP) | (disabled ? DSS_DISABLED : 0));
}

// Push button: a raised face (white and light grey above, black and shadow
// below); the default or focused button has a black frame around it, inside
// which a pressed button shows a flat shadow frame with its label one pixel
// down and right. Focus is a dotted rectangle inside the edges.
void PaintPushButton(Window* w, ButtonState* s, HDC hdc, bool disabled) {
  const RECT client = ClientRect(w);
  RECT r = client;
  const bool framed = (TypeOf(w) == BS_DEFPUSHBUTTON && !OtherPushFocused(w)) || (s->focused && IsPush(TypeOf(w)));
  const bool pushLike = !IsPush(TypeOf(w));
  if (framed) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  int shift = 0;
  if (s->pushed && framed) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    shift = 1;
  } else {
    UINT state = DFCS_BUTTONPUSH;
    if (s->pushed) state |= DFCS_PUSHED;
    if (pushLike && s->check) state |= DFCS_CHECKED;
    DrawFrameControl(hdc, &r, DFC_BUTTON, state);
    if (s->pushed || (pushLike && s->check)) shift = 1;
  }
  RECT label{client.left + 3 + shift, client.top + 3 + shift, client.right - 3 + shift, client.bottom - 3 + shift};
  if ((w->style & (BS_BITMAP | BS_ICON)) && s->image) {
    DrawImage(hdc, s, label, disabled);
  } else {
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (w->style & BS_MULTILINE) format = DT_CENTER | DT_WORDBREAK;
    DrawLabel(hdc, w->text, label, format, disabled);
  }
  if (s->focused) {
    RECT focus = client;
    InflateRect(&focus, framed ? -4 : -3, framed ? -4 : -3);
    DrawFocusRect(hdc, &focus);
  }
}

// Check boxes and radio buttons: the 13-pixel mark beside the label; focus
// is a dotted rectangle around the label's text.
void PaintMark(Window* w, ButtonState* s, HDC hdc, HBRUSH background, bool disabled) {
  const RECT client = ClientRect(w);
  if (background) FillRect(hdc, &client, background);
  const DWORD type = TypeOf(w);
  const bool left = (w->style & BS_LEFTTEXT) != 0;
  RECT mark{left ? client.right - kMarkSize : 0, (client.bottom - kMarkSize) / 2, 0, 0};
  mark.right = mark.left + kMarkSize;
  mark.bottom = mark.top + kMarkSize;
  UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (s->check == BST_CHECKED) state |= DFCS_CHECKED;
  if (s->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (s->pushed) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(hdc, &mark, DFC_BUTTON, state);
  const RECT label{left ? 0 : kMarkSize + 4, 0, left ? client.right - kMarkSize - 4 : client.right, client.bottom};
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawLabel(hdc, w->text, label, format, disabled);
  if (s->focused && !w->text.empty()) {
    RECT focus = LabelRect(hdc, w->text, label, format);
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(hdc, &focus);
  }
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
  if (type == BS_GROUPBOX) PaintGroupBox(w, hdc, background, disabled);
  else if (IsPush(type) || (w->style & BS_PUSHLIKE)) PaintPushButton(w, s, hdc, disabled);
  else PaintMark(w, s, hdc, background, disabled);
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
      RedrawDefault(w);
      if (w->style & BS_NOTIFY) NotifyParent(w, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      RedrawDefault(w);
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
