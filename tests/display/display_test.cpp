// The desktop display under a real X server: the tests start Xvfb on a
// private display, show windows of the window system there as native
// windows, drive them with real input through xdotool and compare
// screenshots of the native windows with the window system's own pictures.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/mfpdemo/demo_ids.h"
#include "user/automation.h"
#include "user/clipboard.h"
#include "user/display.h"
#include "user/menu.h"
#include "user/user.h"
#include "win/memory.h"
#include "win/module.h"

namespace ui = mfp::ui;

// Asks a native window to close as a window manager's close box does
// (x11_close.cpp).
bool SendCloseRequest(const std::string& display, unsigned long window);

namespace {

using Clock = std::chrono::steady_clock;

// ---- The X server -----------------------------------------------------------------------

struct XServer {
  pid_t pid = 0;
  std::string display;  // ":N"
  std::string whyNot;   // set when it could not start
};

XServer g_x;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Starts Xvfb on display `number`; true when it answers.
bool StartXOn(int number) {
  g_x.display = ":" + std::to_string(number);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execl("/usr/bin/Xvfb", "Xvfb", g_x.display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
          nullptr);
    _exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  int status = 0;
  for (int i = 0; i < 100 && !Exists(socket); ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return false;  // the number was taken meanwhile
    usleep(50000);
  }
  if (!Exists(socket) || waitpid(pid, &status, WNOHANG) == pid) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return false;
  }
  g_x.pid = pid;
  return true;
}

void StartX() {
  if (!Exists("/usr/bin/Xvfb")) {
    g_x.whyNot = "Xvfb is not installed (scripts/bootstrap.sh installs the xvfb package)";
    return;
  }
  // Test processes run side by side: each looks for a number of its own.
  int tries = 0;
  for (int n = 70 + static_cast<int>(getpid() % 400); n < 1000 && tries < 5; ++n) {
    if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    ++tries;
    if (StartXOn(n)) break;
  }
  if (!g_x.pid) {
    g_x.whyNot = "Xvfb did not start (" + std::to_string(tries) + " display numbers tried)";
    return;
  }
  setenv("DISPLAY", g_x.display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("MFP_HEADLESS");
  setenv("GDK_BACKEND", "x11", 1);
  setenv("GSK_RENDERER", "cairo", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
}

void StopX() {
  if (!g_x.pid) return;
  kill(g_x.pid, SIGTERM);
  int status = 0;
  waitpid(g_x.pid, &status, 0);
  g_x.pid = 0;
}

// ---- Running the window system while outside tools act --------------------------------------

HWND g_dialog = nullptr;  // the modeless dialog of a test, for its keys

void DispatchOne(MSG* msg) {
  if (g_dialog && IsWindow(g_dialog) && IsDialogMessageW(g_dialog, msg)) return;
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

// Runs the message loop for `ms` milliseconds.
void Pump(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchOne(&msg);
    ui::GetDisplayHost()->wait(5);
  }
}

// Runs a program (no shell) while the message loop keeps going; its
// standard output, and its exit status in `*status`.
std::string RunTool(const std::vector<std::string>& argv, int* status = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  // A program may leave a child of its own holding the pipe (xclip stays to
  // serve the selection): read what is there, never wait for its end.
  fcntl(pipefd[0], F_SETFL, O_NONBLOCK);
  std::string out;
  char buffer[4096];
  ssize_t n;
  int st = -1;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    Pump(10);
    while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    if (waitpid(pid, &st, WNOHANG) == pid) break;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
  }
  while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipefd[0]);
  if (status) *status = st;
  Pump(150);  // what the tool's input set off
  return out;
}

