// Menus, accelerator tables and the keyboard state.
//
// A menu is a list of items (strings, separators, popups opening another
// menu). Handles live in a checked table: a destroyed menu's handle is
// refused with ERROR_INVALID_MENU_HANDLE. A window's menu bar takes the top
// rows of the window: its client area starts below the bar.
//
// Menus are modal while open. The stand-in opens them only when asked by
// the automation interface (choosing through the bar) or by the program
// (TrackPopupMenu, the keyboard); an open popup is answered by the script
// given to ui::OnPopupMenu (user/automation.h).
#pragma once

#include "user/window.h"
#include "win/types.h"

// Item flags of the classic calls (AppendMenu, EnableMenuItem ...).
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_HELP 0x00004000L
#define MF_END 0x00000080L

// MENUITEMINFO types, states and masks.
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// Menu messages and system commands.
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define SC_KEYMENU 0xF100

// Accelerator flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Keys beyond the basic set of user/messages.h.
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_APPS 0x5D

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_INVALID_ACCEL_HANDLE
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

// One accelerator: fVirt (FVIRTKEY, FSHIFT ...), the key (a virtual-key
// code with FVIRTKEY, else a character) and the command id.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
static_assert(sizeof(ACCEL) == 6);

extern "C" {
HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
// Destroys the menu and the popups it opens.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A menu template of the module (RT_MENU). A damaged template is refused
// with ERROR_INVALID_DATA.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// A template in memory; it carries no size, so it is read up to 64 KiB or
// its end mark, whichever comes first.
HMENU LoadMenuIndirectW(const void* menuTemplate);

// `item` is an id, or with MF_POPUP the popup's HMENU. A popup that would
// contain its own menu, or nest deeper than 16 levels, is refused with
// ERROR_INVALID_PARAMETER.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
// DeleteMenu destroys a popup the item opens; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// -1 for a popup or a missing item; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ flags; for a popup the item count sits in the high byte.
// -1 when the item is missing.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int size, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);

// Answers the item's previous MF_GRAYED/MF_DISABLED bits, or -1 (as the
// platform does, in a BOOL) when the item is missing. MF_BYCOMMAND looks in
// the popups too.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Answers the previous MF_CHECKED bit, or -1 when the item is missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Checks `check` with a radio mark and unchecks the others of first..last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);

// The window's menu bar. Setting it changes the client area and sends
// WM_SIZE when the client size changes.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The window's own copy of a small system menu (Close); `revert` drops it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Opens a popup at a screen point; modal until the item is chosen or the
// menu dismissed. With TPM_RETURNCMD the chosen id is answered (0 for
// none) and nothing is sent; otherwise WM_COMMAND is posted to `owner` and
// the answer is TRUE when an item was chosen. TPM_NONOTIFY leaves out
// WM_INITMENU and WM_INITMENUPOPUP.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
BOOL EndMenu(void);

// Accelerator tables. Handles are checked like menus
// (ERROR_INVALID_ACCEL_HANDLE).
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// With `entries` NULL answers the entry count; otherwise copies up to
// `count` entries and answers how many.
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
// A key-down (WM_KEYDOWN / WM_SYSKEYDOWN, or a character for character
// entries) matching an entry sends WM_COMMAND (HIWORD 1) to `hwnd` and
// answers TRUE. An entry whose id names a disabled item of the window's
// menu is swallowed without a command, as the platform does. The pair
// (window, table) is also remembered, so that the automation interface's
// message loop translates keystrokes for that window the same way.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg);
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);

// The keyboard (GetKeyState is in user/messages.h): 256 bytes, the high
// bit for a key held down, the low bit for a lock key that is on.
BOOL GetKeyboardState(BYTE* state);
}
