// Ids shared by the sample dialogs' script and the tests that drive them.
#pragma once

// Template ids, passed through MAKEINTRESOURCE to DialogBoxParam and CreateDialogParam; the dialog
// test also opens IDB_STRIPES and 999 as templates, and both loads must fail.
#define IDD_CONTROLS 100
#define IDD_DETAILS 200
#define IDD_MORE 300
#define IDD_FIND 400
#define IDD_PICTURE 500

#define IDI_MARK 10
#define IDB_STRIPES 20

// The Controls dialog records each clicked id with std::to_string, so the dialog test's expected
// "1060" and "1" depend on IDC_DETAILS and IDOK keeping their values.
#define IDC_NAME 1001
#define IDC_PASSWORD 1002
#define IDC_READONLY 1003
#define IDC_NUMBER 1004
#define IDC_CHECK 1010
#define IDC_RADIO_A 1011
#define IDC_RADIO_B 1012
#define IDC_RADIO_C 1013
#define IDC_PAPER 1020
#define IDC_CITY 1021
#define IDC_LIST 1030
#define IDC_MULTI 1031
#define IDC_SCROLL 1040
#define IDC_COPIES 1050
#define IDC_SPIN 1051
#define IDC_DETAILS 1060
#define IDC_ICON 1070
#define IDC_LABEL 1071

#define IDC_NOTE 2001
#define IDC_MORE 2002
#define IDC_LEVEL 3001

#define IDC_WHAT 4001
#define IDC_FIND 4002
#define IDC_CLOSE 4003

#define IDC_SWATCH 5001
#define IDC_PANEL 5002
#define IDC_PICTURE 5003
#define IDC_SWATCHES 5004
