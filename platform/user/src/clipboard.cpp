// The process's clipboard: formats and their global memory blocks, the
// opener and owner, registered format names and the text conversions.
#include <cstring>
#include <map>

#include "menu_internal.h"
#include "user/clipboard.h"
#include "win/error.h"
#include "win/memory.h"

namespace mfp::user {
namespace {

constexpr DWORD kErrorNotFound = 1168;  // ERROR_NOT_FOUND
// Registered formats take the ids 0xC000 through 0xFFFF.
constexpr UINT kFirstPrivateFormat = 0xC000;
constexpr UINT kLastPrivateFormat = 0xFFFF;

struct Entry {
  HANDLE data = nullptr;
  bool synthesized = false;  // made from the other text format on request
};

// The single clipboard of the process; its map owns every block stored in it.
struct Clipboard {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  bool emptied = false;      // EmptyClipboard called since OpenClipboard
  bool textChanged = false;  // a text format was put since OpenClipboard
  std::map<UINT, Entry> formats;  // in id order; EnumClipboardFormats follows it
  std::vector<std::u16string> names;  // index i is format 0xC000 + i
  ClipboardBridge bridge;
};

// Created on first use and never destroyed.
Clipboard& C() {
  static auto* c = new Clipboard;
  return *c;
}

// Frees every stored block, synthesized copies included, and empties the map.
void FreeAll() {
  for (auto& [format, entry] : C().formats)
    if (entry.data) GlobalFree(entry.data);
  C().formats.clear();
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT; }

// The text of a block, read no further than its size or its terminator.
std::u16string ReadText(HANDLE data, UINT format) {
  const SIZE_T size = GlobalSize(data);
  const auto* p = static_cast<const char*>(GlobalLock(data));
  if (!p) return {};
  std::u16string text;
  if (format == CF_UNICODETEXT) {
    // The block size is rounded down to whole units, so an 11-byte block gives 5, and the text
    // stops at the first NUL among them.
    const std::size_t units = size / sizeof(char16_t);
    std::u16string raw(units, u'\0');
    std::memcpy(raw.data(), p, units * sizeof(char16_t));
    text = raw.substr(0, raw.find(u'\0'));
  } else {
    // ANSI and OEM text stop at the terminator or at the block end, and both are widened the same
    // way.
    const std::string_view raw(p, strnlen(p, size));
    text = Widen(raw);
  }
  GlobalUnlock(data);
  return text;
}

HANDLE MakeBlock(const void* bytes, std::size_t size) {
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

HANDLE TextBlock(const std::u16string& text, UINT format) {
  // The terminator is stored too: "ab" takes 6 bytes as CF_UNICODETEXT and 3 as either narrow
  // format.
  if (format == CF_UNICODETEXT) return MakeBlock(text.c_str(), (text.size() + 1) * sizeof(char16_t));
  const std::string narrow = Narrow(text);
  return MakeBlock(narrow.c_str(), narrow.size() + 1);
}

// The text that stands in for a missing text format, if any other text
// format is there.
bool OtherText(UINT wanted, std::u16string* text) {
  // Unicode text is preferred, then CF_TEXT, then CF_OEMTEXT. `wanted` itself is skipped, and a
  // wanted value of 0 skips none.
  for (UINT f : {static_cast<UINT>(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT), static_cast<UINT>(CF_OEMTEXT)}) {
    if (f == wanted) continue;
    auto it = C().formats.find(f);
    if (it != C().formats.end() && it->second.data) {
      *text = ReadText(it->second.data, f);
      return true;
    }
  }
  return false;
}

bool CheckOpen() {
  if (!C().open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
  }
  return true;
}

}  // namespace

void SetClipboardBridge(ClipboardBridge bridge) { C().bridge = std::move(bridge); }

// Registered names are forgotten as well, so the next registration gets 0xC000 again.
void ResetClipboard() {
  FreeAll();
  C().open = false;
  C().opener = C().owner = nullptr;
  C().names.clear();
}

void ForgetClipboardWindow(HWND hwnd) {
  // A window that goes away closes any clipboard it held open, without publishing its text.
  if (C().open && C().opener == hwnd) C().open = false;
  if (C().owner == hwnd) C().owner = nullptr;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" BOOL OpenClipboard(HWND owner) {
  if (owner && !WindowOf(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The window that holds the clipboard open may open it again, which restarts the session flags;
  // any other opener is refused.
  if (C().open && C().opener != owner) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  C().open = true;
  C().opener = owner;
  C().emptied = false;
  C().textChanged = false;
  return TRUE;
}

extern "C" BOOL CloseClipboard(void) {
  if (!CheckOpen()) return FALSE;
  C().open = false;
  // Text put during this session is handed to the bridge once, with Unicode text preferred.
  if (C().textChanged && C().bridge.publish) {
    std::u16string text;
    if (OtherText(0, &text)) C().bridge.publish(text);
  }
  C().textChanged = false;
  return TRUE;
}

extern "C" BOOL EmptyClipboard(void) {
  if (!CheckOpen()) return FALSE;
  FreeAll();
  // Emptying makes the opener the owner, which is null if the clipboard was opened without a
  // window.
  C().owner = C().opener;
  C().emptied = true;
  return TRUE;
}

extern "C" HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!CheckOpen()) return nullptr;
  // Null handles and zero-size blocks are refused.
  if (format == 0 || !data || GlobalSize(data) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A private id must already be registered.
  if (format >= kFirstPrivateFormat && format - kFirstPrivateFormat >= C().names.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Entry& e = C().formats[format];
  // The old block is freed unless the same handle is being put again.
  if (e.data && e.data != data) GlobalFree(e.data);
  e = Entry{data, false};
  // A new text replaces the copies made from the old one.
  if (IsText(format)) {
    C().textChanged = true;
    // The entry just stored is not synthesized, so the sweep keeps it.
    for (auto it = C().formats.begin(); it != C().formats.end();) {
      if (it->second.synthesized) {
        GlobalFree(it->second.data);
        it = C().formats.erase(it);
      } else {
        ++it;
      }
    }
  }
  return data;
}

extern "C" HANDLE GetClipboardData(UINT format) {
  if (!CheckOpen()) return nullptr;
  auto it = C().formats.find(format);
  // A stored entry, synthesized or not, is returned as it is, and the clipboard keeps owning it.
  if (it != C().formats.end()) return it->second.data;
  if (IsText(format)) {
    std::u16string text;
    bool found = OtherText(format, &text);
    // The bridge is asked only when the clipboard holds nothing at all.
    if (!found && C().formats.empty() && C().bridge.fetch) found = C().bridge.fetch(&text);
    if (found) {
      HANDLE block = TextBlock(text, format);
      // The converted copy is cached as synthesized: with only CF_UNICODETEXT stored, asking for
      // CF_TEXT adds a narrowed CF_TEXT entry, and the next text put removes it.
      if (block) C().formats[format] = Entry{block, true};
      return block;
    }
  }
  SetLastError(kErrorNotFound);
  return nullptr;
}

// Needs no open clipboard and never asks the bridge. A text format counts as available when
// another stored text format could be converted.
extern "C" BOOL IsClipboardFormatAvailable(UINT format) {
  if (C().formats.count(format)) return TRUE;
  std::u16string unused;
  return IsText(format) && OtherText(format, &unused) ? TRUE : FALSE;
}

// Counts stored entries, synthesized ones included, but not text that could still be converted.
extern "C" int CountClipboardFormats(void) { return static_cast<int>(C().formats.size()); }

extern "C" UINT EnumClipboardFormats(UINT format) {
  if (!CheckOpen()) return 0;
  // Returns the next stored id above `format`, so 0 starts the walk. 0 also marks the end, and the
  // last error is cleared so the end can be told from a failure.
  auto it = C().formats.upper_bound(format);
  SetLastError(ERROR_SUCCESS);
  return it == C().formats.end() ? 0 : it->first;
}

extern "C" UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& names = C().names;
  // Names are matched without case, so registering the same name twice gives the same id.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (EqualNoCase(names[i], name)) return kFirstPrivateFormat + static_cast<UINT>(i);
  // At most 0x4000 names fit; the test fails once the ids 0xC000 through 0xFFFF are all handed
  // out.
  if (names.size() > kLastPrivateFormat - kFirstPrivateFormat) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  names.emplace_back(name);
  return kFirstPrivateFormat + static_cast<UINT>(names.size() - 1);
}

extern "C" UINT RegisterClipboardFormatA(LPCSTR name) {
  // A null name is passed on so that the Unicode form reports the error.
  if (!name) return RegisterClipboardFormatW(nullptr);
  const std::u16string wide = Widen(name);
  return RegisterClipboardFormatW(wide.c_str());
}

extern "C" int GetClipboardFormatNameW(UINT format, LPWSTR name, int size) {
  // Only registered names can be read; predefined formats and unregistered ids fail.
  if (format < kFirstPrivateFormat || format - kFirstPrivateFormat >= C().names.size() || !name || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyText(C().names[format - kFirstPrivateFormat], name, size);
}

// An owner window that no longer exists reads as no owner.
extern "C" HWND GetClipboardOwner(void) { return WindowOf(C().owner) ? C().owner : nullptr; }
extern "C" HWND GetOpenClipboardWindow(void) { return C().open ? C().opener : nullptr; }
