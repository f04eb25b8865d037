// Windows, classes, window data, focus, geometry, the message queue and
// timers on the test clock.
#include "fixture.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/error.h"
#include "win/image.h"
#include "win/shell.h"

namespace {

// Records what RecordingProc saw, for the current test's checks.
struct Seen {
  std::vector<UINT> messages;
  std::string createText;
  LPVOID createParam = nullptr;
  int timers = 0;
};
// Points at the current test's Seen from SetUp to TearDown. While it is null, RecordingProc
// records nothing.
Seen* g_seen = nullptr;

// Logs every message. From WM_CREATE it keeps the title and the creation parameter.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_seen) {
    g_seen->messages.push_back(msg);
    if (msg == WM_CREATE) {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // A null title is stored as an empty string.
      g_seen->createText = cs->lpszName ? cs->lpszName : "";
      g_seen->createParam = cs->lpCreateParams;
    }
    if (msg == WM_TIMER) ++g_seen->timers;
  }
  // Echoes wParam plus one, e.g. 41 gives 42, so a test can tell that a send reached this
  // procedure.
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp + 1);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Answering -1 to WM_CREATE makes CreateWindowEx fail and return null.
LRESULT RefusingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The edit control's original procedure. It must be stored before any WM_CHAR reaches Subclass,
// which forwards to it.
WNDPROC g_previous = nullptr;
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Swallows the letter x; everything else goes to the edit control.
  if (msg == WM_CHAR && wp == 'x') return 0;
  // Goes through CallWindowProcA rather than calling g_previous directly.
  return CallWindowProcA(reinterpret_cast<LPVOID>(g_previous), hwnd, msg, wp, lp);
}

}  // namespace

class WindowTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_seen = &seen;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    // Twelve extra bytes per window: a LONG at offset 8 ends exactly at 12, one at 9 would end at
    // 13.
    wc.cbWndExtra = 12;
    wc.lpszClassName = "Recorder";
    // A system colour index plus one, used in place of a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    g_seen = nullptr;
    // Reset also empties the recorded shell requests, as the shell test checks.
    ui::Reset();
    UnregisterClassA("Recorder", nullptr);
    UserTest::TearDown();
  }
  // Every window starts at (10, 20), 200 by 100. The id travels in the menu argument, and &seen is
  // the creation parameter that WM_CREATE sees.
  HWND Make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0) {
    return CreateWindowExA(0, "Recorder", title, style, 10, 20, 200, 100, parent,
                           reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, &seen);
  }
  Seen seen;
};

