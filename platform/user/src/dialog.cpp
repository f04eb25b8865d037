// Dialog windows: building a dialog and its controls from a template in a
// resource module, and the dialog window procedure (DefDlgProc).
#include <algorithm>
#include <cstring>

#include "items.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// Maps template class ordinals to class names; any other ordinal gives nullptr, which makes
// CreateItems fail the whole dialog.
const char16_t* PredefinedClass(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
  }
}

// *owned tells the caller whether the font must be deleted later; a zero point size uses the stock
// GUI font without ownership.
HFONT TemplateFont(const DlgTemplateInfo& t, bool* owned) {
  *owned = false;
  if (!t.pointSize) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  // Converts points to pixels at 96 per inch, negative to request character height: 9 points gives
  // -MulDiv(9, 96, 72) = -12.
  lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
  lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
  lf.lfItalic = t.italic;
  lf.lfCharSet = t.charset;
  // The face name is cut to LF_FACESIZE - 1 characters, so the zeroed last slot stays its
  // terminator.
  for (std::size_t i = 0; i < t.typeface.text.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = t.typeface.text[i];
  HFONT font = CreateFontIndirectW(&lf);
  *owned = font != nullptr;
  // If creation fails, the stock GUI font stands in and *owned stays false.
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Dialog base units of a font: the average width of the Latin letters and
// the character height.
void BaseUnits(HFONT font, int* x, int* y) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  SIZE size{0, 0};
  TEXTMETRICW tm{};
  const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The 52 letters span twice the alphabet, so size.cx / 26 is twice the average width and (n + 1)
  // / 2 rounds it: cx 338 gives 13, then 7.
  if (GetTextExtentPoint32W(dc, letters, 52, &size) && GetTextMetricsW(dc, &tm)) {
    *x = (size.cx / 26 + 1) / 2;
    *y = tm.tmHeight;
  }
  DeleteDC(dc);
  // If measuring fails, the caller's starting values stand, and non-positive ones fall back to 6
  // by 13.
  if (*x <= 0) *x = 6;
  if (*y <= 0) *y = 13;
}

// Pictures named by a static control's template text.
void LoadStaticImage(HWND control, HINSTANCE instance, const DlgItemInfo& item) {
  const DWORD type = item.style & SS_TYPEMASK;
  if (type != SS_ICON && type != SS_BITMAP) return;
  // The image is named by the template text's ordinal if it has one, else by its string; an empty
  // string names nothing.
  LPCWSTR name = item.text.ordinal ? MAKEINTRESOURCEW(item.text.ordinal) : item.text.text.c_str();
  if (!item.text.ordinal && item.text.text.empty()) return;
  if (type == SS_ICON) {
    // The image comes from the dialog's own module and is handed to the control through
    // kMsgAdoptImage with its image type.
    if (HICON icon = LoadIconW(instance, name))
      SendMessageW(control, kMsgAdoptImage, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  } else if (HBITMAP bitmap = LoadBitmapW(instance, name)) {
    SendMessageW(control, kMsgAdoptImage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  }
}

// Positions and sizes are dialog units: x and width scale by bx/4, y and height by by/8; with bx
// 6, x 40 becomes MulDiv(40, 6, 4) = 60 pixels.
bool CreateItems(HWND dialog, HINSTANCE instance, const DlgTemplateInfo& t, HFONT font, int bx, int by) {
  for (const DlgItemInfo& item : t.items) {
    std::u16string cls = item.windowClass.text;
    if (item.windowClass.ordinal) {
      const char16_t* name = PredefinedClass(item.windowClass.ordinal);
      if (!name) return false;
      cls = name;
    }
    // A text given as an ordinal names an image, not a caption, so the control starts with empty
    // text.
    const std::u16string text = item.text.ordinal ? std::u16string() : item.text.text;
    // Dialog controls do not tell their dialog of their creation and destruction.
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), text.c_str(), item.style | WS_CHILD,
                                   MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8), MulDiv(item.cx, bx, 4),
                                   MulDiv(item.cy, by, 8), dialog,
                                   reinterpret_cast<HMENU>(static_cast<LONG_PTR>(item.id)), instance, nullptr);
    if (!control) {
      // With DS_NOFAILCREATE a control that cannot be created is skipped; otherwise the whole
      // dialog fails.
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    // Every control gets the dialog font, without redrawing.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The class name is compared against exactly these two spellings.
    if (cls == u"Static" || cls == u"STATIC") LoadStaticImage(control, instance, item);
    // A default push button records its id as the dialog's default; if several exist, the last one
    // wins.
    if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && EqualNoCase(cls, u"Button"))
      if (Window* d = WindowOf(dialog)) d->defId = item.id;
  }
  return true;
}

