// The machine settings interface of the setup utility: the "Utility
// Setting" property sheet and the machine settings dialogs. Every entry
// works on the stored settings blocks (setuplink/tables.h) with the current
// region code and machine configuration (setupsettings/config.h); nothing
// here talks to the machine.
#pragma once

#include "win/types.h"

// The resource module that holds the pages' and dialogs' templates and
// texts; NULL (the default) is the program's own module. Give the same
// module that SetSetupResources was given.
void SetSettingsUiResources(HINSTANCE module);
HINSTANCE SettingsUiResources();

// The "Utility Setting" property sheet (modal), on its first page, with the
// pages the machine configuration offers. Each page decodes its record when
// it is created and encodes it into the stored blocks when applied.
// Returns 1 when some page applied its changes, 0 when none did, -1 when
// the sheet could not be shown.
INT_PTR ShowUtilitySetting(HWND owner);

// "Total Counter" (main window command "&Total Counter"): the counters of
// the stored block B, read only. Returns IDOK or IDCANCEL, -1 on failure.
INT_PTR ShowTotalCounter(HWND owner);

// "Machine Status" (main window command "C&onfiguration"): rebuilds the
// machine configuration from the stored block C and the option status
// record, and shows it. Returns IDOK, -1 on failure.
INT_PTR ShowMachineStatus(HWND owner);

// The administrator's way in, as the "Network Printer" page's "M&odify"
// button takes it: asks for the administration password and, when it is
// right, opens "Administrator Mode", which writes the administrator's and
// the machine's records into the stored blocks on OK. Returns IDOK when
// "Administrator Mode" was closed with OK, else IDCANCEL (-1 on failure).
INT_PTR ShowAdministratorMode(HWND owner);
