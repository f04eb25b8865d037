// Shared setup of the bar controls' tests: the sample resource module, a
// clean window system for every test with no failure left behind, and
// PNG files read back.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bars_ids.h"
#include "user/automation.h"
#include "user/commctrl.h"
#include "win/error.h"
#include "win/module.h"

namespace ui = mfp::ui;

// What the frame window below heard from its bars.
struct FrameLog {
  std::vector<int> commands;        // WM_COMMAND ids from the toolbar
  std::vector<UINT_PTR> tipAsks;    // TTN_GETDISPINFOA ids
  std::vector<UINT> drawnParts;     // WM_DRAWITEM item ids from the status bar
  std::vector<RECT> drawnRects;
  std::vector<ULONG_PTR> drawnData;
};
inline FrameLog* g_frame = nullptr;
inline HMODULE g_texts = nullptr;  // the module of the tooltip string ids

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_bars.res");
    ASSERT_NE(module, nullptr);
    g_texts = module;
    g_frame = &log;
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    g_frame = nullptr;
    if (module) FreeLibrary(module);
  }

  HMODULE module = nullptr;
  FrameLog log;
};

// A window rendered to PNG and read back.
struct Png {
  explicit Png(HWND hwnd, const char* name) {
    // Kept in MFP_UI_PNG_DIR for a person to look at when it names a folder.
    const char* keep = std::getenv("MFP_UI_PNG_DIR");
    const char* root = keep ? keep : std::getenv("MFP_WINDIR");
    path = std::string(root ? root : "/tmp") + "/" + name;
    rendered = ui::RenderToPng(hwnd, path.c_str());
    surface = cairo_image_surface_create_from_png(path.c_str());
  }
  ~Png() { cairo_surface_destroy(surface); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool ok() const { return rendered && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  COLORREF At(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    const std::uint32_t p = row[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  COLORREF At(POINT p) const { return At(p.x, p.y); }
  std::string path;
  bool rendered = false;
  cairo_surface_t* surface = nullptr;
};

// An ANSI top-level window, as the setup program's main window is: it
// answers tooltip requests (a string id for Connect and Disconnect, a
// pointer for Open, its szText for Save, nothing for the rest), fills
// owner-drawn status parts with the colour in their data and passes
// WM_SIZE on to its bars.
inline LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  static const char kOpenText[] = "Open a document";
  switch (msg) {
    case WM_COMMAND:
      if (g_frame) g_frame->commands.push_back(LOWORD(wp));
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code != TTN_GETDISPINFOA) return 0;
      auto* di = reinterpret_cast<NMTTDISPINFOA*>(lp);
      if (g_frame) g_frame->tipAsks.push_back(hdr->idFrom);
      switch (hdr->idFrom) {
        case CMD_CONNECT:
          di->lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(IDS_TIP_CONNECT));
          di->hinst = g_texts;
          break;
        case CMD_DISCONNECT:
          di->lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(IDS_TIP_DISCONNECT));
          di->hinst = g_texts;
          break;
        case CMD_OPEN: di->lpszText = const_cast<char*>(kOpenText); break;
        case CMD_SAVE: std::snprintf(di->szText, sizeof di->szText, "Save it"); break;
        default: di->lpszText = nullptr; break;
      }
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (g_frame) {
        g_frame->drawnParts.push_back(dis->itemID);
        g_frame->drawnRects.push_back(dis->rcItem);
        g_frame->drawnData.push_back(dis->itemData);
      }
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(dis->itemData));
      FillRect(dis->hDC, &dis->rcItem, brush);
      DeleteObject(brush);
      return TRUE;
    }
    case WM_SIZE:
      if (HWND bar = GetDlgItem(hwnd, ID_STATUS)) SendMessageA(bar, WM_SIZE, wp, lp);
      if (HWND bar = GetDlgItem(hwnd, ID_TOOLBAR)) SendMessageA(bar, TB_AUTOSIZE, 0, 0);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

inline HWND CreateFrame(int width = 600, int height = 400) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "BarsFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassA(&wc);  // stays registered from an earlier test
  return CreateWindowExA(0, "BarsFrame", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}
