// Shared setup of the menu and input tests: the sample resource module, a
// clean window system for every test (no failure left behind), and a main
// window and child window that record the messages these tests are about.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menus_ids.h"
#include "user/automation.h"
#include "win/error.h"
#include "win/module.h"

namespace ui = mfp::ui;

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// Messages seen by the recording windows, and what the test wants done
// while one of them is handled.
struct Recorder {
  std::vector<Seen> seen;
  // Called for every message before the default; answers true with
  // `*result` set when it handled the message.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

  // The seen messages of the kinds given, in order.
  std::vector<Seen> Only(std::initializer_list<UINT> kinds) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      for (UINT k : kinds)
        if (s.msg == k) out.push_back(s);
    return out;
  }
  // The ids of the WM_COMMAND messages seen, with their source
  // (HIWORD: 0 menu, 1 accelerator) as id * 10 + source.
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const Seen& s : Only({WM_COMMAND})) out.push_back(LOWORD(s.wp) * 10 + HIWORD(s.wp));
    return out;
  }
};

inline Recorder g_recorder;

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITMENU: case WM_INITMENUPOPUP: case WM_COMMAND: case WM_CONTEXTMENU: case WM_SIZE:
    case WM_SETCURSOR: case WM_MOUSEHOVER: case WM_MOUSELEAVE: case WM_CAPTURECHANGED: case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: case WM_MOUSEMOVE: case WM_ENTERMENULOOP: case WM_EXITMENULOOP: case WM_MENUSELECT:
      g_recorder.seen.push_back(Seen{hwnd, msg, wp, lp});
      break;
    default: break;
  }
  LRESULT result = 0;
  if (g_recorder.hook && g_recorder.hook(hwnd, msg, wp, lp, &result)) return result;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    g_recorder = Recorder{};
    module = LoadLibraryA(MFP_BIN_DIR "/test_menus.res");
    ASSERT_NE(module, nullptr);
    for (const char16_t* name : {u"MenuTestMain", u"MenuTestChild"}) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = name;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
      RegisterClassW(&wc);  // already there from an earlier test: fine
    }
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    g_recorder = Recorder{};
    if (module) FreeLibrary(module);
  }

  // A visible main window at (100, 50), 400 x 300, with menu IDM_MAIN when
  // asked.
  HWND MakeMain(bool withMenu) {
    HWND main = CreateWindowExW(0, u"MenuTestMain", u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
    if (main && withMenu) SetMenu(main, LoadMenuW(module, MAKEINTRESOURCEW(IDM_MAIN)));
    return main;
  }
  HWND MakeChild(HWND parent, RECT r, int id) {
    return CreateWindowExW(0, u"MenuTestChild", u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  std::vector<std::string> Failures() { return ui::TakeFailures(); }

  HMODULE module = nullptr;
};
