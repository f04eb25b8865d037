// The toolbar: buttons in a row along the top (or bottom) of the parent,
// each a picture of the toolbar's image list. Separators leave a gap (an
// etched line with TBSTYLE_FLAT). Disabled buttons draw from the disabled
// image list when there is one, otherwise their picture embossed in grey;
// flat buttons show a raised frame while the mouse is over them.
//
// A click (button pressed and released over the same enabled button)
// toggles check buttons and sends WM_COMMAND with the command id to the
// parent. With TBSTYLE_TOOLTIPS the toolbar creates a tooltip control with
// one tool per button, relays its mouse messages to it and passes the tip's
// TTN_GETDISPINFO on to the parent, in the parent's character set.
#include <algorithm>

#include "user/commctrl.h"
#include "classic_look.h"
#include "user_internal.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// Upper bound for a picture or button side, shared by ValidSize, CreateToolbarEx and the separator
// width test in Layout, so any side must lie in 1..2048 (0 is also accepted by CreateToolbarEx,
// where it means the default).
constexpr int kMaxImageSize = 2048;     // a picture or button side
// Caps the counts taken by InsertButtons, AddBitmap and CreateToolbarEx.
constexpr WPARAM kMaxButtons = 0x4000;  // the most buttons one message adds
// Buttons start at y = 2, so the etched divider Paint draws across rows 0..1 is never covered;
// AutoSize adds the same amount to the height.
constexpr int kTop = 2;                 // room above the buttons for the divider
constexpr int kSeparator = 8;           // the default separator width

// One toolbar entry, copied from a TBBUTTON by FromRecord and back out by TB_GETBUTTON; for a
// separator, bitmap holds its width in pixels.
struct Button {
  int bitmap = 0;
  int command = 0;
  BYTE state = 0;
  BYTE style = 0;
  DWORD_PTR data = 0;
  INT_PTR string = 0;
  RECT rect{};  // placed by Layout; empty when hidden
};

// Per-window state reached through StateOf. The order of buttons is the display order, and
// hotIndex and pressedIndex are indexes into it, reset to -1 when a button is deleted.
struct ToolbarState : ControlState {
  std::vector<Button> buttons;
  // Set by TB_BUTTONSTRUCTSIZE; InsertButtons refuses every value but sizeof(TBBUTTON).
  UINT structSize = sizeof(TBBUTTON);
  // Picture size used by AddBitmap, both for a new own list and for its width check;
  // TB_SETIMAGELIST replaces it with the icon size of the list it is given.
  SIZE bitmap{16, 15};
  SIZE button{23, 22};
  // The list pictures are drawn from: either own or a list handed in with TB_SETIMAGELIST. Only
  // own is destroyed by the toolbar.
  HIMAGELIST images = nullptr;
  HIMAGELIST disabled = nullptr;
  HIMAGELIST hot = nullptr;
  HIMAGELIST own = nullptr;  // the list made for TB_ADDBITMAP, destroyed with the toolbar
  HWND tooltip = nullptr;
  std::vector<int> tools;    // the command ids registered with the tooltip
  // -1 for none; changed only through SetHot.
  int hotIndex = -1;
  int pressedIndex = -1;     // the button the left mouse button went down on
  std::u16string tipText;    // a parent's ANSI tip text, widened for the tooltip
};

bool Visible(const Button& b) { return !(b.state & TBSTATE_HIDDEN); }
bool IsSeparator(const Button& b) { return (b.style & TBSTYLE_SEP) != 0; }

// Linear search answering the first button whose command equals the low 32 bits of the WPARAM, so
// with duplicate ids the earliest wins; -1 when none matches.
int IndexOf(ToolbarState* s, WPARAM command) {
  for (std::size_t i = 0; i < s->buttons.size(); ++i)
    if (s->buttons[i].command == static_cast<int>(static_cast<INT>(command))) return static_cast<int>(i);
  return -1;
}

