// The automation interface: finding windows, reading their state, acting
// on controls as a person would, and rendering windows to PNG files.
#include <algorithm>

#include "gdi/surface.h"
#include "items.h"

namespace mfp::ui {
namespace {

using namespace mfp::user;

// A person can reach a control when it and every window around it are
// visible and enabled.
bool Reachable(HWND hwnd) {
  // A handle that names no window counts as unreachable; otherwise the loop checks the control
  // itself first and then each parent up to the top-level window, and any hidden or disabled one
  // stops the action.
  Window* w = WindowOf(hwnd);
  if (!w) return false;
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
  return true;
}

// The class name is compared without case, so "combobox" matches a class registered as "ComboBox";
// an unknown handle gives false.
bool IsClass(HWND hwnd, std::u16string_view name) {
  Window* w = WindowOf(hwnd);
  return w && EqualNoCase(w->cls->name, name);
}

// Every simulated action ends here, so that posted messages are handled, and what they free is
// collected, before the action returns to the caller.
void Settle() {
  PumpQueue();
  CollectGarbage();
}

// The window keystrokes for `hwnd` go to: an editable combo box types into
// its edit field; a dialog sends them to its focused control.
HWND KeyTarget(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (w && w->isDialog) {
    HWND focus = GetFocus();
    // Focus on a window outside this dialog is ignored, and the keys go to the dialog itself.
    return focus && (focus == hwnd || IsChild(hwnd, focus)) ? focus : hwnd;
  }
  if (IsClass(hwnd, u"ComboBox")) {
    // A combo box without an edit child takes the keys itself.
    if (HWND edit = GetDlgItem(hwnd, MFP_COMBO_EDIT_ID)) return edit;
  }
  return hwnd;
}

// The middle of the client area in client coordinates, with x in the low word and y in the high
// word: a 100 by 40 client area gives (50, 20).
LPARAM Center(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return MAKELPARAM(r.right / 2, r.bottom / 2);
}

}  // namespace

// Every top-level window's text is compared exactly, and a later match replaces an earlier one, so
// with two windows of the same title the one later in TopLevelWindows order is returned; null when
// none matches.
HWND FindWindowByTitle(std::string_view title) {
  const std::u16string wanted = FromUtf8(title);
  HWND found = nullptr;
  for (HWND h : TopLevelWindows())
    if (WindowOf(h)->text == wanted) found = h;
  return found;
}

// Class names are compared without case, and as with titles the last matching top-level window in
// TopLevelWindows order is returned.
HWND FindWindowByClass(std::string_view className) {
  const std::u16string wanted = FromUtf8(className);
  HWND found = nullptr;
  for (HWND h : TopLevelWindows())
    if (EqualNoCase(WindowOf(h)->cls->name, wanted)) found = h;
  return found;
}

// Searches breadth first, one level of descendants at a time, so a control directly under `parent`
// wins over a deeper one with the same id, and within a level the first in child order wins; an
// unknown parent gives null.
HWND FindControl(HWND parent, int id) {
  Window* p = WindowOf(parent);
  if (!p) return nullptr;
  std::vector<Window*> level = p->children;
  while (!level.empty()) {
    for (Window* c : level)
      if (static_cast<int>(c->id) == id) return c->handle;
    std::vector<Window*> next;
    for (Window* c : level) next.insert(next.end(), c->children.begin(), c->children.end());
    level = std::move(next);
  }
  return nullptr;
}

// Windows without a parent, in the order AllWindows lists them.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  for (HWND h : AllWindows())
    if (!WindowOf(h)->parent) out.push_back(h);
  return out;
}

// The length is asked first and the buffer made one unit longer for the terminator, then trimmed
// to the count GetWindowTextW reports copying.
std::string Text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), n + 1)));
  return ToUtf8(text);
}

std::string ClassName(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? ToUtf8(w->cls->name) : std::string();
}

int CheckState(HWND button) { return static_cast<int>(SendMessageW(button, BM_GETCHECK, 0, 0)); }
bool IsEnabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
bool IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

// Also true for a combo box whose focus sits in one of its children, which is where KeyTarget
// sends its keys; a focused child of any other window does not count.
bool HasFocus(HWND hwnd) {
  HWND focus = GetFocus();
  return focus && (focus == hwnd || (IsChild(hwnd, focus) && IsClass(hwnd, u"ComboBox")));
}

// Only combo and list boxes have items, and any other class yields an empty list. Each item gets
// its own length query, and an item whose text query returns a negative result becomes an empty
// string instead of ending the loop.
std::vector<std::string> Items(HWND list) {
  const bool combo = IsClass(list, u"ComboBox");
  if (!combo && !IsClass(list, u"ListBox")) return {};
  const auto n = SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  std::vector<std::string> out;
  for (LRESULT i = 0; i < n; ++i) {
    const auto len = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::u16string text(static_cast<std::size_t>(len > 0 ? len : 0) + 1, u'\0');
    const auto got = SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    out.push_back(ToUtf8(text));
  }
  return out;
}