LRESULT DefaultDialogHandling(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      // The brush comes from WM_CTLCOLORDLG so the dialog procedure can choose it; a null answer
      // falls back to the button face brush.
      auto brush = reinterpret_cast<HBRUSH>(Send(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd), true));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      const RECT r = ClientRect(w);
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case WM_CLOSE: {
      // The close box is Cancel, unless the Cancel button is disabled.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // With no Cancel control, WM_COMMAND is still sent, with a null control handle.
      Send(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel), true);
      return 0;
    }
    case DM_GETDEFID:
      // The id is in the low word and DC_HASDEFID in the high word; 0 means no default is set.
      if (w->defId) return MAKELONG(static_cast<WORD>(w->defId), DC_HASDEFID);
      return 0;
    // The old button is demoted only if it is drawn as the default, and the new one is promoted
    // only if it is a plain push button.
    case DM_SETDEFID: {
      const int old = w->defId;
      w->defId = static_cast<int>(wp);
      if (HWND oldButton = old ? GetDlgItem(hwnd, old) : nullptr)
        if ((WindowOf(oldButton)->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          SendMessageW(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (HWND newButton = GetDlgItem(hwnd, static_cast<int>(wp)))
        if ((WindowOf(newButton)->style & BS_TYPEMASK) == BS_PUSHBUTTON)
          SendMessageW(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero LOWORD(lp) means wp is the control itself; otherwise wp picks the direction
      // through the tab order from the focus.
      HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, GetFocus(), wp ? TRUE : FALSE);
      if (target) {
        SetFocus(target);
        // Controls that report DLGC_HASSETSEL get all their text selected on arrival.
        if (Send(target, WM_GETDLGCODE, 0, 0, true) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case WM_SETFOCUS: {
      // Focus returns to the last focused control while it is still a child; otherwise it goes to
      // the first tab stop.
      HWND target = w->lastFocus && IsChild(hwnd, w->lastFocus) ? w->lastFocus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // The font is deleted only if the dialog created it, and the fields are cleared so a repeated
    // message deletes nothing.
    case WM_NCDESTROY:
      if (w->ownsFont && w->font) DeleteObject(w->font);
      w->font = nullptr;
      w->ownsFont = false;
      return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// For these messages a handling dialog procedure's return value is the answer itself, not
// DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
    case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG: return true;
    default: return false;
  }
}

}  // namespace

// Offers each message to the dialog procedure first; what it leaves (FALSE)
// gets the dialog's default handling. A handled message answers the value
// the procedure stored in DWLP_MSGRESULT, except the few whose answer is the
// procedure's own return value.
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->isDialog = true;
  if (w->dlgProc) {
    // Cleared first so a handled message that stores no result answers 0.
    w->msgResult = 0;
    const LRESULT r = CallProc(reinterpret_cast<WNDPROC>(w->dlgProc), w->dlgUnicode, hwnd, msg, wp, lp, true);
    // Fetched again because the dialog procedure may have destroyed the window.
    w = WindowOf(hwnd);
    if (r) {
      if (ReturnsDirectly(msg) || !w) return r;
      return w->msgResult;
    }
    // When an unhandled message destroyed the window, there is nothing left for default handling.
    if (!w) return 0;
  }
  return DefaultDialogHandling(hwnd, msg, wp, lp);
}

HWND CreateDialogFromResource(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param,
                              bool unicode) {
  HRSRC res = FindResourceW(instance, name, RT_DIALOG);
  if (!res) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const void* data = LockResource(LoadResource(instance, res));
  if (!data) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The resource's size bounds the template parsing.
  return CreateDialogFromTemplate(instance, data, SizeofResource(instance, res), owner, proc, param, unicode);
}

// A template passed by pointer has no length, so it is measured: the fixed header and item
// records, then the farthest byte any text reaches. A caption at offset 100 with 10 characters
// reaches 120. Null data, a wrong signature or version, or anything past kMaxTemplateSize gives 0.
std::size_t TemplateExtent(const void* data) {
  if (!data) return 0;
  MFP_DLGHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (std::memcmp(h.signature, MFP_DLG_SIGNATURE, 4) != 0 || h.version != MFP_DLG_VERSION) return 0;
  const std::size_t fixed = sizeof(MFP_DLGHEADER) + std::size_t{h.cItems} * sizeof(MFP_DLGITEM);
  if (fixed > kMaxTemplateSize) return 0;
  std::size_t extent = fixed;
  auto reach = [&extent](const MFP_DLGTEXT& t) {
    // Texts of length zero do not extend the span, whatever their offset.
    if (t.length) extent = std::max<std::size_t>(extent, std::size_t{t.offset} + std::size_t{t.length} * 2);
  };
  reach(h.caption);
  reach(h.typeface);
  reach(h.menu);
  reach(h.windowClass);
  const auto* bytes = static_cast<const BYTE*>(data);
  for (WORD i = 0; i < h.cItems; ++i) {
    MFP_DLGITEM item;
    std::memcpy(&item, bytes + sizeof(MFP_DLGHEADER) + std::size_t{i} * sizeof(MFP_DLGITEM), sizeof item);
    reach(item.windowClass);
    reach(item.text);
  }
  return extent <= kMaxTemplateSize ? extent : 0;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const void* data, std::size_t size, HWND owner, DLGPROC proc,
                              LPARAM param, bool unicode, bool asChild) {
  DlgTemplateInfo t;
  if (!data || !ParseDialogTemplate(data, size, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  bool ownsFont = false;
  HFONT font = TemplateFont(t, &ownsFont);
  int bx = 6, by = 13;
  BaseUnits(font, &bx, &by);

  LPCWSTR cls = WC_DIALOG;
  std::u16string clsName = t.windowClass.text;
  if (t.windowClass.ordinal) cls = MAKEINTRESOURCEW(t.windowClass.ordinal);
  else if (!clsName.empty()) cls = clsName.c_str();
  // WS_VISIBLE is held back so the dialog is shown only after its controls exist and WM_INITDIALOG
  // has run.
  DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD exStyle = t.exStyle;
  int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
  // Embedded as a child, the dialog loses its frame and popup styles, becomes a control parent and
  // sits at the parent's origin.
  if (asChild) {
    style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_DISABLED |
                                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER | DS_ABSALIGN | DS_SYSMODAL);
    style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    exStyle = (exStyle & ~static_cast<DWORD>(WS_EX_DLGMODALFRAME)) | WS_EX_CONTROLPARENT;
    x = y = 0;
  }
  const int cx = MulDiv(t.cx, bx, 4), cy = MulDiv(t.cy, by, 8);
  // An owned top-level dialog without DS_ABSALIGN is placed relative to its owner's client area,
  // converted here to screen coordinates.
  if (!(style & WS_CHILD) && owner && !(t.style & DS_ABSALIGN)) {
    POINT o{x, y};
    ClientToScreen(owner, &o);
    x = o.x;
    y = o.y;
  }
  HWND dialog = CreateWindowExW(exStyle, cls, t.caption.text.c_str(), style, x, y, cx, cy, owner, nullptr,
                                instance, nullptr);
  if (!dialog) {
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  // The dialog state is set only after CreateWindowExW returns, so messages sent during creation
  // never reach the dialog procedure.
  Window* w = WindowOf(dialog);
  w->isDialog = true;
  w->font = font;
  w->ownsFont = ownsFont;
  w->baseX = bx;
  w->baseY = by;
  w->dlgProc = proc;
  w->dlgUnicode = unicode;
  // Only a font named by the template is sent; this message may destroy the window, hence the
  // check that follows.
  if (t.pointSize) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // After this point the window owns the font, and WM_NCDESTROY frees it on the failure path too.
  if (!WindowOf(dialog) || !CreateItems(dialog, instance, t, font, bx, by)) {
    if (WindowOf(dialog)) DestroyWindow(dialog);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The first tab stop goes along in wparam; a nonzero answer asks for focus to be put on it.
  const LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may destroy the dialog during WM_INITDIALOG.
  if (!WindowOf(dialog)) return nullptr;
  if (focus && first && WindowOf(first) && !asChild) {
    SetFocus(first);
    if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(first, EM_SETSEL, 0, -1);
  }
  if ((t.style & WS_VISIBLE) && !asChild && WindowOf(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  return WindowOf(dialog) ? dialog : nullptr;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DialogWindowProc(hwnd, msg, wp, lp); }

extern "C" LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The ANSI form goes through CallProc with its ANSI flag, around the same dialog procedure.
  return CallProc(DialogWindowProc, true, hwnd, msg, wp, lp, false);
}

extern "C" HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HWND h = CreateDialogFromResource(instance, name, owner, proc, param, true);
  // CollectGarbage runs after each dialog creation, whether it succeeded or failed.
  CollectGarbage();
  return h;
}

extern "C" HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  std::u16string wide;
  LPCWSTR n = reinterpret_cast<LPCWSTR>(name);
  // Integer resource ids pass through as they are; only string names are widened. False records
  // ANSI calling for the dialog procedure.
  if (!IS_INTRESOURCE(name)) {
    wide = Widen(name);
    n = wide.c_str();
  }
  HWND h = CreateDialogFromResource(instance, n, owner, proc, param, false);
  CollectGarbage();
  return h;
}

// Applies the same scaling as the controls: with baseX 6, a left of 10 becomes 15; windows not
// marked as dialogs fail.
extern "C" BOOL MapDialogRect(HWND dialog, RECT* rect) {
  Window* w = WindowOf(dialog);
  if (!w || !w->isDialog || !rect) return FALSE;
  rect->left = MulDiv(rect->left, w->baseX, 4);
  rect->right = MulDiv(rect->right, w->baseX, 4);
  rect->top = MulDiv(rect->top, w->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, w->baseY, 8);
  return TRUE;
}

extern "C" LONG GetDialogBaseUnits(void) {
  // Measured once from the system font and cached, packed as x in the low word and y in the high
  // word.
  static LONG units = [] {
    int x = 6, y = 13;
    BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &x, &y);
    return MAKELONG(x, y);
  }();
  return units;
}

extern "C" HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                           LPARAM param) {
  // The template's size is derived from its contents; a template that cannot be measured fails
  // with ERROR_INVALID_DATA.
  const std::size_t size = TemplateExtent(tmpl);
  if (!size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HWND h = CreateDialogFromTemplate(instance, tmpl, size, owner, proc, param, true);
  CollectGarbage();
  return h;
}

extern "C" HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                           LPARAM param) {
  const std::size_t size = TemplateExtent(tmpl);
  if (!size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The same template path as the wide form; only the dialog procedure's calling convention
  // differs.
  HWND h = CreateDialogFromTemplate(instance, tmpl, size, owner, proc, param, false);
  CollectGarbage();
  return h;
}
