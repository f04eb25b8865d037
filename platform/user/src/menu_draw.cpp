// Drawing menus: the bar across the top of its window and the open popups,
// both straight onto the top-level window's backing pixels.
#include <algorithm>

#include "gdi/surface.h"
#include "menu_internal.h"

namespace mfp::user {
namespace {

// A bar item is its measured text plus this on each side.
constexpr int kBarPadding = 8;     // left and right of a bar item's text
constexpr int kItemHeight = 18;    // one popup row
constexpr int kSeparatorHeight = 8;
constexpr int kCheckWidth = 20;    // the check-mark column of a popup
constexpr int kArrowWidth = 16;    // the submenu-arrow column
constexpr int kAcceleratorGap = 20;

// A memory DC with the menu font, for measuring.
struct Measure {
  // If no DC can be made, every Width is 0.
  Measure() {
    hdc = CreateCompatibleDC(nullptr);
    if (hdc) SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  }
  ~Measure() {
    if (hdc) DeleteDC(hdc);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  int Width(const std::u16string& text) const {
    SIZE s{0, 0};
    if (hdc && !text.empty()) GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
  }
  HDC hdc = nullptr;
};

// The label and the accelerator text after a tab.
void Split(const std::u16string& text, std::u16string* label, std::u16string* accel) {
  // With no tab, `npos` makes the label the whole text and the accelerator empty.
  const auto tab = text.find(u'\t');
  *label = text.substr(0, tab);
  *accel = tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

int RowHeight(const MenuItem& it) { return (it.type & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight; }

void DrawLabel(HDC hdc, const std::u16string& text, RECT r, UINT format, bool grayed, bool lit = false) {
  if (text.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  // A grayed item keeps the engraved look even while lit.
  if (lit && !grayed) {
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (grayed) {
    // The engraved look of a disabled item: a light copy below right.
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(hdc, GetSysColor(COLOR_MENUTEXT));
  }
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void DrawCheck(HDC hdc, RECT cell, bool radio, bool grayed) {
  const COLORREF color = GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
  HBRUSH brush = CreateSolidBrush(color);
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  if (radio) {
    const RECT dot{cx - 3, cy - 3, cx + 3, cy + 3};
    FillRect(hdc, &dot, brush);
  } else {
    // A tick: three pixels thick, down to the right then up.
    for (int i = 0; i < 7; ++i) {
      const int x = cx - 4 + i;
      // Columns 0 to 2 step down (cy-1, cy, cy+1) and columns 3 to 6 step up (cy, cy-1, cy-2,
      // cy-3), each 3 pixels tall.
      const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
      const RECT px{x, y, x + 1, y + 3};
      FillRect(hdc, &px, brush);
    }
  }
  DeleteObject(brush);
}

void DrawArrow(HDC hdc, RECT cell, bool grayed) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    // Column i runs from cy-3+i to cy+4-i, giving heights 7, 5, 3 and 1: a triangle pointing
    // right.
    const RECT col{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i};
    FillRect(hdc, &col, brush);
  }
  DeleteObject(brush);
}

void DrawPopupAt(Window* top, HMENU menu, POINT screen) {
  Menu* m = MenuOf(menu);
  cairo_surface_t* surface = BackingOf(top);
  if (!m || !surface) return;
  const SIZE size = PopupSize(menu);
  // Screen coordinates are made relative to the top-level window, whose backing the popup is drawn
  // on.
  const POINT at{screen.x - top->rect.left, screen.y - top->rect.top};
  HDC hdc = mfp::gdi::CreateSurfaceDC(surface, at, RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
  if (!hdc) return;
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  // Items are drawn in the popup's own coordinates, from 0,0 to its size.
  RECT all{0, 0, size.cx, size.cy};
  FillRect(hdc, &all, GetSysColorBrush(COLOR_MENU));
  RECT edge = all;
  DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
  // Rows start 2 pixels in, past the raised edge. PopupItemAt and PopupSize (height starts at 4)
  // rely on the same border.
  int y = 2;
  for (const MenuItem& it : m->items) {
    const int h = RowHeight(it);
    if (it.type & MF_SEPARATOR) {
      // A 2-pixel etched line centred in the separator's row.
      RECT line{3, y + h / 2 - 1, size.cx - 3, y + h / 2 + 1};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
    } else {
      const bool grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
      if (it.state & MF_HILITE) {
        RECT band{2, y, size.cx - 2, y + h};
        FillRect(hdc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      if (it.state & MF_CHECKED) DrawCheck(hdc, RECT{2, y, 2 + kCheckWidth, y + h}, (it.type & MFT_RADIOCHECK) != 0, grayed);
      std::u16string label, accel;
      Split(it.text, &label, &accel);
      const bool lit = (it.state & MF_HILITE) != 0;
      DrawLabel(hdc, label, RECT{2 + kCheckWidth, y, size.cx - kArrowWidth, y + h},
                DT_LEFT | DT_VCENTER | DT_SINGLELINE, grayed, lit);
      // The accelerator shares the label's cell but is right-aligned, and DT_NOPREFIX shows any
      // '&' in it literally.
      DrawLabel(hdc, accel, RECT{2 + kCheckWidth, y, size.cx - kArrowWidth, y + h},
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, grayed, lit);
      if (it.sub) DrawArrow(hdc, RECT{size.cx - kArrowWidth, y, size.cx - 2, y + h}, grayed);
    }
    y += h;
  }
  DeleteDC(hdc);
}

}  // namespace

int PopupItemAt(HMENU menu, POINT offset) {
  Menu* m = MenuOf(menu);
  const SIZE size = PopupSize(menu);
  // The 2-pixel border on the left and right belongs to no item.
  if (!m || offset.x < 2 || offset.x >= size.cx - 2) return -1;
  int y = 2;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const int h = RowHeight(m->items[i]);
    // For rows item (18), separator (8), item (18), y 2–19 is item 0, 20–27 is item 1 and 28–45 is
    // item 2, so offset.y 25 gives 1.
    if (offset.y >= y && offset.y < y + h) return static_cast<int>(i);
    y += h;
  }
  return -1;
}

SIZE PopupSize(HMENU menu) {
  Menu* m = MenuOf(menu);
  if (!m) return SIZE{0, 0};
  Measure measure;
  int labels = 0, accels = 0, height = 4;
  for (const MenuItem& it : m->items) {
    height += RowHeight(it);
    if (it.type & MF_SEPARATOR) continue;
    std::u16string label, accel;
    Split(it.text, &label, &accel);
    // Labels are measured without their '&' marks, as they are displayed.
    labels = std::max(labels, measure.Width(DisplayText(label, nullptr)));
    accels = std::max(accels, measure.Width(accel));
  }
  // A widest label of 50 and accelerator of 30 give 4+20+50+20+30+16 = 140. With no accelerator
  // the gap is dropped, and the result never falls below 60.
  const int width = 4 + kCheckWidth + labels + (accels ? kAcceleratorGap + accels : 0) + kArrowWidth;
  return SIZE{std::max(width, 60), height};
}

// The screen rectangle of a bar item.
RECT BarItemRect(Window* top, int position) {
  Menu* bar = top ? MenuOf(top->menu) : nullptr;
  if (!bar) return RECT{0, 0, 0, 0};
  Measure measure;
  int x = 0;
  // Each call measures every item up to `position` again, because the widths are not cached.
  for (int i = 0; i < static_cast<int>(bar->items.size()); ++i) {
    const int w = measure.Width(DisplayText(bar->items[static_cast<std::size_t>(i)].text, nullptr)) + 2 * kBarPadding;
    if (i == position)
      return RECT{top->rect.left + x, top->rect.top, top->rect.left + x + w, top->rect.top + kMenuBarHeight};
    x += w;
  }
  // A position past the last item gives a zero-width rectangle at the bar's right end.
  return RECT{top->rect.left + x, top->rect.top, top->rect.left + x, top->rect.top + kMenuBarHeight};
}

int BarItemAt(Window* top, POINT screen) {
  Menu* bar = top ? MenuOf(top->menu) : nullptr;
  if (!bar) return -1;
  for (int i = 0; i < static_cast<int>(bar->items.size()); ++i) {
    // Each bar item's rectangle is recomputed in turn, and the first one containing the point
    // wins.
    const RECT r = BarItemRect(top, i);
    if (PtInRect(&r, screen)) return i;
  }
  return -1;
}

void PaintMenuBar(Window* top) {
  Menu* bar = top ? MenuOf(top->menu) : nullptr;
  cairo_surface_t* surface = bar ? BackingOf(top) : nullptr;
  if (!surface) return;
  // The bar takes the top kMenuBarHeight rows of the backing, across the full window width.
  const int width = top->rect.right - top->rect.left;
  HDC hdc = mfp::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, width, kMenuBarHeight});
  if (!hdc) return;
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  const RECT strip{0, 0, width, kMenuBarHeight};
  FillRect(hdc, &strip, GetSysColorBrush(COLOR_MENU));
  // A shadow line along the bar's bottom row.
  const RECT line{0, kMenuBarHeight - 1, width, kMenuBarHeight};
  FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  const int open = OpenBarItem(top);
  for (int i = 0; i < static_cast<int>(bar->items.size()); ++i) {
    const MenuItem& it = bar->items[static_cast<std::size_t>(i)];
    RECT r = BarItemRect(top, i);
    OffsetRect(&r, -top->rect.left, -top->rect.top);
    // The text cell stops above the shadow line.
    r.bottom -= 1;
    // The item whose popup is open looks pressed.
    if (i == open) {
      RECT pressed = r;
      DrawEdge(hdc, &pressed, BDR_SUNKENOUTER, BF_RECT);
      // The label is shifted down and right by 1 pixel to look pressed.
      OffsetRect(&r, 1, 1);
    }
    DrawLabel(hdc, it.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, (it.state & (MF_GRAYED | MF_DISABLED)) != 0);
  }
  DeleteDC(hdc);
}

// DrawPopupAt is handed over as the drawing callback for each open popup.
void PaintOpenPopups(Window* top) { PaintOpenPopupsOf(top, DrawPopupAt); }

}  // namespace mfp::user