// Places the buttons left to right and keeps the tooltip's tools on them.
void Layout(Window* w, ToolbarState* s) {
  // Each visible button takes the next slot to the right. For example, two buttons of 23, a
  // default separator, then a button give x ranges 0..23, 23..46, 46..54 and 54..77.
  int x = 0;
  for (Button& b : s->buttons) {
    if (!Visible(b)) {
      // Hidden buttons get an empty rect, so PtInRect in HitTest never matches them and later
      // buttons close the gap.
      b.rect = RECT{};
      continue;
    }
    // A separator's bitmap field is its width when it lies in 1..2047; otherwise kSeparator is
    // used (bitmap 0 gives 8 px).
    const int width = IsSeparator(b) ? (b.bitmap > 0 && b.bitmap < kMaxImageSize ? b.bitmap : kSeparator) : s->button.cx;
    b.rect = RECT{x, kTop, x + width, kTop + s->button.cy};
    x += width;
  }
  // Tools are rebuilt on every layout because each tool's rect is fixed when it is added. This is
  // skipped when the tooltip handle no longer names a window known to WindowOf.
  if (!s->tooltip || !WindowOf(s->tooltip)) return;
  // Deletes by the ids remembered from the last layout rather than the current buttons, so tools
  // of buttons removed or hidden since then go too.
  for (int id : s->tools) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w->handle;
    ti.uId = static_cast<UINT_PTR>(id);
    SendMessageW(s->tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  s->tools.clear();
  for (const Button& b : s->buttons) {
    if (IsSeparator(b) || !Visible(b)) continue;
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w->handle;
    // The tool id is the button's command id, which is what the parent sees in TTN_GETDISPINFO;
    // LPSTR_TEXTCALLBACKW makes the tooltip ask for the text each time it shows.
    ti.uId = static_cast<UINT_PTR>(static_cast<UINT>(b.command));
    ti.rect = b.rect;
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    // Only ids the tooltip accepted are recorded, so the next layout deletes exactly those.
    if (SendMessageW(s->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) s->tools.push_back(b.command);
  }
}

// Used for every change that can move buttons: lay out again, then repaint the whole client area.
void Changed(Window* w, ToolbarState* s) {
  Layout(w, s);
  InvalidateRect(w->handle, nullptr, TRUE);
}

// Along the top of the parent (or its bottom with CCS_BOTTOM), as wide as
// its client area; only moves on a change.
void AutoSize(Window* w, ToolbarState* s) {
  // Without a parent, or with CCS_NORESIZE, the toolbar keeps whatever size it was given.
  if (!w->parent || (w->style & CCS_NORESIZE)) return;
  RECT pc{};
  GetClientRect(w->parent->handle, &pc);
  // Two pixels above for the divider, the button height, two below: 2 + 22 + 2 = 26 with the
  // default button size.
  const int height = kTop + s->button.cy + 2;
  // The two lowest style bits are compared with CCS_BOTTOM as a whole, so only that exact value
  // puts the bar at the parent's bottom.
  int y = (w->style & 3) == CCS_BOTTOM ? pc.bottom - height : 0;
  if (w->style & CCS_NOPARENTALIGN) y = w->rect.top;
  // MoveWindow leads to WM_SIZE, which calls AutoSize again; this equality test ends that round
  // trip once the rect already matches.
  if (w->rect.left == 0 && w->rect.top == y && w->rect.right == pc.right && w->rect.bottom == y + height) return;
  MoveWindow(w->handle, 0, y, pc.right, height, TRUE);
}

bool ValidSize(LPARAM lp) {
  // The lParam packs cx in the low word and cy in the high word, as MAKELPARAM(16, 15) does; both
  // must be 1..2048.
  const int cx = LOWORD(lp), cy = HIWORD(lp);
  return cx > 0 && cy > 0 && cx <= kMaxImageSize && cy <= kMaxImageSize;
}

// ---- Bitmaps ---------------------------------------------------------------------

// Adds `count` pictures from a bitmap (a resource of `module`, or a handle
// when `module` is NULL) to the toolbar's own image list. Answers the index
// of the first, -1 when the bitmap is missing or narrower than `count`
// pictures.
int AddBitmap(ToolbarState* s, int count, HINSTANCE module, UINT_PTR id) {
  // A count of 0 or one above kMaxButtons is refused before any bitmap is loaded.
  if (count <= 0 || count > static_cast<int>(kMaxButtons)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (module == reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(-1))) {
    // The system's standard button pictures are not provided.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return -1;
  }
  // With a NULL module the id is itself an HBITMAP that stays the caller's; only a bitmap loaded
  // here is deleted at the end.
  HBITMAP bitmap = module ? LoadBitmapW(module, MAKEINTRESOURCEW(id)) : reinterpret_cast<HBITMAP>(id);
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != sizeof info) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return -1;
  }
  int result = -1;
  // Checked in 64 bits so count times the picture width cannot overflow. For example, 3 pictures
  // of 16 need a bitmap at least 48 wide and 15 high.
  if (static_cast<long long>(info.bmWidth) < static_cast<long long>(count) * s->bitmap.cx ||
      info.bmHeight < s->bitmap.cy) {
    SetLastError(ERROR_INVALID_DATA);
  } else {
    // The own list is made lazily at the current picture size; once it holds pictures,
    // TB_SETBITMAPSIZE refuses.
    if (!s->own) s->own = ImageList_Create(s->bitmap.cx, s->bitmap.cy, ILC_COLOR24, count, 4);
    // The own list becomes the drawn list only when no list has been set.
    if (!s->images) s->images = s->own;
    if (s->own) {
      // New pictures start at the list's current count. ImageList_Add cuts the whole bitmap into
      // pictures, so SetImageCount then fixes the total at exactly first + count. For example, a
      // 64-wide bitmap with count 3 adds 4 pictures, trimmed back to 3.
      const int first = ImageList_GetImageCount(s->own);
      if (ImageList_Add(s->own, bitmap, nullptr) >= 0) {
        ImageList_SetImageCount(s->own, static_cast<UINT>(first + count));
        result = first;
      }
    }
  }
  // Only a bitmap loaded from a module is deleted here.
  if (module) DeleteObject(bitmap);
  return result;
}

