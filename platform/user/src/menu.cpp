// The menu table and the calls that build, change and read menus.
//
// Handles are looked up in the table on every use and never reused within
// a run, so a destroyed menu's handle is refused rather than followed.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "menu_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// The table is allocated once and never destroyed, so it stays usable by code that runs at exit;
// each entry owns its Menu.
std::unordered_map<HMENU, std::unique_ptr<Menu>>& Table() {
  static auto* table = new std::unordered_map<HMENU, std::unique_ptr<Menu>>;
  return *table;
}
// NewMenu takes this value as the next handle and advances it by 4; it is never rewound, not even
// by ResetMenuState.
ULONG_PTR g_nextMenu = 0x30010;

HMENU NewMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->handle = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 4;
  m->popup = popup;
  HMENU h = m->handle;
  Table().emplace(h, std::move(m));
  return h;
}

// True when `inner` is `outer` or lies anywhere under it.
bool Contains(HMENU outer, HMENU inner, int depth) {
  if (outer == inner) return true;
  // Recursion is capped at twice kMaxMenuDepth so that a cycle in the table cannot recurse without
  // end; past the cap, or for an unknown handle, the answer is false.
  Menu* m = depth < kMaxMenuDepth * 2 ? MenuOf(outer) : nullptr;
  if (!m) return false;
  for (const MenuItem& it : m->items)
    if (it.sub && Contains(it.sub, inner, depth + 1)) return true;
  return false;
}

// Levels of popups under `menu`, counting the menu itself.
int Depth(HMENU menu, int guard) {
  Menu* m = guard < kMaxMenuDepth * 2 ? MenuOf(menu) : nullptr;
  // An unknown handle counts as one level. Reaching the guard answers the cap itself, so
  // MayAttach's sum exceeds kMaxMenuDepth and the attach is refused. A popup whose single item
  // opens an empty popup has depth 1 + 1 = 2.
  if (!m) return guard >= kMaxMenuDepth * 2 ? kMaxMenuDepth * 2 : 1;
  int deepest = 0;
  for (const MenuItem& it : m->items)
    if (it.sub) deepest = std::max(deepest, Depth(it.sub, guard + 1));
  return 1 + deepest;
}

// Levels above `menu`: how deep it sits under the menus that hold it.
int Height(HMENU menu, int guard) {
  // Scans the whole table for items that open `menu` and climbs to each holder: a menu that
  // nothing holds has height 0, and one hanging directly under a bar has height 1. Reaching the
  // guard returns a value large enough to force a refusal.
  if (guard > kMaxMenuDepth * 2) return guard;
  int tallest = 0;
  for (auto& [h, m] : Table())
    for (const MenuItem& it : m->items)
      if (it.sub == menu) tallest = std::max(tallest, Height(h, guard + 1) + 1);
  return tallest;
}

