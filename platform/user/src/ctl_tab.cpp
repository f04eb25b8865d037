// The tab control: a single row of tabs over a framed display area, drawn
// in the classic look (raised tabs, the selected one taller and joined to
// the area below it). Mouse clicks and the arrow keys change the selection,
// asking the parent first with TCN_SELCHANGING.
#include <algorithm>

#include "user/tabctrl.h"
#include "user_internal.h"

namespace mfp::user {
namespace {

struct TabItem {
  std::u16string text;
  LPARAM param = 0;
  DWORD state = 0;
  int image = -1;
};

struct TabState : ControlState {
  std::vector<TabItem> items;
  int cur = -1;
  int focus = -1;
  bool focused = false;
  int fixedWidth = 0;
  int fixedHeight = 0;
  HANDLE imageList = nullptr;
};

constexpr int kPadX = 6;      // space either side of a label
constexpr int kFirstX = 2;    // where the first (unselected) tab starts
constexpr int kRaise = 2;     // how much taller and wider the selected tab is

int TextHeight(Window* w) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  TEXTMETRICW tm{};
  const int h = GetTextMetricsW(dc, &tm) ? tm.tmHeight : 13;
  DeleteDC(dc);
  return h > 0 ? h : 13;
}

int TextWidth(Window* w, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  DeleteDC(dc);
  return size.cx;
}

int ItemHeight(Window* w, TabState* s) { return s->fixedHeight > 0 ? s->fixedHeight : TextHeight(w) + 7; }
// The bottom of the tab row: where the display area's frame begins.
int RowBottom(Window* w, TabState* s) { return kRaise + ItemHeight(w, s); }

// The rectangle of an unselected tab `index`, in client coordinates.
RECT ItemRect(Window* w, TabState* s, int index) {
  int x = kFirstX;
  RECT r{0, kRaise, 0, RowBottom(w, s)};
  for (int i = 0; i <= index && i < static_cast<int>(s->items.size()); ++i) {
    const int width = (w->style & TCS_FIXEDWIDTH) && s->fixedWidth > 0
                          ? s->fixedWidth
                          : TextWidth(w, s->items[static_cast<std::size_t>(i)].text) + 2 * kPadX;
    r.left = x;
    r.right = x + width;
    x += width;
  }
  return r;
}

int HitTest(Window* w, TabState* s, POINT pt) {
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
    RECT r = ItemRect(w, s, i);
    if (i == s->cur) {
      InflateRect(&r, kRaise, 0);
      r.top = 0;
    }
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

LRESULT Notify(Window* w, UINT code) {
  NMHDR hdr{w->handle, static_cast<UINT_PTR>(w->id), code};
  HWND parent = GetParent(w->handle);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&hdr));
}

// Changes the selection as the user does: the parent may refuse with a
// non-zero answer to TCN_SELCHANGING. False when nothing changed.
bool UserSelect(HWND hwnd, int index) {
  Window* w = WindowOf(hwnd);
  TabState* s = StateOf<TabState>(w);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->cur) return false;
  if (Notify(w, TCN_SELCHANGING)) return false;
  w = WindowOf(hwnd);
  if (!w) return false;
  s = StateOf<TabState>(w);
  if (index >= static_cast<int>(s->items.size())) return false;
  s->cur = index;
  s->focus = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(w, TCN_SELCHANGE);
  return true;
}

void Line(HDC hdc, int left, int top, int right, int bottom, int color) {
  const RECT r{left, top, right, bottom};
  if (right > left && bottom > top) FillRect(hdc, &r, GetSysColorBrush(color));
}

// A raised tab: light left and top edges, dark right edges, the two top
// corners cut by one pixel; open at the bottom.
void TabEdges(HDC hdc, const RECT& r) {
  Line(hdc, r.left, r.top + 2, r.left + 1, r.bottom, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.left + 1, r.top + 1, r.left + 2, r.top + 2, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.left + 2, r.top, r.right - 2, r.top + 1, COLOR_BTNHIGHLIGHT);
  Line(hdc, r.right - 2, r.top + 1, r.right - 1, r.top + 2, COLOR_3DDKSHADOW);
  Line(hdc, r.right - 1, r.top + 2, r.right, r.bottom, COLOR_3DDKSHADOW);
  Line(hdc, r.right - 2, r.top + 2, r.right - 1, r.bottom, COLOR_BTNSHADOW);
}

