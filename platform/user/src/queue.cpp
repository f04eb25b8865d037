// Per-thread message queues, the message loop calls and timers on the test
// clock.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "menu_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// Each thread has one Queue. Posted messages are kept in FIFO order. A pending quit is a flag, not
// a queued message, so Fetch reports WM_QUIT only after no queued message matches; exitCode
// becomes WM_QUIT's wParam.
struct Queue {
  std::deque<MSG> messages;
  bool quit = false;
  int exitCode = 0;
};

// `due` is an absolute time on g_clock in milliseconds, and `period` re-arms it after each firing.
// `thread` is the owner window's thread, or the setter's when there is no window. `proc` travels
// in the WM_TIMER lParam so Dispatch can call it directly.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  ULONGLONG due = 0;
  TIMERPROC proc = nullptr;
  DWORD thread = 0;
};

std::mutex g_lock;
// The container is created with new and never deleted, so it stays usable during static
// destruction. Every access happens under g_lock.
std::map<DWORD, Queue>& Queues() {
  static auto* queues = new std::map<DWORD, Queue>;
  return *queues;
}
std::vector<Timer>& Timers() {
  static auto* timers = new std::vector<Timer>;
  return *timers;
}
// The test clock in milliseconds. GetMessage and FireNextTimer move it forward to timers' due
// times, and Fetch raises it to the display clock while a desktop is active. SetClock and
// ResetQueues set it outright.
ULONGLONG g_clock = 0;
// Timers with no window get ids counted up from here, so each such SetTimer call gets a fresh id.
UINT_PTR g_nextTimerId = 0x7F00;
DWORD g_messageTime = 0;

// True when `msg` passes a GetMessage/PeekMessage filter.
bool Matches(const MSG& msg, HWND filter, UINT min, UINT max) {
  // The filter -1 accepts only messages posted to no window. Any other non-null filter accepts
  // that window and its descendants.
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd) return false;
  } else if (filter && msg.hwnd != filter && !IsChild(filter, msg.hwnd)) {
    return false;
  }
  // Both bounds 0 means no range. Otherwise the range is inclusive at both ends.
  if (min == 0 && max == 0) return true;
  return msg.message >= min && msg.message <= max;
}

// Takes (or looks at) the next message for this thread: queued messages
// first, then WM_QUIT, then a timer that is due.
bool Fetch(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  const DWORD thread = GetCurrentThreadId();
  std::unique_lock<std::mutex> hold(g_lock);
  // On a desktop, timers run on the wall clock.
  if (DisplayActive()) g_clock = std::max(g_clock, DisplayClock());
  Queue& q = Queues()[thread];
  // Takes the first matching message. Non-matching ones stay queued in their order.
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (!Matches(*it, filter, min, max)) continue;
    *out = *it;
    if (remove) q.messages.erase(it);
    // Remembered for GetMessageTime, even when the message is only peeked.
    g_messageTime = out->time;
    return true;
  }
  // WM_QUIT is reported only to unfiltered or thread-only fetches. Peeking without PM_REMOVE
  // leaves the flag set.
  if (q.quit && (!filter || filter == reinterpret_cast<HWND>(-1))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, static_cast<DWORD>(g_clock), POINT{0, 0}};
    if (remove) q.quit = false;
    return true;
  }
  Timer* next = nullptr;
  for (Timer& t : Timers()) {
    // Picks the earliest due timer of this thread that passes the filter. On a tie, the first one
    // in the vector wins.
    if (t.thread != thread || t.due > g_clock) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), 0, POINT{0, 0}};
    if (!Matches(m, filter, min, max)) continue;
    if (!next || t.due < next->due) next = &t;
  }
  if (!next) return false;
  *out = MSG{next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), static_cast<DWORD>(g_clock),
             POINT{0, 0}};
  // Re-arms the timer, so a late timer fires once instead of catching up. For example, with period
  // 100, due 100 and clock 450, due becomes 200, which is still behind the clock, so it is moved
  // to 550.
  if (remove) {
    next->due += next->period;
    if (next->due <= g_clock) next->due = g_clock + next->period;
  }
  return true;
}

// A message for a window goes to that window's thread queue. A null hwnd posts to the calling
// thread. An unknown handle fails with ERROR_INVALID_WINDOW_HANDLE.
bool Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD thread = GetCurrentThreadId();
  if (hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    thread = w->thread;
  }
  PostToThread(thread, MSG{hwnd, msg, wp, lp, static_cast<DWORD>(g_clock), POINT{0, 0}});
  return true;
}

}  // namespace

void PostToThread(DWORD thread, const MSG& msg) {
  std::lock_guard<std::mutex> hold(g_lock);
  // The thread's queue is created on its first post.
  Queues()[thread].messages.push_back(msg);
}

void DropTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto& t = Timers();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

// g_nextTimerId and g_messageTime keep their values.
void ResetQueues() {
  std::lock_guard<std::mutex> hold(g_lock);
  Queues().clear();
  Timers().clear();
  g_clock = 0;
}

bool HasTimers() {
  const DWORD thread = GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(g_lock);
  for (const Timer& t : Timers())
    if (t.thread == thread) return true;
  return false;
}

ULONGLONG ClockNow() { return g_clock; }
void SetClock(ULONGLONG now) { g_clock = now; }

// Pops one message at a time and releases the lock before handling it, because handlers post and
// take g_lock again. The guard stops handlers that keep reposting forever.
void PumpQueue() {
  MSG msg;
  for (int guard = 0; guard < 100000; ++guard) {
    {
      // Only queued messages: timers fire when the clock moves.
      const DWORD thread = GetCurrentThreadId();
      std::lock_guard<std::mutex> hold(g_lock);
      Queue& q = Queues()[thread];
      if (q.messages.empty()) return;
      msg = q.messages.front();
      q.messages.pop_front();
    }
    // The program's loop translates accelerators before anything else.
    if (TranslateForLoop(msg)) continue;
    DispatchFetched(&msg);
  }
  RecordFailure("message loop: messages keep arriving; gave up after 100000");
}

void DispatchFetched(MSG* msg) {
  Window* w = WindowOf(msg->hwnd);
  Window* top = TopLevelOf(w);
  // When IsDialogMessageW handles the message for a dialog's top-level window, the message is
  // neither translated nor dispatched.
  if (top && top->isDialog && IsDialogMessageW(top->handle, msg)) return;
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

// Unlike Fetch, this advances the clock to the chosen timer's due time (never back) and re-arms it
// by a plain `due += period`. It then dispatches outside the lock and pumps whatever the handler
// posted.
bool FireNextTimer(ULONGLONG until) {
  const DWORD thread = GetCurrentThreadId();
  MSG msg{};
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Timer* next = nullptr;
    for (Timer& t : Timers())
      if (t.thread == thread && t.due <= until && (!next || t.due < next->due)) next = &t;
    if (!next) return false;
    if (next->due > g_clock) g_clock = next->due;
    msg = MSG{next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), static_cast<DWORD>(g_clock),
              POINT{0, 0}};
    next->due += next->period;
  }
  DispatchMessageW(&msg);
  PumpQueue();
  return true;
}

}  // namespace mfp::user

using namespace mfp::user;

// The Linux kernel thread id, so each thread has its own queue key.
extern "C" DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(syscall(SYS_gettid)); }

extern "C" DWORD GetMessageTime(void) { return g_messageTime; }

extern "C" BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return Post(hwnd, msg, wp, lp); }
extern "C" BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return Post(hwnd, msg, wp, lp); }

extern "C" BOOL PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
  // Only 0 is rejected. Any other id gets a queue created for it.
  if (thread == 0) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostToThread(thread, MSG{nullptr, msg, wp, lp, static_cast<DWORD>(g_clock), POINT{0, 0}});
  return TRUE;
}

extern "C" void PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> hold(g_lock);
  Queue& q = Queues()[GetCurrentThreadId()];
  // Taking the lock makes the flag and code visible together to a Fetch on this thread.
  q.quit = true;
  q.exitCode = exitCode;
}

extern "C" BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  if (!msg) return FALSE;
  // The second fetch only sees events when a desktop display delivered something during
  // DisplayWait(0).
  if (Fetch(msg, hwnd, min, max, (remove & PM_REMOVE) != 0)) return TRUE;
  if (!DisplayActive()) return FALSE;
  // What the desktop has sent meanwhile, without waiting for more.
  DisplayWait(0);
  return Fetch(msg, hwnd, min, max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

extern "C" BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  return PeekMessageW(msg, hwnd, min, max, remove);
}