// A popup may hang under `menu` when it does not contain `menu` and the
// nesting stays within kMaxMenuDepth.
bool MayAttach(HMENU menu, HMENU sub) {
  if (!MenuOf(sub)) return false;
  // Refusing a sub that already contains `menu`, including `menu` itself, keeps the tree free of
  // cycles.
  if (Contains(sub, menu, 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Counts the levels above `menu`, `menu` itself, and the levels of `sub`: a popup of depth 2
  // hung under an unheld menu needs 0 + 1 + 2 ≤ kMaxMenuDepth.
  if (Height(menu, 0) + 1 + Depth(sub, 0) > kMaxMenuDepth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Builds an item from the classic flags; false when the popup is refused.
bool MakeItem(HMENU menu, UINT flags, UINT_PTR item, const std::u16string& text, MenuItem* out) {
  MenuItem it;
  // Only these type and state bits enter the item; MF_POPUP, MF_BYPOSITION and any other flags are
  // dropped here.
  it.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    auto sub = reinterpret_cast<HMENU>(item);
    if (!MayAttach(menu, sub)) return false;
    it.sub = sub;
    // A popup item's id is the low 32 bits of its submenu handle, and FindById's second pass finds
    // the item by that value.
    it.id = static_cast<UINT>(item);
  } else {
    it.id = static_cast<UINT>(item);
  }
  // A separator keeps no text even when the caller passed some.
  if (!(it.type & MF_SEPARATOR)) it.text = text;
  *out = std::move(it);
  return true;
}

std::u16string TextOf(UINT flags, LPCWSTR text) {
  // With these flags the text argument is not a string, so it is never read as one.
  if (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) return {};
  return text ? std::u16string(text) : std::u16string();
}
std::u16string TextOf(UINT flags, LPCSTR text) {
  if (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) return {};
  return text ? Widen(text) : std::u16string();
}

void DestroyTree(HMENU menu, int depth) {
  auto it = Table().find(menu);
  if (it == Table().end()) return;
  // The Menu leaves the table before its children are visited, so a handle met again lower down is
  // no longer found and is not destroyed twice; the unique_ptr frees it on return.
  std::unique_ptr<Menu> m = std::move(it->second);
  Table().erase(it);
  // Past twice kMaxMenuDepth the remaining descendants are left in the table.
  if (depth > kMaxMenuDepth * 2) return;
  for (const MenuItem& item : m->items)
    if (item.sub) DestroyTree(item.sub, depth + 1);
}

// The item is built first, so a refused popup leaves every menu untouched. By command the item
// goes before the one with that id, in whichever nested menu holds it; by position a position past
// the end appends.
BOOL Insert(HMENU menu, UINT position, UINT flags, UINT_PTR item, const std::u16string& text,
            MenuItem** added = nullptr) {
  Menu* m = MenuOf(menu);
  if (!m) return FALSE;
  MenuItem made;
  if (!MakeItem(menu, flags, item, text, &made)) return FALSE;
  std::size_t at = m->items.size();
  // (UINT)-1 appends to `menu` itself whatever the flags are; the Append calls pass it.
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      at = std::min<std::size_t>(position, m->items.size());
    } else {
      Menu* holder = nullptr;
      int pos = 0;
      if (!FindItem(menu, position, MF_BYCOMMAND, &holder, &pos)) return FALSE;
      m = holder;
      at = static_cast<std::size_t>(pos);
    }
  }
  auto placed = m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
  // The pointer into the vector stays valid only until that vector next changes size;
  // InsertMenuItemW uses it at once.
  if (added) *added = &*placed;
  return TRUE;
}

BOOL Modify(HMENU menu, UINT position, UINT flags, UINT_PTR item, const std::u16string& text) {
  MenuItem* it = FindItem(menu, position, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  MenuItem made;
  // MakeItem runs before anything changes, so a refused popup leaves the old item and its popup
  // intact.
  if (!MakeItem(menu, flags, item, text, &made)) return FALSE;
  // A popup the item opened and no longer opens is destroyed.
  if (it->sub && it->sub != made.sub) DestroyTree(it->sub, 0);
  *it = std::move(made);
  return TRUE;
}

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  Menu* holder = nullptr;
  int pos = 0;
  MenuItem* it = FindItem(menu, position, flags & MF_BYPOSITION, &holder, &pos);
  if (!it) return FALSE;
  // The submenu handle is saved before erase, because erase invalidates `it`; RemoveMenu leaves
  // the detached popup alive for the caller.
  const HMENU sub = it->sub;
  holder->items.erase(holder->items.begin() + pos);
  if (destroy && sub) DestroyTree(sub, 0);
  return TRUE;
}

UINT ClassicFlags(const MenuItem& it) {
  // Rebuilds the flag word that MakeItem split into type and state, and adds MF_POPUP for an item
  // that opens a submenu.
  return it.type | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT)) |
         (it.sub ? MF_POPUP : 0);
}

MenuItem* FindById(HMENU menu, UINT id, Menu** owner, int* position, int depth) {
  Menu* m = depth < kMaxMenuDepth * 2 ? MenuOf(menu) : nullptr;
  if (!m) return nullptr;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // Depth-first over the whole tree: a command item anywhere below is matched by id before any
    // popup is matched by its handle. Popups and separators never match in this pass.
    if (!it.sub && !(it.type & MF_SEPARATOR) && it.id == id) {
      if (owner) *owner = m;
      if (position) *position = static_cast<int>(i);
      return &it;
    }
    if (it.sub)
      if (MenuItem* found = FindById(it.sub, id, owner, position, depth + 1)) return found;
  }
  // A popup item can be named by its own handle, as the classic calls do.
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // Compares the low 32 bits of the handle, the same value MakeItem stored as a popup item's id.
    if (it.sub && static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.sub)) == id) {
      if (owner) *owner = m;
      if (position) *position = static_cast<int>(i);
      return &it;
    }
  }
  return nullptr;
}

