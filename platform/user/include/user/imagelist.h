// Image lists: rows of same-sized pictures, each with its own transparency,
// drawn by index. Tree views, list views and toolbars take them.
//
// Pictures are kept at 32 bits per pixel whatever colour depth the list was
// created with; a list made with ILC_MASK keeps a mask per pixel, and a
// picture added from a 32-bit bitmap with an alpha channel keeps its alpha.
// Handles are checked in a table: a destroyed or made-up handle is refused
// with ERROR_INVALID_HANDLE.
#pragma once

#include "user/commctrl_base.h"

MFP_DECLARE_HANDLE(HIMAGELIST);

// ImageList_Create flags.
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

// Drawing styles.
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_FOCUS 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED 0x00000004
#define ILD_BLEND 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020

// Colours with a meaning of their own for image lists.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// ImageList_LoadImage flags (the image type is IMAGE_BITMAP or IMAGE_ICON).
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADTRANSPARENT 0x00000020
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

struct IMAGEINFO {
  HBITMAP hbmImage;  // the list's pictures, one below the other
  HBITMAP hbmMask;   // 1 bit per pixel, 1 where transparent; NULL without ILC_MASK
  int Unused1;
  int Unused2;
  RECT rcImage;      // where the picture lies in hbmImage
};

extern "C" {
// Images of cx x cy pixels (1..2048 each). `initial` and `grow` are
// accepted for the record; storage grows as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Grows with empty (fully transparent) pictures or drops the last ones.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the size of the pictures and removes them all.
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
// The colour behind transparent pixels in ILD_NORMAL drawing; CLR_NONE
// (the default) leaves them transparent. Answers the previous colour.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// Adds the pictures a bitmap holds side by side (its width / cx of them);
// `mask` (1 bit per pixel, 1 = transparent) is used when the list has
// ILC_MASK. Answers the index of the first new picture, -1 on failure. The
// bitmaps stay the caller's; they must not be selected into a DC.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with every pixel of colour `maskColor` transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Replaces picture `index` with the icon (scaled to the list's size), or
// adds it when index is -1. Answers the index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// Removes picture `index`, or every picture when index is -1.
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);

// Draws picture `index` with its top-left corner at (x, y).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// As ImageList_Draw, limited to the first dx x dy pixels (0 = all); `bk` is
// the colour behind transparent pixels (CLR_DEFAULT = the list's, CLR_NONE =
// none) and `fg` the colour ILD_BLEND25/50 blend with (CLR_DEFAULT = the
// highlight colour, CLR_NONE = no blending).
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);

// A bitmap resource cut into pictures `cx` wide (their height is the
// bitmap's). `mask` is the colour that becomes transparent, CLR_DEFAULT for
// the colour of the top-left pixel, CLR_NONE for none. Only IMAGE_BITMAP
// resources are loaded.
HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type,
                                UINT flags);
HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask, UINT type,
                                UINT flags);
HIMAGELIST ImageList_LoadBitmapW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask);
HIMAGELIST ImageList_LoadBitmapA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask);
}

namespace mfp::user {

// Draws picture `index` greyed out, as disabled buttons and items show it:
// its dark pixels as an etched shape (the highlight colour one pixel down and
// right, the shadow colour on top), its light and transparent pixels left
// out.
BOOL DrawImageDisabled(HIMAGELIST list, int index, HDC hdc, int x, int y);

}  // namespace mfp::user
