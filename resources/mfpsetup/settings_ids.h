// String ids of the machine settings texts in the setup utility's resource
// module (settings.rc), shared with the program's code.
#pragma once

#define IDS_UTILITY_SETTING 24
#define IDS_PAPER_FIRST 69
#define IDS_PAPER_MP_TRAY 85
#define IDS_PAPER_TRAY2 86
#define IDS_PAPER_MULTI_BYPASS 90
#define IDS_ERASE_LEFT 91
#define IDS_RESET_30_SEC 94
#define IDS_RESET_DISABLE 100
#define IDS_LANGUAGE_FIRST 102
#define IDS_SETTING_RANGE 128
#define IDS_RESOLUTION_STD 129
#define IDS_PASSWORD_WRONG 133
#define IDS_ADMIN_PASSWORD_TITLE 134
#define IDS_SECTION_ID 135
#define IDS_ACCESS_NUMBER_RANGE 136
#define IDS_ACCESS_NUMBER_TAKEN 137
#define IDS_INSTALLED 139
#define IDS_NOT_INSTALLED 140
#define IDS_PASSWORD_RANGE 142
#define IDS_TRAYS_2_TO_5 167

// Texts whose numbers this module chooses.
#define IDS_NOT_AN_INTEGER 2200
#define IDS_PAGE_FIRST 2210
#define IDS_MINUTES 2230
#define IDS_VALUE_UNIT 2231
