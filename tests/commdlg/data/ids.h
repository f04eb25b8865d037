// Ids of the common dialog tests' resource module.
#pragma once

#define IDD_WMFONT 913
#define IDD_SETUP_PRINT 200
#define IDD_OPEN_SMALL 201
