// The tooltip control: a list of tools, each a window or a rectangle of one
// with a text (given, a string resource, or asked from the tool's window
// when shown). Mouse messages reach it relayed (TTM_RELAYEVENT) or, for
// TTF_SUBCLASS tools, from a procedure it puts in front of the tool window's
// own. When the mouse rests over a tool for the initial delay (on the
// window system's clock), it shows the text in a top-most popup below the
// cursor; moving off the tool, clicking, leaving the window or the pop delay
// hides it.
#include <algorithm>
#include <map>

#include "user/commctrl.h"
#include "user_internal.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// Timer ids on the tip window. kShowTimer waits out the initial or reshow delay before Show runs,
// and kPopTimer hides a shown tip once the autopop delay ends.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kDefaultInitial = 500;  // the double-click time
constexpr std::size_t kMaxText = 4096;  // the longest text read from a caller's pointer
// Padding in pixels between the tip's frame and its text. Measure adds it on every side plus 2
// pixels of width, and Paint insets the text by it plus one pixel on each side, so both agree.
constexpr int kMargin = 3;

// One registered tool, identified by the pair (hwnd, id). With TTF_IDISHWND the id holds the
// tool's own window handle and HitTest ignores rect. When callback is set, text stays empty and
// the text is asked for at show time.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::u16string text;
  bool callback = false;
  LPARAM lParam = 0;
};

// shown, pending and suppressed are indexes into tools, with -1 for none. DeleteTool resets or
// shifts them so they never point past the list. With the defaults, autopop is 5000 ms and reshow
// is 100 ms.
struct TooltipState : ControlState {
  std::vector<Tool> tools;
  bool active = true;
  int initial = kDefaultInitial;
  int autopop = kDefaultInitial * 10;
  int reshow = kDefaultInitial / 5;
  // A negative value keeps tips on one line. Zero or more wraps words at that width (see
  // TextFormat and Measure).
  int maxWidth = -1;
  int shown = -1;       // the tool whose tip is up
  int pending = -1;     // the tool under the mouse, waiting for the delay
  int suppressed = -1;  // clicked: no tip again until the mouse leaves it
};

// ---- Reading callers' records ---------------------------------------------------

// A TOOLINFO as the A and W forms share it; texts widened.
struct ToolRecord {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  LPARAM lParam = 0;
  // Whether the caller's cbSize reaches past lParam. A shorter record leaves the tool's lParam as
  // it was, because Apply copies it only when this is set.
  bool hasLParam = false;
  bool callback = false;
  bool resource = false;  // text is string `resourceId` of hinst
  UINT resourceId = 0;
  std::u16string text;
};

// Copies at most max units and stops early at a null. A caller's text without a terminator is
// therefore read no further than max units.
std::u16string ReadBounded(LPCWSTR p, std::size_t max) {
  std::u16string out;
  for (std::size_t i = 0; i < max && p[i]; ++i) out.push_back(p[i]);
  return out;
}
// The narrow form gathers the bytes the same way and then converts them with Widen.
std::u16string ReadBounded(LPCSTR p, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < max && p[i]; ++i) out.push_back(p[i]);
  return Widen(std::string_view(out));
}

// Checks that cbSize lies between the V1 size and 4096 bytes, else fails with
// ERROR_INVALID_PARAMETER. The fields are then copied into a ToolRecord, and lpszText is
// classified: -1 marks a callback, a value passing IS_INTRESOURCE is a string id of hinst, any
// other non-null pointer is read up to kMaxText units, and null leaves the text empty.
template <typename Info, typename Char>
bool ReadTool(LPARAM lp, ToolRecord* out) {
  const auto* info = reinterpret_cast<const Info*>(lp);
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE || info->cbSize > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->flags = info->uFlags;
  out->hwnd = info->hwnd;
  out->id = info->uId;
  out->rect = info->rect;
  out->hinst = info->hinst;
  // The offset is taken in the caller's own record type. A record whose cbSize ends before lParam
  // therefore reports no lParam rather than reading past its end.
  out->hasLParam = info->cbSize >= offsetof(Info, lParam) + sizeof(LPARAM);
  if (out->hasLParam) out->lParam = info->lParam;
  const Char* text = info->lpszText;
  if (reinterpret_cast<LONG_PTR>(text) == -1) {
    out->callback = true;
  } else if (text && IS_INTRESOURCE(text)) {
    out->resource = true;
    out->resourceId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text));
  } else if (text) {
    out->text = ReadBounded(text, kMaxText);
  }
  return true;
}