TEST_F(WindowTest, CreationSendsItsMessagesAndCarriesTheParameter) {
  HWND w = Make("Main");
  ASSERT_NE(w, nullptr);
  ASSERT_GE(seen.messages.size(), 4u);
  EXPECT_EQ(seen.messages[0], static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(seen.messages[1], static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(seen.createText, "Main");
  EXPECT_EQ(seen.createParam, &seen);
  EXPECT_EQ(ui::Text(w), "Main");
  EXPECT_EQ(ui::FindWindowByTitle("Main"), w);
  // With a null title, only the class name is matched.
  EXPECT_EQ(FindWindowA("Recorder", nullptr), w);
  EXPECT_EQ(ui::ClassName(w), "Recorder");

  // The class name is taken once; unknown classes and child windows without
  // a parent are refused; a window whose WM_CREATE answers -1 is not made.
  WNDCLASSA again{};
  again.lpfnWndProc = RecordingProc;
  // Differs from "Recorder" only in case, yet is refused: class names are matched regardless of
  // case.
  again.lpszClassName = "RECORDER";
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(Make("orphan", WS_CHILD), nullptr);
  WNDCLASSW refusing{};
  refusing.lpfnWndProc = RefusingProc;
  refusing.lpszClassName = u"Refusing";
  ASSERT_NE(RegisterClassW(&refusing), 0);
  EXPECT_EQ(CreateWindowExW(0, u"Refusing", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Succeeds because creation failed, so the class has no windows.
  EXPECT_TRUE(UnregisterClassW(u"Refusing", nullptr));
  // A class with windows left cannot be unregistered.
  EXPECT_FALSE(UnregisterClassA("Recorder", nullptr));
}

TEST_F(WindowTest, ChildrenIdsAndDestructionFromTheTop) {
  HWND top = Make("Top");
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 7);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, a, 8);
  EXPECT_EQ(GetParent(b), a);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_EQ(GetDlgItem(top, 7), a);
  EXPECT_EQ(GetDlgItem(top, 8), nullptr);  // only direct children
  // Unlike GetDlgItem, this searches below the direct children.
  EXPECT_EQ(ui::FindControl(top, 8), b);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetAncestor(b, GA_ROOT), top);

  seen.messages.clear();
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(b));
  // Top, a and b each get one WM_DESTROY.
  EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_DESTROY)), 3);
  // Stale handles are refused, never followed.
  EXPECT_FALSE(DestroyWindow(b));
  // Sending to a destroyed window returns 0 and sets the last error rather than reaching the
  // procedure.
  EXPECT_EQ(SendMessageW(b, WM_USER + 1, 1, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(SetWindowTextA(b, "x"));
}

TEST_F(WindowTest, WindowDataIsBoundsCheckedAndSubclassingWorks) {
  HWND w = Make("Data");
  // Returns the previous value, 0 for fresh extra bytes.
  EXPECT_EQ(SetWindowLongA(w, 8, 0x12345678), 0);
  EXPECT_EQ(GetWindowLongA(w, 8), 0x12345678);
  // 12 extra bytes: a LONG at 8 fits, at 9 it does not; no pointer fits at 8.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongA(w, 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // Refused, and the LONG at 8 keeps its value.
  EXPECT_EQ(SetWindowLongPtrA(w, 8, 1), 0);
  EXPECT_EQ(GetWindowLongA(w, 8), 0x12345678);
  EXPECT_EQ(SetWindowLongA(w, -100, 1), 0);
  // Properties by name, the same in both character sets.
  EXPECT_TRUE(SetPropA(w, "Owner", &seen));
  // Set with an ANSI name, found with a wide one.
  EXPECT_EQ(GetPropW(w, u"Owner"), &seen);
  EXPECT_EQ(RemovePropA(w, "Owner"), &seen);
  EXPECT_EQ(GetPropA(w, "Owner"), nullptr);
  SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&seen));
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & WS_CAPTION, WS_CAPTION);

  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, w, nullptr, nullptr, nullptr);
  // Setting GWLP_WNDPROC returns the procedure it replaces.
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  ASSERT_NE(g_previous, nullptr);
  ShowWindow(w, SW_SHOW);
  // Subclass drops both x characters, leaving "ab".
  ui::Type(edit, "axbx");
  EXPECT_EQ(ui::Text(edit), "ab");
}

TEST_F(WindowTest, TextCrossesBetweenAnsiAndUnicode) {
  HWND w = Make("");
  // Seven characters. The ANSI text below uses the Windows-1252 bytes for ü, ß and €.
  SetWindowTextW(w, u"Grüße €");
  char ansi[32];
  EXPECT_EQ(GetWindowTextA(w, ansi, sizeof ansi), 7);
  EXPECT_STREQ(ansi, "Gr\xfc\xdf" "e \x80");
  SetWindowTextA(w, "caf\xe9");
  WCHAR wide[8];
  // Byte 0xE9 comes back as é, four characters in all.
  EXPECT_EQ(GetWindowTextW(w, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"café");
  EXPECT_EQ(GetWindowTextLengthA(w), 4);
  // A short buffer gets what fits, terminated.
  EXPECT_EQ(GetWindowTextW(w, wide, 3), 2);
  EXPECT_EQ(std::u16string(wide), u"ca");
}

TEST_F(WindowTest, FocusStateAndGeometry) {
  HWND top = Make("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, top, 2);
  SetFocus(a);
  seen.messages.clear();
  // SetFocus returns the window that had the focus. Only a and b are Recorders, so only their
  // KILLFOCUS and SETFOCUS are logged.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
  // Disabling or hiding the focus window takes the focus away.
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(ui::IsEnabled(b));
  EXPECT_TRUE(EnableWindow(b, TRUE));  // it was disabled
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(ui::IsVisible(b));  // visible only when its parents are

  RECT r;
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 20);  // the parent's 10 plus its own 10
  EXPECT_EQ(r.top, 40);
  MoveWindow(b, 5, 6, 30, 40, TRUE);
  GetClientRect(b, &r);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);
  POINT p{0, 0};
  ClientToScreen(b, &p);
  // Top's (10, 20) plus b's new (5, 6).
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 26);
  POINT q{1, 1};
  MapWindowPoints(b, top, &q, 1);
  // Point (1, 1) in b, placed at (5, 6) in top, becomes (6, 7).
  EXPECT_EQ(q.x, 6);
  EXPECT_EQ(q.y, 7);
  // SWP_NOMOVE keeps the left edge at 15 and changes only the size to 8 by 9.
  SetWindowPos(b, nullptr, 0, 0, 8, 9, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.right - r.left, 8);
}

