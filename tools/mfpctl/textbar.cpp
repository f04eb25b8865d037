/*
 * Draws a one-line text progress bar on a terminal. TextBarView packs the Begin, Draw and End
 * callbacks together with the TextBar they all share. Each redraw starts with '\r' and rewrites
 * the label, the bar and the count in place. Begin and Draw set drawn, so End only blanks the line
 * after something was printed.
 */
#include "textbar.h"

#include <cstring>

namespace {

void Begin(void* context, DWORD total) {
  auto* bar = static_cast<TextBar*>(context);
  // The buffer holds '[', kTextBarWidth cells, ']' and the terminating null, which is exactly what
  // FormatTextBar writes.
  char line[kTextBarWidth + 3];
  FormatTextBar(0, total, line);
  std::fprintf(bar->out, "\r%-16s %s %6u/%u", bar->label, line, 0u, total);
  std::fflush(bar->out);
  bar->drawn = true;
}

void Draw(void* context, DWORD running, DWORD total) {
  auto* bar = static_cast<TextBar*>(context);
  char line[kTextBarWidth + 3];
  FormatTextBar(running, total, line);
  std::fprintf(bar->out, "\r%-16s %s %6u/%u", bar->label, line, running, total);
  std::fflush(bar->out);
  bar->drawn = true;
}

void End(void* context) {
  auto* bar = static_cast<TextBar*>(context);
  // Without this check, an End with no earlier Begin or Draw would print a blank line over
  // whatever the terminal shows.
  if (!bar->drawn) return;
  // Clear the line so the next step or message starts clean.
  std::fprintf(bar->out, "\r%*s\r", static_cast<int>(kTextBarWidth + 34), "");
  std::fflush(bar->out);
  bar->drawn = false;
}

}  // namespace

ProgressView TextBarView(TextBar* bar) { return ProgressView{Begin, Draw, End, bar}; }

void FormatTextBar(DWORD running, DWORD total, char* line) {
  const DWORD filled = ProgressExtent(running, total, kTextBarWidth);
  line[0] = '[';
  for (DWORD i = 0; i < kTextBarWidth; ++i) line[1 + i] = i < filled ? '#' : '.';
  line[kTextBarWidth + 1] = ']';
  line[kTextBarWidth + 2] = '\0';
}
