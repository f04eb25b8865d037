// Identifiers of the list and tree test dialog.
#pragma once

#define IDB_IMAGES 300
#define IDD_LISTS 310
#define IDC_TREE 1000
#define IDC_REPORT 1001

// Tree: buttons, lines, lines at the root, selection always shown.
#define TEST_TREE_STYLE 0x0027
// Report list: report view, single selection, selection always shown,
// shared image lists.
#define TEST_REPORT_STYLE 0x004D
