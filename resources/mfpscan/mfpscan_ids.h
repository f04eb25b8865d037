// Ids shared by the scanner data source's code and its resource script.
#pragma once

// Main dialog.
#define IDD_SETTING 700
#define IDC_SCAN 701
#define IDC_CLOSE 702
#define IDC_SETUP 703
#define IDC_HELP_BUTTON 704
#define IDC_ABOUT 705
#define IDC_PAPER 706
#define IDC_RESOLUTION 707
#define IDC_BRIGHTNESS 708
#define IDC_SCANTYPE 709

// Port set-up dialog.
#define IDD_DIAGNOSTIC 720
#define IDC_SETUP_OK 721
#define IDC_SETUP_EXIT 722
#define IDC_PORT 723
#define IDC_BAUD 724

// "Initializing" window, about box and "SCANNING" window.
#define IDD_WAITMESS 730
#define IDD_ABOUT 731
#define IDC_DISPLAYNAME 732
#define IDC_NOTICE1 733
#define IDC_NOTICE2 734
#define IDC_NOTICE3 735
#define IDC_VERSION 736
#define IDC_SCANNING_TEXT 737

// Strings beyond the scan link's (scanlink/messages.h).
#define IDS_MANUFACTURER 0
#define IDS_FAMILY 1
#define IDS_PRODUCT 2
#define IDS_VERSIONINFO 3
#define IDS_DISPLAYNAME 6
#define IDS_PRODUCT_LANG 7
#define IDS_DISPLAYNAME_LANG 8
#define IDS_KEY_FIRST 70
#define IDS_RESOLUTION_FIRST 100
#define IDS_BRIGHTNESS_FIRST 103
#define IDS_SCANTYPE_FIRST 106
#define IDS_PORT_FIRST 108
#define IDS_BAUD_FIRST 112
#define IDS_FLATBED_SCANNING 114
#define IDS_ADF_SCANNING 115
#define IDS_VERSION 202
#define IDS_LANGUAGE_MARK 206
#define IDS_NOTICE_FIRST 207

// Failure messages of the requests (followed by the condition code's text).
#define IDS_FAIL_IDENTITY 140
#define IDS_FAIL_USERINTERFACE 141
#define IDS_FAIL_ENABLEDS 142
#define IDS_FAIL_DISABLEDS 143
#define IDS_FAIL_OPENDS 144
#define IDS_FAIL_CLOSEDS 145
#define IDS_FAIL_CAPS 146
#define IDS_FAIL_STATUS 147
#define IDS_FAIL_PENDINGXFERS 148
#define IDS_FAIL_SETUPMEMXFER 149
#define IDS_FAIL_SETUPFILEXFER 150
#define IDS_FAIL_XFERGROUP 151
#define IDS_FAIL_IMAGEINFO 152
#define IDS_FAIL_IMAGELAYOUT 153
#define IDS_FAIL_IMAGEMEMXFER 154
#define IDS_FAIL_IMAGENATIVEXFER 155
#define IDS_FAIL_IMAGEFILEXFER 156

// Texts of the condition codes: IDS_CONDITION_FIRST + code for codes 1..11
// (none for code 8, which reads as an unknown code).
#define IDS_CONDITION_FIRST 160
#define IDS_CONDITION_UNKNOWN 175