bool ReadToolW(LPARAM lp, ToolRecord* out) { return ReadTool<TOOLINFOW, WCHAR>(lp, out); }
bool ReadToolA(LPARAM lp, ToolRecord* out) { return ReadTool<TOOLINFOA, char>(lp, out); }

// Loads string id from module into a 1024-unit buffer. A failed or empty load gives an empty text;
// longer strings come back cut to the buffer.
std::u16string LoadText(HINSTANCE module, UINT id) {
  WCHAR buffer[1024];
  const int n = LoadStringW(module, id, buffer, 1024);
  return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : std::u16string();
}

// Overwrites every field of the tool from the record, except lParam, which is kept when the record
// was too short to carry one. A string-resource text is loaded here once, so the tool holds a
// copy, not the id.
void Apply(const ToolRecord& r, Tool* t) {
  t->flags = r.flags;
  t->hwnd = r.hwnd;
  t->id = r.id;
  t->rect = r.rect;
  t->hinst = r.hinst;
  t->callback = r.callback;
  t->text = r.resource ? LoadText(r.hinst, r.resourceId) : r.text;
  if (r.hasLParam) t->lParam = r.lParam;
}

// Linear search by (hwnd, id) that returns the index or -1. AddTool replaces on a match, so each
// pair appears at most once.
int Find(TooltipState* s, HWND hwnd, UINT_PTR id) {
  for (std::size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

// ---- Watching TTF_SUBCLASS tool windows ------------------------------------------

struct Watch {
  // Per watched window: the procedure and character set it had before WatchProc went in front, and
  // the tips that want its mouse messages relayed.
  WNDPROC previous = nullptr;
  bool previousUnicode = true;
  std::vector<HWND> tips;
};
// A process-wide table shared by every tooltip. The function-local static builds it on first use.
std::map<HWND, Watch>& Watches() {
  static std::map<HWND, Watch> watches;
  return watches;
}

bool IsMouseMessage(UINT msg) {
  return (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEMOVE + 9) || msg == WM_MOUSELEAVE;
}

// Stands in as a watched window's procedure. It relays each mouse message, with the current cursor
// position, to every listening tip as TTM_RELAYEVENT, then always calls the saved procedure. A
// window no longer in the table falls back to DefWindowProcW.
LRESULT WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Watches().find(hwnd);
  if (it == Watches().end()) return DefWindowProcW(hwnd, msg, wp, lp);
  // Copied out because the relayed messages and the chained call may change or erase this map
  // entry; StopWatching erases it when the last tip leaves.
  const WNDPROC previous = it->second.previous;
  const bool previousUnicode = it->second.previousUnicode;
  if (IsMouseMessage(msg)) {
    if (msg == WM_MOUSEMOVE) {
      // Each move asks for a WM_MOUSELEAVE, so Relay later hears that the mouse left the window
      // and can pop the tip.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
    }
    MSG m{hwnd, msg, wp, lp, 0, POINT{}};
    GetCursorPos(&m.pt);
    // The list is copied because a tip handling the relay can add tools and so append to it while
    // the loop runs.
    const std::vector<HWND> tips = it->second.tips;
    for (HWND tip : tips)
      if (WindowOf(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  const LRESULT result = CallProc(previous, previousUnicode, hwnd, msg, wp, lp, true);
  // The entry is erased only after the saved procedure has handled WM_NCDESTROY, so the window's
  // own teardown still runs through it.
  if (msg == WM_NCDESTROY) Watches().erase(hwnd);
  return result;
}

// Puts WatchProc in front of the window's procedure, which keeps its own
// character set.
void StartWatching(HWND tip, HWND target) {
  Window* w = WindowOf(target);
  if (!w) return;
  auto it = Watches().find(target);
  // Only the first tip to watch a window swaps its procedure; later tips just join the list. The
  // saved procedure is therefore the window's own, never WatchProc. The window is marked wide
  // because WatchProc takes wide messages, and CallProc gets the saved flag.
  if (it == Watches().end()) {
    Watch watch;
    watch.previous = w->proc;
    watch.previousUnicode = w->unicode;
    it = Watches().emplace(target, watch).first;
    w->proc = &WatchProc;
    w->unicode = true;
  }
  // A tip appears at most once per window, so two tools on one window do not relay each message
  // twice.
  if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
    it->second.tips.push_back(tip);
}

// Stops relaying to `tip` when none of its tools needs `target` any more.
void StopWatching(HWND tip, TooltipState* s, HWND target) {
  // Any remaining TTF_SUBCLASS tool of this tip that needs target keeps the watch. Callers must
  // remove the tool from s->tools before calling, as DeleteTool and WM_DESTROY do.
  for (const Tool& t : s->tools)
    if ((t.flags & TTF_SUBCLASS) && ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd) == target)
      return;
  auto it = Watches().find(target);
  if (it == Watches().end()) return;
  auto& tips = it->second.tips;
  tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
  Window* w = WindowOf(target);
  // The old procedure comes back only when no tip is left and WatchProc is still installed. If
  // something else replaced the procedure since, the entry stays so WatchProc can still chain to
  // the saved one.
  if (tips.empty() && w && w->proc == &WatchProc) {
    w->proc = it->second.previous;
    w->unicode = it->second.previousUnicode;
    Watches().erase(it);
  }
}

// The window whose mouse messages a tool needs: the id itself for TTF_IDISHWND tools, otherwise
// the tool's hwnd.
HWND WatchedWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

// ---- Showing and hiding -----------------------------------------------------------

bool WantsUnicode(HWND hwnd) {
  // Dialogs answer in their dialog character set and other windows in their own. A handle without
  // a Window record counts as wide.
  Window* w = WindowOf(hwnd);
  return !w || (w->isDialog ? w->dlgUnicode : w->unicode);
}

// The text of tool `index` now: its own, or the answer of its window. The
// window may add or remove tools while it answers.
std::u16string TextOf(HWND tip, TooltipState* s, std::size_t index) {
  if (index >= s->tools.size()) return {};
  // Copied by value because the notification below may add or remove tools and reallocate
  // s->tools.
  const Tool t = s->tools[index];
  if (!t.callback) return t.text;
  std::u16string text;
  HINSTANCE hinst = t.hinst;
  LPCWSTR wideResult = nullptr;
  bool setItem = false;
  // The notification follows the tool window's character set. szText is the default buffer, and
  // the answer may be that buffer, another pointer, a string id of the returned hinst, or null or
  // -1 for no text.
  if (WantsUnicode(t.hwnd)) {
    NMTTDISPINFOW di{};
    di.hdr = NMHDR{tip, t.id, TTN_GETDISPINFOW};
    di.lpszText = di.szText;
    di.hinst = t.hinst;
    di.uFlags = static_cast<int>(t.flags);
    di.lParam = t.lParam;
    Send(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&di), true);
    hinst = di.hinst;
    setItem = (di.uFlags & TTF_DI_SETITEM) != 0;
    wideResult = di.lpszText;
    // Text left in the record's own buffer is read up to 80 units, the size of szText. A pointer
    // elsewhere is read up to kMaxText.
    if (!wideResult || reinterpret_cast<LONG_PTR>(wideResult) == -1) text.clear();
    else if (IS_INTRESOURCE(wideResult)) text = LoadText(hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(wideResult)));
    else if (wideResult == di.szText) text = ReadBounded(di.szText, 80);
    else text = ReadBounded(wideResult, kMaxText);
  } else {
    NMTTDISPINFOA di{};
    di.hdr = NMHDR{tip, t.id, TTN_GETDISPINFOA};
    di.lpszText = di.szText;
    di.hinst = t.hinst;
    di.uFlags = static_cast<int>(t.flags);
    di.lParam = t.lParam;
    Send(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&di), true);
    hinst = di.hinst;
    setItem = (di.uFlags & TTF_DI_SETITEM) != 0;
    LPCSTR r = di.lpszText;
    if (!r || reinterpret_cast<LONG_PTR>(r) == -1) text.clear();
    else if (IS_INTRESOURCE(r)) text = LoadText(hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(r)));
    else if (r == di.szText) text = ReadBounded(di.szText, 80);
    else text = ReadBounded(r, kMaxText);
  }
  // With TTF_DI_SETITEM the answer is stored and the tool stops being a callback, so later shows
  // skip the notification. The tool is found again by (hwnd, id) because its index may have moved
  // meanwhile.
  if (setItem) {
    if (const int now = Find(s, t.hwnd, t.id); now >= 0) {
      s->tools[static_cast<std::size_t>(now)].text = text;
      s->tools[static_cast<std::size_t>(now)].callback = false;
    }
  }
  return text;
}

