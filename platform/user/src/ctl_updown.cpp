// The up-down control: a position in a range, moved by its arrows. Each
// step asks the parent with UDN_DELTAPOS (a non-zero answer refuses it),
// moves, updates the buddy's number (UDS_SETBUDDYINT) and sends WM_VSCROLL
// (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION; releasing the arrow
// sends SB_ENDSCROLL. A held arrow repeats on a timer: after 500 ms, then
// every 100 ms, with larger steps after 2 s and 5 s as the default
// acceleration table says.
#include <algorithm>

#include "items.h"

namespace mfp::user {
namespace {

// Holding an arrow for at least nSec seconds makes each step nInc.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};

// Per-window state of an up-down control. min and max may be in either order, and Lo and Hi give
// the smaller and larger.
struct UpDownState : ControlState {
  int min = 100;  // the platform's default range runs from 100 down to 0
  int max = 0;
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
  // Held 0 s steps by 1, from 2 s by 5, from 5 s by 20.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int held = 0;          // +1 up arrow held, -1 down arrow held, 0 none
  UINT mergedSide = 0;   // BF_RIGHT or BF_LEFT: sits in the buddy's sunken border on that side
  // ClockNow at the press, in milliseconds; Increment measures the hold from it.
  ULONGLONG heldSince = 0;
};

constexpr UINT_PTR kRepeatTimer = 1;
constexpr int kEdge = 2;  // a sunken border's width

// Hex shows the low 16 bits, so 255 gives "0x00FF" and -1 gives "0xFFFF". Decimal takes the
// magnitude as long long, so the lowest int negates safely, then inserts commas from the right:
// 1234567 becomes "1234,567", then "1,234,567", and a sign is added last.
std::u16string Format(Window* w, UpDownState* s, int value) {
  std::string digits;
  if (s->base == 16) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
    digits = buf;
  } else {
    digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    if (!(w->style & UDS_NOTHOUSANDS))
      for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    if (value < 0) digits.insert(0, "-");
  }
  // Each ASCII char is widened to one UTF-16 unit.
  return std::u16string(digits.begin(), digits.end());
}

// Reads the buddy's number (thousands separators allowed); false if the
// text is not one.
bool ReadBuddy(UpDownState* s, int* value) {
  // Fails with no live buddy.
  if (!s->buddy || !WindowOf(s->buddy)) return false;
  const std::u16string& text = WindowOf(s->buddy)->text;
  long long v = 0;
  bool negative = false, any = false;
  std::size_t i = 0;
  // The "0x" prefix is skipped only in base 16 and only when digits follow it.
  if (s->base == 16 && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) i = 2;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (s->base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (s->base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c == u',' && s->base == 10) continue;
    if (digit < 0) return false;
    v = v * s->base + digit;
    // Values above 2147483647 fail, including the magnitude of the lowest int.
    if (v > 0x7FFFFFFF) return false;
    any = true;
  }
  // Empty text or a lone "-" has no digit and fails.
  if (!any) return false;
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

void ShowInBuddy(Window* w, UpDownState* s) {
  if (!(w->style & UDS_SETBUDDYINT) || !s->buddy || !WindowOf(s->buddy)) return;
  const std::u16string text = Format(w, s, s->pos);
  SetWindowTextW(s->buddy, text.c_str());
}

int Lo(const UpDownState* s) { return std::min(s->min, s->max); }
int Hi(const UpDownState* s) { return std::max(s->min, s->max); }

// The last table entry whose nSec has passed wins: held 3 s with the default table matches 0 and 2
// and gives 5. A zero increment becomes 1, and a press not held counts as 0 s.
int Increment(UpDownState* s, ULONGLONG now) {
  const ULONGLONG seconds = s->held ? (now - s->heldSince) / 1000 : 0;
  UINT inc = 1;
  for (const UDACCEL& a : s->accel)
    if (seconds >= a.nSec) inc = a.nInc;
  return static_cast<int>(inc ? inc : 1);
}

// One step of an arrow: `up` moves toward the range's maximum.
void Step(HWND hwnd, bool up) {
  Window* w = WindowOf(hwnd);
  if (!w || !w->parent) return;
  UpDownState* s = StateOf<UpDownState>(w);
  // Picks up a number typed into the buddy; unreadable text leaves pos as it was.
  if (w->style & UDS_SETBUDDYINT) ReadBuddy(s, &s->pos);
  int delta = (up ? 1 : -1) * Increment(s, ClockNow());
  // With the default range, min 100 and max 0, an up step becomes -1 and still moves toward max.
  if (s->min > s->max) delta = -delta;
  NMUPDOWN nm{NMHDR{hwnd, static_cast<UINT_PTR>(w->id), UDN_DELTAPOS}, s->pos, delta};
  HWND parent = w->parent->handle;
  // The parent may also change nm.iDelta, which the move below uses; a non-zero answer stops here
  // with pos unchanged.
  if (Send(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm), true)) return;
  // Handling the notification may have destroyed the control.
  if (!WindowOf(hwnd)) return;
  // Summed in long long so a large delta cannot overflow. In 0..10 at 10, an up step goes to 0
  // with UDS_WRAP and stays at 10 without.
  long long next = static_cast<long long>(s->pos) + nm.iDelta;
  if (next > Hi(s)) next = (w->style & UDS_WRAP) ? Lo(s) : Hi(s);
  if (next < Lo(s)) next = (w->style & UDS_WRAP) ? Hi(s) : Lo(s);
  s->pos = static_cast<int>(next);
  ShowInBuddy(w, s);
  const UINT msg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  if (WindowOf(parent))
    Send(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd), true);
}