// ---- Buttons ---------------------------------------------------------------------

Button FromRecord(const TBBUTTON& r) {
  // fsReserved padding is not kept; TB_GETBUTTON answers it zeroed.
  Button b;
  b.bitmap = r.iBitmap;
  b.command = r.idCommand;
  b.state = r.fsState;
  b.style = r.fsStyle;
  b.data = r.dwData;
  b.string = r.iString;
  return b;
}

bool InsertButtons(Window* w, ToolbarState* s, std::size_t at, WPARAM count, LPARAM lp) {
  // A null lp is refused before the records are read as an array of count TBBUTTONs.
  if (s->structSize != sizeof(TBBUTTON) || !lp || count > kMaxButtons) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto* records = reinterpret_cast<const TBBUTTON*>(lp);
  std::vector<Button> added;
  // All records are converted first, then inserted as one range, so Changed runs once however many
  // buttons arrive.
  for (WPARAM i = 0; i < count; ++i) added.push_back(FromRecord(records[i]));
  // Positions past the end append.
  at = std::min(at, s->buttons.size());
  s->buttons.insert(s->buttons.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  Changed(w, s);
  return true;
}

// Sets or clears `bit` of the button with command `id`; false if none.
bool SetStateBit(Window* w, ToolbarState* s, WPARAM id, BYTE bit, bool on) {
  // The button is found by command id, not by index.
  const int i = IndexOf(s, id);
  if (i < 0) return false;
  Button& b = s->buttons[static_cast<std::size_t>(i)];
  const BYTE next = on ? static_cast<BYTE>(b.state | bit) : static_cast<BYTE>(b.state & ~bit);
  // Already in the wanted state: answers true without repainting.
  if (next == b.state) return true;
  b.state = next;
  // Hiding or showing moves the buttons after it, so it needs a full layout; other bits only
  // repaint that button's rect.
  if (bit == TBSTATE_HIDDEN) Changed(w, s);
  else InvalidateRect(w->handle, &b.rect, TRUE);
  return true;
}

// The buttons of the check group around `index`: the neighbours with
// TBSTYLE_CHECKGROUP, up to separators or other buttons.
void UncheckGroup(ToolbarState* s, std::size_t index) {
  // A button belongs to the group only if it has every bit of TBSTYLE_CHECKGROUP.
  auto inGroup = [](const Button& b) { return (b.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; };
  // Walks left from index - 1; the i-- > 0 test also stops cleanly at index 0 without unsigned
  // wrap. For example, with styles group, separator, clicked, group at 0..3, only button 3 is
  // cleared.
  for (std::size_t i = index; i-- > 0 && inGroup(s->buttons[i]);) s->buttons[i].state &= ~TBSTATE_CHECKED;
  for (std::size_t i = index + 1; i < s->buttons.size() && inGroup(s->buttons[i]); ++i)
    s->buttons[i].state &= ~TBSTATE_CHECKED;
}

// Answers the first visible non-separator whose rect holds pt (client coordinates), or -1.
int HitTest(ToolbarState* s, POINT pt) {
  for (std::size_t i = 0; i < s->buttons.size(); ++i) {
    const Button& b = s->buttons[i];
    if (Visible(b) && !IsSeparator(b) && PtInRect(&b.rect, pt)) return static_cast<int>(i);
  }
  return -1;
}

// A plain check button toggles. A group check button is set only when unchecked, after its
// neighbours are cleared, so clicking a checked group button leaves it checked.
void Click(HWND hwnd, Window* w, ToolbarState* s, std::size_t index) {
  Button& b = s->buttons[index];
  if (b.style & TBSTYLE_CHECK) {
    if ((b.style & TBSTYLE_GROUP) == 0) b.state ^= TBSTATE_CHECKED;
    else if (!(b.state & TBSTATE_CHECKED)) {
      UncheckGroup(s, index);
      b.state |= TBSTATE_CHECKED;
    }
  }
  // The whole client area is repainted, since unchecked group neighbours change too; then the
  // parent gets WM_COMMAND with the command's low 16 bits, BN_CLICKED and the toolbar's handle.
  InvalidateRect(hwnd, nullptr, TRUE);
  if (w->parent)
    Send(w->parent->handle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.command), BN_CLICKED),
         reinterpret_cast<LPARAM>(hwnd), true);
}