// Never waits: with nothing queued, the test clock moves on to the next
// timer; with no timer either, nothing could ever arrive, so the failure is
// recorded and WM_QUIT ends the caller's loop.
extern "C" BOOL GetMessageW(MSG* msg, HWND hwnd, UINT min, UINT max) {
  // -1 is GetMessage's error answer.
  if (!msg) return -1;
  while (true) {
    // FALSE for WM_QUIT is what ends the caller's while (GetMessage(...)) loop.
    if (Fetch(msg, hwnd, min, max, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    ULONGLONG next = 0;
    bool any = false;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      for (const Timer& t : Timers()) {
        // Finds this thread's nearest due time, whatever the filter.
        if (t.thread != GetCurrentThreadId()) continue;
        if (!any || t.due < next) next = t.due;
        any = true;
      }
    }
    if (DisplayActive()) {
      // Sleeps in the desktop's event loop until input or the next timer.
      const ULONGLONG now = DisplayClock();
      // With no timer it waits 0xFFFFFFFF. A future timer gets the remaining milliseconds, capped
      // at 0x7FFFFFFF; for example next 1500 and now 1200 wait 300. An overdue timer waits 0.
      DisplayWait(!any ? 0xFFFFFFFFu : next > now ? static_cast<DWORD>(std::min<ULONGLONG>(next - now, 0x7FFFFFFF)) : 0);
      continue;
    }
    if (!any) {
      RecordFailure("GetMessage: nothing is queued and no timer is pending, so nothing could ever arrive");
      *msg = MSG{nullptr, WM_QUIT, 0, 0, static_cast<DWORD>(g_clock), POINT{0, 0}};
      return FALSE;
    }
    // Without a desktop, the clock jumps straight to the next due time and the loop fetches that
    // timer.
    if (next > g_clock) g_clock = next;
  }
}

extern "C" BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max) { return GetMessageW(msg, hwnd, min, max); }

// Key-down messages of Backspace, Tab, Enter and Escape also produce their
// character, Ctrl with a letter its control character, and Alt with a
// letter or digit the system character (lower case) that menu mnemonics
// use. The stand-in has no keyboard layout for other keys, whose
// characters the automation interface posts itself.
extern "C" BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const WPARAM vk = msg->wParam;
  const bool letter = vk >= 'A' && vk <= 'Z', digit = vk >= '0' && vk <= '9';
  UINT kind = WM_CHAR;
  WPARAM ch = 0;
  if (msg->message == WM_SYSKEYDOWN) {
    if (!letter && !digit) return FALSE;
    kind = WM_SYSCHAR;
    // Alt+A gives 'a'. Digits keep their own code.
    ch = letter ? vk - 'A' + 'a' : vk;
  } else if (letter && KeyDown(VK_CONTROL)) {
    // Ctrl+C gives 'C' - 'A' + 1 = 3.
    ch = vk - 'A' + 1;
  } else {
    switch (vk) {
      case VK_BACK: ch = 0x08; break;
      case VK_TAB: ch = 0x09; break;
      case VK_RETURN: ch = 0x0D; break;
      case VK_ESCAPE: ch = 0x1B; break;
      default: return FALSE;
    }
  }
  Window* w = WindowOf(msg->hwnd);
  std::lock_guard<std::mutex> hold(g_lock);
  // Pushed to the front of the window's thread queue, so the character is fetched before messages
  // already waiting.
  Queues()[w ? w->thread : GetCurrentThreadId()].messages.push_front(
      MSG{msg->hwnd, kind, ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

namespace {

LRESULT Dispatch(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  // A WM_TIMER carrying a procedure calls it instead of the window procedure, with the message
  // time as its last argument.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    CollectGarbage();
    return 0;
  }
  // Messages for no window or a destroyed one are dropped with 0.
  if (!WindowOf(msg->hwnd)) return 0;
  const LRESULT r = Send(msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
  // Windows destroyed while the message was handled are freed here.
  CollectGarbage();
  return r;
}

}  // namespace

extern "C" LRESULT DispatchMessageW(const MSG* msg) { return Dispatch(msg, true); }
extern "C" LRESULT DispatchMessageA(const MSG* msg) { return Dispatch(msg, false); }

extern "C" UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !WindowOf(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A period outside USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM is clamped into that range.
  if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
  if (elapse > USER_TIMER_MAXIMUM) elapse = USER_TIMER_MAXIMUM;
  std::lock_guard<std::mutex> hold(g_lock);
  // A windowless timer ignores the caller's id and always gets a new one, so it never replaces an
  // existing timer.
  if (!hwnd) id = g_nextTimerId++;
  const DWORD thread = hwnd ? WindowOf(hwnd)->thread : GetCurrentThreadId();
  for (Timer& t : Timers()) {
    // Setting an existing (hwnd, id) again restarts it with the new period and procedure and keeps
    // its thread.
    if (t.hwnd == hwnd && t.id == id) {
      t.period = elapse;
      t.due = g_clock + elapse;
      t.proc = proc;
      // Id 0 on a window is stored as 0 but answered as 1, so the caller sees a nonzero success.
      return id ? id : 1;
    }
  }
  Timers().push_back(Timer{hwnd, id, elapse, g_clock + elapse, proc, thread});
  return id ? id : 1;
}

extern "C" BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto& t = Timers();
  // Matches on both window and id. FALSE when no such timer exists.
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  return TRUE;
}