// -1 for a window that is neither a combo box nor a list box.
int Selection(HWND list) {
  if (IsClass(list, u"ComboBox")) return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  if (IsClass(list, u"ListBox")) return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  return -1;
}

// LB_GETSELCOUNT answers LB_ERR for a single-selection list box, which then reports its one
// current row, or no rows when none is selected.
std::vector<int> SelectedRows(HWND list) {
  if (!IsClass(list, u"ListBox")) return {};
  const auto count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  if (count == LB_ERR) {
    const int one = Selection(list);
    return one >= 0 ? std::vector<int>{one} : std::vector<int>{};
  }
  std::vector<INT> rows(static_cast<std::size_t>(count));
  SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  return std::vector<int>(rows.begin(), rows.end());
}

// 0 for any class without a position, the same value a bar at position 0 reports.
int Position(HWND control) {
  if (IsClass(control, u"ScrollBar")) return static_cast<int>(SendMessageW(control, SBM_GETPOS, 0, 0));
  if (IsClass(control, u"msctls_updown32")) return static_cast<int>(SendMessageW(control, UDM_GETPOS32, 0, 0));
  return 0;
}

// Focus moves to the key target before the first character. Each UTF-16 unit is posted as its own
// WM_CHAR with a repeat count of 1 and handled before the next, so a character outside the basic
// plane arrives as two surrogate messages. If handling a character destroys the target, the rest
// are dropped and the result is false.
bool Type(HWND control, std::string_view text) {
  if (!Reachable(control)) return false;
  HWND target = KeyTarget(control);
  if (GetFocus() != target) SetFocus(target);
  for (char16_t ch : FromUtf8(text)) {
    if (!WindowOf(target)) return false;
    PostMessageW(target, WM_CHAR, ch, 1);
    Settle();
  }
  return true;
}

bool PressKey(HWND control, int vk, bool shift) {
  if (!Reachable(control)) return false;
  HWND target = KeyTarget(control);
  // The one case that leaves focus alone is a dialog with no focused control of its own, which
  // takes the keys itself.
  if (target != control || !WindowOf(control)->isDialog)
    if (GetFocus() != target) SetFocus(target);
  // ShiftDown reports Shift as down for both messages, and it is released afterwards.
  SetShift(shift);
  PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
  Settle();
  if (WindowOf(target)) {
    // 0xC0000001 sets the previous-state and transition bits of a key release with a repeat count
    // of 1; the release is skipped if the key-down destroyed the target.
    PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
    Settle();
  }
  SetShift(false);
  // True even when the key-down destroyed the window; only an unreachable control fails.
  return true;
}

bool PressEnter(HWND window) { return PressKey(window, VK_RETURN); }
bool PressEscape(HWND window) { return PressKey(window, VK_ESCAPE); }

// Mouse messages are sent, not posted, at the client centre, and the button-up is sent only if the
// button-down left the control alive.
bool Click(HWND control) {
  if (!Reachable(control)) return false;
  const LPARAM at = Center(control);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(control)) SendMessageW(control, WM_LBUTTONUP, 0, at);
  Settle();
  return true;
}

// The down, up, double-click, up sequence of a real double click; each message after the first is
// sent only while the control still exists.
bool DoubleClick(HWND control) {
  if (!Reachable(control)) return false;
  const LPARAM at = Center(control);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (WindowOf(control)) SendMessageW(control, WM_LBUTTONUP, 0, at);
  if (WindowOf(control)) SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (WindowOf(control)) SendMessageW(control, WM_LBUTTONUP, 0, at);
  Settle();
  return true;
}

bool Choose(HWND combo, int index) {
  if (!Reachable(combo) || !IsClass(combo, u"ComboBox")) return false;
  // The combo box's answer decides the result: nonzero means the item was chosen.
  const bool ok = SendMessageW(combo, kMsgChooseItem, static_cast<WPARAM>(index), 0) != 0;
  Settle();
  return ok;
}

// The exact text is searched from the top of the list (start index -1), and a miss gives a
// negative index and false. Reachability is checked by the index overload.
bool Choose(HWND combo, std::string_view itemText) {
  if (!IsClass(combo, u"ComboBox")) return false;
  const std::u16string text = FromUtf8(itemText);
  const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  return index >= 0 && Choose(combo, static_cast<int>(index));
}

bool SelectRow(HWND list, int row, bool extend) {
  if (!Reachable(list) || !IsClass(list, u"ListBox")) return false;
  // With `extend` the row is sent with kRowExtend, otherwise with no flag.
  const bool ok = SendMessageW(list, kMsgClickRow, static_cast<WPARAM>(row), extend ? kRowExtend : 0) != 0;
  Settle();
  return ok;
}

