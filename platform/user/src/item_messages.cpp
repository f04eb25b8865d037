/*
 * Answers the item messages that list boxes and combo boxes share by reading or writing an
 * ItemList directly, and measures and paints text rows for both controls. Each item message first
 * checks the index with ItemList::Valid and answers kItemError when it fails. A list without
 * strings puts the item's data wherever text would go.
 */
#include "item_messages.h"

#include <algorithm>

namespace mfp::user {

LRESULT GetItemText(const ItemList& list, WPARAM index, LPARAM out) {
  if (!list.Valid(index)) return kItemError;
  const Item& item = list.items[index];
  // Without strings the caller's buffer receives the pointer-sized data value, and the answer is
  // sizeof(ULONG_PTR), the same length GetItemTextLength reports.
  if (!list.hasStrings) {
    if (out) *reinterpret_cast<ULONG_PTR*>(out) = item.data;
    return sizeof(ULONG_PTR);
  }
  if (!out) return kItemError;
  auto* text = reinterpret_cast<LPWSTR>(out);
  // The copy writes size()+1 characters, counting the terminator, but the answer leaves the zero
  // out: "abc" writes four characters and answers 3.
  std::copy(item.text.begin(), item.text.end(), text);
  text[item.text.size()] = 0;
  return static_cast<LRESULT>(item.text.size());
}

LRESULT GetItemTextLength(const ItemList& list, WPARAM index) {
  if (!list.Valid(index)) return kItemError;
  return list.hasStrings ? static_cast<LRESULT>(list.items[index].text.size()) : sizeof(ULONG_PTR);
}

LRESULT SetItemData(ItemList& list, WPARAM index, LPARAM data) {
  if (!list.Valid(index)) return kItemError;
  list.items[index].data = static_cast<ULONG_PTR>(data);
  return 0;
}

LRESULT GetItemData(const ItemList& list, WPARAM index) {
  return list.Valid(index) ? static_cast<LRESULT>(list.items[index].data) : kItemError;
}

int FindItem(const ItemList& list, WPARAM start, LPARAM what, bool exact) {
  // A text search with a null pointer finds nothing, while a data search may still look for zero.
  if (list.hasStrings && !what) return -1;
  // Narrowing through INT turns a wParam of (WPARAM)-1 into -1, the from-the-top start that Find
  // and FindData take.
  const int from = static_cast<int>(static_cast<INT>(start));
  return list.hasStrings ? list.Find(from, reinterpret_cast<LPCWSTR>(what), exact)
                         : list.FindData(from, static_cast<ULONG_PTR>(what));
}

int FontLineHeight(Window* w) {
  TEXTMETRICW tm{};
  // The memory DC only serves to select the font and read its metrics; tm stays zeroed if
  // GetTextMetricsW fails, which gives 0.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, FontOf(w));
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  return tm.tmHeight;
}

void DrawTextRow(HDC hdc, const RECT& row, const std::u16string& text, bool selected, bool disabled, UINT format) {
  if (selected) FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT label{row.left + 2, row.top, row.right, row.bottom};
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &label, format);
}

}  // namespace mfp::user
