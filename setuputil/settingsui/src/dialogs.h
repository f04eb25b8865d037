// The machine settings dialogs, as the pages open them. Each edits the
// record it is given in place; the dialogs that can be cancelled put the
// record back as it was on "Cancel" and on the close box.
#pragma once

#include "setupsettings/config.h"
#include "setupsettings/records.h"
#include "win/types.h"

namespace settingsui {

// "Inch/Metric Setting" and "APS Setting" (from "Paper source"), "Tray for
// FAX Receiving " (from "RX Operation"). IDOK or IDCANCEL.
INT_PTR RunInchMetric(HWND owner, PaperSource* paper, const MachineConfiguration& config);
INT_PTR RunApsSetting(HWND owner, PaperSource* paper, const MachineConfiguration& config);
INT_PTR RunFaxTray(HWND owner, RxOperation* rx, const MachineConfiguration& config);
// "Forward Location": IDOK once a destination of the chosen kind is given.
INT_PTR RunForwardLocation(HWND owner, ForwardDestination* forward, const MachineConfiguration& config);

// "Administration Password": IDOK when the number typed equals `password`.
INT_PTR RunAdminPassword(HWND owner, DWORD password);
// "Administrator Mode" on the stored blocks: IDOK when its records were
// written back.
INT_PTR RunAdministratorMode(HWND owner);
// "Section Management" on `admin` (changed in place, no undo of its own).
INT_PTR RunSectionManagement(HWND owner, AdminSetting* admin);

// The trays a configuration has: Tray1 and its option trays.
int UsableTrays(const MachineConfiguration& config);

}  // namespace settingsui
