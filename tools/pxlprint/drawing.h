// What the print command draws on a printer device context: the built-in
// vector test page and a picture placed on the page.
#pragma once

#include <string>

#include "gdi/gdi.h"
#include "picture.h"

namespace pxlprint {

// Draws the test page on the open page of `hdc`: lines of several widths,
// dashes, caps and joins, Bezier curves, shapes filled with solid, hatch and
// pattern brushes, a drawing clipped by a complex region, and gray ramps as
// fills and as an image. FALSE with `error` naming the part that failed.
bool DrawTestPage(HDC hdc, std::string* error);

// Draws `picture` on the open page, as large as the printable area allows
// with its proportions kept, centred. FALSE with `error` set.
bool DrawPicture(HDC hdc, const Picture& picture, std::string* error);

}  // namespace pxlprint
