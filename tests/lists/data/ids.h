// Identifiers of the list and tree test dialog.
#pragma once

#define IDB_IMAGES 300
#define IDD_LISTS 310
#define IDC_TREE 1000
#define IDC_REPORT 1001
