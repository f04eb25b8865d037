// System colours and their brushes.
#include <mutex>

#include "gdi_internal.h"

namespace mfp::gdi {
namespace {

// The classic "Windows Standard" scheme the dialog templates were laid out
// for: grey 3-D faces lit from the top left, navy selection. Every control
// reads its colours from this one table.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(192, 192, 192),  // COLOR_ALTERNATEBTNFACE
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};
constexpr int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);
static_assert(kSysColorCount == COLOR_MENUBAR + 1);

}  // namespace

HBRUSH ResolveBrush(HBRUSH brush) {
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value >= 1 && value <= static_cast<ULONG_PTR>(kSysColorCount)) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" DWORD GetSysColor(int index) {
  return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0;
}

// System colour brushes are stock objects: DeleteObject leaves them alone.
extern "C" HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[kSysColorCount] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < kSysColorCount; ++i) {
      GdiObject* o = NewObject(ObjKind::kBrush);
      o->stock = true;
      o->brush.color = kSysColors[i];
      brushes[i] = reinterpret_cast<HBRUSH>(o);
    }
  });
  return index >= 0 && index < kSysColorCount ? brushes[index] : nullptr;
}
