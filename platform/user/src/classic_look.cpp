// Drawing helpers shared by the predefined controls.
#include "classic_look.h"

#include <array>

namespace mfp::user {

void DrawLabel(HDC hdc, std::u16string_view text, RECT rect, UINT format, bool disabled) {
  SetBkMode(hdc, TRANSPARENT);
  const auto* chars = reinterpret_cast<LPCWSTR>(text.data());
  const int count = static_cast<int>(text.size());
  if (!disabled) {
    // An enabled label is drawn once, in the DC's current text colour.
    DrawTextW(hdc, chars, count, &rect, format);
    return;
  }
  const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
  DrawTextW(hdc, chars, count, &shifted, format);
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(hdc, chars, count, &rect, format);
  // Only the text colour is restored.
  SetTextColor(hdc, old);
}

RECT LabelRect(HDC hdc, std::u16string_view text, RECT rect, UINT format) {
  RECT calc = rect;
  DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &calc, format | DT_CALCRECT);
  const int w = calc.right - calc.left, h = calc.bottom - calc.top;
  int x = rect.left, y = rect.top;
  // The measured box is aligned inside `rect`: a 40-wide label in a 100-wide rect with DT_CENTER
  // starts 30 pixels in. Vertical placement applies only to single-line formats; otherwise the box
  // stays at the top.
  if (format & DT_CENTER) x = rect.left + (rect.right - rect.left - w) / 2;
  else if (format & DT_RIGHT) x = rect.right - w;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect.top + (rect.bottom - rect.top - h) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect.bottom - h;
  return RECT{x, y, x + w, y + h};
}

HBRUSH DitherBrush() {
  // The brush is built once, on the first call, from the system colours of that moment.
  static HBRUSH brush = [] {
    const COLORREF a = GetSysColor(COLOR_BTNHIGHLIGHT), b = GetSysColor(COLOR_BTNFACE);
    auto pixel = [](COLORREF c) {
      // Packs an opaque 32-bit pixel with alpha, red, green and blue from the high byte to the
      // low.
      return static_cast<DWORD>(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    // Eight by eight, so that any tiling origin keeps the checkerboard.
    std::array<DWORD, 64> bits{};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) bits[static_cast<std::size_t>(y * 8 + x)] = pixel(((x + y) & 1) ? b : a);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, bits.data());
    HBRUSH made = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return made;
  }();
  return brush;
}

}  // namespace mfp::user
