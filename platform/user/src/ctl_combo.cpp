// The combo box: a drop-down list (CBS_DROPDOWNLIST) or an editable
// drop-down (CBS_DROPDOWN, CBS_SIMPLE) whose edit field is a child edit
// control. Notifications of a choice made with the mouse come in the order
// CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP; typing in the edit
// field sends CBN_EDITUPDATE and CBN_EDITCHANGE for each change.
#include <algorithm>

#include "classic_look.h"
#include "gdi/surface.h"
#include "item_messages.h"

namespace mfp::user {
namespace {

struct ComboState : ControlState {
  ItemList list;
  int selection = -1;
  bool dropped = false;
  bool settingText = false;  // the combo itself is changing the edit text
  HWND edit = nullptr;
  int itemHeight = 0;
  int listHeight = 0;  // the open list's height: the template's height below the field
};

constexpr int kButtonWidth = 16;  // the drop button, as wide as a scroll bar

DWORD TypeOf(Window* w) { return w->style & 0x3; }
bool Editable(Window* w) { return TypeOf(w) != CBS_DROPDOWNLIST; }

void Notify(HWND hwnd, int code) {
  if (Window* w = WindowOf(hwnd)) NotifyParent(w, code);
}

void ShowSelectionText(Window* w, ComboState* s) {
  const std::u16string text =
      s->list.Valid(static_cast<WPARAM>(s->selection)) ? s->list.items[static_cast<std::size_t>(s->selection)].text : u"";
  if (s->edit && WindowOf(s->edit)) {
    s->settingText = true;
    SetWindowTextW(s->edit, text.c_str());
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
    s->settingText = false;
  }
  w->text = text;
  InvalidateRect(w->handle, nullptr, TRUE);
}

void SetSelection(Window* w, ComboState* s, int index) {
  s->selection = s->list.Valid(static_cast<WPARAM>(index)) ? index : -1;
  ShowSelectionText(w, s);
}

void Drop(HWND hwnd, ComboState* s, bool open) {
  if (s->dropped == open) return;
  if (open) {
    Notify(hwnd, CBN_DROPDOWN);
    s->dropped = true;
    // The open list lies outside the control: it takes the mouse until it
    // closes, so a click on it (or anywhere else) comes here.
    if (WindowOf(hwnd)) SetCapture(hwnd);
  } else {
    s->dropped = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    // The list lay over the window's other controls: they are drawn again.
    if (Window* w = WindowOf(hwnd))
      RedrawWindow(TopLevelOf(w)->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Notify(hwnd, CBN_CLOSEUP);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A choice made with the mouse: open the list, pick the item, close.
void Choose(HWND hwnd, ComboState* s, int index) {
  Drop(hwnd, s, true);
  Window* w = WindowOf(hwnd);
  if (!w) return;
  if (index != s->selection) {
    SetSelection(w, s, index);
    Notify(hwnd, CBN_SELCHANGE);
  }
  if (!WindowOf(hwnd)) return;
  Notify(hwnd, CBN_SELENDOK);
  if (WindowOf(hwnd)) Drop(hwnd, s, false);
}

int ItemHeight(Window* w, ComboState* s);

// The first item a list of `fit` rows shows: it scrolls to keep the
// selection in view.
int FirstShownRow(ComboState* s, int fit) {
  const int count = static_cast<int>(s->list.items.size());
  return std::clamp(s->selection - fit + 1, 0, std::max(0, count - fit));
}

// Whether a list of `fit` rows carries a scroll bar.
bool ListHasBar(Window* w, ComboState* s, int fit) {
  const int count = static_cast<int>(s->list.items.size());
  return (w->style & WS_VSCROLL) && (count > fit || (w->style & CBS_DISABLENOSCROLL));
}

// Where the open list lies in the control's client coordinates, frame
// included: under the field, as wide as the control, a row per item up to
// the height the template gave. Empty when rows have no height.
RECT OpenListBox(Window* w, ComboState* s) {
  const int rowHeight = ItemHeight(w, s);
  if (rowHeight <= 0) return RECT{0, 0, 0, 0};
  const int count = static_cast<int>(s->list.items.size());
  const int rows = std::max(1, std::min(count, std::max(1, (s->listHeight - 2) / rowHeight)));
  const LONG height = w->rect.bottom - w->rect.top;
  return RECT{0, height, w->rect.right - w->rect.left, height + rows * rowHeight + 2};
}

// The item of the open list under a point of the control's client area;
// kOffList off the list, kNoRow on it but on no item (its frame or scroll
// bar).
constexpr int kOffList = -1;
constexpr int kNoRow = -2;
int ListRowAt(Window* w, ComboState* s, POINT at) {
  const RECT box = OpenListBox(w, s);
  if (!PtInRect(&box, at)) return kOffList;
  const RECT rows{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  const int rowHeight = ItemHeight(w, s);
  const int fit = std::max(1, static_cast<int>(rows.bottom - rows.top) / rowHeight);
  if (!PtInRect(&rows, at) || (ListHasBar(w, s, fit) && at.x >= rows.right - kButtonWidth)) return kNoRow;
  const int row = FirstShownRow(s, fit) + (at.y - rows.top) / rowHeight;
  return row < static_cast<int>(s->list.items.size()) ? row : kNoRow;
}

// The rows of the list in `area` (inside its frame), scrolled so that the
// selected item shows, highlighted with a focus rectangle; a vertical scroll bar
// at the right when the items do not all fit (always, greyed, with
// CBS_DISABLENOSCROLL).
void PaintRows(Window* w, ComboState* s, HDC hdc, RECT area) {
  const int rowHeight = std::max(1, ItemHeight(w, s));
  const int count = static_cast<int>(s->list.items.size());
  const int fit = std::max(1, static_cast<int>(area.bottom - area.top) / rowHeight);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  const int first = FirstShownRow(s, fit);
  if (ListHasBar(w, s, fit)) {
    const RECT bar{std::max(area.left, area.right - kButtonWidth), area.top, area.right, area.bottom};
    ScrollState state;
    state.max = std::max(0, count - 1);
    state.page = fit;
    state.pos = first;
    DrawScrollBar(hdc, bar, true, state, disabled || count <= fit);
    area.right = bar.left;
  }
  const bool ownerDraw = (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  SetBkMode(hdc, TRANSPARENT);
  for (int i = first; i < std::min(count, first + fit); ++i) {
    const Item& item = s->list.items[static_cast<std::size_t>(i)];
    const bool selected = i == s->selection;
    const int at = i - first;
    RECT row{area.left, area.top + at * rowHeight, area.right, area.top + (at + 1) * rowHeight};
    if (ownerDraw) {
      UINT state = selected ? ODS_SELECTED | ODS_FOCUS : 0;
      if (disabled) state |= ODS_DISABLED;
      DrawItem(w, hdc, ODT_COMBOBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, item.data);
      continue;
    }
    // The rows lie on the list's white background already.
    DrawTextRow(hdc, row, item.text, selected, disabled, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected) DrawFocusRect(hdc, &row);
  }
}

// A simple combo box: the edit field on top and its list, always shown,
// in a sunken box below.
void PaintSimple(Window* w, ComboState* s, HDC hdc) {
  const RECT client = ClientRect(w);
  const bool disabled = (w->style & WS_DISABLED) != 0;
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const int field = ItemHeight(w, s) + 6;
  RECT top{0, 0, client.right, std::min<LONG>(field, client.bottom)};
  FillRect(hdc, &top, GetSysColorBrush(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  DrawEdge(hdc, &top, EDGE_SUNKEN, BF_RECT);
  if (client.bottom <= field) return;
  RECT list{0, field, client.right, client.bottom};
  FillRect(hdc, &list, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(hdc, &list, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  PaintRows(w, s, hdc, list);
}

// A sunken white field with the drop button at its right (pressed while the
// list is open). A focused drop-down list shows its text highlighted with a
// focus rectangle around it.
void Paint(Window* w, ComboState* s, HDC hdc) {
  if (TypeOf(w) == CBS_SIMPLE) {
    PaintSimple(w, s, hdc);
    return;
  }
  const bool disabled = (w->style & WS_DISABLED) != 0;
  RECT r = ClientRect(w);
  HBRUSH brush = ControlColor(w, hdc, disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(hdc, &r, disabled ? GetSysColorBrush(COLOR_BTNFACE) : (brush ? brush : GetSysColorBrush(COLOR_WINDOW)));
  DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT arrow{r.right - kButtonWidth, r.top, r.right, r.bottom};
  UINT state = DFCS_SCROLLCOMBOBOX;
  if (s->dropped) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(hdc, &arrow, DFC_SCROLL, state);
  if (Editable(w)) return;
  RECT text{r.left + 1, r.top + 1, r.right - kButtonWidth - 1, r.bottom - 1};
  const bool focused = GetFocus() == w->handle && !s->dropped;
  if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    const ULONG_PTR data =
        s->list.Valid(static_cast<WPARAM>(s->selection)) ? s->list.items[static_cast<std::size_t>(s->selection)].data : 0;
    UINT itemState = ODS_COMBOBOXEDIT;
    if (focused) itemState |= ODS_SELECTED | ODS_FOCUS;
    if (disabled) itemState |= ODS_DISABLED;
    DrawItem(w, hdc, ODT_COMBOBOX, static_cast<UINT>(s->selection), ODA_DRAWENTIRE, itemState, text, data);
    return;
  }
  if (focused) {
    FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (disabled) {
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(hdc, TRANSPARENT);
  RECT label{text.left + 2, text.top, text.right, text.bottom};
  DrawTextW(hdc, w->text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (focused) DrawFocusRect(hdc, &text);
}

// Messages from the edit field.
void OnEditCommand(HWND hwnd, ComboState* s, WPARAM wp) {
  switch (HIWORD(wp)) {
    case EN_UPDATE:
      if (!s->settingText) Notify(hwnd, CBN_EDITUPDATE);
      break;
    case EN_CHANGE:
      if (s->settingText) break;
      if (Window* w = WindowOf(hwnd); w && s->edit) {
        const int n = GetWindowTextLengthW(s->edit);
        std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(s->edit, text.data(), n + 1)));
        w->text = text;
      }
      Notify(hwnd, CBN_EDITCHANGE);
      break;
    case EN_SETFOCUS: Notify(hwnd, CBN_SETFOCUS); break;
    case EN_KILLFOCUS: Notify(hwnd, CBN_KILLFOCUS); break;
    default: break;
  }
}

int ItemHeight(Window* w, ComboState* s) { return s->itemHeight ? s->itemHeight : FontLineHeight(w) + 2; }

// A drop-down combo box is one line high on screen; the height its
// template gives includes the list that drops down.
void FitHeight(HWND hwnd, Window* w, ComboState* s) {
  if (TypeOf(w) == CBS_SIMPLE) return;
  const int height = ItemHeight(w, s) + 6;
  if (!s->listHeight) s->listHeight = std::max(0, static_cast<int>(w->rect.bottom - w->rect.top) - height);
  SetWindowPos(hwnd, nullptr, 0, 0, w->rect.right - w->rect.left, height, SWP_NOMOVE | SWP_NOZORDER);
  if (s->edit && WindowOf(s->edit)) {
    const int width = w->rect.right - w->rect.left - 20;
    MoveWindow(s->edit, 2, 2, width > 0 ? width : 0, height - 4, FALSE);
  }
}

LRESULT OnCreate(HWND hwnd, Window* w, ComboState* s) {
  SetUpItemList(s->list, (w->style & CBS_SORT) != 0, (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0,
                (w->style & CBS_HASSTRINGS) != 0);
  FitHeight(hwnd, w, s);
  if (!Editable(w)) return 0;
  const RECT r = ClientRect(w);
  // The edit field fills the field left of the drop button; a simple combo
  // box's spans its width, above the list.
  const bool simple = TypeOf(w) == CBS_SIMPLE;
  const int editWidth = simple ? r.right - 4 : r.right - 20;
  const int editHeight = simple ? std::min<int>(ItemHeight(w, s) + 2, r.bottom - 4) : r.bottom - 4;
  s->edit = CreateWindowExW(0, u"Edit", w->text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 2,
                            editWidth > 0 ? editWidth : 0, editHeight > 0 ? editHeight : 0, hwnd,
                            reinterpret_cast<HMENU>(static_cast<LONG_PTR>(MFP_COMBO_EDIT_ID)), w->instance, nullptr);
  return s->edit ? 0 : -1;
}

LRESULT OnInsertString(ComboState* s, WPARAM wp, LPARAM lp) {
  const int at = s->list.Insert(static_cast<int>(static_cast<INT>(wp)), ItemFrom(s->list, lp));
  if (at >= 0 && s->selection >= at) ++s->selection;
  return at < 0 ? CB_ERR : at;
}

LRESULT OnDeleteString(Window* w, ComboState* s, WPARAM wp) {
  if (!s->list.Valid(wp)) return CB_ERR;
  auto& items = s->list.items;
  const int at = static_cast<int>(wp);
  items.erase(items.begin() + at);
  if (s->selection == at) SetSelection(w, s, -1);
  else if (s->selection > at) --s->selection;
  return static_cast<LRESULT>(items.size());
}

LRESULT OnSetCurSel(Window* w, ComboState* s, WPARAM wp) {
  const int index = static_cast<int>(static_cast<INT>(wp));
  SetSelection(w, s, index);
  return s->selection == index ? index : CB_ERR;
}

// CB_FINDSTRING, CB_FINDSTRINGEXACT and CB_SELECTSTRING, which also
// selects what it found.
LRESULT OnFind(Window* w, ComboState* s, UINT msg, WPARAM wp, LPARAM lp) {
  const int found = FindItem(s->list, wp, lp, msg == CB_FINDSTRINGEXACT);
  if (found < 0) return CB_ERR;
  if (msg == CB_SELECTSTRING) SetSelection(w, s, found);
  return found;
}

LRESULT OnSetEditSel(ComboState* s, LPARAM lp) {
  if (!s->edit) return CB_ERR;
  SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
               static_cast<SHORT>(HIWORD(lp)));
  return TRUE;
}

LRESULT OnChooseItem(HWND hwnd, Window* w, ComboState* s, WPARAM wp) {
  if (!s->list.Valid(wp) || (w->style & WS_DISABLED)) return FALSE;
  SetFocus(s->edit ? s->edit : hwnd);
  if (WindowOf(hwnd)) Choose(hwnd, s, static_cast<int>(wp));
  return TRUE;
}

// The text goes to the edit field; a drop-down list shows only its items'
// texts, so there the text selects the item that has it.
LRESULT OnSetText(Window* w, ComboState* s, LPARAM lp) {
  if (!s->edit) {
    const int found = lp ? s->list.Find(-1, reinterpret_cast<LPCWSTR>(lp), true) : -1;
    if (found < 0) return CB_ERR;
    SetSelection(w, s, found);
    return TRUE;
  }
  s->settingText = true;
  SetWindowTextW(s->edit, reinterpret_cast<LPCWSTR>(lp));
  s->settingText = false;
  w->text = lp ? reinterpret_cast<LPCWSTR>(lp) : u"";
  return TRUE;
}

LRESULT OnSetFont(HWND hwnd, Window* w, ComboState* s, WPARAM wp, LPARAM lp) {
  if (s->edit) SendMessageW(s->edit, WM_SETFONT, wp, lp);
  DefWindowProcW(hwnd, WM_SETFONT, wp, lp);
  FitHeight(hwnd, w, s);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, ComboState* s) {
  if (!s->edit) {
    if (s->dropped) Drop(hwnd, s, false);
    Notify(hwnd, CBN_KILLFOCUS);
  }
  return 0;
}

// Moves the selection to `index` as the user would, with CBN_SELCHANGE.
void SelectByUser(HWND hwnd, Window* w, ComboState* s, int index) {
  SetSelection(w, s, index);
  Notify(hwnd, CBN_SELCHANGE);
}

// The arrow keys move the selection by one item.
LRESULT OnKeyDown(HWND hwnd, Window* w, ComboState* s, WPARAM wp, LPARAM lp) {
  if (wp != VK_UP && wp != VK_DOWN) return DefWindowProcW(hwnd, WM_KEYDOWN, wp, lp);
  const int next = s->selection + (wp == VK_DOWN ? 1 : -1);
  if (s->list.Valid(static_cast<WPARAM>(next))) SelectByUser(hwnd, w, s, next);
  return 0;
}

// A drop-down list jumps to the next item starting with the letter.
LRESULT OnChar(HWND hwnd, Window* w, ComboState* s, WPARAM wp) {
  if (s->edit || wp < 0x20) return 0;
  const char16_t letter = static_cast<char16_t>(wp);
  const int found = s->list.Find(s->selection, std::u16string_view(&letter, 1), false);
  if (found >= 0 && found != s->selection) SelectByUser(hwnd, w, s, found);
  return 0;
}

// A press on the field opens or closes the list. While the list is open, a
// press on it waits for its release, and one anywhere else outside the
// field closes it.
LRESULT OnLButtonDown(HWND hwnd, Window* w, ComboState* s, LPARAM lp) {
  if (w->style & WS_DISABLED) return 0;
  if (s->dropped && GetCapture() == hwnd) {
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const RECT field = ClientRect(w);
    if (ListRowAt(w, s, at) != kOffList) return 0;
    if (!PtInRect(&field, at)) {
      Drop(hwnd, s, false);
      return 0;
    }
  }
  SetFocus(s->edit ? s->edit : hwnd);
  if (WindowOf(hwnd)) Drop(hwnd, s, !s->dropped);
  return 0;
}

// A release on an item of the open list chooses it.
LRESULT OnLButtonUp(HWND hwnd, Window* w, ComboState* s, LPARAM lp) {
  if (s->dropped && GetCapture() == hwnd) {
    const int row = ListRowAt(w, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (row >= 0) Choose(hwnd, s, row);
  }
  return 0;
}

}  // namespace

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ComboState* s = StateOf<ComboState>(w);
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, w, s);
    case CB_ADDSTRING: return s->list.Add(ItemFrom(s->list, lp));
    case CB_INSERTSTRING: return OnInsertString(s, wp, lp);
    case CB_DELETESTRING: return OnDeleteString(w, s, wp);
    case CB_RESETCONTENT:
      s->list.items.clear();
      SetSelection(w, s, -1);
      return CB_OKAY;
    case CB_GETCOUNT: return static_cast<LRESULT>(s->list.items.size());
    case CB_GETCURSEL: return s->selection;
    case CB_SETCURSEL: return OnSetCurSel(w, s, wp);
    case CB_GETLBTEXT: return GetItemText(s->list, wp, lp);
    case CB_GETLBTEXTLEN: return GetItemTextLength(s->list, wp);
    case CB_SETITEMDATA: return SetItemData(s->list, wp, lp);
    case CB_GETITEMDATA: return GetItemData(s->list, wp);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: return OnFind(w, s, msg, wp, lp);
    case CB_LIMITTEXT:
      if (s->edit) SendMessageW(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_SETEDITSEL: return OnSetEditSel(s, lp);
    case CB_GETEDITSEL: return s->edit ? SendMessageW(s->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SHOWDROPDOWN: Drop(hwnd, s, wp != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETITEMHEIGHT: return ItemHeight(w, s);
    case CB_SETITEMHEIGHT: s->itemHeight = static_cast<int>(LOWORD(lp)); return 0;
    case kMsgChooseItem: return OnChooseItem(hwnd, w, s, wp);
    case WM_SETTEXT: return OnSetText(w, s, lp);
    case WM_SETFONT: return OnSetFont(hwnd, w, s, wp, lp);
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == s->edit && s->edit) OnEditCommand(hwnd, s, wp);
      return 0;
    case WM_SETFOCUS:
      if (s->edit) SetFocus(s->edit);
      else Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: return OnKillFocus(hwnd, s);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: return OnKeyDown(hwnd, w, s, wp, lp);
    case WM_CHAR: return OnChar(hwnd, w, s, wp);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, w, s, lp);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd, w, s, lp);
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the list closes, as it does on the desktop.
      if (s->dropped && reinterpret_cast<HWND>(lp) != hwnd) Drop(hwnd, s, false);
      return 0;
    case WM_PAINT: return PaintControl(hwnd, [&](HDC hdc) { Paint(w, s, hdc); });
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

namespace {

// The open list of one combo box: a black-framed white box under the field,
// as wide as the combo box, with the selected row highlighted.
void PaintList(Window* top, Window* w, ComboState* s) {
  cairo_surface_t* surface = BackingOf(top);
  if (!surface) return;
  RECT area = OpenListBox(w, s);
  if (IsRectEmpty(&area)) return;
  const POINT o = OffsetInTopLevel(w);
  OffsetRect(&area, o.x, o.y);
  const RECT topArea{0, 0, top->rect.right - top->rect.left, top->rect.bottom - top->rect.top};
  RECT clip;
  if (!IntersectRect(&clip, &area, &topArea)) return;
  HDC hdc = mfp::gdi::CreateSurfaceDC(surface, POINT{area.left, area.top}, clip);
  if (!hdc) return;
  SelectObject(hdc, FontOf(w));
  RECT box{0, 0, area.right - area.left, area.bottom - area.top};
  FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(hdc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
  PaintRows(w, s, hdc, RECT{1, 1, box.right - 1, box.bottom - 1});
  DeleteDC(hdc);
}

void PaintListsUnder(Window* top, Window* w) {
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (c->cls && c->cls->proc == ComboProc && c->control)
      if (auto* s = dynamic_cast<ComboState*>(c->control.get()); s && s->dropped && TypeOf(c) != CBS_SIMPLE)
        PaintList(top, c, s);
    PaintListsUnder(top, c);
  }
}

}  // namespace

void PaintDroppedLists(Window* top) {
  if (top && !top->parent) PaintListsUnder(top, top);
}

}  // namespace mfp::user