// Rows go one at a time, the first without extending and each later one with it, so {2, 5} sends
// row 2 plain and row 5 extended. More than one row needs LBS_EXTENDEDSEL or LBS_MULTIPLESEL. The
// first failing row stops the loop with false, and earlier rows stay as they were selected.
bool SelectRows(HWND list, const std::vector<int>& rows) {
  Window* w = WindowOf(list);
  if (!w || rows.empty()) return false;
  if (rows.size() > 1 && !(w->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))) return false;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!SelectRow(list, rows[i], i > 0)) return false;
  return true;
}

bool DoubleClickRow(HWND list, int row) {
  if (!Reachable(list) || !IsClass(list, u"ListBox")) return false;
  const bool ok = SendMessageW(list, kMsgClickRow, static_cast<WPARAM>(row), kRowDouble) != 0;
  Settle();
  return ok;
}

// A window's own scroll bar (WS_VSCROLL, else WS_HSCROLL) talks to the
// window itself, with no bar handle.
bool ScrollWindowBar(HWND hwnd, int code, int thumb) {
  Window* w = WindowOf(hwnd);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL))) return false;
  // With both styles set, the vertical bar is the one driven.
  const bool vertical = (w->style & WS_VSCROLL) != 0;
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &si);
    // The highest thumb position leaves a full page in view: with nMin 0, nMax 99 and nPage 10,
    // maxPos is 90, so a thumb of 120 becomes 90 and -5 becomes 0. Without a page the limit is
    // nMax.
    const int maxPos = si.nPage ? si.nMax - static_cast<int>(si.nPage) + 1 : si.nMax;
    thumb = std::max(si.nMin, std::min(thumb, maxPos));
    (vertical ? w->vscroll : w->hscroll).trackPos = thumb;
    // The clamped position is stored as the bar's trackPos before the drag messages, and both
    // messages carry it in the high word, cut to 16 bits.
    SendMessageW(hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(thumb)), 0);
    if (WindowOf(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(thumb)), 0);
  } else {
    // Other codes carry no position.
    SendMessageW(hwnd, msg, MAKEWPARAM(code, 0), 0);
  }
  // Every action ends with SB_ENDSCROLL unless the window was destroyed on the way.
  if (WindowOf(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  Settle();
  return true;
}

bool Scroll(HWND scrollBar, int code, int thumb) {
  if (!Reachable(scrollBar)) return false;
  // A window that is not a ScrollBar control is driven through its own WS_VSCROLL or WS_HSCROLL
  // bar and fails when it has neither.
  if (!IsClass(scrollBar, u"ScrollBar")) return ScrollWindowBar(scrollBar, code, thumb);
  const bool ok = SendMessageW(scrollBar, kMsgScrollAction, static_cast<WPARAM>(code), thumb) != 0;
  Settle();
  return ok;
}

bool PressArrow(HWND upDown, bool up) {
  if (!Reachable(upDown) || !IsClass(upDown, u"msctls_updown32")) return false;
  const bool ok = SendMessageW(upDown, kMsgPressArrow, up ? TRUE : FALSE, 0) != 0;
  Settle();
  return ok;
}

// There is no reachability test here, so a release still reaches a control that the press hid or
// disabled.
bool ReleaseArrow(HWND upDown) {
  if (!IsClass(upDown, u"msctls_updown32")) return false;
  SendMessageW(upDown, kMsgReleaseArrow, 0, 0);
  Settle();
  return true;
}

// The release happens only when the press succeeded.
bool ClickArrow(HWND upDown, bool up) { return PressArrow(upDown, up) && ReleaseArrow(upDown); }

bool Close(HWND window) {
  // A hidden or unknown window is refused; a visible one is closed through SC_CLOSE, as from its
  // system menu.
  if (!WindowOf(window) || !IsWindowVisible(window)) return false;
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle();
  return true;
}

void PumpMessages() { Settle(); }

// Paints the window's tree into the backing surface of its top-level window and writes this
// window's part of it. A null path, or a top-level window without a backing surface, fails before
// anything is painted.
bool RenderToPng(HWND hwnd, const char* path) {
  Window* w = WindowOf(hwnd);
  if (!w || !path) return false;
  Window* top = TopLevelOf(w);
  cairo_surface_t* surface = BackingOf(top);
  if (!surface) return false;
  KeepOutsideDrawing(w);
  InvalidateTree(w);
  PaintTree(w);
  CollectGarbage();
  // The window is looked up again because painting and collection may destroy it, in which case
  // nothing is written.
  w = WindowOf(hwnd);
  if (!w) return false;
  // A top-level window is taken whole, with its menu bar.
  const POINT o = w->parent ? OffsetInTopLevel(w) : POINT{0, 0};
  // The area is the window's size placed at its offset: a child 80 by 20 at (10, 30) in its
  // top-level window is written from {10, 30, 90, 50}.
  const RECT area{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return mfp::gdi::WriteSurfacePng(BackingOf(TopLevelOf(w)), area, path);
}

}  // namespace mfp::ui
