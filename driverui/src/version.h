// This library's product version as the About page and the About box show it.
#pragma once

#include "win/types.h"

namespace pxlui {

constexpr int VERSION_TEXT_CHARS = 96;

// "Version <product version>" from this library's version resource (the first
// language and code page of its translation list); FALSE, with `text` empty,
// when the library has no readable version resource.
BOOL ProductVersionText(WCHAR (&text)[VERSION_TEXT_CHARS]);

}  // namespace pxlui
