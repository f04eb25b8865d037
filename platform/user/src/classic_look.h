// Small drawing helpers the predefined controls share for the classic 3-D
// look: labels in their enabled or embossed disabled form, the dithered
// face of scroll bar tracks and checked push buttons, and the drop-down
// list a combo box shows while it is open.
#pragma once

#include <string_view>

#include "user_internal.h"

namespace mfp::user {

// Draws a control's label with DrawText in `rect`. A disabled label is
// embossed: the text in COLOR_BTNHIGHLIGHT one pixel down and right, then in
// COLOR_GRAYTEXT in place. The DC's background mode is left transparent.
void DrawLabel(HDC hdc, std::u16string_view text, RECT rect, UINT format, bool disabled);

// The extent DrawText gives `text` in `format` (DT_CALCRECT) placed in
// `rect` as the format aligns it.
RECT LabelRect(HDC hdc, std::u16string_view text, RECT rect, UINT format);

// A pattern brush of the 50% dither of COLOR_BTNHIGHLIGHT and COLOR_BTNFACE,
// shared; callers never delete it.
HBRUSH DitherBrush();

// Where the parts of a scroll bar lie in `rect`: the two arrow buttons
// (up/left first), the track between them, and the thumb placed by the
// position and sized by the page (absent when the range is empty or the
// page covers it).
struct ScrollBarLayout {
  RECT first{}, second{}, track{}, thumb{};
  bool hasThumb = false;
};
ScrollBarLayout LayOutScrollBar(RECT rect, bool vertical, const ScrollState& bar);
// Draws a scroll bar in `rect`: arrow buttons, the dithered track and the
// raised thumb; a disabled bar (or one with both arrows disabled) has greyed
// arrows and no thumb; `disabledArrows` (ESB_DISABLE_x) greys single arrows.
void DrawScrollBar(HDC hdc, RECT rect, bool vertical, const ScrollState& bar, bool disabled,
                   UINT disabledArrows = ESB_ENABLE_BOTH);

// Draws the lists of the open combo boxes under `top` (a top-level window)
// over everything else, as the popup list would show on screen.
void PaintDroppedLists(Window* top);

}  // namespace mfp::user
