// Coding of one image line into the current stripe.
#pragma once

#include "win/types.h"

namespace jbigline {

// Clears the line history and the context table and initialises the coder
// and the output step for an image of `height` lines of `lineBytes` bytes.
void StartImage(DWORD lineBytes, DWORD height);

// Codes line `y` of the current image from `line` (g_image.lineBytes bytes):
// starts a stripe when y is a multiple of 128, keeps the line in the history,
// codes its pixels and ends the stripe with SDNORM after its last line.
// Answers false after an internal coding error or a full staging area.
bool EncodeLine(DWORD y, const BYTE* line);

}  // namespace jbigline
