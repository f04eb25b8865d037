// Binary templates kept in resource modules: dialog templates (RT_DIALOG),
// menu templates (RT_MENU) and accelerator tables (RT_ACCELERATOR), with
// bounds-checked parsers that the dialog and menu managers call on what
// LockResource returns. The resource compiler writes the same structs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/types.h"

// ---- Dialog template ------------------------------------------------------
//
//   offset 0    MFP_DLGHEADER (64 bytes)
//   offset 64   MFP_DLGITEM[cItems] (36 bytes each)
//   then        the texts, UTF-16 without terminators, each at an even offset
//
// A text is either absent (length 0, ordinal 0), an ordinal (length 0,
// ordinal != 0: a resource id such as an icon's, or a predefined class
// 0x80..0x85), or `length` UTF-16 units at `offset` from the template start.

#define MFP_DLG_SIGNATURE "DLG1"
#define MFP_DLG_VERSION 1

#pragma pack(push, 1)
struct MFP_DLGTEXT {
  DWORD offset;
  WORD length;
  WORD ordinal;
};
struct MFP_DLGHEADER {
  BYTE signature[4];  // MFP_DLG_SIGNATURE
  WORD version;       // MFP_DLG_VERSION
  WORD cItems;
  DWORD style;
  DWORD exStyle;
  SHORT x;            // position and size in dialog units
  SHORT y;
  SHORT cx;
  SHORT cy;
  WORD pointSize;     // font size in points; 0 with no font
  WORD weight;
  BYTE italic;
  BYTE charset;
  WORD reserved;
  MFP_DLGTEXT caption;
  MFP_DLGTEXT typeface;
  MFP_DLGTEXT menu;
  MFP_DLGTEXT windowClass;
};
struct MFP_DLGITEM {
  LONG id;            // -1 for a control that is never addressed
  DWORD style;
  DWORD exStyle;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  MFP_DLGTEXT windowClass;
  MFP_DLGTEXT text;
};
#pragma pack(pop)

static_assert(sizeof(MFP_DLGTEXT) == 8);
static_assert(sizeof(MFP_DLGHEADER) == 64);
static_assert(offsetof(MFP_DLGHEADER, cItems) == 6 && offsetof(MFP_DLGHEADER, style) == 8);
static_assert(offsetof(MFP_DLGHEADER, x) == 16 && offsetof(MFP_DLGHEADER, pointSize) == 24);
static_assert(offsetof(MFP_DLGHEADER, caption) == 32 && offsetof(MFP_DLGHEADER, windowClass) == 56);
static_assert(sizeof(MFP_DLGITEM) == 36);
static_assert(offsetof(MFP_DLGITEM, x) == 12 && offsetof(MFP_DLGITEM, windowClass) == 20);
static_assert(offsetof(MFP_DLGITEM, text) == 28);

// ---- Menu template (the classic layout) -------------------------------------
//
//   WORD version (0), WORD header offset (0), then items: WORD flags; for an
//   item without MF_POPUP a WORD command id; then the zero-terminated UTF-16
//   text. A popup's items follow it directly; MF_END marks the last item of
//   each level. A separator is flags 0, id 0 and an empty text.

#define MFP_MF_GRAYED 0x0001
#define MFP_MF_DISABLED 0x0002
#define MFP_MF_CHECKED 0x0008
#define MFP_MF_POPUP 0x0010
#define MFP_MF_MENUBARBREAK 0x0020
#define MFP_MF_MENUBREAK 0x0040
#define MFP_MF_END 0x0080
#define MFP_MF_HELP 0x4000

// ---- Accelerator table --------------------------------------------------------

#define MFP_FVIRTKEY 0x01
#define MFP_FNOINVERT 0x02
#define MFP_FSHIFT 0x04
#define MFP_FCONTROL 0x08
#define MFP_FALT 0x10
#define MFP_ACCEL_LAST 0x80  // set on the last entry of a table

#pragma pack(push, 1)
struct MFP_ACCELENTRY {
  WORD fFlags;
  WORD wAnsi;     // key: a character or a virtual-key code (MFP_FVIRTKEY)
  WORD wId;       // command id
  WORD padding;
};
#pragma pack(pop)
static_assert(sizeof(MFP_ACCELENTRY) == 8);

namespace mfp {

// A text or ordinal of a template, decoded.
struct DlgText {
  WORD ordinal = 0;     // non-zero: the text is this ordinal
  std::u16string text;
};

struct DlgItemInfo {
  LONG id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DlgText windowClass;  // predefined class names are given as text ("BUTTON")
  DlgText text;
};

struct DlgTemplateInfo {
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  DlgText caption;
  DlgText typeface;
  DlgText menu;
  DlgText windowClass;
  std::vector<DlgItemInfo> items;
};

// Decodes a dialog template of `size` bytes. Every offset and length is
// checked against `size`; false (and `out` unspecified) for a damaged one.
bool ParseDialogTemplate(const void* data, std::size_t size, DlgTemplateInfo* out);

struct MenuItemInfo {
  WORD flags = 0;       // MFP_MF_* without MFP_MF_POPUP and MFP_MF_END
  WORD id = 0;
  bool popup = false;
  bool separator = false;
  std::u16string text;
  std::vector<MenuItemInfo> items;  // a popup's items
};

// Decodes a menu template; popups nest at most 8 deep.
bool ParseMenuTemplate(const void* data, std::size_t size, std::vector<MenuItemInfo>* out);

// Decodes an accelerator table (entries without the MFP_ACCEL_LAST flag).
bool ParseAcceleratorTable(const void* data, std::size_t size, std::vector<MFP_ACCELENTRY>* out);

}  // namespace mfp
