// Resource ids of the CD setup launcher, shared by its resource scripts
// (the program's own module and the English library) and its code.
#pragma once

// Screens (dialog templates).
#define IDD_LANGUAGE 101
#define IDD_MENU 102
#define IDD_OPTIONS 103
#define IDD_FAXKIT 104
#define IDD_PCLKIT 105
#define IDD_NICKIT 106
#define IDD_IFAXKIT 107
#define IDD_HWSPEC 108

// Buttons.
#define IDC_CHINESE 1007
#define IDC_ENGLISH 1008
#define IDC_OPTION 1010
#define IDC_HWSPEC 1011
#define IDC_INSTALL_GDI 1012
#define IDC_INSTALL_ACROBAT 1013
#define IDC_VIEW_4200 1014
#define IDC_VIEW_4200F 1015
#define IDC_BACK 1016
#define IDC_QUIT 1017
#define IDC_FAXKIT 1018
#define IDC_PCLKIT 1019
#define IDC_NICKIT 1020
#define IDC_IFAXKIT 1021
#define IDC_TWAIN 1024
#define IDC_RIMO 1025
#define IDC_PCL_DRIVER 1028
#define IDC_PCL_MANUAL 1029
#define IDC_NIC_MANUAL 1034
#define IDC_IFAX_MANUAL 1035
#define IDC_IFAX_KIT_MANUAL 1036
#define IDC_SPEC_FAXKIT 1037
#define IDC_SPEC_Z4200 1039
#define IDC_SPEC_Z4200F 1040
#define IDC_SPEC_PRINTKIT 1042
#define IDC_SPEC_PNICKIT 1043
#define IDC_SPEC_IFAXKIT 1044
#define IDC_SPEC_FAXMEM 1045
#define IDC_SPEC_COPIERMEM 1046
#define IDC_EXIT 1059

// Icon and cursor.
#define IDI_CDMENU 1002
#define IDC_BUTTON_CURSOR 150

// Backgrounds.
#define IDB_LANGUAGE 500
#define IDB_MENU 558
#define IDB_OPTIONS 564
#define IDB_FAXKIT 608
#define IDB_PCLKIT 618
#define IDB_NICKIT 624
#define IDB_IFAXKIT 634
#define IDB_HWSPEC 598

// Strings: manuals 1 and 3..15, the App Paths key 2, setup programs 16..21.
#define IDS_APP_PATHS 2
#define IDS_ACROBAT_EN 16
#define IDS_ACROBAT_CH 17
#define IDS_GDI_CH 18
#define IDS_GDI_EN 19
#define IDS_PCL_CH 20
#define IDS_PCL_EN 21
// Captions, messages and the titles of the setup programs' windows.
#define IDS_CAPTION 30
#define IDS_NOT_FOUND 31
#define IDS_NO_READER 32
#define IDS_TWAIN_OK 33
#define IDS_TWAIN_FAILED 34
#define IDS_RIMO_OK 35
#define IDS_RIMO_FAILED 36
#define IDS_DRIVER_TITLE_EN 40
#define IDS_DRIVER_TITLE_CH 41
#define IDS_ACROBAT_TITLE_EN 42
#define IDS_ACROBAT_TITLE_CH 43
#define IDS_RIMO_FOLDER 50
#define IDS_RIMO_LINK 51
#define IDS_RIMO_HELP_LINK 52