void SetHot(HWND hwnd, ToolbarState* s, int index) {
  // Repaints only when the hot button actually changes.
  if (s->hotIndex == index) return;
  s->hotIndex = index;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void RelayToTip(HWND hwnd, ToolbarState* s, UINT msg, WPARAM wp, LPARAM lp) {
  if (!s->tooltip || !WindowOf(s->tooltip)) return;
  // The relayed MSG names the toolbar as its window, carries the cursor's screen position and has
  // a time of 0.
  MSG m{hwnd, msg, wp, lp, 0, POINT{}};
  GetCursorPos(&m.pt);
  SendMessageW(s->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// ---- Tooltip texts ----------------------------------------------------------------

// The tooltip asks the toolbar; the toolbar asks its parent, converting the
// request for an ANSI parent.
LRESULT ForwardNotify(Window* w, ToolbarState* s, WPARAM wp, LPARAM lp) {
  // Without a parent or an NMHDR there is no one to ask, and the answer is 0.
  if (!w->parent || !lp) return 0;
  Window* p = w->parent;
  const HWND parent = p->handle;
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  // A dialog parent's character set is taken from dlgUnicode, any other parent's from unicode.
  const bool ansiParent = !(p->isDialog ? p->dlgUnicode : p->unicode);
  // Other notifications, and any request to a Unicode parent, pass on with the same lParam
  // unchanged.
  if (hdr->code != TTN_GETDISPINFOW || !ansiParent) return Send(parent, WM_NOTIFY, wp, lp, true);
  auto* wide = reinterpret_cast<NMTTDISPINFOW*>(lp);
  NMTTDISPINFOA di{};
  // The ANSI request points lpszText at its own szText buffer, so the parent may fill that buffer
  // in place or point elsewhere.
  di.hdr = NMHDR{hdr->hwndFrom, hdr->idFrom, TTN_GETDISPINFOA};
  di.lpszText = di.szText;
  di.hinst = wide->hinst;
  di.uFlags = wide->uFlags;
  di.lParam = wide->lParam;
  const LRESULT result = Send(parent, WM_NOTIFY, wp, reinterpret_cast<LPARAM>(&di), true);
  // The parent's hinst and flags are copied back before the text is examined.
  wide->hinst = di.hinst;
  wide->uFlags = di.uFlags;
  // A null pointer, a resource id (read with hinst) or the value -1 is not a string and is handed
  // back as it is.
  if (!di.lpszText || IS_INTRESOURCE(di.lpszText) || reinterpret_cast<LONG_PTR>(di.lpszText) == -1) {
    wide->lpszText = reinterpret_cast<LPWSTR>(di.lpszText);
    return result;
  }
  std::string narrow;
  // Reading stops at the terminator or the cap: szText's size when the parent wrote into the
  // buffer, otherwise at most 4096 characters.
  const std::size_t cap = di.lpszText == di.szText ? sizeof di.szText : 4096;
  for (std::size_t i = 0; i < cap && di.lpszText[i]; ++i) narrow.push_back(di.lpszText[i]);
  // The widened text lives in the toolbar state, so the pointer given to the tooltip stays valid
  // after return until the next request.
  s->tipText = Widen(std::string_view(narrow));
  wide->lpszText = s->tipText.data();
  return result;
}

// ---- Painting ---------------------------------------------------------------------

void DrawSeparator(HDC hdc, const RECT& r) {
  RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
  DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
}

// The button's picture, centred (one pixel down and right while pressed):
// from the disabled list, or embossed, for a disabled button; from the hot
// list under the mouse.
void DrawPicture(ToolbarState* s, HDC hdc, const Button& b, RECT r, bool down, bool hot) {
  const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
  // A button with no list or a negative picture index draws only its frame.
  if (!s->images || b.bitmap < 0) return;
  int cx = 0, cy = 0;
  // Centring uses the main list's icon size, also for the hot and disabled lists.
  ImageList_GetIconSize(s->images, &cx, &cy);
  const int shift = down ? 1 : 0;
  // Clipping to the button, saved and restored, keeps a picture larger than the button from
  // spilling onto its neighbours.
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  // A 23-wide button with 16-wide pictures gives x = 0 + (23 - 16) / 2 = 3, or 4 while down.
  const int x = r.left + (r.right - r.left - cx) / 2 + shift;
  const int y = r.top + (r.bottom - r.top - cy) / 2 + shift;
  if (!enabled) {
    if (s->disabled) ImageList_Draw(s->disabled, b.bitmap, hdc, x, y, ILD_TRANSPARENT);
    else DrawImageDisabled(s->images, b.bitmap, hdc, x, y);
  } else if (hot && s->hot) {
    ImageList_Draw(s->hot, b.bitmap, hdc, x, y, ILD_TRANSPARENT);
  } else {
    ImageList_Draw(s->images, b.bitmap, hdc, x, y, ILD_TRANSPARENT);
  }
  RestoreDC(hdc, saved);
}

void DrawButton(Window* w, ToolbarState* s, HDC hdc, std::size_t index) {
  const Button& b = s->buttons[index];
  RECT r = b.rect;
  const bool flat = (w->style & TBSTYLE_FLAT) != 0;
  const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
  const bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
  // A disabled button is never drawn hot.
  const bool hot = enabled && static_cast<int>(index) == s->hotIndex;
  // Checked but not pressed: dither fill inside a 1 px border.
  if (b.state & TBSTATE_CHECKED && !(b.state & TBSTATE_PRESSED)) {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(hdc, &inner, DitherBrush());  // the classic checked look
  }
  DrawPicture(s, hdc, b, r, down, hot);
  // The frame goes over the picture, which may be as large as the button.
  if (!flat) DrawEdge(hdc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  else if (down) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  else if (hot) DrawEdge(hdc, &r, BDR_RAISEDINNER, BF_RECT);
}

void Paint(Window* w, ToolbarState* s, HDC hdc) {
  // The whole client area gets the button face colour here, which is why WM_ERASEBKGND does
  // nothing.
  const RECT c = ClientRect(w);
  FillRect(hdc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (!(w->style & CCS_NODIVIDER)) {
    RECT divider{c.left, 0, c.right, 2};
    DrawEdge(hdc, &divider, EDGE_ETCHED, BF_TOP);
  }
  for (std::size_t i = 0; i < s->buttons.size(); ++i) {
    const Button& b = s->buttons[i];
    if (!Visible(b)) continue;
    if (IsSeparator(b)) {
      // Without TBSTYLE_FLAT a separator is just its empty gap.
      if (w->style & TBSTYLE_FLAT) DrawSeparator(hdc, b.rect);
      continue;
    }
    DrawButton(w, s, hdc, i);
  }
}

void CreateTooltip(Window* w, ToolbarState* s) {
  // A zero-size topmost popup owned by the toolbar; its tools are added later by Layout, once
  // buttons exist.
  s->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               w->handle, nullptr, w->instance, nullptr);
}

}  // namespace

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages for a handle unknown to WindowOf are answered 0 without default processing.
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  ToolbarState* s = StateOf<ToolbarState>(w);
  switch (msg) {
    case WM_CREATE:
      if (w->style & TBSTYLE_TOOLTIPS) CreateTooltip(w, s);
      return 0;
    case WM_DESTROY:
      // The tooltip is destroyed only if it is still a window. Only own is destroyed; lists set by
      // the caller remain theirs.
      if (s->tooltip && WindowOf(s->tooltip)) DestroyWindow(s->tooltip);
      s->tooltip = nullptr;
      if (s->own) ImageList_Destroy(s->own);
      s->own = nullptr;
      return 0;
    case TB_BUTTONSTRUCTSIZE: s->structSize = static_cast<UINT>(wp); return 0;
    case TB_ADDBUTTONSA:
    // Buttons are appended after the last one.
    case TB_ADDBUTTONSW: return InsertButtons(w, s, s->buttons.size(), wp, lp) ? TRUE : FALSE;
    case TB_INSERTBUTTONA:
    case TB_INSERTBUTTONW: {
      // wp is read as a signed index; a negative one appends.
      const INT at = static_cast<INT>(wp);
      return InsertButtons(w, s, at < 0 ? s->buttons.size() : static_cast<std::size_t>(at), 1, lp) ? TRUE : FALSE;
    }
    case TB_DELETEBUTTON:
      // Deletion is by index; the hot and pressed indexes are dropped because later indexes shift.
      if (wp >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<std::ptrdiff_t>(wp));
      s->hotIndex = s->pressedIndex = -1;
      Changed(w, s);
      return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s->buttons.size());
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lp);
      if (wp >= s->buttons.size() || !out) return FALSE;
      const Button& b = s->buttons[wp];
      *out = TBBUTTON{b.bitmap, b.command, b.state, b.style, {}, b.data, b.string};
      return TRUE;
    }
    case TB_COMMANDTOINDEX: return IndexOf(s, wp);
    // A nonzero low word of lp sets the bit, zero clears it; the answer is false only for an
    // unknown command.
    case TB_ENABLEBUTTON: return SetStateBit(w, s, wp, TBSTATE_ENABLED, LOWORD(lp) != 0);
    case TB_CHECKBUTTON: return SetStateBit(w, s, wp, TBSTATE_CHECKED, LOWORD(lp) != 0);
    case TB_PRESSBUTTON: return SetStateBit(w, s, wp, TBSTATE_PRESSED, LOWORD(lp) != 0);
    case TB_HIDEBUTTON: return SetStateBit(w, s, wp, TBSTATE_HIDDEN, LOWORD(lp) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN: {
      const int i = IndexOf(s, wp);
      if (i < 0) return FALSE;
      const BYTE bit = msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                       : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                       : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                                   : TBSTATE_HIDDEN;
      return (s->buttons[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
      const int i = IndexOf(s, wp);
      // -1 for an unknown command; otherwise the state byte.
      return i < 0 ? -1 : s->buttons[static_cast<std::size_t>(i)].state;
    }
    case TB_SETSTATE: {
      const int i = IndexOf(s, wp);
      if (i < 0) return FALSE;
      Button& b = s->buttons[static_cast<std::size_t>(i)];
      // Whether the hidden bit flips decides between a full layout and a plain repaint; the whole
      // state is replaced either way.
      const bool hiddenChanged = ((b.state ^ static_cast<BYTE>(lp)) & TBSTATE_HIDDEN) != 0;
      b.state = static_cast<BYTE>(LOWORD(lp));
      if (hiddenChanged) Changed(w, s);
      else InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_SETBUTTONSIZE:
      if (!ValidSize(lp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      s->button = SIZE{LOWORD(lp), HIWORD(lp)};
      Changed(w, s);
      return TRUE;
    // Packed like the TB_SETBUTTONSIZE argument: width in the low word, height in the high.
    case TB_GETBUTTONSIZE: return MAKELONG(static_cast<WORD>(s->button.cx), static_cast<WORD>(s->button.cy));
    case TB_SETBITMAPSIZE:
      // The size of the pictures cannot change once some are added.
      if (!ValidSize(lp) || (s->own && ImageList_GetImageCount(s->own) > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      s->bitmap = SIZE{LOWORD(lp), HIWORD(lp)};
      return TRUE;
    case TB_ADDBITMAP: {
      const auto* add = reinterpret_cast<const TBADDBITMAP*>(lp);
      if (!add) return -1;
      // wp is clamped to the int range before the cast, and AddBitmap then refuses anything above
      // kMaxButtons. The answer is the first picture's index, or -1.
      const int first = AddBitmap(s, static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFF)), add->hInst, add->nID);
      if (first >= 0) InvalidateRect(hwnd, nullptr, TRUE);
      return first;
    }
    case TB_AUTOSIZE: AutoSize(w, s); return 0;
    case WM_SIZE: AutoSize(w, s); return 0;
    case TB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lp);
      if (wp >= s->buttons.size() || !out || !Visible(s->buttons[wp])) return FALSE;
      *out = s->buttons[wp].rect;
      return TRUE;
    }
    case TB_GETRECT: {
      const int i = IndexOf(s, wp);
      auto* out = reinterpret_cast<RECT*>(lp);
      if (i < 0 || !out) return FALSE;
      *out = s->buttons[static_cast<std::size_t>(i)].rect;
      return TRUE;
    }
    case TB_SETIMAGELIST:
    case TB_SETDISABLEDIMAGELIST:
    case TB_SETHOTIMAGELIST: {
      // One reference serves all three messages, so the old value can be returned and the slot
      // replaced in one place.
      HIMAGELIST& slot = msg == TB_SETIMAGELIST ? s->images : msg == TB_SETDISABLEDIMAGELIST ? s->disabled : s->hot;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      if (msg == TB_SETIMAGELIST && slot) {
        int cx = 0, cy = 0;
        // The picture size follows the new list's icon size, so later AddBitmap checks match it.
        // The previous list is returned and stays the caller's.
        if (ImageList_GetIconSize(slot, &cx, &cy)) s->bitmap = SIZE{cx, cy};
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(s->disabled);
    case TB_GETHOTIMAGELIST: return reinterpret_cast<LRESULT>(s->hot);
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tooltip);
    case TB_SETTOOLTIPS:
      // The remembered ids are emptied, then Layout registers every visible button with the new
      // tooltip.
      s->tooltip = reinterpret_cast<HWND>(wp);
      s->tools.clear();
      Layout(w, s);
      return 0;
    case TB_GETSTYLE: return static_cast<LRESULT>(w->style);
    case TB_SETSTYLE:
      // The style is replaced without a new layout; CCS bits take effect at the next AutoSize.
      w->style = static_cast<DWORD>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TB_GETHOTITEM: return s->hotIndex;
    case TB_SETHOTITEM: {
      const int old = s->hotIndex;
      const INT i = static_cast<INT>(wp);
      // Any index outside the buttons becomes -1; the previous hot index is returned.
      SetHot(hwnd, s, i >= 0 && static_cast<std::size_t>(i) < s->buttons.size() ? i : -1);
      return old;
    }
    case WM_NOTIFY:
      // Only notifications from this toolbar's own tooltip are passed on; others are answered 0.
      if (lp && reinterpret_cast<NMHDR*>(lp)->hwndFrom == s->tooltip) return ForwardNotify(w, s, wp, lp);
      return 0;
    case WM_MOUSEMOVE: {
      // Relaying can run tooltip code, so WindowOf confirms the toolbar still exists before its
      // state is used.
      RelayToTip(hwnd, s, msg, wp, lp);
      if (!WindowOf(hwnd)) return 0;
      const int hit = HitTest(s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      const bool hotEnabled = hit >= 0 && (s->buttons[static_cast<std::size_t>(hit)].state & TBSTATE_ENABLED);
      if (w->style & TBSTYLE_FLAT) SetHot(hwnd, s, hotEnabled ? hit : -1);
      // TME_LEAVE is requested again on each move, so WM_MOUSELEAVE clears the hot button when the
      // mouse leaves.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
      return 0;
    }
    case WM_MOUSELEAVE:
      RelayToTip(hwnd, s, msg, wp, lp);
      if (WindowOf(hwnd)) SetHot(hwnd, s, -1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A double click is relayed and handled as a plain press, so a quick second click works like
      // another click.
      RelayToTip(hwnd, s, WM_LBUTTONDOWN, wp, lp);
      if (!WindowOf(hwnd) || (w->style & WS_DISABLED)) return 0;
      const int hit = HitTest(s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (hit < 0 || !(s->buttons[static_cast<std::size_t>(hit)].state & TBSTATE_ENABLED)) return 0;
      // Remembered so WM_LBUTTONUP can require release over the same button.
      s->pressedIndex = hit;
      s->buttons[static_cast<std::size_t>(hit)].state |= TBSTATE_PRESSED;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP: {
      RelayToTip(hwnd, s, msg, wp, lp);
      if (!WindowOf(hwnd) || s->pressedIndex < 0) return 0;
      const std::size_t pressed = static_cast<std::size_t>(s->pressedIndex);
      s->pressedIndex = -1;
      // The index is checked again because buttons may have changed since the press.
      if (pressed >= s->buttons.size()) return 0;
      s->buttons[pressed].state &= ~TBSTATE_PRESSED;
      InvalidateRect(hwnd, nullptr, TRUE);
      // Releasing off the button, or over one disabled meanwhile, only un-presses it; no command
      // is sent.
      if (HitTest(s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) == static_cast<int>(pressed) &&
          (s->buttons[pressed].state & TBSTATE_ENABLED))
        Click(hwnd, w, s, pressed);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // Paint runs only while the window still exists; EndPaint always balances BeginPaint.
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Erasing is skipped because Paint fills the whole background itself.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user

namespace mfp::ui {

// Clicks a toolbar button by command id as the mouse would. It answers false without sending
// anything unless the window is a toolbar, it and every ancestor are visible and enabled, and the
// button is enabled and visible. It then sends a press and release at the button's centre, pumps
// the queue and collects garbage.
bool ClickToolbarButton(HWND toolbar, int command) {
  using namespace mfp::user;
  Window* w = WindowOf(toolbar);
  if (!w || !EqualNoCase(w->cls->name, TOOLBARCLASSNAMEW)) return false;
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
  // The index is looked up from the command; TB_GETITEMRECT then fails for a hidden button.
  const LRESULT index = SendMessageW(toolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
  RECT r{};
  if (index < 0 || !SendMessageW(toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) ||
      !SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
    return false;
  // A button at 23..46 by 2..24 is pressed at (34, 13).
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The release is sent only if the toolbar survived the press.
  if (WindowOf(toolbar)) SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
  PumpQueue();
  CollectGarbage();
  return true;
}

}  // namespace mfp::ui

using namespace mfp::user;

extern "C" HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmapCount, HINSTANCE bitmapModule,
                                UINT_PTR bitmapId, LPCTBBUTTON buttons, int buttonCount, int dxButton, int dyButton,
                                int dxBitmap, int dyBitmap, UINT structSize) {
  Window* p = WindowOf(parent);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Sizes must lie in 0..2048, where 0 picks a default below.
  auto bad = [](int v) { return v < 0 || v > kMaxImageSize; };
  if (bad(dxButton) || bad(dyButton) || bad(dxBitmap) || bad(dyBitmap) || buttonCount < 0 ||
      static_cast<WPARAM>(buttonCount) > kMaxButtons || (buttonCount > 0 && !buttons) ||
      structSize != sizeof(TBBUTTON)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND hwnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style | WS_CHILD, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), p->instance, nullptr);
  if (!hwnd) return nullptr;
  SendMessageW(hwnd, TB_BUTTONSTRUCTSIZE, structSize, 0);
  // The defaults are 16 by 15 pictures, with buttons 7 px larger in each direction: 23 by 22.
  const int bx = dxBitmap ? dxBitmap : 16, by = dyBitmap ? dyBitmap : 15;
  SendMessageW(hwnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(bx, by));
  SendMessageW(hwnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(dxButton ? dxButton : bx + 7, dyButton ? dyButton : by + 7));
  if (bitmapCount > 0) {
    TBADDBITMAP add{bitmapModule, bitmapId};
    // If the pictures cannot be added, the new window is destroyed and the error from TB_ADDBITMAP
    // is restored afterwards, since DestroyWindow may overwrite it.
    if (SendMessageW(hwnd, TB_ADDBITMAP, static_cast<WPARAM>(bitmapCount), reinterpret_cast<LPARAM>(&add)) < 0) {
      const DWORD error = GetLastError();
      DestroyWindow(hwnd);
      SetLastError(error);
      return nullptr;
    }
  }
  if (buttonCount > 0)
    SendMessageW(hwnd, TB_ADDBUTTONSW, static_cast<WPARAM>(buttonCount), reinterpret_cast<LPARAM>(buttons));
  // With the buttons placed, the bar is fitted to its parent as AutoSize describes.
  SendMessageW(hwnd, TB_AUTOSIZE, 0, 0);
  return hwnd;
}
