/*
 * Prints the dial directory's One Touch, Speed Dial and Group lists, one print job per list. Each
 * public entry point goes through PrintJob, which gets a printer device context from
 * ChoosePrinter, hands it to PrintDocument and deletes it afterwards. PrintDocument copies both
 * tables into a static TablesCopy, measures the page, splits the list's rows into pages with the
 * page planner, and then calls PrintPage for each page between StartDocW and EndDoc. PrintPage
 * creates its own fonts and brushes and deletes them after each page. It draws the shared header
 * and ruled table, then the list's columns and rows, decoded from the copy.
 */
#include "listprint/listprint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/printdc.h"
#include "listprint_ids.h"
#include "listprint/page_plan.h"
#include "setupdata/machine_info.h"
#include "setupdir/codec.h"
#include "setupdir/entry.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "user/commdlg.h"
#include "user/dialog.h"
#include "user/controls.h"
#include "user/messages.h"
#include "user/window.h"
#include "win/codepage.h"
#include "win/memory.h"

namespace {

constexpr LONG kBold = 700;
constexpr int kTitlePoints = 20;
constexpr int kBodyPoints = 12;
constexpr COLORREF kTitleGrey = RGB(192, 192, 192);
constexpr COLORREF kShadeGrey = RGB(224, 224, 224);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The tables as they were when the job began. Decoding may tidy a broken
// record, and printing changes nothing, so it decodes a copy.
struct TablesCopy {
  BYTE oneTouch[kOneTouchTableSize];
  BYTE speedDial[kSpeedDialTableSize];
};

// The measures of the page, in device pixels (MM_TEXT).
struct PageMeasures {
  int dpiX, dpiY, width, height;
  // left and top are half-inch margins (dpi / 2), and tableWidth is the page width less one inch.
  // At 600 dpi and 4800 pixels wide, left is 300, tableWidth is 4200 and right is 4500.
  int left, tableWidth, right, top;
  int titleLine, bodyLine;  // tmHeight + tmInternalLeading of each font
  int rows;                 // table rows with the title row, an even number
  int tableTop;
};

// Both fonts bold, in the face string 184 names when the resource module
// has one (double-byte mode), else Arial; the cell height is `points` at
// the device's horizontal resolution.
HFONT ListFont(int points, int dpiX) {
  LOGFONTA f{};
  // A positive lfHeight asks for a cell height in device units; with integer division, 20 points
  // at 600 dpi gives 20 * 600 / 72 = 166.
  f.lfHeight = points * dpiX / 72;
  f.lfWeight = kBold;
  f.lfCharSet = DEFAULT_CHARSET;
  const char* face = SetupText(IDS_DOUBLE_BYTE);
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", *face ? face : "Arial");
  return CreateFontIndirectA(&f);
}

// Selects the font only to read its metrics and puts the previous font back, so the caller's DC
// keeps its selection.
int LineHeight(HDC dc, HFONT font) {
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  return static_cast<int>(tm.tmHeight + tm.tmInternalLeading);
}

SIZE Extent(HDC dc, const std::string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

void Text(HDC dc, int x, int y, const std::string& text) {
  if (!text.empty()) TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Drops one byte at a time from the end until the extent fits or nothing is left. When anything
// was dropped, it removes two more bytes (or all, if fewer remain) and appends "...". For example,
// "ABCDEFG" that fits only as "ABCDE" becomes "ABC...". A text too wide for even one byte becomes
// "...".
std::string Fitted(HDC dc, const std::string& text, int width) {
  std::string fitted = text;
  while (!fitted.empty() && Extent(dc, fitted).cx > width) fitted.pop_back();
  if (fitted.size() == text.size()) return fitted;
  fitted.erase(fitted.size() >= 2 ? fitted.size() - 2 : 0);
  return fitted + "...";
}

PageMeasures Measure(HDC dc) {
  PageMeasures m{};
  m.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  m.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  m.width = GetDeviceCaps(dc, HORZRES);
  m.height = GetDeviceCaps(dc, VERTRES);
  m.left = m.dpiX / 2;
  m.tableWidth = m.width - m.dpiX;
  m.right = m.left + m.tableWidth;
  m.top = m.dpiY / 2;
  // These fonts exist only to measure the line heights; PrintPage creates its own for drawing.
  const HFONT title = ListFont(kTitlePoints, m.dpiX);
  const HFONT body = ListFont(kBodyPoints, m.dpiX);
  m.titleLine = LineHeight(dc, title);
  m.bodyLine = LineHeight(dc, body);
  DeleteObject(title);
  DeleteObject(body);
  m.rows = TableRows(m.height, m.dpiY, m.titleLine, m.bodyLine);
  // The table starts below the title line and the two body lines that hold the machine's name and
  // telephone number.
  m.tableTop = m.top + m.titleLine + 2 * m.bodyLine;
  return m;
}

LPCSTR SpeedLabel(BYTE speed) {
  // The speed value is an offset into consecutive string ids; any value above kSpeed33600 prints
  // no label.
  return speed <= kSpeed33600 ? SetupText(IDS_SPEED_9600 + speed) : "";
}

// Methods 0..3 map onto consecutive string ids from IDS_ENCODE_MH; any other value prints nothing.
LPCSTR EncodeLabel(BYTE method) { return method <= 3 ? SetupText(IDS_ENCODE_MH + method) : ""; }

std::string Number(int recordNumber) {
  char text[16];
  // Pads to two digits: 7 gives "07", while 100 stays "100".
  std::snprintf(text, sizeof text, "%02d", recordNumber);
  return text;
}

std::string BatchTime(const DialEntry& e) {
  // Both texts must be non-empty. atoi re-pads them, so "9" and "5" print as "09:05".
  if (!e.batchHour[0] || !e.batchMinute[0]) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", std::atoi(e.batchHour), std::atoi(e.batchMinute));
  return text;
}

// The columns of the One Touch and Speed Dial lists.
struct EntryColumns {
  int x1, x2, x3, x4, x5, x6;  // x6: One Touch only
  int nameWidth, addressWidth, subWidth;
};

// The number, sub/encode, batch time and speed columns are as wide as their titles in the DC's
// current font, so the body font must already be selected. The rest is split so the name and SID
// columns each get 20/70 and the address column gets what remains.
EntryColumns EntryColumnsFor(HDC dc, const PageMeasures& m, bool oneTouch) {
  const int w0 = Extent(dc, SetupText(oneTouch ? IDS_PRINT_OT_NUMBER : IDS_PRINT_SD_NUMBER)).cx;
  const int wS = Extent(dc, SetupText(IDS_COLUMN_SUB_OR_ENCODE)).cx;
  const int wB = Extent(dc, SetupText(IDS_COLUMN_BATCH_TIME)).cx;
  const int wP = Extent(dc, SetupText(IDS_COLUMN_SPEED)).cx;
  // The batch time's width is kept free in both lists.
  const int rest = m.tableWidth - w0 - wS - wB - wP;
  EntryColumns c{};
  // With rest 3500, each name-width column is 1000 and the address column is 3500 - 2000 = 1500.
  c.nameWidth = rest * 20 / 70;
  c.addressWidth = rest - 2 * c.nameWidth;
  c.subWidth = wS;
  c.x1 = m.left + w0;
  c.x2 = c.x1 + c.nameWidth;
  c.x3 = c.x2 + c.addressWidth;
  c.x4 = c.x3 + wS;
  c.x5 = c.x4 + c.nameWidth;
  c.x6 = c.x5 + wB;
  return c;
}

void DrawEntryTitles(HDC dc, const PageMeasures& m, const EntryColumns& c, bool oneTouch) {
  const int y = m.tableTop;
  Text(dc, m.left, y, SetupText(oneTouch ? IDS_PRINT_OT_NUMBER : IDS_PRINT_SD_NUMBER));
  Text(dc, c.x1 + 2, y, SetupText(IDS_COLUMN_NAME));
  Text(dc, c.x2 + 2, y, SetupText(IDS_COLUMN_ADDRESS));
  Text(dc, c.x3, y, SetupText(IDS_COLUMN_SUB_OR_ENCODE));
  Text(dc, c.x4 + 2, y, SetupText(IDS_COLUMN_SID));
  if (oneTouch) Text(dc, c.x5, y, SetupText(IDS_COLUMN_BATCH_TIME));
  Text(dc, oneTouch ? c.x6 : c.x5, y, SetupText(IDS_COLUMN_SPEED));
}

// Every row shows its number; what follows depends on the decoded record, tested in this order. A
// One Touch program dial shows only its label. An unregistered record shows nothing more. A
// combination entry hides its name and everything after the phone. A One Touch Group shows only
// its name. An e-mail entry shows its address and its encode method in the sub column.
void DrawEntryRow(HDC dc, const PageMeasures& m, const EntryColumns& c, bool oneTouch, TablesCopy* tables,
                  int index, int y) {
  Text(dc, m.left + 4, y, Number(index + 1));
  DialEntry e;
  if (oneTouch) DecodeOneTouch(&e, tables->oneTouch, index);
  else DecodeSpeedDial(&e, tables->speedDial, index);
  if (oneTouch && e.programDial) {
    Text(dc, c.x1 + 2, y, Fitted(dc, SetupText(IDS_PROGRAM_DIAL), c.nameWidth - 2));
    return;
  }
  if (!e.registered) return;
  if (!e.combination) Text(dc, c.x1 + 2, y, Fitted(dc, e.name, c.nameWidth - 2));
  if (oneTouch && e.type == kTypeGroup) return;
  if (e.kind == kKindEmail) {
    Text(dc, c.x2 + 2, y, Fitted(dc, e.address, c.addressWidth));
    Text(dc, c.x3 + 2, y, EncodeLabel(e.encodeMethod));
    return;
  }
  Text(dc, c.x2 + 2, y, Fitted(dc, e.phone, c.addressWidth));
  if (e.combination) return;
  Text(dc, c.x3 + 2, y, Fitted(dc, e.sub, c.subWidth));
  Text(dc, c.x4 + 2, y, Fitted(dc, e.sid, c.nameWidth));
  if (oneTouch) Text(dc, c.x5 + 2, y, BatchTime(e));
  Text(dc, (oneTouch ? c.x6 : c.x5) + 2, y, SpeedLabel(e.speed));
}

// The columns of the Group list.
struct GroupColumns {
  // quarter divides the table width into four. x1 ends the number column, x2 lies one quarter
  // after it, and x3..x5 sit at fixed quarters from the left edge.
  int w0, quarter, x1, x2, x3, x4, x5;
};

GroupColumns GroupColumnsFor(HDC dc, const PageMeasures& m) {
  GroupColumns c{};
  c.w0 = Extent(dc, SetupText(IDS_PRINT_GROUP_NUMBER)).cx;
  c.quarter = m.tableWidth / 4;
  c.x1 = m.left + c.w0;
  c.x2 = c.x1 + c.quarter;
  c.x3 = m.left + 2 * c.quarter;
  c.x4 = m.left + 3 * c.quarter;
  c.x5 = m.left + 4 * c.quarter;
  return c;
}

void DrawGroupTitles(HDC dc, const PageMeasures& m, const GroupColumns& c) {
  const int y = m.tableTop;
  Text(dc, m.left, y, SetupText(IDS_PRINT_GROUP_NUMBER));
  Text(dc, c.x1 + 2, y, SetupText(IDS_COLUMN_NAME));
  Text(dc, c.x2 + 2, y, SetupText(IDS_PRINT_ITEM_NUMBER));
  Text(dc, c.x3 + 2, y, SetupText(IDS_PRINT_ITEM_NAME));
  Text(dc, c.x4 + 2, y, SetupText(IDS_COLUMN_ADDRESS));
}

// A row with member 0 is the Group's own row. Any other row is a member word: the kMemberOneTouch
// bit chooses the table, and the low byte is the record's number counted from 1.
void DrawGroupRow(HDC dc, const PageMeasures& m, const GroupColumns& c, TablesCopy* tables, const PlanRow& row,
                  int y) {
  if (row.member == 0) {
    Text(dc, m.left + 4, y, Number(row.record + 1));
    DialEntry g;
    DecodeGroup(&g, tables->oneTouch, row.record);
    if (g.registered && g.type == kTypeGroup) Text(dc, c.x1 + 2, y, Fitted(dc, g.name, c.quarter - 2));
    return;
  }
  const bool oneTouch = (row.member & kMemberOneTouch) != 0;
  // A low byte of 0x05 gives index 4, printed as "#5". A low byte of 0 gives index -1 and a label
  // "#0", and nothing is decoded.
  const int index = (row.member & 0xFF) - 1;
  char label[48];
  std::snprintf(label, sizeof label, "%s#%d", SetupText(oneTouch ? IDS_ONE_TOUCH : IDS_SPEED_DIAL), index + 1);
  Text(dc, c.x2 + 2, y, Fitted(dc, label, c.quarter - c.w0 - 2));
  // A member word that names no record of its table shows its number only.
  if (index < 0 || index >= (oneTouch ? kOneTouchRecords : kSpeedDialRecords)) return;
  DialEntry e;
  if (oneTouch) DecodeOneTouch(&e, tables->oneTouch, index);
  else DecodeSpeedDial(&e, tables->speedDial, index);
  Text(dc, c.x3 + 2, y, Fitted(dc, e.name, c.quarter - 2));
  Text(dc, c.x4 + 2, y, Fitted(dc, e.kind == kKindEmail ? e.address : e.phone, c.quarter - 2));
}

// One page: the frame every list shares, then the list's columns and rows.
void PrintPage(HDC dc, const PageMeasures& m, ListView which, TablesCopy* tables, const std::vector<PlanRow>& rows,
               int pageNumber, int pageTotal) {
  StartPage(dc);
  // SaveDC comes after StartPage and RestoreDC before EndPage, so the mode, colour and selection
  // changes here last for this page only.
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  const RECT page{0, 0, m.width, m.height};
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);

  const HFONT titleFont = ListFont(kTitlePoints, m.dpiX);
  const HFONT bodyFont = ListFont(kBodyPoints, m.dpiX);
  const HBRUSH titleBrush = CreateSolidBrush(kTitleGrey);
  const HBRUSH shade = CreateSolidBrush(kShadeGrey);

  // The list's name in a grey box.
  const HGDIOBJ oldFont = SelectObject(dc, titleFont);
  const UINT nameId = which == kListOneTouch ? IDS_ONE_TOUCH : which == kListSpeedDial ? IDS_SPEED_DIAL : IDS_GROUP;
  const std::string listName = SetupText(nameId);
  const SIZE nameSize = Extent(dc, listName);
  const HGDIOBJ oldBrush = SelectObject(dc, titleBrush);
  Rectangle(dc, m.left, m.top, m.left + nameSize.cx, m.top + m.titleLine);
  SelectObject(dc, oldBrush);
  // Centres the name vertically in the grey box, whose height is the title font's line height.
  Text(dc, m.left, m.top + (m.titleLine - nameSize.cy) / 2, listName);

  // The machine, the page count and the date.
  SelectObject(dc, bodyFont);
  Text(dc, m.left, m.top + m.titleLine, std::string(SetupText(IDS_PRINT_NAME)) + g_machineInfo.name);
  Text(dc, m.left, m.top + m.titleLine + m.bodyLine, std::string(SetupText(IDS_PRINT_TEL)) + g_machineInfo.telephone);
  char text[96];
  // The page total is passed before the page number; the string table's format decides how they
  // are shown.
  std::snprintf(text, sizeof text, SetupText(IDS_PRINT_PAGES), pageTotal, pageNumber);
  Text(dc, m.right - Extent(dc, text).cx - 10, m.top, text);
  const WORD today = TodayRegistrationDate();
  // The packed date keeps the day in bits 0..4, the month in bits 5..8 and the years after 2000
  // from bit 9 up; it is printed as month/day/year.
  std::snprintf(text, sizeof text, "%d/%d/%d", (today >> 5) & 0x0F, today & 0x1F, 2000 + (today >> 9));
  Text(dc, m.right - Extent(dc, text).cx - 10, m.top + m.bodyLine, text);

  // The ruled table: every other row shaded from the title row on.
  const int bottom = m.tableTop + m.rows * m.bodyLine;
  // Shades rows 0, 2, 4 and so on, starting with the title row. Each fill is inset one pixel so
  // the ruled lines drawn next stay visible.
  for (int i = 0; i < m.rows; i += 2) {
    const int rowTop = m.tableTop + i * m.bodyLine;
    const RECT r{m.left + 1, rowTop + 1, m.right - 1, rowTop + m.bodyLine - 1};
    FillRect(dc, &r, shade);
  }
  Line(dc, m.left, m.tableTop, m.left, bottom);
  Line(dc, m.right, m.tableTop, m.right, bottom);
  // rows + 1 horizontal rules close every row, including the last.
  for (int i = 0; i <= m.rows; ++i) Line(dc, m.left, m.tableTop + i * m.bodyLine, m.right, m.tableTop + i * m.bodyLine);

  if (which == kListGroup) {
    const GroupColumns c = GroupColumnsFor(dc, m);
    for (const int x : {c.x1, c.x2, c.x3, c.x4, c.x5}) Line(dc, x, m.tableTop, x, bottom);
    DrawGroupTitles(dc, m, c);
    // Entry i goes into table row i + 1 because row 0 is the title row; this is why the plan puts
    // rows - 1 entries on a page.
    for (size_t i = 0; i < rows.size(); ++i)
      DrawGroupRow(dc, m, c, tables, rows[i], m.tableTop + static_cast<int>(i + 1) * m.bodyLine);
  } else {
    const bool oneTouch = which == kListOneTouch;
    const EntryColumns c = EntryColumnsFor(dc, m, oneTouch);
    // Both lists draw x1..x5. Only One Touch adds x6, because the Speed Dial list puts its speed
    // column at x5.
    for (const int x : {c.x1, c.x2, c.x3, c.x4, c.x5}) Line(dc, x, m.tableTop, x, bottom);
    if (oneTouch) Line(dc, c.x6, m.tableTop, c.x6, bottom);
    DrawEntryTitles(dc, m, c, oneTouch);
    for (size_t i = 0; i < rows.size(); ++i)
      DrawEntryRow(dc, m, c, oneTouch, tables, rows[i].record, m.tableTop + static_cast<int>(i + 1) * m.bodyLine);
  }

  SelectObject(dc, oldFont);
  RestoreDC(dc, saved);
  EndPage(dc);
  DeleteObject(titleFont);
  DeleteObject(bodyFont);
  DeleteObject(titleBrush);
  DeleteObject(shade);
}

// One table row per page is taken by the titles, hence rows - 1. For the Group list, each stored
// member value plus one becomes a member word. The word is kept only when it carries a One Touch
// or Speed Dial bit, and at most kGroupMemberLimit members are read per Group.
std::vector<std::vector<PlanRow>> PlanFor(ListView which, const PageMeasures& m, TablesCopy* tables) {
  if (which != kListGroup)
    return PlanEntryPages(which == kListOneTouch ? kOneTouchRecords : kSpeedDialRecords, m.rows - 1);
  std::vector<std::vector<WORD>> groups(kOneTouchRecords);
  for (int i = 0; i < kOneTouchRecords; ++i) {
    DialEntry g;
    DecodeGroup(&g, tables->oneTouch, i);
    if (!g.registered || g.type != kTypeGroup) continue;
    for (int k = 0; k < g.memberCount && k < kGroupMemberLimit; ++k) {
      const WORD word = static_cast<WORD>(g.members[k] + 1);
      if (word & (kMemberOneTouch | kMemberSpeedDial)) groups[i].push_back(word);
    }
  }
  return PlanGroupPages(groups, m.rows - 1);
}

int PrintDocument(HDC dc, ListView which) {
  // The copy is static and shared by every call. It is refilled from the live tables at the start
  // of each document, before any decoding.
  static TablesCopy tables;
  std::memcpy(tables.oneTouch, g_oneTouchTable, sizeof tables.oneTouch);
  std::memcpy(tables.speedDial, g_speedDialTable, sizeof tables.speedDial);
  const PageMeasures m = Measure(dc);
  const std::vector<std::vector<PlanRow>> pages = PlanFor(which, m, &tables);

  // The document's name is ANSI text of the string table.
  const char* name = SetupText(IDS_PRINT_DOCUMENT);
  WCHAR wide[128] = {};
  // At most 127 wide characters are written, so the zeroed last element stays a terminator.
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 127);
  DOCINFOW info{sizeof(DOCINFOW), wide, nullptr, nullptr, 0};
  // Measuring and planning happen before the document starts; when StartDocW fails, no page is
  // drawn and the result is 0.
  if (StartDocW(dc, &info) <= 0) return 0;
  const int total = static_cast<int>(pages.size());
  for (int p = 0; p < total; ++p) PrintPage(dc, m, which, &tables, pages[static_cast<size_t>(p)], p + 1, total);
  EndDoc(dc);
  return total;
}

// The common print dialog as the lists use it; the device context, or null
// when the user cancelled or none came back.
HDC ChoosePrinter(HWND owner) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  // PD_RETURNDC makes the dialog hand back a device context. The device mode and name handles are
  // not used here, so they are freed below.
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_COLLATE | PD_DISABLEPRINTTOFILE;
  pd.nCopies = 1;
  const BOOL chosen = PrintDlgA(&pd);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  // On cancel, any DC the dialog returned is deleted here. On success, the caller owns the DC and
  // must delete it, as PrintJob does.
  if (!chosen) {
    if (pd.hDC) DeleteDC(pd.hDC);
    return nullptr;
  }
  return pd.hDC;
}