void Paint(Window* w, TabState* s, HDC hdc) {
  const RECT client = ClientRect(w);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(hdc, FontOf(w));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  const int bottom = RowBottom(w, s);
  RECT body{0, bottom, client.right, client.bottom};
  DrawEdge(hdc, &body, EDGE_RAISED, BF_RECT);
  const int n = static_cast<int>(s->items.size());
  for (int i = 0; i < n; ++i) {
    if (i == s->cur) continue;
    RECT r = ItemRect(w, s, i);
    // Neighbours of the selected tab lie behind it.
    if (i == s->cur - 1) r.right -= 1;
    TabEdges(hdc, r);
    RECT label = r;
    label.top += 1;
    DrawTextW(hdc, s->items[static_cast<std::size_t>(i)].text.c_str(), -1, &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (s->cur >= 0 && s->cur < n) {
    RECT r = ItemRect(w, s, s->cur);
    InflateRect(&r, kRaise, 0);
    r.top = 0;
    // The selected tab opens into the display area: its face covers the
    // area's top edge beneath it.
    RECT face{r.left, r.top, r.right, bottom + 2};
    FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
    TabEdges(hdc, RECT{r.left, r.top, r.right, bottom + 1});
    RECT label{r.left, r.top, r.right, bottom};
    DrawTextW(hdc, s->items[static_cast<std::size_t>(s->cur)].text.c_str(), -1, &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focused) {
      RECT focus{r.left + 3, r.top + 3, r.right - 3, bottom - 1};
      DrawFocusRect(hdc, &focus);
    }
  }
}

template <typename ITEM>
bool ReadItem(const ITEM* in, TabItem* item) {
  if (!in) return false;
  if (in->mask & TCIF_TEXT) {
    if constexpr (sizeof(*in->pszText) == sizeof(char16_t)) {
      item->text = in->pszText ? std::u16string(in->pszText) : std::u16string();
    } else {
      item->text = in->pszText ? Widen(in->pszText) : std::u16string();
    }
  }
  if (in->mask & TCIF_PARAM) item->param = in->lParam;
  if (in->mask & TCIF_IMAGE) item->image = in->iImage;
  if (in->mask & TCIF_STATE) item->state = (item->state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
  return true;
}

template <typename ITEM>
bool WriteItem(const TabItem& item, ITEM* out) {
  if (!out) return false;
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) CopyText(item.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_PARAM) out->lParam = item.param;
  if (out->mask & TCIF_IMAGE) out->iImage = item.image;
  if (out->mask & TCIF_STATE) out->dwState = item.state & out->dwStateMask;
  return true;
}

template <typename ITEM>
LRESULT Insert(HWND hwnd, TabState* s, WPARAM wp, const ITEM* in) {
  TabItem item;
  if (!ReadItem(in, &item)) return -1;
  const auto index = static_cast<int>(std::min<WPARAM>(wp, s->items.size()));
  if (static_cast<INT_PTR>(wp) < 0) return -1;
  s->items.insert(s->items.begin() + index, item);
  if (s->cur >= index) ++s->cur;
  if (s->focus >= index) ++s->focus;
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

}  // namespace

LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  TabState* s = StateOf<TabState>(w);
  const int count = static_cast<int>(s->items.size());
  const bool valid = wp < s->items.size();
  switch (msg) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: return Insert(hwnd, s, wp, reinterpret_cast<const TCITEMW*>(lp));
    case TCM_INSERTITEMA: return Insert(hwnd, s, wp, reinterpret_cast<const TCITEMA*>(lp));
    case TCM_GETITEMW: return valid && WriteItem(s->items[wp], reinterpret_cast<TCITEMW*>(lp));
    case TCM_GETITEMA: return valid && WriteItem(s->items[wp], reinterpret_cast<TCITEMA*>(lp));
    case TCM_SETITEMW:
    case TCM_SETITEMA: {
      if (!valid) return FALSE;
      const bool ok = msg == TCM_SETITEMW ? ReadItem(reinterpret_cast<const TCITEMW*>(lp), &s->items[wp])
                                          : ReadItem(reinterpret_cast<const TCITEMA*>(lp), &s->items[wp]);
      InvalidateRect(hwnd, nullptr, TRUE);
      return ok;
    }
    case TCM_DELETEITEM: {
      if (!valid) return FALSE;
      const int index = static_cast<int>(wp);
      s->items.erase(s->items.begin() + index);
      if (s->cur == index) s->cur = -1;
      else if (s->cur > index) --s->cur;
      if (s->focus == index) s->focus = -1;
      else if (s->focus > index) --s->focus;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focus = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
      // A program's choice: no notifications.
      if (!valid) return -1;
      const int old = s->cur;
      s->cur = s->focus = static_cast<int>(wp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
      if (!valid) return 0;
      if (w->style & TCS_BUTTONS) {
        s->focus = static_cast<int>(wp);
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        UserSelect(hwnd, static_cast<int>(wp));
      }
      return 0;
    case TCM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lp);
      if (!valid || !out) return FALSE;
      *out = ItemRect(w, s, static_cast<int>(wp));
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!info) return -1;
      const int at = HitTest(w, s, info->pt);
      info->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return at;
    }
    case TCM_ADJUSTRECT: {
      // FALSE: from the control's rectangle to its display area; TRUE: the
      // control's rectangle that gives this display area.
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      const int top = RowBottom(w, s) + 4;
      if (wp) {
        r->left -= 4;
        r->right += 4;
        r->top -= top;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += top;
        r->bottom -= 4;
      }
      return 0;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETITEMSIZE: {
      const LRESULT old = MAKELONG(s->fixedWidth, ItemHeight(w, s));
      s->fixedWidth = LOWORD(lp);
      s->fixedHeight = HIWORD(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_SETITEMEXTRA: return TRUE;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->imageList);
    case TCM_SETIMAGELIST: {
      HANDLE old = s->imageList;
      s->imageList = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      if (w->style & WS_DISABLED) return 0;
      const POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      const int at = HitTest(w, s, pt);
      if (at < 0) return 0;
      // The control takes the focus once the parent has let the selection
      // change: a refused click leaves the focus where it was.
      const bool takesFocus = (w->style & TCS_FOCUSONBUTTONDOWN) && !(w->style & TCS_FOCUSNEVER);
      if ((at == s->cur || UserSelect(hwnd, at)) && takesFocus && WindowOf(hwnd)) SetFocus(hwnd);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN key{};
      key.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(w->id), TCN_KEYDOWN};
      key.wVKey = static_cast<WORD>(wp);
      key.flags = static_cast<UINT>(lp);
      if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&key));
      w = WindowOf(hwnd);
      if (!w) return 0;
      s = StateOf<TabState>(w);
      int to = s->cur;
      switch (wp) {
        case VK_LEFT: case VK_UP: to = s->cur - 1; break;
        case VK_RIGHT: case VK_DOWN: to = s->cur + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = static_cast<int>(s->items.size()) - 1; break;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
      }
      UserSelect(hwnd, to);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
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

namespace mfp::ui {

using namespace mfp::user;

bool ChooseTab(HWND tab, int index) {
  Window* w = WindowOf(tab);
  if (!w || !EqualNoCase(w->cls->name, WC_TABCONTROLW)) return false;
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
  TabState* s = StateOf<TabState>(w);
  if (index < 0 || index >= static_cast<int>(s->items.size())) return false;
  if (index == s->cur) return true;
  // A click in the middle of the tab.
  RECT r = ItemRect(w, s, index);
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(tab)) SendMessageW(tab, WM_LBUTTONUP, 0, at);
  PumpQueue();
  CollectGarbage();
  w = WindowOf(tab);
  return w && StateOf<TabState>(w)->cur == index;
}

std::vector<std::string> Tabs(HWND tab) {
  std::vector<std::string> out;
  Window* w = WindowOf(tab);
  if (!w || !EqualNoCase(w->cls->name, WC_TABCONTROLW)) return out;
  for (const TabItem& item : StateOf<TabState>(w)->items) out.push_back(ToUtf8(item.text));
  return out;
}

}  // namespace mfp::ui
