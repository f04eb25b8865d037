// Property sheets: a dialog with a tab control over a set of pages (each a
// child dialog made from a template), OK, Cancel, Apply and Help buttons.
//
// Pages are made with CreatePropertySheetPage (or listed in the header with
// PSH_PROPSHEETPAGE) and shown by PropertySheet, modal (the call returns
// when the sheet closes) or modeless (PSH_MODELESS: the call returns the
// sheet's window; the owner destroys it once PSM_GETCURRENTPAGEHWND answers
// NULL). A page's dialog is created the first time the page is shown; its
// WM_INITDIALOG carries the sheet's copy of the page's PROPSHEETPAGE record
// (dwSize bytes, so data a program keeps after the record travels along).
//
// The sheet talks to its pages with WM_NOTIFY (PSHNOTIFY); a page answers
// through DWLP_MSGRESULT. Pages talk to the sheet with the PSM_ messages.
//
// Records keep the Windows field order and 64-bit sizes. The sheet shows
// tabs and standard buttons only: no wizard mode, no header bitmaps.
#pragma once

#include <cstddef>
#include <string>

#include "user/commctrl_base.h"
#include "user/messages.h"
#include "user/dialog.h"

struct PSP;
using HPROPSHEETPAGE = PSP*;

struct PROPSHEETPAGEW;
struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT msg, PROPSHEETPAGEW* page);
using LPFNPSPCALLBACKA = UINT (*)(HWND hwnd, UINT msg, PROPSHEETPAGEA* page);
using PFNPROPSHEETCALLBACK = int (*)(HWND sheet, UINT msg, LPARAM lParam);

// PROPSHEETPAGE.dwFlags.
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000

// Page callback messages.
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    LPCDLGTEMPLATEA pResource;
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
};

using PROPSHEETPAGE = PROPSHEETPAGEW;
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPPROPSHEETPAGEA = PROPSHEETPAGEA*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;

// The sizes of the record's versions; dwSize is one of them or larger (a
// program's own data after the record).
#define PROPSHEETPAGEW_V1_SIZE (offsetof(PROPSHEETPAGEW, pcRefParent) + sizeof(UINT*))
#define PROPSHEETPAGEA_V1_SIZE (offsetof(PROPSHEETPAGEA, pcRefParent) + sizeof(UINT*))
#define PROPSHEETPAGEW_V2_SIZE (offsetof(PROPSHEETPAGEW, pszHeaderSubTitle) + sizeof(LPCWSTR))
#define PROPSHEETPAGEW_V3_SIZE (offsetof(PROPSHEETPAGEW, hActCtx) + sizeof(HANDLE))
#define PROPSHEETPAGEW_V4_SIZE sizeof(PROPSHEETPAGEW)
static_assert(PROPSHEETPAGEW_V1_SIZE == 72 && sizeof(PROPSHEETPAGEW) == 104);
static_assert(offsetof(PROPSHEETPAGEW, pszTemplate) == 16 && offsetof(PROPSHEETPAGEW, lParam) == 48);
static_assert(sizeof(PROPSHEETPAGEA) == sizeof(PROPSHEETPAGEW));

// The most pages a sheet holds.
#define MAXPROPPAGES 100

// PROPSHEETHEADER.dwFlags.
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000
#define PSH_NOCONTEXTHELP 0x02000000

// Sheet callback messages.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2  // lParam: the sheet's dialog template, which may be changed
#define PSCB_BUTTONPRESSED 3

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEA ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
};

using PROPSHEETHEADER = PROPSHEETHEADERW;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERA = const PROPSHEETHEADERA*;

#define PROPSHEETHEADERW_V1_SIZE (offsetof(PROPSHEETHEADERW, pfnCallback) + sizeof(PFNPROPSHEETCALLBACK))
#define PROPSHEETHEADERA_V1_SIZE (offsetof(PROPSHEETHEADERA, pfnCallback) + sizeof(PFNPROPSHEETCALLBACK))
#define PROPSHEETHEADERW_V2_SIZE sizeof(PROPSHEETHEADERW)
#define PROPSHEETHEADERA_V2_SIZE sizeof(PROPSHEETHEADERA)
static_assert(PROPSHEETHEADERW_V1_SIZE == 72 && sizeof(PROPSHEETHEADERW) == 96);
static_assert(offsetof(PROPSHEETHEADERW, nPages) == 40 && offsetof(PROPSHEETHEADERW, ppsp) == 56);
static_assert(sizeof(PROPSHEETHEADERA) == sizeof(PROPSHEETHEADERW));

// Notifications to pages (NMHDR.code of a PSHNOTIFY).
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSN_GETOBJECT (PSN_FIRST - 10)
#define PSN_TRANSLATEACCELERATOR (PSN_FIRST - 12)
#define PSN_QUERYINITIALFOCUS (PSN_FIRST - 13)

// PSN_APPLY answers.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// lParam: for PSN_APPLY TRUE when OK was pressed, for PSN_RESET TRUE when
// the close box was.
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_IDTOINDEX (WM_USER + 133)
#define PSM_INDEXTOID (WM_USER + 134)
#define PSM_GETRESULT (WM_USER + 135)
#define PSM_SETTITLE PSM_SETTITLEW