bool PathFrom(HMENU menu, UINT id, std::vector<MenuStep>* path, int depth) {
  Menu* m = depth < kMaxMenuDepth * 2 ? MenuOf(menu) : nullptr;
  if (!m) return false;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!it.sub && !(it.type & MF_SEPARATOR) && it.id == id) return true;
    if (it.sub) {
      // Each popup entered is pushed as (handle, position) and popped on backtrack, so on success
      // the path runs from the top down to the menu holding the item. The path is empty when
      // `menu` holds the item itself.
      path->push_back(MenuStep{it.sub, static_cast<int>(i)});
      if (PathFrom(it.sub, id, path, depth + 1)) return true;
      path->pop_back();
    }
  }
  return false;
}

}  // namespace

// Every lookup passes through here, and a handle not in the table, destroyed ones included, sets
// ERROR_INVALID_MENU_HANDLE.
Menu* MenuOf(HMENU menu) {
  auto it = Table().find(menu);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner, int* position) {
  Menu* m = MenuOf(menu);
  if (!m) return nullptr;
  // By position only `menu`'s own items are seen; by command the whole tree below it is searched.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return nullptr;
    }
    if (owner) *owner = m;
    if (position) *position = static_cast<int>(item);
    return &m->items[item];
  }
  MenuItem* found = FindById(menu, item, owner, position, 0);
  if (!found) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return found;
}

bool PathTo(HMENU menu, UINT id, std::vector<MenuStep>* path) {
  path->clear();
  return PathFrom(menu, id, path, 0);
}

// Drops each single '&' and keeps the character after it, and "&&" yields one literal '&'. The
// mnemonic is the first character after a single '&': "Save &As && Exit" gives "Save As & Exit"
// and 'A'. A trailing '&' is kept as is.
std::u16string DisplayText(const std::u16string& text, char16_t* mnemonic) {
  std::u16string out;
  if (mnemonic) *mnemonic = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && mnemonic && !*mnemonic) *mnemonic = text[i];
    }
    out.push_back(text[i]);
  }
  return out;
}

int MenuBarHeight(const Window* w) {
  // Only a parentless, non-child window whose menu is still in the table has a bar. The table is
  // searched directly, so no last error is set.
  if (!w || w->parent || (w->style & WS_CHILD) || !w->menu) return 0;
  auto it = Table().find(w->menu);
  return it == Table().end() ? 0 : kMenuBarHeight;
}

void ResetMenuState() {
  // Menus outlive windows on the platform; tests start from an empty table.
  Table().clear();
}

}  // namespace mfp::user

using namespace mfp::user;

// Both create calls differ only in the popup flag given to NewMenu.
extern "C" HMENU CreateMenu(void) { return NewMenu(false); }
extern "C" HMENU CreatePopupMenu(void) { return NewMenu(true); }

extern "C" BOOL DestroyMenu(HMENU menu) {
  if (!MenuOf(menu)) return FALSE;
  // A window whose bar this was loses it.
  for (HWND h : AllWindows())
    if (Window* w = WindowOf(h); w && !w->parent && w->menu == menu) w->menu = nullptr;
  // The whole tree goes, so popups attached beneath this menu are destroyed too.
  DestroyTree(menu, 0);
  return TRUE;
}

// Unlike MenuOf, this checks the table without setting the last error.
extern "C" BOOL IsMenu(HMENU menu) { return Table().count(menu) ? TRUE : FALSE; }

