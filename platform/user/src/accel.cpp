// Accelerator tables, TranslateAccelerator and the keyboard state behind
// GetKeyState.
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "menu_internal.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// Tables hold at most this many entries (a resource table of 64 KiB).
constexpr int kMaxAccelerators = 8192;

// Created once with new and never deleted, so the table map stays usable even while other static
// objects are being destroyed; the same holds for Loop below.
std::unordered_map<HACCEL, std::vector<ACCEL>>& Tables() {
  static auto* tables = new std::unordered_map<HACCEL, std::vector<ACCEL>>;
  return *tables;
}
// Next handle to hand out: the first table gets 0x40010, the next 0x40014, and so on. The counter
// only grows, so a destroyed table's handle is never given to a new table.
ULONG_PTR g_nextTable = 0x40010;

// Registers a window for TranslateForLoop. Translate and UseLoopAccelerators keep at most one
// entry per hwnd, replacing the table rather than adding a second entry.
struct LoopAccelerator {
  HWND hwnd;
  HACCEL table;
};
std::vector<LoopAccelerator>& Loop() {
  static auto* loop = new std::vector<LoopAccelerator>;
  return *loop;
}

// Keys held down (high bit) and lock keys on (low bit).
std::array<BYTE, 256>& Keys() {
  // One byte per virtual key, 256 in all, zeroed at start; indices outside 0..255 are refused by
  // every reader and writer below.
  static std::array<BYTE, 256> keys{};
  return keys;
}

// An unknown or destroyed handle gives nullptr with ERROR_INVALID_ACCEL_HANDLE, which is how every
// public function here rejects bad handles.
std::vector<ACCEL>* TableOf(HACCEL table) {
  auto it = Tables().find(table);
  if (it == Tables().end()) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return nullptr;
  }
  return &it->second;
}

HACCEL NewTable(std::vector<ACCEL> entries) {
  HACCEL h = reinterpret_cast<HACCEL>(g_nextTable);
  g_nextTable += 4;
  Tables().emplace(h, std::move(entries));
  return h;
}

