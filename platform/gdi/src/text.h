// Text drawing shared by TextOut, ExtTextOut and DrawText.
#pragma once

#include <string>
#include <string_view>

#include "fonts.h"

namespace mfp::gdi {

// The font selected into `hdc`, realized.
bool FontOfDc(HDC hdc, RealFont* out);
// The advance width of `text` in pixels.
int Advance(const RealFont& font, std::u16string_view text);
// Draws `text` at the reference point (x, y) with alignment `align`
// (TA_*), ExtTextOut options and optional per-character advances.
bool DrawString(HDC hdc, int x, int y, UINT align, UINT options, const RECT* rect, std::u16string_view text,
                const INT* dx);
// ANSI text (CP_ACP) as UTF-16; `count` -1 means up to the terminator.
std::u16string Widen(LPCSTR text, int count);

}  // namespace mfp::gdi