extern "C" BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  // Position (UINT)-1 makes Insert append at the end of `menu`.
  return Insert(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, item, TextOf(flags, text));
}
extern "C" BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  return Insert(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, item, TextOf(flags, text));
}
extern "C" BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Insert(menu, position, flags, item, TextOf(flags, text));
}
extern "C" BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  return Insert(menu, position, flags, item, TextOf(flags, text));
}
extern "C" BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Modify(menu, position, flags, item, TextOf(flags, text));
}
extern "C" BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  return Modify(menu, position, flags, item, TextOf(flags, text));
}
extern "C" BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
extern "C" BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

extern "C" BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT flags = byPosition ? MF_BYPOSITION : MF_BYCOMMAND;
  // A submenu takes the place of wID as the item's id and adds MF_POPUP, matching how the classic
  // calls pass the handle instead of an id.
  UINT_PTR id = (info->fMask & MIIM_ID) ? info->wID : 0;
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu) {
    flags |= MF_POPUP;
    id = reinterpret_cast<UINT_PTR>(info->hSubMenu);
  }
  // MFT_RADIOCHECK is held back because MakeItem's type mask would drop it; it is set on the
  // placed item after insertion.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) flags |= info->fType & ~static_cast<UINT>(MFT_RADIOCHECK);
  if (info->fMask & MIIM_STATE) flags |= info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  std::u16string text;
  // Text is read only for string items, since separators and bitmaps carry no string in
  // dwTypeData.
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData && !(flags & (MF_SEPARATOR | MF_BITMAP)))
    text = info->dwTypeData;
  MenuItem* added = nullptr;
  if (!Insert(menu, item, flags, id, text, &added)) return FALSE;
  // `added` points into the holder's vector and is used before anything else changes that menu.
  if ((info->fMask & (MIIM_TYPE | MIIM_FTYPE)) && (info->fType & MFT_RADIOCHECK)) added->type |= MFT_RADIOCHECK;
  if (info->fMask & MIIM_DATA) added->data = info->dwItemData;
  return TRUE;
}

extern "C" HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = MenuOf(menu);
  // Answers null for a bad position and also for an item that opens no popup.
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(position)].sub;
}

extern "C" int GetMenuItemCount(HMENU menu) {
  Menu* m = MenuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

extern "C" UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = MenuOf(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  // A popup item answers -1 and a separator 0, whatever id either stores.
  if (it.sub) return static_cast<UINT>(-1);
  return (it.type & MF_SEPARATOR) ? 0 : it.id;
}

extern "C" UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT state = ClassicFlags(*it);
  if (it->sub) {
    Menu* sub = MenuOf(it->sub);
    // For a popup, the high byte holds its item count capped at 255, and only the low byte of the
    // flags is kept: 3 items with MF_CHECKED give 0x08 | MF_POPUP 0x10 | 0x300 = 0x318.
    const UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 0xFF)) : 0;
    state = (state & 0xFF) | (count << 8);
  }
  return state;
}

extern "C" int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int size, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return 0;
  // With no buffer the answer is the text length, so a caller can size its buffer first.
  if (!text || size <= 0) return static_cast<int>(it->text.size());
  return CopyText(it->text, text, size);
}

extern "C" int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return 0;
  // The ANSI length is measured after Narrow, so it can differ from the UTF-16 count.
  if (!text || size <= 0) return static_cast<int>(Narrow(it->text).size());
  return CopyText(it->text, text, size);
}

extern "C" BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
  if (info->fMask & MIIM_STATE) info->fState = it->state & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  // With a buffer, cch becomes what CopyText answers; without one, or with cch 0, it becomes the
  // text length in UTF-16 units.
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0)
      info->cch = static_cast<UINT>(CopyText(it->text, info->dwTypeData, static_cast<int>(info->cch)));
    else
      info->cch = static_cast<UINT>(it->text.size());
  }
  return TRUE;
}

extern "C" BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Menu* holder = nullptr;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (!it) return FALSE;
  // Only a changed submenu is checked, and setting null detaches it without a check. The check
  // runs against the item's holder, which may lie below `menu`.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu != it->sub) {
    if (info->hSubMenu && !MayAttach(holder->handle, info->hSubMenu)) return FALSE;
    it->sub = info->hSubMenu;  // the popup it opened before stays, for the caller to destroy
  }
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it->type = info->fType;
  if (info->fMask & MIIM_STATE) it->state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (info->fMask & MIIM_ID) it->id = info->wID;
  if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
  // The type set just above is the one tested, so a call that makes the item a separator in the
  // same call skips the text.
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(it->type & (MFT_SEPARATOR | MFT_BITMAP)))
    it->text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
  return TRUE;
}

