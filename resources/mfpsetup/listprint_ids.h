// Ids of the setup utility's directory list printing texts and its
// "Select Print Items" dialog.
#pragma once

#define IDD_SELECT_PRINT_ITEMS 154
#define IDC_PRINT_ONE_TOUCH 1270
#define IDC_PRINT_SPEED_DIAL 1271
#define IDC_PRINT_GROUP 1272

#define IDS_PRINT_NAME 155
#define IDS_PRINT_TEL 157
#define IDS_PRINT_PAGES 159
#define IDS_PRINT_OT_NUMBER 161
#define IDS_PRINT_SD_NUMBER 162
#define IDS_PRINT_GROUP_NUMBER 163
#define IDS_PRINT_ITEM_NUMBER 164
#define IDS_PRINT_ITEM_NAME 165
#define IDS_PRINT_DOCUMENT 166
