// Resource ids of the port monitor installer helper, shared by its code and
// its resource script.
#pragma once

#define IDS_WARNING 1002
#define IDS_REMOVED 1009
#define IDS_UNINSTALL_CAPTION 1010
#define IDS_RECONNECT 1011
#define IDS_PORT_TYPE_NAME 1012
#define IDS_PORT_MONITOR_NAME 1014

#define IDD_FILE_IN_USE 105
#define IDC_PRINTER_LIST 1002
#define IDC_IN_USE_MESSAGE 1003
