// Cursor shapes: the stock cursors, module cursors, the current cursor and
// WM_SETCURSOR, which picks it on every mouse move.
#include <array>

#include "menu_internal.h"
#include "user/cursor.h"
#include "win/error.h"
#include "win/image.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// The stock cursors are these objects' addresses: handles that are never
// freed and never collide with module cursors.
constexpr std::array<WORD, 14> kStockIds = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                            32644, 32645, 32646, 32648, 32649, 32650, 32651};
// Slot i stands for kStockIds[i], so the arrow, 32512, is the address of slot 0; the byte values
// are never read.
std::array<char, kStockIds.size()> g_stock{};

HCURSOR g_current = reinterpret_cast<HCURSOR>(&g_stock[0]);  // the arrow
// ShowCursor raises and lowers this counter with no bounds, so it can go below zero;
// ResetCursorState sets it back to 0.
int g_showCount = 0;

// A linear search; an id not in kStockIds yields nullptr, which LoadCursorW reports as
// ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR StockCursor(WORD id) {
  for (std::size_t i = 0; i < kStockIds.size(); ++i)
    if (kStockIds[i] == id) return reinterpret_cast<HCURSOR>(&g_stock[i]);
  return nullptr;
}

// An address range test, so DestroyCursor and SetCursor recognise stock handles without asking the
// icon table.
bool IsStock(HCURSOR cursor) {
  const auto* p = reinterpret_cast<const char*>(cursor);
  return p >= g_stock.data() && p < g_stock.data() + g_stock.size();
}

}  // namespace

void SendSetCursor(HWND hit, UINT mouseMessage) {
  if (!WindowOf(hit)) return;
  // The wparam is the window itself, and the lparam packs HTCLIENT with the mouse message that
  // caused the check.
  Send(hit, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit), MAKELPARAM(HTCLIENT, mouseMessage), true);
}

void ResetCursorState() {
  g_current = StockCursor(32512);
  g_showCount = 0;
}

}  // namespace mfp::user

namespace mfp::ui {
HCURSOR CurrentCursor() { return GetCursor(); }
}  // namespace mfp::ui

using namespace mfp::user;

// With no instance, only an integer id can name a stock cursor; a string name fails.
extern "C" HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!instance) {
    HCURSOR stock = IS_INTRESOURCE(name) ? StockCursor(LOWORD(reinterpret_cast<ULONG_PTR>(name))) : nullptr;
    if (!stock) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return stock;
  }
  return mfp::LoadModuleCursor(instance, name);
}

extern "C" HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadCursorW(instance, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = Widen(name);
  return LoadCursorW(instance, wide.c_str());
}

// Stock cursors report success without being freed, and destroying the current cursor leaves
// GetCursor returning null.
extern "C" BOOL DestroyCursor(HCURSOR cursor) {
  if (IsStock(cursor)) return TRUE;
  if (!mfp::ReleaseIcon(cursor)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  if (g_current == cursor) g_current = nullptr;
  return TRUE;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
  // A null cursor is accepted; an unknown handle leaves the current cursor unchanged.
  if (cursor && !IsStock(cursor) && !mfp::IconOf(cursor)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  HCURSOR old = g_current;
  g_current = cursor;
  return old;
}

extern "C" HCURSOR GetCursor(void) { return g_current; }

// Returns the counter after the change.
extern "C" int ShowCursor(BOOL show) { return show ? ++g_showCount : --g_showCount; }

extern "C" BOOL ClipCursor(const RECT*) { return TRUE; }
