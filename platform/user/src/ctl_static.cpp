// The static control: text, icons, bitmaps, rectangles, frames and
// owner-drawn statics.
#include "classic_look.h"
#include "items.h"
#include "win/image.h"

namespace mfp::user {
namespace {

// Paints a static control by its style type and owns the pictures it shows. Paint draws filled
// rectangles, frames and etched lines with system brushes, and draws icons, bitmaps and text over
// the brush from WM_CTLCOLORSTATIC. Owner-drawn statics are handed to the parent through DrawItem.
// StaticProc stores icons and bitmaps and resizes the control to a new picture unless
// SS_CENTERIMAGE is set. It frees a picture only when kMsgAdoptImage gave the control ownership of
// it, either on replacement or at WM_NCDESTROY.
struct StaticState : ControlState {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  bool ownsIcon = false;    // loaded for it from its dialog template
  bool ownsBitmap = false;
};

DWORD TypeOf(Window* w) { return w->style & SS_TYPEMASK; }

void Paint(Window* w, HDC hdc) {
  StaticState* s = StateOf<StaticState>(w);
  RECT client = ClientRect(w);
  const DWORD type = TypeOf(w);
  // SS_SUNKEN: a one-pixel sunken border around what the static shows,
  // owner-drawn or not.
  if (w->style & SS_SUNKEN) DrawEdge(hdc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (type == SS_OWNERDRAW) {
    DrawItem(w, hdc, ODT_STATIC, 0, ODA_DRAWENTIRE, (w->style & WS_DISABLED) ? ODS_DISABLED : 0, client, 0);
    return;
  }
  HBRUSH background = ControlColor(w, hdc, WM_CTLCOLORSTATIC);
  RECT r = client;
  switch (type) {
    // Rectangles, frames and etched lines return before the background is filled, so only their
    // own strokes are drawn.
    case SS_BLACKRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); return;
    default: break;
  }
  if (background) FillRect(hdc, &r, background);
  if (type == SS_ICON) {
    // The icon is drawn from the corner, stretched to the whole client area.
    if (s->icon) DrawIconEx(hdc, 0, 0, s->icon, r.right, r.bottom, 0, nullptr, DI_NORMAL);
    return;
  }
  if (type == SS_BITMAP) {
    if (!s->bitmap) return;
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, s->bitmap);
    BITMAP bm{};
    GetObjectW(s->bitmap, sizeof bm, &bm);
    int x = 0, y = 0;
    // A bitmap larger than the control gets negative offsets and is cropped evenly on both sides.
    if (w->style & SS_CENTERIMAGE) {
      x = (r.right - bm.bmWidth) / 2;
      y = (r.bottom - bm.bmHeight) / 2;
    }
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  UINT format = (w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_LEFT) format |= DT_LEFT | DT_WORDBREAK;
  else format |= DT_LEFT | DT_SINGLELINE;
  // SS_CENTERIMAGE centres the text vertically, which needs a single line, so word breaking is
  // dropped.
  if (w->style & SS_CENTERIMAGE) format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  DrawLabel(hdc, w->text, r, format, (w->style & WS_DISABLED) != 0);
}

// An icon or bitmap static takes its picture's size.
void FitTo(Window* w, int width, int height) {
  // A centred picture keeps the control's size. Otherwise only the size changes; position and
  // z-order stay.
  if (w->style & SS_CENTERIMAGE) return;
  SetWindowPos(w->handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  StaticState* s = StateOf<StaticState>(w);
  switch (msg) {
    case STM_SETICON:
    case STM_SETIMAGE:
    // kMsgAdoptImage works like STM_SETIMAGE but makes the control the picture's owner.
    case kMsgAdoptImage: {
      const bool icon = msg == STM_SETICON || wp == IMAGE_ICON;
      HANDLE old = icon ? static_cast<HANDLE>(s->icon) : static_cast<HANDLE>(s->bitmap);
      // STM_SETICON carries the icon in wParam, while the other two messages carry the picture in
      // lParam.
      HANDLE image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wp) : lp);
      // A picture the control loaded from its template was never the
      // caller's: replacing it releases it, and NULL is answered for it.
      const bool adopt = msg == kMsgAdoptImage;
      if (icon) {
        // An owned picture is destroyed here, so its handle is never handed back to the caller.
        if (s->ownsIcon) {
          DestroyIcon(s->icon);
          old = nullptr;
        }
        s->ownsIcon = adopt;
        s->icon = static_cast<HICON>(image);
        // The control is resized only when its type shows icons, so setting an icon on a text
        // static leaves its size alone.
        if (Image* picture = IconOf(s->icon); picture && TypeOf(w) == SS_ICON)
          FitTo(w, picture->width, picture->height);
      } else {
        if (s->ownsBitmap) {
          DeleteObject(s->bitmap);
          old = nullptr;
        }
        s->ownsBitmap = adopt;
        s->bitmap = static_cast<HBITMAP>(image);
        BITMAP bm{};
        // The size comes from the bitmap's header, and nothing is resized when GetObjectW fails or
        // the type is not SS_BITMAP.
        if (GetObjectW(s->bitmap, sizeof bm, &bm) && TypeOf(w) == SS_BITMAP) FitTo(w, bm.bmWidth, bm.bmHeight);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    case STM_GETIMAGE:
      return wp == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->icon) : reinterpret_cast<LRESULT>(s->bitmap);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCDESTROY:
      // Releases only the pictures the control owns and clears the handles, so later messages find
      // nothing to free or draw.
      if (s->ownsIcon) DestroyIcon(s->icon);
      if (s->ownsBitmap) DeleteObject(s->bitmap);
      s->icon = nullptr;
      s->bitmap = nullptr;
      s->ownsIcon = s->ownsBitmap = false;
      return 0;
    case WM_LBUTTONDOWN:
      // Clicks reach the parent only with SS_NOTIFY on an enabled control.
      if ((w->style & SS_NOTIFY) && !(w->style & WS_DISABLED)) NotifyParent(w, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if ((w->style & SS_NOTIFY) && !(w->style & WS_DISABLED)) NotifyParent(w, STN_DBLCLK);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc && WindowOf(hwnd)) Paint(w, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace mfp::user