std::string NativeWindow(const std::string& title) {
  const std::string out = RunTool({"timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
  return out.substr(0, out.find('\n'));
}

// Clicks the middle of `control` in the native window `xid` of `top`.
void ClickControl(const std::string& xid, HWND top, HWND control, int button = 1) {
  RECT t, c;
  GetWindowRect(top, &t);
  GetWindowRect(control, &c);
  const int x = (c.left + c.right) / 2 - t.left, y = (c.top + c.bottom) / 2 - t.top;
  RunTool({"xdotool", "mousemove", "--window", xid, std::to_string(x), std::to_string(y), "click",
       std::to_string(button)});
}

// Starts a program and leaves it running; its exit is collected later.
void Spawn(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
}

// A program started from a timer: input for a modal loop (a popup menu, a
// modal dialog) that holds the test's thread while it runs.
std::vector<std::vector<std::string>> g_later;

void StartLater(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_later.empty()) return;
  Spawn(g_later.front());
  g_later.erase(g_later.begin());
}

void Later(int ms, std::vector<std::string> argv) {
  g_later.push_back(std::move(argv));
  SetTimer(nullptr, 0, static_cast<UINT>(ms), StartLater);
}

void ClickAt(const std::string& xid, int x, int y) {
  RunTool({"xdotool", "mousemove", "--window", xid, std::to_string(x), std::to_string(y), "click", "1"});
}

void CloseBox(const std::string& xid) {
  ASSERT_TRUE(SendCloseRequest(g_x.display, std::stoul(xid)));
  Pump(300);
}

// ---- Pictures ---------------------------------------------------------------------------

struct Picture {
  cairo_surface_t* surface = nullptr;
  ~Picture() {
    if (surface) cairo_surface_destroy(surface);
  }
  bool Load(const std::string& path) {
    surface = cairo_image_surface_create_from_png(path.c_str());
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  uint32_t At(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
  }
};

// ---- Fixture ----------------------------------------------------------------------------

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartX(); }
  static void TearDownTestSuite() { StopX(); }

  void SetUp() override {
    if (!g_x.pid) GTEST_SKIP() << "no X server for the desktop display: " << g_x.whyNot;
    ui::Reset();
    ASSERT_TRUE(ui::UseDesktopDisplay()) << "the display module did not start on " << g_x.display;
    module = LoadLibraryA(MFP_BIN_DIR "/mfpdemo.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (!g_x.pid) return;
    g_dialog = nullptr;
    ui::Reset();
    if (module) FreeLibrary(module);
  }
  std::string Temp(const char* name) const {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/mfp_display_" + std::to_string(getpid()) + "_" + name;
  }

  HMODULE module = nullptr;
};

// The controls dialog with a paper list; counts the OK it hears.
int g_okCount = 0;

INT_PTR ControlsProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (const char* paper : {"A4", "Letter", "Legal", "A5"})
      SendDlgItemMessageA(dialog, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
    SendDlgItemMessageA(dialog, IDC_PAPER, CB_SETCURSEL, 0, 0);
    CheckRadioButton(dialog, IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_A);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    ++g_okCount;
    return TRUE;
  }
  return FALSE;
}

TEST_F(DisplayTest, APersonClicksTypesChoosesAndPressesEnter) {
  g_okCount = 0;
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc, 0);
  ASSERT_NE(dialog, nullptr);
  g_dialog = dialog;
  ShowWindow(dialog, SW_SHOW);
  const std::string xid = NativeWindow("Controls");
  ASSERT_FALSE(xid.empty()) << "no native window titled Controls";

  ClickControl(xid, dialog, GetDlgItem(dialog, IDC_CHECK));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  ClickControl(xid, dialog, GetDlgItem(dialog, IDC_RADIO_B));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_B), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_A), static_cast<UINT>(BST_UNCHECKED));

  // Text typed through the desktop's input method, beyond ASCII.
  SetDlgItemTextA(dialog, IDC_NAME, "");
  ClickControl(xid, dialog, GetDlgItem(dialog, IDC_NAME));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
  RunTool({"xdotool", "type", "--delay", "120", "Grüße Ωmega"});
  EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_NAME)), "Grüße Ωmega");

  // The paper list: open it with the mouse, take the third paper.
  HWND paper = GetDlgItem(dialog, IDC_PAPER);
  RECT t, c;
  GetWindowRect(dialog, &t);
  GetWindowRect(paper, &c);
  ClickAt(xid, c.right - 6 - t.left, (c.top + c.bottom) / 2 - t.top);
  EXPECT_TRUE(SendMessageW(paper, CB_GETDROPPEDSTATE, 0, 0));
  const int row = static_cast<int>(SendMessageW(paper, CB_GETITEMHEIGHT, 0, 0));
  ClickAt(xid, (c.left + c.right) / 2 - t.left, c.bottom - t.top + 2 * row + row / 2 + 1);
  EXPECT_EQ(ui::Selection(paper), 2);
  EXPECT_FALSE(SendMessageW(paper, CB_GETDROPPEDSTATE, 0, 0));

  // Enter presses the default button.
  ClickControl(xid, dialog, GetDlgItem(dialog, IDC_NAME));
  RunTool({"xdotool", "key", "Return"});
  EXPECT_EQ(g_okCount, 1);
}

