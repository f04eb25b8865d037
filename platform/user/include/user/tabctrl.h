// The tab control ("SysTabControl32"): a row of labelled tabs, one of them
// selected, above a display area where its parent shows the page that goes
// with the selected tab. It tells its parent of a change of selection with
// WM_NOTIFY: TCN_SELCHANGING first (a non-zero answer keeps the old tab),
// then TCN_SELCHANGE.
//
// Tabs lie on one line; when they do not fit, an up-down control at the
// right end scrolls them. With TCS_MULTILINE they wrap into rows instead
// (stretched to the full width unless TCS_RAGGEDRIGHT), and the row of the
// selected tab is always the one next to the display area. Tabs are always
// on top (TCS_BOTTOM, TCS_VERTICAL and TCS_SCROLLOPPOSITE are ignored);
// labels show the text only (no images).
#pragma once

#include <string>
#include <vector>

#include "user/commctrl_base.h"
#include "user/messages.h"

#define WC_TABCONTROLW u"SysTabControl32"
#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLW

// Styles.
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

// Messages.
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

// TCITEM.mask.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

// TCITEM.dwState.
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

// TCHITTESTINFO.flags.
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Notifications.
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMW;
using LPTCITEMW = TCITEMW*;
using LPTCITEMA = TCITEMA*;
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16 && offsetof(TCITEMW, lParam) == 32);

struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};

#pragma pack(push, 1)
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

// The TabCtrl_ helpers, as functions so that a result may be ignored.
inline int TabCtrl_GetItemCount(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)); }
inline BOOL TabCtrl_GetItem(HWND tab, int i, TCITEMW* item) {
  return static_cast<BOOL>(SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_SetItem(HWND tab, int i, const TCITEMW* item) {
  return static_cast<BOOL>(SendMessageW(tab, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline int TabCtrl_InsertItem(HWND tab, int i, const TCITEMW* item) {
  return static_cast<int>(SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_DeleteItem(HWND tab, int i) {
  return static_cast<BOOL>(SendMessageW(tab, TCM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
inline BOOL TabCtrl_DeleteAllItems(HWND tab) { return static_cast<BOOL>(SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0)); }
inline BOOL TabCtrl_GetItemRect(HWND tab, int i, RECT* rect) {
  return static_cast<BOOL>(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rect)));
}
inline int TabCtrl_GetCurSel(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)); }
inline int TabCtrl_SetCurSel(HWND tab, int i) {
  return static_cast<int>(SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0));
}
inline int TabCtrl_GetCurFocus(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETCURFOCUS, 0, 0)); }
inline void TabCtrl_SetCurFocus(HWND tab, int i) { SendMessageW(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(i), 0); }
inline int TabCtrl_HitTest(HWND tab, TCHITTESTINFO* info) {
  return static_cast<int>(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline void TabCtrl_AdjustRect(HWND tab, BOOL larger, RECT* rect) {
  SendMessageW(tab, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}
inline int TabCtrl_GetRowCount(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0)); }

namespace mfp::ui {

// Clicks tab `index` as a person would: the parent hears TCN_SELCHANGING
// and, unless it refuses, TCN_SELCHANGE. False when the tab control cannot
// be reached, the index is out of range or the change was refused.
bool ChooseTab(HWND tab, int index);
// The labels of the tabs, in order (UTF-8).
std::vector<std::string> Tabs(HWND tab);

}  // namespace mfp::ui
