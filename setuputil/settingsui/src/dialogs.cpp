// The machine settings dialogs opened from the main window.
#include "settingsui/settingsui.h"

INT_PTR ShowTotalCounter(HWND) { return -1; }
INT_PTR ShowMachineStatus(HWND) { return -1; }
INT_PTR ShowAdministratorMode(HWND) { return -1; }
