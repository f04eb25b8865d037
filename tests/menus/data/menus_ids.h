// Ids of the menus tests' sample resources, shared with the resource script.
#pragma once

#define IDM_MAIN 200
#define IDA_MAIN 203
#define IDM_CONTEXT 228
#define IDI_SPLIT 202

#define IDM_OPEN 307
#define IDM_SAVE 308
#define IDM_EXIT 311
#define IDM_CUT 312
#define IDM_COPY 313
#define IDM_PASTE 314
#define IDM_DELETE 315
#define IDM_TOOLBAR 340
#define IDM_BYNAME 341
#define IDM_BYNUMBER 342
#define IDM_HELP 320
#define IDM_PRINT 322
#define IDM_REFRESH 343
#define IDM_CAPS 329
#define IDM_ITEM_DOWN 323
#define IDM_ITEM_UP 324
#define IDM_PROPERTY 326

// Caps Lock's virtual-key code, for the accelerator table.
#define KEY_CAPS 0x14
