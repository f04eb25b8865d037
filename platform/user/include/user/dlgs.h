// Control ids of the common dialogs' templates. A caller's template for one
// of these dialogs (a font dialog of its own layout, say) uses the same ids.
// Only #define lines, so resource scripts include it too.
#pragma once

#define chx1 0x0410
#define chx2 0x0411
#define psh1 0x0400
#define psh2 0x0401
#define psh3 0x0402
#define psh15 0x040e
#define pshHelp psh15
#define rad1 0x0420
#define rad2 0x0421
#define rad3 0x0422
#define grp1 0x0430
#define grp2 0x0431
#define grp3 0x0432
#define grp4 0x0433
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define stc5 0x0444
#define stc6 0x0445
#define stc7 0x0446
#define stc8 0x0447
#define stc12 0x044b
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define cmb3 0x0472
#define cmb4 0x0473
#define cmb5 0x0474
#define edt1 0x0480
#define edt2 0x0481
#define edt3 0x0482
