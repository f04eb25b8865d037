// Shared setup of the tree, list and image list tests: the sample dialog
// with a tree and a report list, a clean window system for every test, a
// record of the notifications the dialog receives, and answers it gives.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ids.h"
#include "user/automation.h"
#include "user/commctrl.h"
#include "user/user.h"
#include "win/error.h"
#include "win/module.h"

namespace ui = mfp::ui;

// What the dialog procedure heard, one text per notification, e.g.
// "TVN_SELCHANGED 1 <old> <new>" or "LVN_ITEMCHANGED 3 0->3".
struct Heard {
  std::vector<std::string> entries;
  // Answers for notification codes (DWLP_MSGRESULT), e.g. TRUE to refuse.
  std::map<UINT, LRESULT> answers;
  // Texts the dialog gives for callback items.
  std::string callbackText = "called back";
  // Run on every notification before it is answered.
  std::function<void(const NMHDR*)> hook;
};
inline Heard* g_heard = nullptr;

inline std::string Label(HWND tree, HTREEITEM item) { return item ? ui::TreeItemText(tree, item) : "-"; }

// One line per notification worth checking; NULL for the ones not logged.
inline std::string Describe(const NMHDR* hdr) {
  const bool fromTree = hdr->idFrom == IDC_TREE;
  const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(hdr);
  const auto* lv = reinterpret_cast<const NMLISTVIEW*>(hdr);
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
  auto n = [](long long v) { return std::to_string(v); };
  auto tvItems = [&](const char* name) {
    return std::string(name) + " " + n(tv->action) + " " + Label(hdr->hwndFrom, tv->itemOld.hItem) + ">" +
           Label(hdr->hwndFrom, tv->itemNew.hItem);
  };
  auto mouse = [&](const char* name) { return fromTree ? std::string(name) : std::string(name) + " " + n(act->iItem); };
  switch (hdr->code) {
    case TVN_SELCHANGINGW: case TVN_SELCHANGINGA: return tvItems("TVN_SELCHANGING");
    case TVN_SELCHANGEDW: case TVN_SELCHANGEDA: return tvItems("TVN_SELCHANGED");
    case TVN_ITEMEXPANDINGW: case TVN_ITEMEXPANDINGA:
      return "TVN_ITEMEXPANDING " + n(tv->action) + " " + Label(hdr->hwndFrom, tv->itemNew.hItem);
    case TVN_ITEMEXPANDEDW: case TVN_ITEMEXPANDEDA:
      return "TVN_ITEMEXPANDED " + n(tv->action) + " " + Label(hdr->hwndFrom, tv->itemNew.hItem);
    case TVN_DELETEITEMW: case TVN_DELETEITEMA: return "TVN_DELETEITEM " + Label(hdr->hwndFrom, tv->itemOld.hItem);
    case TVN_KEYDOWN: return "TVN_KEYDOWN " + n(reinterpret_cast<const NMTVKEYDOWN*>(hdr)->wVKey);
    case NM_CLICK: return mouse("NM_CLICK");
    case NM_DBLCLK: return mouse("NM_DBLCLK");
    case NM_RCLICK: return mouse("NM_RCLICK");
    case NM_RETURN: return "NM_RETURN";
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED: {
      std::string s = hdr->code == LVN_ITEMCHANGING ? "LVN_ITEMCHANGING " : "LVN_ITEMCHANGED ";
      s += n(lv->iItem);
      if (lv->uChanged & LVIF_STATE) s += " " + n(lv->uOldState) + "->" + n(lv->uNewState);
      if (lv->uChanged & LVIF_TEXT) s += " text";
      return s;
    }
    case LVN_DELETEITEM: return "LVN_DELETEITEM " + n(lv->iItem);
    case LVN_DELETEALLITEMS: return "LVN_DELETEALLITEMS";
    case LVN_COLUMNCLICK: return "LVN_COLUMNCLICK " + n(lv->iSubItem);
    case LVN_ITEMACTIVATE: return "LVN_ITEMACTIVATE " + n(act->iItem);
    case LVN_KEYDOWN: return "LVN_KEYDOWN " + n(reinterpret_cast<const NMLVKEYDOWN*>(hdr)->wVKey);
    case HDN_ITEMCLICKW: case HDN_ITEMCLICKA: return "HDN_ITEMCLICK " + n(reinterpret_cast<const NMHEADERW*>(hdr)->iItem);
    default: return {};
  }
}

inline INT_PTR ListsProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_heard) return FALSE;
  if (msg == WM_CONTEXTMENU) {
    g_heard->entries.push_back("WM_CONTEXTMENU " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wp))));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  if (g_heard->hook) g_heard->hook(hdr);
  if (hdr->code == TVN_GETDISPINFOW || hdr->code == LVN_GETDISPINFOW) {
    // Both records put the text pointer and its size at the same place
    // relative to their item; fill whichever asks.
    char16_t* out = hdr->code == TVN_GETDISPINFOW ? reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.pszText
                                                  : reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.pszText;
    const int size = hdr->code == TVN_GETDISPINFOW ? reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.cchTextMax
                                                   : reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.cchTextMax;
    int i = 0;
    for (; i + 1 < size && i < static_cast<int>(g_heard->callbackText.size()); ++i)
      out[i] = static_cast<char16_t>(g_heard->callbackText[static_cast<std::size_t>(i)]);
    if (size > 0) out[i] = 0;
    return TRUE;
  }
  const std::string line = Describe(hdr);
  if (!line.empty()) g_heard->entries.push_back(line);
  auto answer = g_heard->answers.find(hdr->code);
  if (answer == g_heard->answers.end()) return FALSE;
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer->second);
  return TRUE;
}

class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    g_heard = &heard;
    module = LoadLibraryA(MFP_BIN_DIR "/test_lists.res");
    ASSERT_NE(module, nullptr);
    dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_LISTS), nullptr, ListsProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    tree = GetDlgItem(dialog, IDC_TREE);
    list = GetDlgItem(dialog, IDC_REPORT);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    g_heard = nullptr;
    if (module) FreeLibrary(module);
  }

  // The notifications heard since the last call, and forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(heard.entries);
    return out;
  }

  HMODULE module = nullptr;
  HWND dialog = nullptr;
  HWND tree = nullptr;
  HWND list = nullptr;
  Heard heard;
};

// A window's pixels rendered to a PNG file and read back.
struct Picture {
  explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  COLORREF At(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    const std::uint32_t p = row[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  cairo_surface_t* surface;
};

// A memory DC over a white bitmap, for drawing tests that read pixels.
struct Canvas {
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};