extern "C" BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return -1;
  // Only the grayed and disabled bits change, and their previous values are the answer.
  const UINT old = it->state & (MF_GRAYED | MF_DISABLED);
  it->state = (it->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

extern "C" DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return static_cast<DWORD>(-1);
  const DWORD old = it->state & MF_CHECKED;
  // Only MF_CHECKED decides, since MF_UNCHECKED is zero.
  if (flags & MF_CHECKED) it->state |= MF_CHECKED;
  else it->state &= ~static_cast<UINT>(MF_CHECKED);
  return old;
}

extern "C" BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu* holder = nullptr;
  int firstPos = 0, lastPos = 0, checkPos = 0;
  if (flags & MF_BYPOSITION) {
    holder = MenuOf(menu);
    if (!holder) return FALSE;
    firstPos = static_cast<int>(first);
    lastPos = static_cast<int>(last);
    checkPos = static_cast<int>(check);
  } else {
    Menu* a = nullptr;
    Menu* b = nullptr;
    Menu* c = nullptr;
    // By command, all three ids must resolve into the same menu, and their positions there bound
    // the range.
    if (!FindItem(menu, first, MF_BYCOMMAND, &a, &firstPos) || !FindItem(menu, last, MF_BYCOMMAND, &b, &lastPos) ||
        !FindItem(menu, check, MF_BYCOMMAND, &c, &checkPos))
      return FALSE;
    if (a != b || a != c) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    holder = a;
  }
  const int count = static_cast<int>(holder->items.size());
  // For example, with first 1, last 3 and check 2 over five items, item 2 is checked and items 1
  // and 3 are cleared; popups and separators in the range are skipped.
  if (firstPos > lastPos || lastPos >= count || checkPos < firstPos || checkPos > lastPos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int i = firstPos; i <= lastPos; ++i) {
    MenuItem& it = holder->items[static_cast<std::size_t>(i)];
    if (it.sub || (it.type & MF_SEPARATOR)) continue;
    if (i == checkPos) {
      it.state |= MF_CHECKED;
      // The checked item gets the radio mark, while cleared items keep the type they had.
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~static_cast<UINT>(MF_CHECKED);
    }
  }
  return TRUE;
}

extern "C" BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  if (flags & MF_HILITE) it->state |= MF_HILITE;
  else it->state &= ~static_cast<UINT>(MF_HILITE);
  return TRUE;
}

extern "C" BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->parent || (w->style & WS_CHILD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (menu && !MenuOf(menu)) return FALSE;
  // Comparing the client rectangle before and after tells whether adding or removing the bar
  // changed the client area; only then is WM_SIZE sent with the new width and height.
  const RECT before = ClientRect(w);
  w->menu = menu;
  const RECT after = ClientRect(w);
  InvalidateTree(w);
  if (!EqualRect(&before, &after))
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom), true);
  CollectGarbage();
  return TRUE;
}

extern "C" HMENU GetMenu(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  // A child window answers null whatever its menu field holds.
  if (!w || w->parent) return nullptr;
  return w->menu;
}

extern "C" BOOL DrawMenuBar(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Paints only when the window has a bar whose menu is still live; TRUE is answered either way.
  if (MenuBarHeight(w) > 0) PaintMenuBar(w);
  return TRUE;
}

extern "C" HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  // The system menu is kept in a window property and built on first request with a single Close
  // item.
  HMENU current = static_cast<HMENU>(GetPropW(hwnd, u"mfp.sysmenu"));
  if (revert) {
    // Revert destroys the window's copy and forgets it, and the next request builds a fresh one.
    if (current) {
      DestroyMenu(current);
      RemovePropW(hwnd, u"mfp.sysmenu");
    }
    return nullptr;
  }
  // A property that points at a destroyed menu is replaced by a new menu.
  if (current && MenuOf(current)) return current;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  SetPropW(hwnd, u"mfp.sysmenu", menu);
  return menu;
}