// The first step happens at once; the repeat timer fires after 500 ms and WM_TIMER then re-arms it
// at 100 ms.
void Press(HWND hwnd, UpDownState* s, bool up) {
  s->held = up ? 1 : -1;
  s->heldSince = ClockNow();
  Step(hwnd, up);
  if (WindowOf(hwnd)) SetTimer(hwnd, kRepeatTimer, 500, nullptr);
}

void Release(HWND hwnd, Window* w, UpDownState* s) {
  // A release with no arrow held does nothing, so a repeated release sends SB_ENDSCROLL once.
  if (!s->held) return;
  s->held = 0;
  KillTimer(hwnd, kRepeatTimer);
  if (!w->parent) return;
  const UINT msg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  Send(w->parent->handle, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd),
       true);
}

// With UDS_AUTOBUDDY the buddy is the control created just before; with an
// alignment style the up-down control sits at the buddy's edge. A buddy
// with a sunken border gives up its edge on that side: the up-down control
// covers it and draws the border around its buttons, so that the arrows sit
// inside the field.
void AttachBuddy(Window* w, UpDownState* s, HWND buddy) {
  s->buddy = buddy;
  s->mergedSide = 0;
  Window* b = WindowOf(buddy);
  if (!b || !(w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  const int width = w->rect.right - w->rect.left;
  const int height = b->rect.bottom - b->rect.top;
  const int buddyWidth = b->rect.right - b->rect.left;
  const bool sunken = (b->style & WS_BORDER) || (b->exStyle & WS_EX_CLIENTEDGE);
  // The control takes the buddy's height. Example: buddy 100 wide, control 16, sunken, aligned
  // right: the buddy shrinks to 86 and the control starts at 84, covering its last 2 pixels.
  const int overlap = sunken && buddyWidth > width + kEdge ? kEdge : 0;
  if (overlap) s->mergedSide = (w->style & UDS_ALIGNRIGHT) ? BF_RIGHT : BF_LEFT;
  const int left = b->rect.left, top = b->rect.top;
  if (w->style & UDS_ALIGNRIGHT) {
    MoveWindow(buddy, left, top, buddyWidth - width + overlap, height, FALSE);
    MoveWindow(w->handle, left + buddyWidth - width, top, width, height, FALSE);
  } else {
    MoveWindow(w->handle, left, top, width, height, FALSE);
    MoveWindow(buddy, left + width - overlap, top, buddyWidth - width + overlap, height, FALSE);
  }
}

void Paint(Window* w, UpDownState* s, HDC hdc) {
  RECT r = ClientRect(w);
  // BF_ADJUST shrinks r inside the drawn border, so the arrows fit within it.
  if (s->mergedSide) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_TOP | BF_BOTTOM | s->mergedSide | BF_ADJUST);
  }
  const bool horizontal = (w->style & UDS_HORZ) != 0;
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  RECT a = horizontal ? RECT{r.left, r.top, midX, r.bottom} : RECT{r.left, r.top, r.right, midY};
  RECT b = horizontal ? RECT{midX, r.top, r.right, r.bottom} : RECT{r.left, midY, r.right, r.bottom};
  // Vertical: the top half is the up arrow. Horizontal: the right half is.
  const bool firstPressed = horizontal ? s->held < 0 : s->held > 0;
  const bool secondPressed = horizontal ? s->held > 0 : s->held < 0;
  const UINT inactive = (w->style & WS_DISABLED) ? DFCS_INACTIVE : 0;
  DrawFrameControl(hdc, &a, DFC_SCROLL,
                   (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | (firstPressed ? DFCS_PUSHED : 0) | inactive);
  DrawFrameControl(hdc, &b, DFC_SCROLL,
                   (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | (secondPressed ? DFCS_PUSHED : 0) | inactive);
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  UpDownState* s = StateOf<UpDownState>(w);
  switch (msg) {
    case WM_CREATE:
      // The auto buddy is the previous sibling window.
      if (w->style & UDS_AUTOBUDDY) AttachBuddy(w, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // lParam packs max in the low word and min in the high word, each read as signed 16 bits.
      // Neither range message changes pos; only UDM_SETPOS and UDM_SETPOS32 clamp it.
      s->max = static_cast<SHORT>(LOWORD(lp));
      s->min = static_cast<SHORT>(HIWORD(lp));
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s->max), static_cast<WORD>(s->min));
    case UDM_SETRANGE32:
      s->min = static_cast<int>(static_cast<INT>(wp));
      s->max = static_cast<int>(static_cast<INT>(lp));
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<INT*>(wp) = s->min;
      if (lp) *reinterpret_cast<INT*>(lp) = s->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s->pos;
      // UDM_SETPOS reads a signed 16-bit value; the result is clamped into the range and the old
      // position returned.
      const int wanted = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lp)) : static_cast<int>(static_cast<INT>(lp));
      s->pos = std::max(Lo(s), std::min(Hi(s), wanted));
      ShowInBuddy(w, s);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // The buddy's text wins when it is a number in range; otherwise error is set and pos is
      // kept.
      if (w->style & UDS_SETBUDDYINT) {
        int v = 0;
        if (ReadBuddy(s, &v) && v >= Lo(s) && v <= Hi(s)) s->pos = v;
        else error = true;
      }
      if (msg == UDM_GETPOS32) {
        if (lp) *reinterpret_cast<BOOL*>(lp) = error ? TRUE : FALSE;
        return s->pos;
      }
      // UDM_GETPOS answers the position in the low word and 1 in the high word on error.
      return MAKELONG(static_cast<WORD>(s->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      AttachBuddy(w, s, reinterpret_cast<HWND>(wp));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
      // Only bases 10 and 16 are accepted; any other answers 0 and keeps the base.
      if (wp != 10 && wp != 16) return 0;
      const int old = s->base;
      s->base = static_cast<int>(wp);
      return old;
    }
    case UDM_GETBASE: return s->base;
    case UDM_SETACCEL: {
      // wp counts the entries at lp, which are copied, so the caller's array can be freed.
      if (!lp || wp == 0) return FALSE;
      const auto* a = reinterpret_cast<const UDACCEL*>(lp);
      s->accel.assign(a, a + wp);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lp);
      // Copies at most wp entries and always answers the table's full size.
      for (std::size_t i = 0; out && i < wp && i < s->accel.size(); ++i) out[i] = s->accel[i];
      return static_cast<LRESULT>(s->accel.size());
    }
    case kMsgPressArrow:
      if (w->style & WS_DISABLED) return FALSE;
      // A non-zero wp presses the up arrow.
      Press(hwnd, s, wp != 0);
      return TRUE;
    case kMsgReleaseArrow: Release(hwnd, w, s); return TRUE;
    case WM_LBUTTONDOWN: {
      if (w->style & WS_DISABLED) return 0;
      const RECT r = ClientRect(w);
      // Up is the right half when horizontal, the top half otherwise.
      const bool up = (w->style & UDS_HORZ) ? GET_X_LPARAM(lp) >= r.right / 2 : GET_Y_LPARAM(lp) < r.bottom / 2;
      Press(hwnd, s, up);
      return 0;
    }
    case WM_LBUTTONUP: Release(hwnd, w, s); return 0;
    case WM_TIMER:
      if (wp != kRepeatTimer || !s->held) return 0;
      SetTimer(hwnd, kRepeatTimer, 100, nullptr);
      Step(hwnd, s->held > 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // The window may be gone after BeginPaint, in which case nothing is drawn.
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Nothing is erased; Paint fills what it needs.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user

extern "C" void InitCommonControls(void) { mfp::user::RegisterBuiltInClasses(); }

extern "C" BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // A null or wrongly sized structure is refused before any class is registered.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  mfp::user::RegisterBuiltInClasses();
  return TRUE;
}