int PrintJob(HWND owner, ListView which) {
  const HDC dc = ChoosePrinter(owner);
  if (!dc) return 0;
  const int pages = PrintDocument(dc, which);
  DeleteDC(dc);
  // One finished job counts as 1, whatever its page count.
  return pages > 0 ? 1 : 0;
}

struct PrintChoice {
  bool oneTouch, speedDial, group;
};

// The PrintChoice pointer passed as lParam is kept in DWLP_USER at init and read back on OK. Only
// OK writes the choice, so a cancel leaves the caller's values as they were.
INT_PTR SelectItemsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      for (const int id : {IDC_PRINT_ONE_TOUCH, IDC_PRINT_SPEED_DIAL, IDC_PRINT_GROUP}) CheckDlgButton(dialog, id, BST_CHECKED);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        auto* choice = reinterpret_cast<PrintChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
        choice->oneTouch = IsDlgButtonChecked(dialog, IDC_PRINT_ONE_TOUCH) == BST_CHECKED;
        choice->speedDial = IsDlgButtonChecked(dialog, IDC_PRINT_SPEED_DIAL) == BST_CHECKED;
        choice->group = IsDlgButtonChecked(dialog, IDC_PRINT_GROUP) == BST_CHECKED;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int PrintDirectoryLists(HWND owner) {
  PrintChoice choice{false, false, false};
  // Any result other than 1 returns 0; this covers cancel (0) and a dialog that could not be
  // created (-1).
  if (DialogBoxParamA(LinkResources(), MAKEINTRESOURCEA(IDD_SELECT_PRINT_ITEMS), owner, SelectItemsProc,
                      reinterpret_cast<LPARAM>(&choice)) != 1)
    return 0;
  int printed = 0;
  // The jobs run one after another, and each shows its own print dialog, so cancelling one skips
  // only that list.
  if (choice.oneTouch) printed += PrintEntryList(owner, kEntryListOneTouch);
  if (choice.speedDial) printed += PrintEntryList(owner, kEntryListSpeedDial);
  if (choice.group) printed += PrintGroupList(owner);
  return printed;
}

int PrintEntryList(HWND owner, EntryListKind kind) {
  return PrintJob(owner, kind == kEntryListOneTouch ? kListOneTouch : kListSpeedDial);
}

int PrintGroupList(HWND owner) { return PrintJob(owner, kListGroup); }

int PrintDirectoryList(HWND owner, ListView which) { return PrintJob(owner, which); }

int PrintListOnDC(HDC dc, ListView which) { return PrintDocument(dc, which); }

// The result is never longer than the input, except when fewer than two bytes remain after
// dropping. A one-byte text too wide becomes "...", two bytes longer, which is why the buffer
// needs that room.
void FitText(HDC dc, char* text, int width) {
  const std::string fitted = Fitted(dc, text, width);
  // Copies the terminator too, so the buffer holds a complete text.
  std::memcpy(text, fitted.c_str(), fitted.size() + 1);
}
