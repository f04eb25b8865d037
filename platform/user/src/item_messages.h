// What list boxes and combo boxes answer alike: the item messages that only
// read or write their item list, and the row height and row drawing both
// use. Each answers the list box's and combo box's shared error value (-1,
// LB_ERR and CB_ERR alike) on a bad index.
#pragma once

#include "items.h"

namespace mfp::user {

inline constexpr LRESULT kItemError = -1;
static_assert(LB_ERR == kItemError && CB_ERR == kItemError);

// Whether the list keeps texts: always unless it is owner-drawn without
// the has-strings style.
inline void SetUpItemList(ItemList& list, bool sorted, bool ownerDraw, bool hasStrings) {
  list.sorted = sorted;
  list.hasStrings = !ownerDraw || hasStrings;
}

// LB_GETTEXT, CB_GETLBTEXT: copies item `index`'s text with its zero to
// `out` and answers its length; a list without strings writes the item's
// data instead.
LRESULT GetItemText(const ItemList& list, WPARAM index, LPARAM out);
// LB_GETTEXTLEN, CB_GETLBTEXTLEN.
LRESULT GetItemTextLength(const ItemList& list, WPARAM index);
// LB_SETITEMDATA, CB_SETITEMDATA: 0 (LB_OKAY, CB_OKAY) when set.
LRESULT SetItemData(ItemList& list, WPARAM index, LPARAM data);
// LB_GETITEMDATA, CB_GETITEMDATA.
LRESULT GetItemData(const ItemList& list, WPARAM index);
// LB_FINDSTRING(EXACT), CB_FINDSTRING(EXACT): the item after `start` whose
// text begins with (or is) the text `what` points to, or whose data is
// `what` in a list without strings; -1 when none is.
int FindItem(const ItemList& list, WPARAM start, LPARAM what, bool exact);

// The height of a line of text in the control's font; 0 when the font
// gives none.
int FontLineHeight(Window* w);

// One row of text: the highlight behind a selected row and the text in the
// colour its state asks for, two pixels in from the left.
void DrawTextRow(HDC hdc, const RECT& row, const std::u16string& text, bool selected, bool disabled, UINT format);

// WM_PAINT of a control that draws everything itself: begins the paint,
// calls `paint` while the window still exists, and ends the paint.
template <typename Paint>
LRESULT PaintControl(HWND hwnd, Paint paint) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc && WindowOf(hwnd)) paint(hdc);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace mfp::user