// Sends a bare NMHDR carrying the tool's id to the tool's window. Nothing is sent if that window
// no longer exists.
void Notify(HWND tip, const Tool& t, UINT code) {
  if (!WindowOf(t.hwnd)) return;
  NMHDR nm{tip, t.id, code};
  Send(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&nm), true);
}

// Words wrap only when a max width is set; otherwise the text stays on one line. TTS_NOPREFIX
// turns off ampersand underlining.
UINT TextFormat(Window* w, const TooltipState* s) {
  UINT f = DT_LEFT | DT_NOCLIP | ((w->style & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
  return s->maxWidth >= 0 ? f | DT_WORDBREAK : f | DT_SINGLELINE;
}

// Measures with the control's font on a memory DC, wrapping at maxWidth or on one line up to
// 0x7FFF wide. The margins and frame are then added. Example: text of 100x16 gives a window of
// 100+6+2 by 16+6, which is 108x22.
SIZE Measure(Window* w, const TooltipState* s, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  RECT r{0, 0, s->maxWidth >= 0 ? s->maxWidth : 0x7FFF, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(w, s) | DT_CALCRECT);
  DeleteDC(dc);
  return SIZE{r.right - r.left + 2 * kMargin + 2, r.bottom - r.top + 2 * kMargin};
}

// With nothing shown, this only stops the autopop timer. shown is cleared before TTN_POP is sent,
// so a Pop made by the handler returns at once.
void Pop(HWND hwnd, TooltipState* s) {
  KillTimer(hwnd, kPopTimer);
  if (s->shown < 0) return;
  const int was = s->shown;
  s->shown = -1;
  ShowWindow(hwnd, SW_HIDE);
  if (static_cast<std::size_t>(was) < s->tools.size()) Notify(hwnd, s->tools[static_cast<std::size_t>(was)], TTN_POP);
}

// Fetches the text first, which may call out to the tool's window. It then checks that the tip
// still exists and finds the tool again by (hwnd, id). An empty text shows nothing.
void Show(HWND hwnd, TooltipState* s, int index) {
  Window* w = WindowOf(hwnd);
  if (!w || index < 0 || static_cast<std::size_t>(index) >= s->tools.size()) return;
  const HWND toolHwnd = s->tools[static_cast<std::size_t>(index)].hwnd;
  const UINT_PTR toolId = s->tools[static_cast<std::size_t>(index)].id;
  const std::u16string text = TextOf(hwnd, s, static_cast<std::size_t>(index));
  if (!WindowOf(hwnd) || text.empty()) return;
  index = Find(s, toolHwnd, toolId);
  if (index < 0) return;
  w->text = text;
  const SIZE size = Measure(w, s, text);
  POINT at{};
  GetCursorPos(&at);
  // By default the tip sits 20 pixels below the cursor. TTF_CENTERTIP instead centres it under the
  // tool's screen rectangle, 2 pixels below it. Example: a rectangle from 100 to 300 and a width
  // of 80 give x = (400 - 80) / 2 = 160.
  at.y += 20;
  if (index < static_cast<int>(s->tools.size()) && (s->tools[static_cast<std::size_t>(index)].flags & TTF_CENTERTIP)) {
    RECT r{};
    const Tool& c = s->tools[static_cast<std::size_t>(index)];
    if (c.flags & TTF_IDISHWND) GetWindowRect(reinterpret_cast<HWND>(c.id), &r);
    else {
      r = c.rect;
      MapWindowPoints(toolHwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    at = POINT{(r.left + r.right - size.cx) / 2, r.bottom + 2};
  }
  // shown is set before TTN_SHOW, so a handler that pops hides this very tip.
  s->shown = index;
  SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (static_cast<std::size_t>(index) < s->tools.size()) Notify(hwnd, s->tools[static_cast<std::size_t>(index)], TTN_SHOW);
  // The pop timer starts only if the tip survived the notification. An autopop of zero or less
  // leaves the tip up until something else pops it.
  if (WindowOf(hwnd) && s->autopop > 0) SetTimer(hwnd, kPopTimer, static_cast<UINT>(s->autopop), nullptr);
}

// The first matching tool wins. A TTF_IDISHWND tool covers its whole window; any other tool covers
// only its rect, in client coordinates of hwnd.
int HitTest(TooltipState* s, HWND hwnd, POINT pt) {
  for (std::size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == hwnd) return static_cast<int>(i);
    } else if (t.hwnd == hwnd && PtInRect(&t.rect, pt)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Moving onto a tool arms kShowTimer, moving off it or clicking pops the tip, and leaving the
// window clears all of the state.
void Relay(HWND hwnd, Window* w, TooltipState* s, const MSG* m) {
  if (!m) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      if (!s->active) return;
      // A tip shows only over an active window unless TTS_ALWAYSTIP; the
      // automation interface has no inactive windows, so both behave alike.
      (void)w;
      const int hit = HitTest(s, m->hwnd, POINT{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)});
      // Staying on the tool already shown changes nothing, so its autopop timer keeps running.
      if (hit == s->shown && hit >= 0) return;
      // Suppression lasts only while the mouse stays on the clicked tool. Reaching any other tool,
      // or no tool, lifts it.
      if (hit != s->suppressed) s->suppressed = -1;
      if (hit < 0 || hit == s->suppressed) {
        Pop(hwnd, s);
        KillTimer(hwnd, kShowTimer);
        s->pending = -1;
        return;
      }
      if (hit == s->pending) return;
      // Going straight from a shown tip to another tool uses the reshow delay, 100 ms instead of
      // 500 with the defaults. A delay of 0 is raised to 1 ms.
      const bool moving = s->shown >= 0;
      Pop(hwnd, s);
      s->pending = hit;
      SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(1, moving ? s->reshow : s->initial)), nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // A click suppresses whichever tool was shown or pending, so its tip does not come back
      // until the mouse leaves that tool.
      s->suppressed = s->shown >= 0 ? s->shown : s->pending;
      Pop(hwnd, s);
      KillTimer(hwnd, kShowTimer);
      s->pending = -1;
      return;
    case WM_MOUSELEAVE:
      Pop(hwnd, s);
      KillTimer(hwnd, kShowTimer);
      s->pending = -1;
      s->suppressed = -1;
      return;
    default: return;
  }
}

// Fills with the info background and frames in the info text colour, then draws w->text inside the
// same margins Measure allowed for.
void Paint(Window* w, TooltipState* s, HDC hdc) {
  RECT r = ClientRect(w);
  FillRect(hdc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(hdc, &r, GetSysColorBrush(COLOR_INFOTEXT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
  InflateRect(&r, -kMargin - 1, -kMargin);
  DrawTextW(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &r, TextFormat(w, s));
}

// The window that owns the tool (the id for TTF_IDISHWND) must exist. Re-adding an existing (hwnd,
// id) replaces the tool at the same index.
LRESULT AddTool(HWND hwnd, TooltipState* s, const ToolRecord& r) {
  if (r.flags & TTF_IDISHWND ? !WindowOf(reinterpret_cast<HWND>(r.id)) : !WindowOf(r.hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Tool t;
  Apply(r, &t);
  const int existing = Find(s, t.hwnd, t.id);
  if (existing >= 0) s->tools[static_cast<std::size_t>(existing)] = t;
  else s->tools.push_back(t);
  if (t.flags & TTF_SUBCLASS) StartWatching(hwnd, WatchedWindow(t));
  return TRUE;
}

// Pending and suppressed state is dropped whichever tool it named. shown moves down when an
// earlier tool is erased: shown 3 with tool 1 deleted becomes 2. StopWatching runs after the erase
// so it no longer counts this tool.
void DeleteTool(HWND hwnd, TooltipState* s, const ToolRecord& r) {
  const int i = Find(s, r.hwnd, r.id);
  if (i < 0) return;
  if (s->shown == i) Pop(hwnd, s);
  KillTimer(hwnd, kShowTimer);
  s->pending = -1;
  s->suppressed = -1;
  if (s->shown > i) --s->shown;
  const Tool gone = s->tools[static_cast<std::size_t>(i)];
  s->tools.erase(s->tools.begin() + i);
  if (gone.flags & TTF_SUBCLASS) StopWatching(hwnd, s, WatchedWindow(gone));
}

// Copies a tool's text into the caller's record's buffer: `size` units, or
// 80 (the documented minimum) when the caller gives none.
LRESULT GetText(HWND hwnd, TooltipState* s, WPARAM wp, LPARAM lp, bool wide) {
  ToolRecord r;
  if (!(wide ? ReadToolW(lp, &r) : ReadToolA(lp, &r))) return 0;
  const int i = Find(s, r.hwnd, r.id);
  // A wp of 0 means 80 units. Larger sizes are capped at 0x7FFFFFFF so they fit an int.
  const int size = wp ? static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFF)) : 80;
  const std::u16string text =
      i < 0 ? std::u16string() : s->tools[static_cast<std::size_t>(i)].callback
                                      ? TextOf(hwnd, s, static_cast<std::size_t>(i))
                                      : s->tools[static_cast<std::size_t>(i)].text;
  // The text is written into the caller's own lpszText buffer. A null or string-id pointer
  // receives nothing, though the length is still returned.
  if (wide) {
    auto* info = reinterpret_cast<TOOLINFOW*>(lp);
    if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) CopyText(text, info->lpszText, size);
  } else {
    auto* info = reinterpret_cast<TOOLINFOA*>(lp);
    if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) CopyText(text, info->lpszText, size);
  }
  // The result is the text's own length in UTF-16 units, whatever size allowed to be copied.
  return static_cast<LRESULT>(text.size());
}

}  // namespace

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  TooltipState* s = StateOf<TooltipState>(w);
  switch (msg) {
    case WM_CREATE:
      // Every tip is a top-most tool window and starts hidden; Show makes it visible.
      w->exStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      return 0;
    case TTM_ADDTOOLW:
    case TTM_ADDTOOLA: {
      ToolRecord r;
      if (!(msg == TTM_ADDTOOLW ? ReadToolW(lp, &r) : ReadToolA(lp, &r))) return FALSE;
      return AddTool(hwnd, s, r);
    }
    case TTM_DELTOOLW:
    case TTM_DELTOOLA: {
      ToolRecord r;
      if (msg == TTM_DELTOOLW ? ReadToolW(lp, &r) : ReadToolA(lp, &r)) DeleteTool(hwnd, s, r);
      return 0;
    }
    case TTM_NEWTOOLRECTW:
    case TTM_NEWTOOLRECTA: {
      ToolRecord r;
      if (!(msg == TTM_NEWTOOLRECTW ? ReadToolW(lp, &r) : ReadToolA(lp, &r))) return 0;
      const int i = Find(s, r.hwnd, r.id);
      // Only the rectangle changes. Every other field of the record is ignored.
      if (i >= 0) s->tools[static_cast<std::size_t>(i)].rect = r.rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_UPDATETIPTEXTA: {
      ToolRecord r;
      if (!(msg == TTM_UPDATETIPTEXTW ? ReadToolW(lp, &r) : ReadToolA(lp, &r))) return 0;
      const int i = Find(s, r.hwnd, r.id);
      if (i < 0) return 0;
      Tool& t = s->tools[static_cast<std::size_t>(i)];
      // Only the text source changes, plus hinst for a string id; flags, rect and lParam stay. A
      // tip on screen takes the new text at once but keeps the size measured for the old one.
      t.callback = r.callback;
      t.text = r.resource ? LoadText(r.hinst, r.resourceId) : r.text;
      if (r.resource) t.hinst = r.hinst;
      if (s->shown == i) {
        w->text = TextOf(hwnd, s, static_cast<std::size_t>(i));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case TTM_GETTEXTW: return GetText(hwnd, s, wp, lp, true);
    case TTM_GETTEXTA: return GetText(hwnd, s, wp, lp, false);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_GETCURRENTTOOLW:
    case TTM_GETCURRENTTOOLA: {
      // Fills fields up to hinst, and lParam when the record is long enough, leaving lpszText
      // alone. TRUE means a tip is shown, even when lp is null.
      if (s->shown < 0) return FALSE;
      const Tool& t = s->tools[static_cast<std::size_t>(s->shown)];
      if (lp) {
        auto* info = reinterpret_cast<TOOLINFOW*>(lp);  // the A form has the same layout up to lpszText
        if (info->cbSize >= TTTOOLINFOW_V1_SIZE) {
          info->uFlags = t.flags;
          info->hwnd = t.hwnd;
          info->uId = t.id;
          info->rect = t.rect;
          info->hinst = t.hinst;
          if (info->cbSize >= TTTOOLINFOW_V1_SIZE + sizeof(LPARAM)) info->lParam = t.lParam;
        }
      }
      return TRUE;
    }
    case TTM_RELAYEVENT: Relay(hwnd, w, s, reinterpret_cast<const MSG*>(lp)); return 0;
    case TTM_ACTIVATE:
      // Deactivating pops any tip and cancels a pending one. While inactive, Relay ignores moves
      // and the show timer does not show.
      s->active = wp != 0;
      if (!s->active) {
        Pop(hwnd, s);
        KillTimer(hwnd, kShowTimer);
        s->pending = -1;
      }
      return 0;
    case TTM_POP:
      Pop(hwnd, s);
      KillTimer(hwnd, kShowTimer);
      s->pending = -1;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->maxWidth;
      // lParam is read as a signed int, so -1 brings back single-line tips.
      s->maxWidth = static_cast<int>(static_cast<INT>(lp));
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETDELAYTIME: {
      // -1 restores the default; TTDT_AUTOMATIC sets all three from one.
      int ms = static_cast<SHORT>(LOWORD(lp));
      // A negative value resets: initial takes 500 ms, and autopop and reshow take 5000 and 100.
      // Example: TTDT_AUTOMATIC with 400 gives 400, 4000 and 80. Timers already running keep their
      // old delays.
      const bool reset = ms < 0;
      if (reset) ms = kDefaultInitial;
      switch (wp) {
        case TTDT_AUTOMATIC:
          s->initial = ms;
          s->autopop = ms * 10;
          s->reshow = ms / 5;
          break;
        case TTDT_INITIAL: s->initial = ms; break;
        case TTDT_AUTOPOP: s->autopop = reset ? kDefaultInitial * 10 : ms; break;
        case TTDT_RESHOW: s->reshow = reset ? kDefaultInitial / 5 : ms; break;
        default: break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wp) {
        case TTDT_INITIAL: return s->initial;
        case TTDT_AUTOPOP: return s->autopop;
        case TTDT_RESHOW: return s->reshow;
        // An unknown code reports the initial delay.
        default: return s->initial;
      }
    case WM_TIMER:
      // The show timer fires once. It is killed and pending cleared before Show, which may call
      // out to other windows.
      if (wp == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        const int pending = s->pending;
        s->pending = -1;
        if (s->active) Show(hwnd, s, pending);
      } else if (wp == kPopTimer) {
        // When the autopop delay ends, the tool becomes suppressed, so its tip stays away until
        // the mouse leaves it.
        s->suppressed = s->shown;
        Pop(hwnd, s);
      }
      return 0;
    // Windows are collected before the tools are cleared because StopWatching keeps a watch while
    // any tool still needs it. With the list empty, every watch this tip holds is released.
    case WM_DESTROY: {
      KillTimer(hwnd, kShowTimer);
      KillTimer(hwnd, kPopTimer);
      std::vector<HWND> watched;
      for (const Tool& t : s->tools)
        if (t.flags & TTF_SUBCLASS) watched.push_back(WatchedWindow(t));
      s->tools.clear();
      for (HWND target : watched) StopWatching(hwnd, s, target);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc && WindowOf(hwnd)) Paint(w, s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Paint fills the whole client area itself, so background erasing is skipped.
    case WM_ERASEBKGND: return 1;
    // The tip never takes the mouse: what reaches it goes away with it.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: Pop(hwnd, s); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user

namespace mfp::ui {

// Returns, in UTF-8, the text of the first visible tooltip among the top-level windows, or an
// empty string. It relies on Show copying the tip's text into w->text.
std::string TooltipText() {
  using namespace mfp::user;
  for (HWND h : TopLevelWindows()) {
    Window* w = WindowOf(h);
    if (w && (w->style & WS_VISIBLE) && EqualNoCase(w->cls->name, TOOLTIPS_CLASSW)) return ToUtf8(w->text);
  }
  return {};
}

}  // namespace mfp::ui