TEST_F(DisplayTest, TheNativeWindowShowsTheWindowSystemsOwnPixels) {
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc, 0);
  ASSERT_NE(dialog, nullptr);
  g_dialog = dialog;
  ShowWindow(dialog, SW_SHOW);
  const std::string xid = NativeWindow("Controls");
  ASSERT_FALSE(xid.empty());
  // A change after the first paint, so the screen shows an incremental repaint.
  ClickControl(xid, dialog, GetDlgItem(dialog, IDC_CHECK));
  SetDlgItemTextA(dialog, IDC_NAME, "Shown on the desktop");
  Pump(300);

  const std::string shot = Temp("shot.png"), own = Temp("own.png");
  int status = -1;
  RunTool({"import", "-window", xid, shot}, &status);
  ASSERT_EQ(status, 0) << "import could not take the screenshot";
  ASSERT_TRUE(ui::RenderToPng(dialog, own.c_str()));
  Picture a, b;
  ASSERT_TRUE(a.Load(shot));
  ASSERT_TRUE(b.Load(own));
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += a.At(x, y) != b.At(x, y);
  EXPECT_EQ(differing, 0) << "pixels that differ between " << shot << " and " << own;
  if (!differing) {
    unlink(shot.c_str());
    unlink(own.c_str());
  }
}

TEST_F(DisplayTest, TextOnTheClipboardIsTheDesktopsText) {
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  ASSERT_FALSE(NativeWindow("Controls").empty());

  // Another program's text reaches this one.
  const std::string file = Temp("clip.txt");
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("from the desktop: K\xC3\xB6ln", f);
  std::fclose(f);
  int status = -1;
  RunTool({"xclip", "-selection", "clipboard", "-i", file}, &status);
  ASSERT_EQ(status, 0) << "xclip could not set the desktop's clipboard";
  unlink(file.c_str());
  ASSERT_TRUE(OpenClipboard(dialog));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), u"from the desktop: K\u00F6ln");
  GlobalUnlock(data);
  CloseClipboard();

  // This program's text reaches the others.
  const std::u16string text = u"Grenzstra\u00DFe 7";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char16_t*>(GlobalLock(mem)));
  GlobalUnlock(mem);
  ASSERT_TRUE(OpenClipboard(dialog));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, mem), nullptr);
  CloseClipboard();
  Pump(200);
  EXPECT_EQ(RunTool({"xclip", "-selection", "clipboard", "-o"}), "Grenzstra\xC3\x9F" "e 7");
}

// The main window: a menu command and the close box.
std::vector<UINT> g_commands;
bool g_closeAsked = false;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_commands.push_back(LOWORD(wp));
  if (msg == WM_CLOSE) g_closeAsked = true;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(DisplayTest, MenusChooseCommandsAndTheCloseBoxClosesTheWindow) {
  g_commands.clear();
  g_closeAsked = false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = module;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = u"DisplayMain";
  RegisterClassW(&wc);
  HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(IDM_MAIN));
  ASSERT_NE(menu, nullptr);
  HWND main = CreateWindowExW(0, u"DisplayMain", u"Display main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              240, nullptr, menu, module, nullptr);
  ASSERT_NE(main, nullptr);
  const std::string xid = NativeWindow("Display main");
  ASSERT_FALSE(xid.empty());

  // The popup's loop holds this thread: the second click comes from a timer.
  Later(400, {"xdotool", "mousemove", "--window", xid, "40", std::to_string(22 + 18 + 9), "click", "1"});
  ClickAt(xid, 15, 9);  // "File", then its second row, "Lists..."
  Pump(300);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  EXPECT_EQ(g_commands, std::vector<UINT>{IDM_LISTS});

  CloseBox(xid);
  EXPECT_TRUE(g_closeAsked);
  EXPECT_FALSE(IsWindow(main)) << "the default answer to WM_CLOSE destroys the window";
  UnregisterClassW(u"DisplayMain", module);
}

// Ends the loop from a timer on the wall clock.
void Quit(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(7); }

TEST_F(DisplayTest, AProgramWaitingInItsMessageLoopUsesNoProcessorTime) {
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  ASSERT_FALSE(NativeWindow("Controls").empty());
  SetTimer(nullptr, 0, 1500, Quit);
  timespec cpu0{}, cpu1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  const auto wall0 = Clock::now();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const double cpu = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_GE(wall, 1.4) << "the timer runs on the wall clock";
  EXPECT_LT(cpu, 0.25 * wall) << "the loop sleeps while nothing happens";
}

}  // namespace
