// What the device reports to the engine at creation: device information and
// the colour description of each render mode.
#pragma once

#include "ddi/engine.h"

// Fills `pdi` (at most `cjDevInfo` bytes) for the render mode and creates the
// default palette, which it stores in the record and returns; NULL when the
// palette cannot be created.
HPALETTE FillDevInfo(WORD wRenderMode, ULONG cjDevInfo, DEVINFO* pdi);

// The colour description for a render mode.
const COLORINFO& ColorInfoFor(WORD wRenderMode);
