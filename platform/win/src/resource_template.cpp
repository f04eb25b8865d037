// Parsers of the binary dialog, menu and accelerator templates. Every read
// is checked against the template's size first.
#include <cstring>

#include "win/dlgtemplate.h"
#include "win/resource_file.h"

namespace mfp {
namespace {

using resfile::Get16;
using resfile::Get32;

// Reads an 8-byte text reference at `at`: a 32-bit offset, a 16-bit length in UTF-16 units and a
// 16-bit ordinal; it does not check those 8 bytes itself, so callers must have bounded them.
bool ReadText(const std::uint8_t* base, std::size_t size, std::size_t at, DlgText* out);
// Reads one level of menu items from `*at`; popups recurse.
bool ReadMenuLevel(const std::uint8_t* p, std::size_t size, std::size_t* at, int depth,
                   std::vector<MenuItemInfo>* out);

}  // namespace

// out is written only on success, because the result is built in info and moved out at the end;
// any failure leaves out untouched.
bool ParseDialogTemplate(const void* data, std::size_t size, DlgTemplateInfo* out) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (!p || !out || size < sizeof(MFP_DLGHEADER)) return false;
  // The first 4 bytes must be the signature and the word at byte 4 the version.
  if (std::memcmp(p, MFP_DLG_SIGNATURE, 4) != 0 || Get16(p + 4) != MFP_DLG_VERSION) return false;
  const std::size_t count = Get16(p + offsetof(MFP_DLGHEADER, cItems));
  // Items are fixed-size records right after the header, and this single check covers all of them,
  // so the per-item reads below need no further bounds checks; count is at most 65535, so the
  // product cannot overflow.
  if (sizeof(MFP_DLGHEADER) + count * sizeof(MFP_DLGITEM) > size) return false;
  DlgTemplateInfo info;
  info.style = Get32(p + offsetof(MFP_DLGHEADER, style));
  info.exStyle = Get32(p + offsetof(MFP_DLGHEADER, exStyle));
  info.x = static_cast<SHORT>(Get16(p + offsetof(MFP_DLGHEADER, x)));
  info.y = static_cast<SHORT>(Get16(p + offsetof(MFP_DLGHEADER, y)));
  info.cx = static_cast<SHORT>(Get16(p + offsetof(MFP_DLGHEADER, cx)));
  info.cy = static_cast<SHORT>(Get16(p + offsetof(MFP_DLGHEADER, cy)));
  info.pointSize = Get16(p + offsetof(MFP_DLGHEADER, pointSize));
  info.weight = Get16(p + offsetof(MFP_DLGHEADER, weight));
  info.italic = p[offsetof(MFP_DLGHEADER, italic)];
  info.charset = p[offsetof(MFP_DLGHEADER, charset)];
  // The four header strings are references into the template, each bounds-checked by ReadText.
  if (!ReadText(p, size, offsetof(MFP_DLGHEADER, caption), &info.caption) ||
      !ReadText(p, size, offsetof(MFP_DLGHEADER, typeface), &info.typeface) ||
      !ReadText(p, size, offsetof(MFP_DLGHEADER, menu), &info.menu) ||
      !ReadText(p, size, offsetof(MFP_DLGHEADER, windowClass), &info.windowClass))
    return false;
  info.items.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Item i starts after the header and i whole items, e.g. item 2 at sizeof(MFP_DLGHEADER) + 2 *
    // sizeof(MFP_DLGITEM).
    const std::size_t at = sizeof(MFP_DLGHEADER) + i * sizeof(MFP_DLGITEM);
    DlgItemInfo& item = info.items[i];
    item.id = static_cast<LONG>(Get32(p + at));
    item.style = Get32(p + at + offsetof(MFP_DLGITEM, style));
    item.exStyle = Get32(p + at + offsetof(MFP_DLGITEM, exStyle));
    item.x = static_cast<SHORT>(Get16(p + at + offsetof(MFP_DLGITEM, x)));
    item.y = static_cast<SHORT>(Get16(p + at + offsetof(MFP_DLGITEM, y)));
    item.cx = static_cast<SHORT>(Get16(p + at + offsetof(MFP_DLGITEM, cx)));
    item.cy = static_cast<SHORT>(Get16(p + at + offsetof(MFP_DLGITEM, cy)));
    if (!ReadText(p, size, at + offsetof(MFP_DLGITEM, windowClass), &item.windowClass) ||
        !ReadText(p, size, at + offsetof(MFP_DLGITEM, text), &item.text))
      return false;
    // Every control needs a class.
    if (item.windowClass.ordinal == 0 && item.windowClass.text.empty()) return false;
  }
  *out = std::move(info);
  return true;
}