// PSM_PRESSBUTTON buttons.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define PSBTN_MAX 6

// Results of PropertySheet beyond 1 (changes saved) and 0 (none saved).
#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The control ids of the sheet's own windows.
#define IDC_PROPSHEET_TAB 0x3020
#define IDC_PROPSHEET_APPLYNOW 0x3021

// The PropSheet_ helpers, as functions so that a result may be ignored.
inline BOOL PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(page)));
}
inline void PropSheet_RemovePage(HWND sheet, int index, HPROPSHEETPAGE page) {
  SendMessageW(sheet, PSM_REMOVEPAGE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(page));
}
inline BOOL PropSheet_AddPage(HWND sheet, HPROPSHEETPAGE page) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page)));
}
inline void PropSheet_Changed(HWND sheet, HWND page) { SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }
inline void PropSheet_UnChanged(HWND sheet, HWND page) {
  SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}
inline void PropSheet_RestartWindows(HWND sheet) { SendMessageW(sheet, PSM_RESTARTWINDOWS, 0, 0); }
inline void PropSheet_RebootSystem(HWND sheet) { SendMessageW(sheet, PSM_REBOOTSYSTEM, 0, 0); }
inline void PropSheet_CancelToClose(HWND sheet) { PostMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0); }
inline int PropSheet_QuerySiblings(HWND sheet, WPARAM wp, LPARAM lp) {
  return static_cast<int>(SendMessageW(sheet, PSM_QUERYSIBLINGS, wp, lp));
}
inline BOOL PropSheet_Apply(HWND sheet) { return static_cast<BOOL>(SendMessageW(sheet, PSM_APPLY, 0, 0)); }
inline void PropSheet_SetTitle(HWND sheet, DWORD style, LPCWSTR title) {
  SendMessageW(sheet, PSM_SETTITLEW, static_cast<WPARAM>(style), reinterpret_cast<LPARAM>(title));
}
inline void PropSheet_PressButton(HWND sheet, int button) {
  PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}
inline HWND PropSheet_GetTabControl(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
inline BOOL PropSheet_IsDialogMessage(HWND sheet, MSG* msg) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}
inline int PropSheet_HwndToIndex(HWND sheet, HWND page) {
  return static_cast<int>(SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0));
}
inline HWND PropSheet_IndexToHwnd(HWND sheet, int index) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(index), 0));
}
inline HPROPSHEETPAGE PropSheet_IndexToPage(HWND sheet, int index) {
  return reinterpret_cast<HPROPSHEETPAGE>(SendMessageW(sheet, PSM_INDEXTOPAGE, static_cast<WPARAM>(index), 0));
}
inline int PropSheet_PageToIndex(HWND sheet, HPROPSHEETPAGE page) {
  return static_cast<int>(SendMessageW(sheet, PSM_PAGETOINDEX, 0, reinterpret_cast<LPARAM>(page)));
}
inline BOOL PropSheet_SetCurSelByID(HWND sheet, int id) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_SETCURSELID, 0, static_cast<LPARAM>(id)));
}
// `after`: an index (below 0x10000) or the page to insert after; 0 inserts first.
inline BOOL PropSheet_InsertPage(HWND sheet, WPARAM after, HPROPSHEETPAGE page) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_INSERTPAGE, after, reinterpret_cast<LPARAM>(page)));
}
inline int PropSheet_IdToIndex(HWND sheet, int id) {
  return static_cast<int>(SendMessageW(sheet, PSM_IDTOINDEX, 0, static_cast<LPARAM>(id)));
}
inline int PropSheet_IndexToId(HWND sheet, int index) {
  return static_cast<int>(SendMessageW(sheet, PSM_INDEXTOID, static_cast<WPARAM>(index), 0));
}
inline int PropSheet_GetResult(HWND sheet) { return static_cast<int>(SendMessageW(sheet, PSM_GETRESULT, 0, 0)); }

extern "C" {
// Copies the record (dwSize bytes, at least the first version's size) into a
// new page. NULL with ERROR_INVALID_PARAMETER for a bad size or NULL record,
// ERROR_INVALID_DATA for a damaged template given with PSP_DLGINDIRECT.
// With PSP_USECALLBACK the page's callback hears PSPCB_ADDREF now and
// PSPCB_RELEASE when the page is destroyed.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
// Destroys a page that no sheet has taken over.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal: 1 (or ID_PSRESTARTWINDOWS / ID_PSREBOOTSYSTEM) when changes were
// applied, 0 when none were, -1 when the sheet cannot be shown (no pages,
// a page's template missing or damaged, a bad header). Modeless: the
// sheet's window, or -1. The sheet takes over and destroys the pages in
// phpage, even when it fails.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);
}

namespace mfp::ui {

// Selects page `index` of a sheet by clicking its tab: the current page may
// refuse (PSN_KILLACTIVE). True when the page is now selected.
bool SelectPage(HWND sheet, int index);
// The sheet's current page window and its index (-1 none).
HWND CurrentPage(HWND sheet);
int CurrentPageIndex(HWND sheet);

}  // namespace mfp::ui
