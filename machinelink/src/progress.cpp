/*
 * Holds one global range and one installed view. Begin, advance and end update the counts and call
 * the matching view callback when it is set. The `shown` flag records that a range was begun and
 * not yet ended, so the end callback runs at most once per range. Advance also works with no range
 * begun: the total is then whatever it was last, or 0, which keeps the count at 0.
 */
#include "machinelink/progress.h"

namespace {

struct Progress {
  ProgressView view{};
  DWORD total = 0;
  DWORD running = 0;
  bool shown = false;
};
Progress g_progress;

}  // namespace

// A null view installs an empty one, so every callback is skipped.
void SetProgressView(const ProgressView* view) { g_progress.view = view ? *view : ProgressView{}; }

void ProgressBegin(DWORD total) {
  g_progress.total = total;
  g_progress.running = 0;
  g_progress.shown = true;
  if (g_progress.view.begin) g_progress.view.begin(g_progress.view.context, total);
}

void ProgressAdvance(DWORD count) {
  // The sum is taken in 64 bits so it cannot wrap: a running count of 4000 plus 100 against a
  // total of 4050 stores 4050.
  const ULONGLONG sum = ULONGLONG{g_progress.running} + count;
  g_progress.running = sum > g_progress.total ? g_progress.total : static_cast<DWORD>(sum);
  if (g_progress.view.draw) g_progress.view.draw(g_progress.view.context, g_progress.running, g_progress.total);
}

void ProgressEnd() {
  if (!g_progress.shown) return;
  g_progress.shown = false;
  if (g_progress.view.end) g_progress.view.end(g_progress.view.context);
}

DWORD ProgressRunning() { return g_progress.running; }
DWORD ProgressTotal() { return g_progress.total; }

DWORD ProgressExtent(DWORD running, DWORD total, DWORD width) {
  if (total == 0) return 0;
  // The product is taken in 64 bits: a running count of 2025 of 4050 bytes on a bar 200 units wide
  // gives 100.
  return static_cast<DWORD>(ULONGLONG{running} * width / total);
}
