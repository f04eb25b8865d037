// Absolute times of the report list's heavy paths: inserting 10,000 rows
// with three sub-items, bringing the last row into view, selecting 1,000
// rows one after another with their notifications, and painting a page.
#include <benchmark/benchmark.h>

#include <string>

#include "user/automation.h"
#include "user/commctrl.h"
#include "user/user.h"

namespace {

constexpr int kRows = 10000;

// A top-level report list with three columns.
HWND NewList() {
  // UI state is reset and headless mode set before each list is created, so every benchmark starts
  // from the same state.
  mfp::ui::Reset();
  mfp::ui::SetMode(mfp::ui::Mode::kHeadless);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                              WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const char16_t* titles[] = {u"NO.", u"Name", u"Address"};
  // Three columns, each 100 pixels wide, are inserted at indexes 0, 1 and 2.
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    col.pszText = const_cast<char16_t*>(titles[c]);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  return list;
}

// Each ASCII digit is widened to char16_t; for example (u"Name ", 42) gives u"Name 42".
std::u16string Text(const char16_t* prefix, int i) {
  std::u16string out = prefix;
  for (char c : std::to_string(i)) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Each row takes three messages: an insert with the number as text and `i` as lParam, then the
// texts of sub-items 1 and 2 by row index, 30,000 messages for all rows.
void Fill(HWND list) {
  for (int i = 0; i < kRows; ++i) {
    const std::u16string no = Text(u"", i), name = Text(u"Name ", i), address = Text(u"Address ", i);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.lParam = i;
    item.pszText = const_cast<char16_t*>(no.c_str());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = const_cast<char16_t*>(name.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    cell.iSubItem = 2;
    cell.pszText = const_cast<char16_t*>(address.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
  }
}

void InsertTenThousandRows(benchmark::State& state) {
  for (auto _ : state) {
    // Creating and destroying the list run with the timer paused, so only Fill and the count query
    // are measured.
    state.PauseTiming();
    HWND list = NewList();
    state.ResumeTiming();
    Fill(list);
    benchmark::DoNotOptimize(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    state.PauseTiming();
    DestroyWindow(list);
    state.ResumeTiming();
  }
}
BENCHMARK(InsertTenThousandRows)->Unit(benchmark::kMillisecond);

void EnsureLastRowVisible(benchmark::State& state) {
  HWND list = NewList();
  Fill(list);
  for (auto _ : state) {
    // Jumping to the last row and back to the first means each call has scrolling to do instead of
    // finding its row already in view.
    SendMessageW(list, LVM_ENSUREVISIBLE, kRows - 1, FALSE);
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
  }
  DestroyWindow(list);
}
BENCHMARK(EnsureLastRowVisible)->Unit(benchmark::kMicrosecond);

void SelectThousandRows(benchmark::State& state) {
  HWND list = NewList();
  Fill(list);
  for (auto _ : state) {
    // Rows 0, 9, 18 up to 8991 are selected in turn, so every call moves the single selection to a
    // new row.
    for (int i = 0; i < 1000; ++i) mfp::ui::SelectListItem(list, i * 9);
  }
  DestroyWindow(list);
}
BENCHMARK(SelectThousandRows)->Unit(benchmark::kMillisecond);

void PaintPage(benchmark::State& state) {
  HWND list = NewList();
  Fill(list);
  mfp::ui::SelectListItem(list, 5000);
  for (auto _ : state) {
    // Invalidating with erase and then updating forces a full repaint of the list on each
    // iteration.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  }
  DestroyWindow(list);
}
BENCHMARK(PaintPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
