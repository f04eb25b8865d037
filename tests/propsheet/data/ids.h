// Ids shared by the property sheet tests' resource script and the tests.
#pragma once

#define IDD_GENERAL 100
#define IDD_PAPER 200
#define IDD_QUALITY 300
#define IDD_PLAIN 400

#define IDS_GENERAL 10
#define IDS_PAPER 11
#define IDS_QUALITY 12
#define IDS_SHEET 13

#define IDC_NAME 1001
#define IDC_COPIES 1002
#define IDC_COLLATE 1003
#define IDC_WIDTH 2001
#define IDC_HEIGHT 2002
#define IDC_DRAFT 3001
#define IDC_FINE 3002
#define IDC_DETAILS 3003
#define IDC_TEXT 4001
