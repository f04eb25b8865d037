// The toolbar control ("ToolbarWindow32"): a row of buttons showing
// pictures from image lists (or from bitmaps added with TB_ADDBITMAP), with
// separators, check buttons and groups of them. A click sends WM_COMMAND
// with the button's command id to the parent; with TBSTYLE_TOOLTIPS the
// toolbar keeps a tooltip control and asks its parent for the texts with
// TTN_GETDISPINFO.
#pragma once

#include <cstddef>

#include "user/commctrl_base.h"
#include "user/imagelist.h"

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"
#define TOOLBARCLASSNAMEA "ToolbarWindow32"

// Window styles.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_CUSTOMERASE 0x2000
#define TBSTYLE_TRANSPARENT 0x8000

// Button styles (TBBUTTON.fsStyle).
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10
#define TBSTYLE_NOPREFIX 0x20

// Button states (TBBUTTON.fsState).
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20
#define TBSTATE_ELLIPSES 0x40
#define TBSTATE_MARKED 0x80

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETHOTIMAGELIST (WM_USER + 52)
#define TB_GETHOTIMAGELIST (WM_USER + 53)
#define TB_SETDISABLEDIMAGELIST (WM_USER + 54)
#define TB_GETDISABLEDIMAGELIST (WM_USER + 55)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_INSERTBUTTONW (WM_USER + 67)
#define TB_ADDBUTTONSW (WM_USER + 68)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_SETHOTITEM (WM_USER + 72)

// A button as programs describe it. The reserved bytes pad the record to
// pointer alignment, as on a 64-bit system.
struct TBBUTTON {
  int iBitmap;     // picture index; for a separator its width (0: the default)
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;  // a text pointer, or an index of an added string
};
static_assert(sizeof(TBBUTTON) == 32 && offsetof(TBBUTTON, fsState) == 8 && offsetof(TBBUTTON, dwData) == 16);
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

// TB_ADDBITMAP: a bitmap resource of hInst, or with hInst NULL a bitmap
// handle in nID (the caller keeps it).
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};

extern "C" {
// Creates a toolbar child of `parent` with the buttons given, taking
// `bitmapCount` pictures of dxBitmap x dyBitmap (0: 16 x 15) from bitmap
// `bitmapId` of `bitmapModule` (a bitmap handle when the module is NULL)
// and making buttons dxButton x dyButton (0: the pictures' size plus 7 x 7).
// NULL when the bitmap is missing or too small for the pictures, a size is
// out of range, or the records are of another size than TBBUTTON.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmapCount, HINSTANCE bitmapModule,
                     UINT_PTR bitmapId, LPCTBBUTTON buttons, int buttonCount, int dxButton, int dyButton,
                     int dxBitmap, int dyBitmap, UINT structSize);
}
