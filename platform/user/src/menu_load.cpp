// Menus from templates: LoadMenu reads the module's RT_MENU resource,
// LoadMenuIndirect a template in memory, both through the bounds-checked
// template parser.
#include <cstring>

#include "menu_internal.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// A template in memory carries no size: this is as far as it is read.
constexpr std::size_t kMaxIndirectTemplate = 64 * 1024;

HMENU Build(const std::vector<MenuItemInfo>& items, bool popup) {
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  for (const MenuItemInfo& info : items) {
    UINT flags = info.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
    BOOL ok = FALSE;
    if (info.popup) {
      HMENU sub = Build(info.items, true);
      ok = sub && AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), info.text.c_str());
      if (!ok && sub) DestroyMenu(sub);
    } else if (info.separator) {
      ok = AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      ok = AppendMenuW(menu, flags | MF_STRING, info.id, info.text.c_str());
    }
    if (!ok) {
      DestroyMenu(menu);
      return nullptr;
    }
  }
  return menu;
}

HMENU FromTemplate(const void* data, std::size_t size) {
  std::vector<MenuItemInfo> items;
  if (!ParseMenuTemplate(data, size, &items)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return Build(items, false);
}

WORD Read16(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The length of a classic template, found by walking it word by word up to
// the end mark of its outermost level; 0 when no end is found within the
// limit.
std::size_t TemplateLength(const BYTE* p) {
  std::size_t at = 4 + Read16(p + 2);
  // One entry per open popup: whether the popup item was the last of its
  // own level, so that closing the popup closes that level too.
  std::vector<bool> open;
  while (at + 2 <= kMaxIndirectTemplate) {
    const WORD flags = Read16(p + at);
    at += 2;
    if (!(flags & MF_POPUP)) at += 2;
    while (at + 2 <= kMaxIndirectTemplate && Read16(p + at) != 0) at += 2;
    at += 2;
    if (at > kMaxIndirectTemplate) return 0;
    if (flags & MF_POPUP) {
      if (open.size() >= static_cast<std::size_t>(kMaxMenuDepth)) return 0;
      open.push_back((flags & MF_END) != 0);
      continue;
    }
    if (!(flags & MF_END)) continue;
    while (true) {
      if (open.empty()) return at;
      const bool parentEnds = open.back();
      open.pop_back();
      if (!parentEnds) break;
    }
  }
  return 0;
}

}  // namespace
}  // namespace mfp::user

using namespace mfp::user;

extern "C" HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_MENU);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(instance, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return nullptr;
  return FromTemplate(bytes, SizeofResource(instance, res));
}

extern "C" HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadMenuW(instance, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = Widen(name);
  return LoadMenuW(instance, wide.c_str());
}

extern "C" HMENU LoadMenuIndirectW(const void* menuTemplate) {
  if (!menuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::size_t size = TemplateLength(static_cast<const BYTE*>(menuTemplate));
  if (size == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return FromTemplate(menuTemplate, size);
}