// The classic layout opens with a zero version word and a word giving how many header bytes
// follow, so items start at 4 plus that count; an offset of 0 puts the first item at byte 4.
bool ParseMenuTemplate(const void* data, std::size_t size, std::vector<MenuItemInfo>* out) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (!p || !out || size < 4) return false;
  if (Get16(p) != 0) return false;  // only the classic layout
  std::size_t at = 4 + static_cast<std::size_t>(Get16(p + 2));
  std::vector<MenuItemInfo> items;
  if (!ReadMenuLevel(p, size, &at, 0, &items)) return false;
  *out = std::move(items);
  return true;
}

// Entries are fixed-size records of which only the first six bytes are read (flags, key, command
// id); a table must hold at least one whole entry and nothing but whole entries.
bool ParseAcceleratorTable(const void* data, std::size_t size, std::vector<MFP_ACCELENTRY>* out) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (!p || !out || size == 0 || size % sizeof(MFP_ACCELENTRY) != 0) return false;
  std::vector<MFP_ACCELENTRY> entries;
  for (std::size_t at = 0; at < size; at += sizeof(MFP_ACCELENTRY)) {
    MFP_ACCELENTRY e{};
    e.fFlags = Get16(p + at);
    e.wAnsi = Get16(p + at + 2);
    e.wId = Get16(p + at + 4);
    const bool last = (e.fFlags & MFP_ACCEL_LAST) != 0;
    // The last flag must mark exactly the final entry.
    if (last != (at + sizeof(MFP_ACCELENTRY) == size)) return false;
    // The end marker is cleared from the flags handed out, so callers see only the key's own
    // flags.
    e.fFlags = static_cast<WORD>(e.fFlags & ~MFP_ACCEL_LAST);
    entries.push_back(e);
  }
  *out = std::move(entries);
  return true;
}

namespace {

// Ordinal and text are exclusive: a nonzero ordinal with a nonzero length fails, and both zero
// means an empty entry, read without looking at the offset.
bool ReadText(const std::uint8_t* base, std::size_t size, std::size_t at, DlgText* out) {
  const std::uint32_t offset = Get32(base + at);
  const std::uint16_t length = Get16(base + at + 4);
  const std::uint16_t ordinal = Get16(base + at + 6);
  out->ordinal = 0;
  out->text.clear();
  if (ordinal != 0) {
    if (length != 0) return false;
    out->ordinal = ordinal;
    return true;
  }
  if (length == 0) return true;
  // The text must start at an even offset and its 2 * length bytes must end within size; the sum
  // is taken in 64 bits so that a large offset cannot wrap.
  if (offset % 2 != 0 || static_cast<std::uint64_t>(offset) + 2ull * length > size) return false;
  out->text.resize(length);
  for (std::uint16_t i = 0; i < length; ++i) out->text[i] = Get16(base + offset + 2 * i);
  return true;
}

// Each item is a flags word, an id word for non-popups only, then NUL-terminated UTF-16 text; a
// popup's children follow its text at once, and a level ends after the item flagged MFP_MF_END,
// leaving *at just past it.
bool ReadMenuLevel(const std::uint8_t* p, std::size_t size, std::size_t* at, int depth,
                   std::vector<MenuItemInfo>* out) {
  // Depths 0 to 8 are allowed, so at most nine nested levels; anything deeper fails rather than
  // recursing further.
  if (depth > 8) return false;
  for (;;) {
    if (*at + 2 > size) return false;
    MenuItemInfo item;
    const WORD flags = Get16(p + *at);
    *at += 2;
    item.popup = (flags & MFP_MF_POPUP) != 0;
    // The popup and end bits describe the template's layout, so they are kept out of the item's
    // flags.
    item.flags = static_cast<WORD>(flags & ~(MFP_MF_POPUP | MFP_MF_END));
    if (!item.popup) {
      if (*at + 2 > size) return false;
      item.id = Get16(p + *at);
      *at += 2;
    }
    for (;;) {
      if (*at + 2 > size) return false;
      const char16_t u = Get16(p + *at);
      *at += 2;
      if (u == 0) break;
      item.text.push_back(u);
    }
    // An item with no flags, id 0 and empty text is taken as a separator; a popup never is.
    item.separator = !item.popup && item.flags == 0 && item.id == 0 && item.text.empty();
    if (item.popup && !ReadMenuLevel(p, size, at, depth + 1, &item.items)) return false;
    out->push_back(std::move(item));
    if (flags & MFP_MF_END) return true;
  }
}

}  // namespace

}  // namespace mfp
