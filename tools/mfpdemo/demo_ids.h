// Ids shared by the demo's resource script and its code.
#pragma once

// Resource ids for the main menu, the accelerator table, the dialog templates and the string
// table. The resource script must use the same numbers.
#define IDM_MAIN 100
#define IDA_MAIN 101
#define IDD_CONTROLS 200
#define IDD_LISTS 210
#define IDD_PAGE_GENERAL 220
#define IDD_PAGE_NETWORK 221
#define IDS_READY 1
#define IDS_ABOUT 2

// Menu command ids, which OnCommand dispatches on.
#define IDM_CONTROLS 301
#define IDM_LISTS 302
#define IDM_SETTINGS 303
#define IDM_OPEN 304
#define IDM_FONT 305
#define IDM_EXIT 306
#define IDM_ABOUT 307

// Control ids inside the dialog templates. IDC_NAME is used in both the controls dialog and the
// General page.
#define IDC_NAME 1001
#define IDC_CHECK 1002
#define IDC_RADIO_A 1003
#define IDC_RADIO_B 1004
#define IDC_PAPER 1005
#define IDC_LIST 1006
#define IDC_SCROLL 1007
#define IDC_COPIES 1008
#define IDC_SPIN 1009
#define IDC_TREE 1010
#define IDC_ROWS 1011
#define IDC_PROGRESS 1012
#define IDC_DHCP 1013
#define IDC_FIXED 1014
#define IDC_ADDRESS 1015
#define IDC_STATUS 1016
#define IDC_NOTE 1017