TEST_F(WindowTest, PostedMessagesWaitInTheQueueUntilDispatched) {
  HWND w = Make("Queue");
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 41, 0), 42);
  seen.messages.clear();
  PostMessageA(w, WM_USER + 2, 0, 0);
  PostMessageA(w, WM_USER + 3, 0, 0);
  PostQuitMessage(3);
  // Posting only queues: nothing reaches the procedure before dispatch.
  EXPECT_TRUE(seen.messages.empty());
  MSG msg;
  // Filters pick messages by range; PM_NOREMOVE leaves them queued.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
  std::vector<UINT> order;
  // Loops until GetMessageA returns false on WM_QUIT.
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    order.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(msg.wParam, 3u);  // WM_QUIT carries the exit code, after the rest
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(seen.messages, order);
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));

  // With nothing left to wait for, GetMessage does not block: it fails.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  // The failed wait is recorded as a test failure, and this call takes it so it is not counted
  // again.
  EXPECT_EQ(Failures().size(), 1u);
}

TEST_F(WindowTest, TimersFireOnTheTestClock) {
  HWND w = Make("Timers");
  static int procCalls = 0;
  procCalls = 0;
  EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  // A timer with no window runs its callback. RecordingProc never sees it, so seen.timers counts
  // only timer 5.
  const UINT_PTR threadTimer = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++procCalls; });
  EXPECT_NE(threadTimer, 0u);
  ui::AdvanceClock(99);
  EXPECT_EQ(seen.timers, 0);
  ui::AdvanceClock(1);
  EXPECT_EQ(seen.timers, 1);
  ui::AdvanceClock(1000);
  // Timer 5 fires at 100, 200, …, 1100: eleven times.
  EXPECT_EQ(seen.timers, 11);
  EXPECT_EQ(procCalls, 4);  // 250, 500, 750, 1000
  // 99 + 1 + 1000.
  EXPECT_EQ(ui::Clock(), 1100u);

  // Resetting a timer restarts its period; killing it stops it.
  SetTimer(w, 5, 300, nullptr);
  // Restarted at 1100 with a period of 300, so the next firing is at 1400.
  ui::AdvanceClock(299);
  EXPECT_EQ(seen.timers, 11);
  ui::AdvanceClock(1);
  EXPECT_EQ(seen.timers, 12);
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  ui::AdvanceClock(1000);
  EXPECT_EQ(seen.timers, 12);

  // A message loop waiting for a timer gets it at once: the clock jumps.
  KillTimer(nullptr, threadTimer);
  SetTimer(w, 6, 5000, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 6u);
  EXPECT_EQ(ui::Clock(), 2400u + 5000u);
  // Destroying the window ends its timers.
  DestroyWindow(w);
  ui::AdvanceClock(20000);
  EXPECT_EQ(seen.timers, 12);
}

