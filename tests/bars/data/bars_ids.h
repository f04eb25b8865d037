// Ids shared by the bar controls' sample script and their tests.
#pragma once

#define IDB_BUTTONS 230
#define IDB_BUTTONS_OFF 240
#define IDB_SMALL 250

#define IDS_TIP_CONNECT 33
#define IDS_TIP_DISCONNECT 34
#define IDS_TIP_OPEN 35

#define IDD_NETWORK 300
#define IDC_ADDRESS 1212
#define IDC_MASK 1213
#define IDC_GATEWAY 1214
#define IDC_METER 1220

#define ID_TOOLBAR 1000
#define ID_STATUS 1021
#define CMD_CONNECT 301
#define CMD_DISCONNECT 302
#define CMD_OPEN 307
#define CMD_SAVE 308
#define CMD_FETCH 332
#define CMD_SEND 333
#define CMD_OPTIONS 325
