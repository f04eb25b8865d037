// The "Utility Setting" property sheet.
#include "settingsui/settingsui.h"

INT_PTR ShowUtilitySetting(HWND) { return -1; }