namespace {

std::vector<std::string>* g_hover = nullptr;

// Lights up under the mouse: asks to hear when the mouse leaves.
LRESULT HoverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  char name[16] = {};
  // The name is read only for the two messages that log it.
  if (msg == WM_MOUSEMOVE || msg == WM_MOUSELEAVE) GetWindowTextA(hwnd, name, sizeof name);
  if (msg == WM_MOUSEMOVE && g_hover) {
    g_hover->push_back(std::string("move ") + name);
    // Asks for one WM_MOUSELEAVE when the mouse leaves this window.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&t);
  }
  if (msg == WM_MOUSELEAVE && g_hover) g_hover->push_back(std::string("leave ") + name);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST_F(WindowTest, TheMouseHitsTheTopmostWindowAndReportsLeaving) {
  std::vector<std::string> hover;
  g_hover = &hover;
  WNDCLASSA wc{};
  wc.lpfnWndProc = HoverProc;
  wc.lpszClassName = "Hover";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND top = Make("Top", WS_POPUP | WS_VISIBLE);  // at (10, 20), 200 x 100
  HWND a = CreateWindowExA(0, "Hover", "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "Hover", "b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, nullptr, nullptr, nullptr);
  // Screen (15, 25) is (5, 5) inside top, within a's 0–50. (100, 100) is (90, 80), outside both a
  // and b, and (5, 5) is left of top.
  EXPECT_EQ(WindowFromPoint(POINT{15, 25}), a);
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), top);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  // Takes top's client coordinates: (65, 5) lies in b, which spans x 60 to 110.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{65, 5}), b);

  ASSERT_TRUE(ui::MoveMouse(a));
  POINT p{};
  GetCursorPos(&p);
  // The centre of a: 10 + 25 and 20 + 25.
  EXPECT_EQ(p.x, 35);
  EXPECT_EQ(p.y, 45);
  ui::MoveMouse(b);
  ui::MoveMouseTo(POINT{0, 0});
  EXPECT_EQ(hover, (std::vector<std::string>{"move a", "leave a", "move b", "leave b"}));
  ShowWindow(b, SW_HIDE);
  // (75, 25) is (65, 5) in top, which is b's area, but hidden b is skipped.
  EXPECT_EQ(WindowFromPoint(POINT{75, 25}), top);
  g_hover = nullptr;
  DestroyWindow(top);
  UnregisterClassA("Hover", nullptr);
}

TEST_F(WindowTest, AWindowsOwnScrollBarTalksToTheWindow) {
  HWND w = Make("Scrolled", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
  // Range 0 to 50, page 10, position 0.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, FALSE);
  seen.messages.clear();
  ASSERT_TRUE(ui::Scroll(w, SB_PAGEDOWN));
  ASSERT_TRUE(ui::Scroll(w, SB_THUMBTRACK, 99));
  EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_VSCROLL)), 5);
  si.fMask = SIF_TRACKPOS;
  GetScrollInfo(w, SB_VERT, &si);
  // The highest position a page of 10 allows in 0 to 50 is 50 − 10 + 1 = 41, so 99 is held to 41.
  EXPECT_EQ(si.nTrackPos, 41);  // held inside the range the page allows
  // Returns the old position 0, because tracking the thumb moved only the track position. 60 is
  // then held to 41.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 60, FALSE), 0);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 41);
  // A window without WS_VSCROLL has no bar to scroll.
  EXPECT_FALSE(ui::Scroll(Make("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE), SB_LINEDOWN));
}

TEST_F(WindowTest, UnderAutomationTheShellIsAskedButNothingStarts) {
  // The process id keeps the file name apart from other test runs.
  const std::string doc = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mfp_manual_" +
                          std::to_string(getpid()) + ".pdf";
  FILE* f = std::fopen(doc.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const auto answer = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, SW_SHOW));
  // Under ShellExecute's convention, a value above 32 means success.
  EXPECT_GT(answer, 32);
  const auto requests = mfp::win::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, doc);
  ASSERT_FALSE(requests[0].argv.empty());
  EXPECT_EQ(requests[0].argv.back(), doc);
  ui::Reset();
  EXPECT_TRUE(mfp::win::ShellRequests().empty()) << "each test starts with no requests";
  std::remove(doc.c_str());
}

TEST_F(WindowTest, StockIconsAreSharedAndOutliveDestroyIcon) {
  HICON a = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  ASSERT_NE(a, nullptr);
  // The same id loads the same handle, and a different id gives a different one.
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)), a) << "one icon, not a new one per call";
  EXPECT_NE(LoadIconW(nullptr, MAKEINTRESOURCEW(32513)), a);
  EXPECT_TRUE(DestroyIcon(a));
  EXPECT_NE(mfp::IconOf(a), nullptr) << "a stock icon stays";
}