// Virtual-key entries need an exact modifier match: an FCONTROL entry for 'S' fires on Ctrl+S but
// not on Ctrl+Shift+S. Character entries ignore Shift and Control, and treat WM_SYSCHAR as their
// Alt state. Only the low 16 bits of wParam are compared.
bool Matches(const ACCEL& a, const MSG& msg) {
  const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
  if (a.fVirt & FVIRTKEY) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (a.key != (msg.wParam & 0xFFFF)) return false;
    return ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == control &&
           ((a.fVirt & FALT) != 0) == alt;
  }
  // Character entries match the character a key produced.
  if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
  if (a.key != (msg.wParam & 0xFFFF)) return false;
  return ((a.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

// Before the command, the window's menu is initialised as if opened on
// the item, so that its enabled state is current; a disabled item
// swallows the keystroke.
bool MenuAllows(HWND hwnd, UINT id) {
  // Child windows, windows without a valid menu, and commands not found in the menu all let the
  // command through unchecked.
  Window* w = WindowOf(hwnd);
  if (!w || w->parent || !w->menu || !IsMenu(w->menu)) return true;
  std::vector<MenuStep> path;
  if (!PathTo(w->menu, id, &path)) return true;
  // Every Send here can run application code that destroys the window or menus, so the window and
  // each menu are looked up again before use. If either is gone, the command is dropped.
  Send(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(w->menu), 0, true);
  for (const MenuStep& step : path) {
    if (!WindowOf(hwnd) || !IsMenu(step.menu)) return false;
    Send(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.menu), MAKELPARAM(step.position, FALSE), true);
  }
  w = WindowOf(hwnd);
  if (!w || !IsMenu(w->menu)) return false;
  const UINT state = GetMenuState(w->menu, id, MF_BYCOMMAND);
  // If the item has vanished during initialisation, GetMenuState returns -1, and the command still
  // goes through.
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

// The table is checked before the message and window, so a bad table reports
// ERROR_INVALID_ACCEL_HANDLE even when msg is also null.
int Translate(HWND hwnd, HACCEL table, const MSG* msg, bool unicode) {
  std::vector<ACCEL>* entries = TableOf(table);
  if (!entries) return 0;
  if (!msg || !WindowOf(hwnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Remembered for the automation interface's loop.
  auto& loop = Loop();
  auto known = std::find_if(loop.begin(), loop.end(), [&](const LoopAccelerator& l) { return l.hwnd == hwnd; });
  if (known == loop.end()) loop.push_back(LoopAccelerator{hwnd, table});
  else known->table = table;

  // The first matching entry wins. The result is 1 even when a disabled menu item swallows the
  // command, so the caller does not dispatch the keystroke. The high word 1 in WM_COMMAND's wParam
  // marks an accelerator as the source.
  for (const ACCEL& a : *entries) {
    if (!Matches(a, *msg)) continue;
    if (MenuAllows(hwnd, a.cmd) && WindowOf(hwnd))
      Send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0, unicode);
    CollectGarbage();
    return 1;
  }
  return 0;
}

}  // namespace

// Shift also counts as down whenever ShiftDown() says so, whatever the table holds.
bool KeyDown(int vk) {
  if (vk == VK_SHIFT && ShiftDown()) return true;
  return vk >= 0 && vk < 256 && (Keys()[static_cast<std::size_t>(vk)] & 0x80) != 0;
}

// The lock light flips only on an up-to-down change; repeated downs without an up leave it alone.
// Pressing Caps Lock twice therefore turns it on and then off.
void SetKeyDown(int vk, bool down) {
  if (vk < 0 || vk >= 256) return;
  BYTE& k = Keys()[static_cast<std::size_t>(vk)];
  // A lock key turns its light over each time it goes down.
  if (down && !(k & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) k ^= 0x01;
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Changes only the lock bit, leaving the held bit as it is.
void SetLockKey(int vk, bool on) {
  if (vk < 0 || vk >= 256) return;
  BYTE& k = Keys()[static_cast<std::size_t>(vk)];
  k = static_cast<BYTE>(on ? (k | 0x01) : (k & ~0x01));
}

// Held sets 0x8000, which makes the SHORT negative; a key that is held with its lock on gives
// 0x8001.
SHORT KeyStateOf(int vk) {
  if (vk < 0 || vk >= 256) return 0;
  const BYTE k = Keys()[static_cast<std::size_t>(vk)];
  int state = (k & 0x01) ? 0x0001 : 0;
  if (KeyDown(vk)) state |= 0x8000;
  return static_cast<SHORT>(state);
}

// Loop registrations are cleared too, so no window keeps a table across a reset.
void ResetKeyboard() {
  Keys().fill(0);
  Loop().clear();
}

bool TranslateForLoop(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN && msg.message != WM_CHAR &&
      msg.message != WM_SYSCHAR)
    return false;
  // Iterates over a copy, because Translate updates Loop() and the WM_COMMAND it sends may forget
  // or register tables, which would invalidate iterators into the live vector.
  const std::vector<LoopAccelerator> loop = Loop();
  for (const LoopAccelerator& l : loop) {
    // A table applies only to keystrokes aimed at its own window or one of that window's
    // descendants.
    if (!WindowOf(l.hwnd) || (msg.hwnd != l.hwnd && !IsChild(l.hwnd, msg.hwnd))) continue;
    if (Translate(l.hwnd, l.table, &msg, true)) return true;
  }
  return false;
}

void ForgetLoopAccelerators(HWND hwnd) {
  auto& loop = Loop();
  loop.erase(std::remove_if(loop.begin(), loop.end(), [&](const LoopAccelerator& l) { return l.hwnd == hwnd; }),
             loop.end());
}

void UseLoopAccelerators(HWND hwnd, HACCEL table) {
  ForgetLoopAccelerators(hwnd);
  if (table) Loop().push_back(LoopAccelerator{hwnd, table});
}

}  // namespace mfp::user

using namespace mfp::user;

// Rejects data that fails to parse or has more than kMaxAccelerators entries, setting
// ERROR_INVALID_DATA. Masking fFlags with 0x7F drops bit 0x80 before the entries are stored.
extern "C" HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_ACCELERATOR);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(instance, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return nullptr;
  std::vector<MFP_ACCELENTRY> parsed;
  if (!mfp::ParseAcceleratorTable(bytes, SizeofResource(instance, res), &parsed) ||
      parsed.size() > static_cast<std::size_t>(kMaxAccelerators)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<ACCEL> entries;
  for (const MFP_ACCELENTRY& e : parsed)
    entries.push_back(ACCEL{static_cast<BYTE>(e.fFlags & 0x7F), e.wAnsi, e.wId});
  return NewTable(std::move(entries));
}

extern "C" HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  // Integer resource ids pass through unchanged; only string names are widened.
  if (IS_INTRESOURCE(name)) return LoadAcceleratorsW(instance, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = Widen(name);
  return LoadAcceleratorsW(instance, wide.c_str());
}

// Accepts counts from 1 to 8192. Entries are copied, so the caller's array can be freed
// afterwards, and bit 0x80 of fVirt is cleared as in a loaded table.
extern "C" HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0 || count > kMaxAccelerators) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<ACCEL> copy(entries, entries + count);
  for (ACCEL& a : copy) a.fVirt &= 0x7F;
  return NewTable(std::move(copy));
}

extern "C" HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  return CreateAcceleratorTableW(entries, count);
}

// Loop registrations for the table are removed as well, so TranslateForLoop never uses a destroyed
// handle.
extern "C" BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!TableOf(table)) return FALSE;
  Tables().erase(table);
  auto& loop = Loop();
  loop.erase(std::remove_if(loop.begin(), loop.end(), [&](const LoopAccelerator& l) { return l.table == table; }),
             loop.end());
  return TRUE;
}

extern "C" int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count) {
  std::vector<ACCEL>* t = TableOf(table);
  if (!t) return 0;
  // A null buffer asks only for the size. Otherwise count is clamped to between 0 and the table
  // size: a count of 10 on a 3-entry table copies 3, and a negative count copies none.
  if (!entries) return static_cast<int>(t->size());
  const int n = std::max(0, std::min(count, static_cast<int>(t->size())));
  std::copy(t->begin(), t->begin() + n, entries);
  return n;
}

extern "C" int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
  return CopyAcceleratorTableW(table, entries, count);
}

extern "C" int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg) {
  return Translate(hwnd, table, msg, true);
}

extern "C" int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
  return Translate(hwnd, table, msg, false);
}

extern "C" BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // Fills all 256 bytes of state: 0x80 for held and 1 for lock on.
  for (int vk = 0; vk < 256; ++vk) {
    const SHORT s = KeyStateOf(vk);
    state[vk] = static_cast<BYTE>(((s & 0x8000) ? 0x80 : 0) | (s & 1));
  }
  return TRUE;
}
