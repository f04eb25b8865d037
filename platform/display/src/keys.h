// Desktop keys as the window system's virtual-key codes.
#pragma once

#include "win/types.h"

namespace mfp::display {

// The virtual-key code of a GDK key value; 0 for keys the window system has
// no code for.
UINT VirtualKeyOf(unsigned keyval);

}  // namespace mfp::display
