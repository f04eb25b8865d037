// The item list of list boxes and combo boxes.
#include "items.h"

namespace mfp::user {
namespace {

// Folds ASCII a–z and Latin-1 0xE0–0xFE up by 32, skipping 0xF7 (÷), which has no capital; every
// other character is returned unchanged.
char16_t Upper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  return c;
}

// Orders by folded characters first, then by length, so a prefix sorts before the longer text:
// "ab" < "AbC", and "abc" equals "ABC".
int Compare(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int ItemList::Add(Item item) {
  if (!sorted || !hasStrings) {
    items.push_back(std::move(item));
    return static_cast<int>(items.size()) - 1;
  }
  std::size_t at = 0;
  while (at < items.size() && Compare(items[at].text, item.text) <= 0) ++at;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return static_cast<int>(at);
}

int ItemList::Insert(int index, Item item) {
  if (index < -1 || index > static_cast<int>(items.size())) return -1;
  if (index == -1) index = static_cast<int>(items.size());
  items.insert(items.begin() + index, std::move(item));
  return index;
}

int ItemList::Find(int start, std::u16string_view text, bool exact) const {
  const int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  for (int step = 1; step <= n; ++step) {
    // Starting one past `start` and wrapping, each item is tried exactly once; with n=3 and start
    // 1 the order is 2, 0, 1.
    const int i = (start + step) % n;
    const std::u16string& t = items[static_cast<std::size_t>(i)].text;
    if (exact ? Compare(t, text) == 0 : (t.size() >= text.size() && Compare(std::u16string_view(t).substr(0, text.size()), text) == 0))
      return i;
  }
  return -1;
}

int ItemList::FindData(int start, ULONG_PTR data) const {
  const int n = static_cast<int>(items.size());
  // An empty list needs no early exit here because the loop never runs.
  if (start < -1 || start >= n) start = -1;
  for (int step = 1; step <= n; ++step) {
    const int i = (start + step) % n;
    if (items[static_cast<std::size_t>(i)].data == data) return i;
  }
  return -1;
}

Item ItemFrom(const ItemList& list, LPARAM lp) {
  Item item;
  // Without strings lParam is the item's data; with strings a null lParam leaves the text empty.
  if (!list.hasStrings) item.data = static_cast<ULONG_PTR>(lp);
  else if (lp) item.text = reinterpret_cast<LPCWSTR>(lp);
  return item;
}

}  // namespace mfp::user
