// Ids shared by the tab tests' resource script and the tests.
#pragma once

#define IDD_HOST 100
#define IDD_PAGE 200

#define IDC_VALUE 2001
