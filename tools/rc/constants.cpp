// Named constants that scripts may use without defining them: window,
// dialog and control styles, the standard dialog button ids and the
// virtual-key codes of accelerators. Values are the window system's.
#include <array>
#include <string_view>

#include "rc.h"

namespace rc {
namespace {

// One entry of the constant table: a name as scripts spell it and the number it stands for. As an
// aggregate of a string_view and an integer it can be built at compile time, so the whole table
// below is constexpr and needs no start-up work.
struct Named {
  // Views string literals, which have static storage, so the view never dangles; comparing it with
  // a std::string in LookupConstant compares characters, not addresses.
  std::string_view name;
  // Signed 64 bits hold every entry without a change of sign: WS_POPUP's 0x80000000 stays the
  // positive 2147483648 and IDC_STATIC stays -1. Both lie in the range from -0x80000000 to
  // 0xFFFFFFFF that EvalDefine keeps values in.
  std::int64_t value;
};

// Some entries are combinations of others and must be kept in step with them when edited:
// WS_CAPTION 0x00C00000 is WS_BORDER 0x00800000 | WS_DLGFRAME 0x00400000, DS_SHELLFONT 0x48 is
// DS_SETFONT 0x40 | DS_FIXEDSYS 0x8, and LBS_STANDARD 0x00A00003 is WS_VSCROLL | WS_BORDER |
// LBS_SORT | LBS_NOTIFY. Several names share a value, such as WS_GROUP and WS_MINIMIZEBOX or
// SBS_TOPALIGN and SBS_LEFTALIGN, which does no harm because lookups go by name only. The element
// type and count are deduced from the initializers, so an entry is added or removed here alone.
constexpr std::array kConstants = {
    // Window styles.
    Named{"WS_OVERLAPPED", 0x00000000}, Named{"WS_POPUP", 0x80000000}, Named{"WS_CHILD", 0x40000000},
    Named{"WS_MINIMIZE", 0x20000000}, Named{"WS_VISIBLE", 0x10000000}, Named{"WS_DISABLED", 0x08000000},
    Named{"WS_CLIPSIBLINGS", 0x04000000}, Named{"WS_CLIPCHILDREN", 0x02000000},
    Named{"WS_MAXIMIZE", 0x01000000}, Named{"WS_CAPTION", 0x00C00000}, Named{"WS_BORDER", 0x00800000},
    Named{"WS_DLGFRAME", 0x00400000}, Named{"WS_VSCROLL", 0x00200000}, Named{"WS_HSCROLL", 0x00100000},
    Named{"WS_SYSMENU", 0x00080000}, Named{"WS_THICKFRAME", 0x00040000}, Named{"WS_GROUP", 0x00020000},
    Named{"WS_TABSTOP", 0x00010000}, Named{"WS_MINIMIZEBOX", 0x00020000}, Named{"WS_MAXIMIZEBOX", 0x00010000},
    // Extended window styles.
    Named{"WS_EX_DLGMODALFRAME", 0x1}, Named{"WS_EX_NOPARENTNOTIFY", 0x4}, Named{"WS_EX_TOPMOST", 0x8},
    Named{"WS_EX_TRANSPARENT", 0x20}, Named{"WS_EX_TOOLWINDOW", 0x80}, Named{"WS_EX_WINDOWEDGE", 0x100},
    Named{"WS_EX_CLIENTEDGE", 0x200}, Named{"WS_EX_CONTEXTHELP", 0x400},
    Named{"WS_EX_CONTROLPARENT", 0x10000}, Named{"WS_EX_STATICEDGE", 0x20000},
    // Dialog styles.
    Named{"DS_ABSALIGN", 0x1}, Named{"DS_SYSMODAL", 0x2}, Named{"DS_3DLOOK", 0x4}, Named{"DS_FIXEDSYS", 0x8},
    Named{"DS_NOFAILCREATE", 0x10}, Named{"DS_LOCALEDIT", 0x20}, Named{"DS_SETFONT", 0x40},
    Named{"DS_MODALFRAME", 0x80}, Named{"DS_NOIDLEMSG", 0x100}, Named{"DS_SETFOREGROUND", 0x200},
    Named{"DS_CONTROL", 0x400}, Named{"DS_CENTER", 0x800}, Named{"DS_CENTERMOUSE", 0x1000},
    Named{"DS_CONTEXTHELP", 0x2000}, Named{"DS_SHELLFONT", 0x48},
    // Button styles.
    Named{"BS_PUSHBUTTON", 0x0}, Named{"BS_DEFPUSHBUTTON", 0x1}, Named{"BS_CHECKBOX", 0x2},
    Named{"BS_AUTOCHECKBOX", 0x3}, Named{"BS_RADIOBUTTON", 0x4}, Named{"BS_3STATE", 0x5},
    Named{"BS_AUTO3STATE", 0x6}, Named{"BS_GROUPBOX", 0x7}, Named{"BS_USERBUTTON", 0x8},
    Named{"BS_AUTORADIOBUTTON", 0x9}, Named{"BS_OWNERDRAW", 0xB}, Named{"BS_LEFTTEXT", 0x20},
    Named{"BS_ICON", 0x40}, Named{"BS_BITMAP", 0x80}, Named{"BS_LEFT", 0x100}, Named{"BS_RIGHT", 0x200},
    Named{"BS_CENTER", 0x300}, Named{"BS_TOP", 0x400}, Named{"BS_BOTTOM", 0x800}, Named{"BS_VCENTER", 0xC00},
    Named{"BS_PUSHLIKE", 0x1000}, Named{"BS_MULTILINE", 0x2000}, Named{"BS_NOTIFY", 0x4000},
    Named{"BS_FLAT", 0x8000},
    // Static styles.
    Named{"SS_LEFT", 0x0}, Named{"SS_CENTER", 0x1}, Named{"SS_RIGHT", 0x2}, Named{"SS_ICON", 0x3},
    Named{"SS_BLACKRECT", 0x4}, Named{"SS_GRAYRECT", 0x5}, Named{"SS_WHITERECT", 0x6},
    Named{"SS_BLACKFRAME", 0x7}, Named{"SS_GRAYFRAME", 0x8}, Named{"SS_WHITEFRAME", 0x9},
    Named{"SS_SIMPLE", 0xB}, Named{"SS_LEFTNOWORDWRAP", 0xC}, Named{"SS_OWNERDRAW", 0xD},
    Named{"SS_BITMAP", 0xE}, Named{"SS_ETCHEDHORZ", 0x10}, Named{"SS_ETCHEDVERT", 0x11},
    Named{"SS_ETCHEDFRAME", 0x12}, Named{"SS_NOPREFIX", 0x80}, Named{"SS_NOTIFY", 0x100},
    Named{"SS_CENTERIMAGE", 0x200}, Named{"SS_SUNKEN", 0x1000},
    // Edit styles.
    Named{"ES_LEFT", 0x0}, Named{"ES_CENTER", 0x1}, Named{"ES_RIGHT", 0x2}, Named{"ES_MULTILINE", 0x4},
    Named{"ES_UPPERCASE", 0x8}, Named{"ES_LOWERCASE", 0x10}, Named{"ES_PASSWORD", 0x20},
    Named{"ES_AUTOVSCROLL", 0x40}, Named{"ES_AUTOHSCROLL", 0x80}, Named{"ES_NOHIDESEL", 0x100},
    Named{"ES_OEMCONVERT", 0x400}, Named{"ES_READONLY", 0x800}, Named{"ES_WANTRETURN", 0x1000},
    Named{"ES_NUMBER", 0x2000},
    // Combo box styles.
    Named{"CBS_SIMPLE", 0x1}, Named{"CBS_DROPDOWN", 0x2}, Named{"CBS_DROPDOWNLIST", 0x3},
    Named{"CBS_OWNERDRAWFIXED", 0x10}, Named{"CBS_OWNERDRAWVARIABLE", 0x20}, Named{"CBS_AUTOHSCROLL", 0x40},
    Named{"CBS_OEMCONVERT", 0x80}, Named{"CBS_SORT", 0x100}, Named{"CBS_HASSTRINGS", 0x200},
    Named{"CBS_NOINTEGRALHEIGHT", 0x400}, Named{"CBS_DISABLENOSCROLL", 0x800},
    // List box styles.
    Named{"LBS_NOTIFY", 0x1}, Named{"LBS_SORT", 0x2}, Named{"LBS_NOREDRAW", 0x4}, Named{"LBS_MULTIPLESEL", 0x8},
    Named{"LBS_OWNERDRAWFIXED", 0x10}, Named{"LBS_OWNERDRAWVARIABLE", 0x20}, Named{"LBS_HASSTRINGS", 0x40},
    Named{"LBS_USETABSTOPS", 0x80}, Named{"LBS_NOINTEGRALHEIGHT", 0x100}, Named{"LBS_MULTICOLUMN", 0x200},
    Named{"LBS_WANTKEYBOARDINPUT", 0x400}, Named{"LBS_EXTENDEDSEL", 0x800},
    Named{"LBS_DISABLENOSCROLL", 0x1000}, Named{"LBS_NODATA", 0x2000}, Named{"LBS_NOSEL", 0x4000},
    Named{"LBS_STANDARD", 0x00A00003},
    // Scroll bar styles.
    Named{"SBS_HORZ", 0x0}, Named{"SBS_VERT", 0x1}, Named{"SBS_TOPALIGN", 0x2}, Named{"SBS_LEFTALIGN", 0x2},
    Named{"SBS_BOTTOMALIGN", 0x4}, Named{"SBS_RIGHTALIGN", 0x4}, Named{"SBS_SIZEBOX", 0x8},
    // Up-down control styles.
    Named{"UDS_WRAP", 0x1}, Named{"UDS_SETBUDDYINT", 0x2}, Named{"UDS_ALIGNRIGHT", 0x4},
    Named{"UDS_ALIGNLEFT", 0x8}, Named{"UDS_AUTOBUDDY", 0x10}, Named{"UDS_ARROWKEYS", 0x20},
    Named{"UDS_HORZ", 0x40}, Named{"UDS_NOTHOUSANDS", 0x80}, Named{"UDS_HOTTRACK", 0x100},
    // Common control styles.
    Named{"CCS_TOP", 0x1}, Named{"CCS_NOMOVEY", 0x2}, Named{"CCS_BOTTOM", 0x3}, Named{"CCS_NORESIZE", 0x4},
    Named{"CCS_NOPARENTALIGN", 0x8}, Named{"CCS_ADJUSTABLE", 0x20}, Named{"CCS_NODIVIDER", 0x40},
    Named{"TVS_HASBUTTONS", 0x1}, Named{"TVS_HASLINES", 0x2}, Named{"TVS_LINESATROOT", 0x4},
    Named{"TVS_EDITLABELS", 0x8}, Named{"TVS_DISABLEDRAGDROP", 0x10}, Named{"TVS_SHOWSELALWAYS", 0x20},
    Named{"TVS_NOTOOLTIPS", 0x80}, Named{"TVS_CHECKBOXES", 0x100}, Named{"TVS_TRACKSELECT", 0x200},
    Named{"TVS_SINGLEEXPAND", 0x400}, Named{"TVS_FULLROWSELECT", 0x1000},
    Named{"LVS_ICON", 0x0}, Named{"LVS_REPORT", 0x1}, Named{"LVS_SMALLICON", 0x2}, Named{"LVS_LIST", 0x3},
    Named{"LVS_SINGLESEL", 0x4}, Named{"LVS_SHOWSELALWAYS", 0x8}, Named{"LVS_SORTASCENDING", 0x10},
    Named{"LVS_SORTDESCENDING", 0x20}, Named{"LVS_SHAREIMAGELISTS", 0x40}, Named{"LVS_NOLABELWRAP", 0x80},
    Named{"LVS_AUTOARRANGE", 0x100}, Named{"LVS_EDITLABELS", 0x200}, Named{"LVS_OWNERDATA", 0x1000},
    Named{"LVS_NOSCROLL", 0x2000}, Named{"LVS_NOCOLUMNHEADER", 0x4000}, Named{"LVS_NOSORTHEADER", 0x8000},
    Named{"TCS_TABS", 0x0}, Named{"TCS_BUTTONS", 0x100}, Named{"TCS_MULTILINE", 0x200},
    Named{"TCS_FIXEDWIDTH", 0x400}, Named{"TCS_FOCUSNEVER", 0x8000},
    Named{"TBSTYLE_TOOLTIPS", 0x100}, Named{"TBSTYLE_WRAPABLE", 0x200}, Named{"TBSTYLE_FLAT", 0x800},
    Named{"SBARS_SIZEGRIP", 0x100}, Named{"PBS_SMOOTH", 0x1}, Named{"PBS_VERTICAL", 0x4},
    Named{"TBS_AUTOTICKS", 0x1}, Named{"TBS_VERT", 0x2}, Named{"TBS_NOTICKS", 0x10},
    // Standard dialog ids.
    Named{"IDOK", 1}, Named{"IDCANCEL", 2}, Named{"IDABORT", 3}, Named{"IDRETRY", 4}, Named{"IDIGNORE", 5},
    Named{"IDYES", 6}, Named{"IDNO", 7}, Named{"IDCLOSE", 8}, Named{"IDHELP", 9}, Named{"IDC_STATIC", -1},
    // Virtual-key codes for accelerators.
    Named{"VK_BACK", 0x08}, Named{"VK_TAB", 0x09}, Named{"VK_RETURN", 0x0D}, Named{"VK_ESCAPE", 0x1B},
    Named{"VK_SPACE", 0x20}, Named{"VK_PRIOR", 0x21}, Named{"VK_NEXT", 0x22}, Named{"VK_END", 0x23},
    Named{"VK_HOME", 0x24}, Named{"VK_LEFT", 0x25}, Named{"VK_UP", 0x26}, Named{"VK_RIGHT", 0x27},
    Named{"VK_DOWN", 0x28}, Named{"VK_INSERT", 0x2D}, Named{"VK_DELETE", 0x2E}, Named{"VK_F1", 0x70},
    Named{"VK_F2", 0x71}, Named{"VK_F3", 0x72}, Named{"VK_F4", 0x73}, Named{"VK_F5", 0x74},
    Named{"VK_F6", 0x75}, Named{"VK_F7", 0x76}, Named{"VK_F8", 0x77}, Named{"VK_F9", 0x78},
    Named{"VK_F10", 0x79}, Named{"VK_F11", 0x7A}, Named{"VK_F12", 0x7B},
    Named{"VK_CAPITAL", 0x14}, Named{"VK_NUMLOCK", 0x90}, Named{"VK_SCROLL", 0x91},
};

}  // namespace

// Resolves a window-system name to its value. EvalPrimary calls it only after the script's own
// #define table misses, so a script that defines a name such as IDOK overrides the value here.
// Returns false for any name not in the table, for example "WS_FOO" or the lower-case "ws_popup".
bool LookupConstant(const std::string& name, std::int64_t* value) {
  // A linear scan of a few hundred entries on each lookup; if one name were listed twice, the
  // first entry would win.
  for (const Named& c : kConstants) {
    // Exact, case-sensitive comparison of the whole name; a prefix such as "WS_" on its own never
    // matches.
    if (c.name == name) {
      *value = c.value;
      // The value is copied out as signed 64 bits; callers that combine it with | or & apply their
      // own 32-bit limit.
      return true;
    }
  }
  // On a miss *value is left untouched, so callers must go by the return value and not by what
  // *value holds.
  return false;
}

}  // namespace rc
