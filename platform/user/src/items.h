// The item list shared by list boxes and combo boxes, and the private
// messages through which the automation interface acts on controls as a
// person's mouse would.
#pragma once

#include <string>
#include <vector>

#include "user_internal.h"

namespace mfp::user {

// Private control messages (never sent by the system's code).
enum : UINT {
  kMsgChooseItem = WM_USER + 0x7F00,  // combo box: wParam item; opens, picks, closes
  kMsgClickRow = WM_USER + 0x7F01,    // list box: wParam row, lParam kRow* flags
  kMsgScrollAction = WM_USER + 0x7F02,  // scroll bar: wParam SB_* code, lParam thumb
  kMsgPressArrow = WM_USER + 0x7F03,  // up-down: wParam TRUE up, FALSE down
  kMsgReleaseArrow = WM_USER + 0x7F04,
  kMsgAdoptImage = WM_USER + 0x7F05,  // static: wParam IMAGE_*, lParam a picture it now owns
};
constexpr LPARAM kRowExtend = 1;  // Ctrl held
constexpr LPARAM kRowRange = 2;   // Shift held
constexpr LPARAM kRowDouble = 4;  // a double click

struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ItemList {
  std::vector<Item> items;
  bool sorted = false;
  bool hasStrings = true;

  // Adds at the sorted place or the end; answers the index.
  int Add(Item item);
  // Inserts before `index` (-1: at the end); -1 when out of range.
  int Insert(int index, Item item);
  bool Valid(WPARAM index) const { return index < items.size(); }
  // Case-insensitive search after `start` (-1: from the top), wrapping
  // around; prefix or whole-text match. -1 when not found.
  int Find(int start, std::u16string_view text, bool exact) const;
  // The same for a list without strings: the item whose data is `data`.
  int FindData(int start, ULONG_PTR data) const;
};

// The text or data an item message carries in lParam.
Item ItemFrom(const ItemList& list, LPARAM lp);

}  // namespace mfp::user
