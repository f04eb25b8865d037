// Functions the renderer's modules share.
#pragma once

#include "devdata.h"

// Device settings.
void ApplyTrayRestriction(DEVDATA* pdev);
// Forgets every state value sent to the printer so that the next use resends it.
void ResetGraphicsCache(DEVDATA* pdev);

// Output: sends what waits in the device's output buffer to the spooler.
BOOL FlushOutput(DEVDATA* pdev);

// Downloaded fonts: the new device of a reset takes over the old device's
// fonts; a released device removes its own.
void TakeOverFonts(DEVDATA* oldDev, DEVDATA* newDev);
void RemoveDownloadedFonts(DEVDATA* pdev);
