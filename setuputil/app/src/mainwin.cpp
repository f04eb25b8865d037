// The main window: creation of its parts, the layout, the views and their
// lists, the connection pane, the status bar with its progress bar, the
// splitter and the context menus.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "machinelink/progress.h"
#include "mainwin_ids.h"
#include "settings_ids.h"
#include "setupapp/app.h"
#include "setupdata/machine_info.h"
#include "setupdir/codec.h"
#include "setupdir/edit.h"
#include "setupdir/list_rows.h"
#include "setupdir/texts.h"
#include "setupdoc/setupdoc.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "win/error.h"
#include "win/module.h"

// Starts on the machine view with no row selected (-1). OnCreate resets the state to these same
// values.
AppState g_appState{0, 0, 0, 0, kViewMachine, -1};
MainWindows g_windows{};

namespace {

// Shared by RegisterMainClass and CreateMainWindow; the two must match for the window to be
// created.
constexpr char kClassName[] = "KORDARIMO";
// Background of the connection pane, painted through g_paneBrush and used in WM_CTLCOLORSTATIC.
constexpr COLORREF kPaneColour = RGB(255, 255, 223);
constexpr int kBottomMargin = 24;  // the status bar's room below the panes
// Pixels the splitter keeps from either edge of the client area.
constexpr int kSplitterLimit = 50;
constexpr UINT_PTR kRaiseTimer = 1;  // looks for a second start's request

HINSTANCE g_executable = nullptr;
// Dialogs, menus and bitmaps load from here. SetAppModules falls back to the executable when no
// separate library is given.
HINSTANCE g_resources = nullptr;
HBRUSH g_paneBrush = nullptr;
// Class background made on WM_SYSCOLORCHANGE. It stays null until the first change, so the initial
// system-colour background is never deleted.
HBRUSH g_classBrush = nullptr;

// Callers pass only list views. The same view - 1 also indexes kColumnWidths.
ListView ListOf(int view) { return static_cast<ListView>(view - 1); }

// ---- Toolbar ----------------------------------------------------------------------

struct ToolbarButton {
  // Index of the picture in IDB_TOOLBAR; a negative value marks a separator.
  int image;
  int command;
  UINT tip;
};
// The array order is the toolbar's order, and the separators are the entries with image -1.
constexpr std::array<ToolbarButton, 11> kButtons{{
    {0, IDM_CONNECT, IDS_TIP_CONNECT},
    {1, IDM_DISCONNECT, IDS_TIP_DISCONNECT},
    {-1, 0, 0},
    {6, IDM_UPLOAD, IDS_TIP_UPLOAD},
    {5, IDM_DOWNLOAD, IDS_TIP_DOWNLOAD},
    {-1, 0, 0},
    {2, IDM_OPEN, IDS_OPEN},
    {3, IDM_SAVE, IDS_SAVE},
    {-1, 0, 0},
    {4, IDM_UTILITY_SETTING, IDS_UTILITY_SETTING},
    {-1, 0, 0},
}};

HWND CreateToolbar(HWND parent) {
  std::array<TBBUTTON, kButtons.size()> buttons{};
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const bool separator = kButtons[i].image < 0;
    // Separators draw no picture, so they get bitmap 0.
    buttons[i].iBitmap = separator ? 0 : kButtons[i].image;
    buttons[i].idCommand = kButtons[i].command;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON;
  }
  // The bitmap holds seven pictures, and both buttons and pictures are 55 by 55 pixels.
  HWND toolbar = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, IDC_TOOLBAR, 7, g_resources,
                                 IDB_TOOLBAR, buttons.data(), static_cast<int>(buttons.size()), 55, 55, 55, 55,
                                 sizeof(TBBUTTON));
  if (!toolbar) return nullptr;
  // The disabled faces: their own pictures, in an 8-bit list.
  HBITMAP disabled = LoadBitmapA(g_resources, MAKEINTRESOURCEA(IDB_TOOLBAR_DISABLED));
  if (disabled) {
    // The disabled list is sized like the normal one, seven 55-pixel images. It is kept in
    // g_windows so OnDestroy can destroy it.
    g_windows.disabledButtons = ImageList_Create(55, 55, ILC_COLOR8, 7, 0);
    ImageList_Add(g_windows.disabledButtons, disabled, nullptr);
    // ImageList_Add copies the picture, so the bitmap can be deleted at once.
    DeleteObject(disabled);
    SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(g_windows.disabledButtons));
  }
  return toolbar;
}

// Separators are skipped because their command 0 could otherwise match. An id with no button
// yields an empty tip.
LPCSTR TooltipText(UINT_PTR command) {
  for (const ToolbarButton& button : kButtons)
    if (button.image >= 0 && static_cast<UINT_PTR>(button.command) == command) return SetupText(button.tip);
  return "";
}

// ---- Status bar and progress --------------------------------------------------------

void StatusText(int part, LPCSTR text) {
  // Status bar parts: 0 holds the hint, 1 the step text, 2 the progress bar, and 3 to 5 the key
  // indicators. Nothing happens before the status bar exists.
  if (g_windows.status) SendMessageA(g_windows.status, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

void ShowStepText(LPCSTR text) { StatusText(1, text); }

// Fits the bar inside part 2 with a 1-pixel inset on every side. It runs again after each layout,
// because SB_SETPARTS moves the part.
void PlaceProgress() {
  if (!g_windows.progress) return;
  RECT part{};
  SendMessageA(g_windows.status, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
  MoveWindow(g_windows.progress, part.left + 1, part.top + 1, part.right - part.left - 2, part.bottom - part.top - 2,
             TRUE);
}

// First of the three ProgressView callbacks installed in OnCreate; the context pointer is unused.
// The bar runs from 0 to total and starts at 0.
void ProgressBeginView(void*, DWORD total) {
  if (!g_windows.progress) return;
  PlaceProgress();
  SendMessageA(g_windows.progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
  SendMessageA(g_windows.progress, PBM_SETPOS, 0, 0);
  ShowWindow(g_windows.progress, SW_SHOW);
  UpdateWindow(g_windows.progress);
}

void ProgressDrawView(void*, DWORD running, DWORD) {
  if (!g_windows.progress) return;
  SendMessageA(g_windows.progress, PBM_SETPOS, running, 0);
  // The window procedure is busy with the transfer: only the bar repaints.
  UpdateWindow(g_windows.progress);
}

// Resets to 0 before hiding, so the next transfer starts from an empty bar.
void ProgressEndView(void*) {
  if (!g_windows.progress) return;
  SendMessageA(g_windows.progress, PBM_SETPOS, 0, 0);
  ShowWindow(g_windows.progress, SW_HIDE);
}

// Boxes that the link code asks for without an owner are owned by the main window.
int WindowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner ? owner : g_windows.main, text, caption, type);
}

// ---- Tree ----------------------------------------------------------------------------

HTREEITEM AddTreeItem(HTREEITEM parent, LPCSTR text, int value, int image, int selectedImage) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPSTR>(text);
  // The view number is stored in lParam and read back by TreeItemView.
  insert.item.lParam = value;
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  // Only the machine item shows an expand button.
  insert.item.cChildren = value == kViewMachine ? 1 : 0;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(g_windows.tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Rebuilds the whole tree. The root is labelled with the machine name, and the three view items
// keep their handles in g_windows.views in one-touch, speed-dial, group order.
void FillTree() {
  SendMessageA(g_windows.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  g_windows.root = AddTreeItem(TVI_ROOT, g_machineInfo.name, kViewMachine, kImageMachine, kImageMachineSelected);
  g_windows.views[0] = AddTreeItem(g_windows.root, SetupText(IDS_ONE_TOUCH), kViewOneTouch, kImageOneTouch,
                                   kImageOneTouchSelected);
  g_windows.views[1] = AddTreeItem(g_windows.root, SetupText(IDS_SPEED_DIAL), kViewSpeedDial, kImageSpeedDial,
                                   kImageSpeedDialSelected);
  g_windows.views[2] =
      AddTreeItem(g_windows.root, SetupText(IDS_GROUP), kViewGroup, kImageGroup, kImageGroupSelected);
  SendMessageA(g_windows.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(g_windows.root));
}

// Returns the view stored in the item, or -1 when there is no item or the query fails.
int TreeItemView(HTREEITEM item) {
  if (!item) return -1;
  TVITEMA query{};
  query.mask = TVIF_PARAM | TVIF_HANDLE;
  query.hItem = item;
  if (!SendMessageA(g_windows.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query))) return -1;
  return static_cast<int>(query.lParam);
}

// ---- Lists ------------------------------------------------------------------------------

constexpr int kColumnWidths[3][7] = {
    {50, 100, 140, 100, 80, 80, 80},
    {50, 100, 140, 100, 80, 80, 0},
    {50, 100, 0, 0, 0, 0, 0},
};

// Changes the list's columns from the previous view's set to the new one.
// Every set starts with "NO." and "Name"; the columns after them are
// deleted and the new view's inserted.
void SetColumns(int view) {
  // The same set is already in place.
  if (g_windows.listColumns == view) return;
  LPCSTR titles[8] = {};
  const int count = ListColumns(ListOf(view), titles, 8);
  int present = 0;
  // Counts the existing columns by asking for each one until LVM_GETCOLUMNA fails.
  for (;; ++present) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    if (!SendMessageA(g_windows.list, LVM_GETCOLUMNA, static_cast<WPARAM>(present), reinterpret_cast<LPARAM>(&column)))
      break;
  }
  // On the first fill (listColumns 0) every column comes from the new set. Otherwise the first two
  // are kept. For example, switching from one-touch with 7 columns to group with 2 deletes columns
  // 6 down to 2 and inserts none.
  const int kept = g_windows.listColumns == 0 ? 0 : 2;
  // Columns are deleted from the right so the indices still to be deleted do not shift.
  for (int c = present - 1; c >= kept; --c) SendMessageA(g_windows.list, LVM_DELETECOLUMN, static_cast<WPARAM>(c), 0);
  for (int c = kept; c < count; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_CENTER;
    column.cx = kColumnWidths[view - 1][c];
    column.pszText = const_cast<LPSTR>(titles[c]);
    column.iSubItem = c;
    SendMessageA(g_windows.list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  g_windows.listColumns = view;
}

void SetCell(HWND list, int row, int column, LPCSTR text) {
  LVITEMA cell{};
  cell.iSubItem = column;
  cell.pszText = const_cast<LPSTR>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// Writes one row of the current view. FillList inserts new rows and RedrawRow overwrites existing
// ones. Column 0 carries the number and the image, and lParam keeps the row index.
void WriteRow(int row, bool insert) {
  const int view = g_appState.view;
  ListRow r{};
  FormatListRow(ListOf(view), row, &r);
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = r.number;
  item.iImage = RowImage(view, row);
  item.lParam = row;
  SendMessageA(g_windows.list, insert ? LVM_INSERTITEMA : LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  SetCell(g_windows.list, row, 1, r.name);
  // Group rows have only the number and name columns.
  if (view == kViewGroup) return;
  SetCell(g_windows.list, row, 2, r.address);
  SetCell(g_windows.list, row, 3, r.subOrEncode);
  SetCell(g_windows.list, row, 4, r.sid);
  // One-touch rows put the batch time in column 5 and the speed in column 6. Speed-dial rows have
  // no batch time, so the speed goes in column 5.
  if (view == kViewOneTouch) {
    SetCell(g_windows.list, row, 5, r.batchTime);
    SetCell(g_windows.list, row, 6, r.speed);
  } else {
    SetCell(g_windows.list, row, 5, r.speed);
  }
}

void MenuEnable(HMENU menu, UINT id, bool on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// False on the machine view or with no row selected; otherwise EditOffered decides.
bool EditOfferedHere(int row) {
  if (g_appState.view == kViewMachine || row < 0) return false;
  return EditOffered(ListOf(g_appState.view), row) != 0;
}

bool PasteOfferedHere() {
  return g_appState.view != kViewMachine && PasteOffered(ListOf(g_appState.view)) != 0;
}

// Decodes the row's entry only to read its programDial flag.
bool IsProgramDial(int view, int row) {
  DialEntry entry{};
  DecodeForView(ListOf(view), row, &entry);
  return entry.programDial != 0;
}

// ---- Context menus ---------------------------------------------------------------------

void TrackMenu(UINT menuId, POINT at, void (*prepare)(HMENU)) {
  // Each menu resource is a bar whose first submenu is the popup. TrackPopupMenu returns once the
  // menu closes, and the chosen command then reaches MainProc as WM_COMMAND. Destroying the bar
  // afterwards also destroys the popup.
  HMENU bar = LoadMenuA(g_resources, MAKEINTRESOURCEA(menuId));
  if (!bar) return;
  HMENU popup = GetSubMenu(bar, 0);
  prepare(popup);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, g_windows.main, nullptr);
  DestroyMenu(bar);
}

void PrepareRootMenu(HMENU menu) {
  const bool online = g_appState.connected != 0;
  MenuEnable(menu, IDM_CONNECT, !online);
  MenuEnable(menu, IDM_DISCONNECT, online);
  MenuEnable(menu, IDM_TREE_DOWNLOAD, online);
  MenuEnable(menu, IDM_TREE_UPLOAD, online);
}

void PrepareViewMenu(HMENU menu) {
  const bool online = g_appState.connected != 0;
  MenuEnable(menu, IDM_TREE_DOWNLOAD, online);
  MenuEnable(menu, IDM_TREE_UPLOAD, online);
}

void PrepareRowMenu(HMENU menu) {
  const bool online = g_appState.connected != 0;
  const int row = g_appState.selectedRow;
  MenuEnable(menu, IDM_ITEM_DOWNLOAD, online);
  MenuEnable(menu, IDM_ITEM_UPLOAD, online);
  MenuEnable(menu, IDM_ITEM_PROPERTY, !IsProgramDial(g_appState.view, row));
  const bool edit = EditOfferedHere(row);
  MenuEnable(menu, IDM_CUT, edit);
  MenuEnable(menu, IDM_COPY, edit);
  MenuEnable(menu, IDM_DELETE, edit);
  MenuEnable(menu, IDM_PASTE, PasteOfferedHere());
}

// The point of a context menu: where the mouse is, or (from the keyboard,
// -1/-1) the window's top left.
POINT MenuPoint(HWND hwnd, LPARAM lp) {
  POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (at.x == -1 && at.y == -1) {
    at = POINT{0, 0};
    ClientToScreen(hwnd, &at);
  }
  return at;
}

void TreeContextMenu(LPARAM lp) {
  POINT at = MenuPoint(g_windows.tree, lp);
  TVHITTESTINFO hit{};
  hit.pt = at;
  ScreenToClient(g_windows.tree, &hit.pt);
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(g_windows.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A click on empty space, or a menu opened from the keyboard, falls back to the current
  // selection.
  if (!item) item = reinterpret_cast<HTREEITEM>(SendMessageA(g_windows.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  const int view = TreeItemView(item);
  if (view < 0) return;
  // Selecting the item sends TVN_SELCHANGED, which OnNotify turns into SelectView. The check on
  // the next line avoids switching views a second time.
  SendMessageA(g_windows.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  if (g_appState.view != view) SelectView(view);
  if (view == kViewMachine) TrackMenu(IDM_TREE_ROOT, at, PrepareRootMenu);
  else TrackMenu(IDM_TREE_VIEW, at, PrepareViewMenu);
}

void ListContextMenu(LPARAM lp) {
  POINT at = MenuPoint(g_windows.list, lp);
  LVHITTESTINFO hit{};
  hit.pt = at;
  ScreenToClient(g_windows.list, &hit.pt);
  int row = static_cast<int>(SendMessageA(g_windows.list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The focused row is used when the point hits no row.
  if (row < 0) row = static_cast<int>(SendMessageA(g_windows.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (row < 0) return;
  // PrepareRowMenu reads the row from g_appState.selectedRow, so it must be selected before the
  // menu opens.
  SelectRow(row);
  TrackMenu(IDM_LIST_ROW, at, PrepareRowMenu);
}

// ---- Splitter --------------------------------------------------------------------------

int PaneTop() {
  // The panes start at the toolbar's bottom edge, which equals its height.
  RECT bar{};
  GetWindowRect(g_windows.toolbar, &bar);
  return bar.bottom - bar.top;
}

// With a 400-pixel client, x = 420 becomes 350 and x = 10 becomes 50. On a client narrower than
// 100 pixels, the result is 50.
int ClampSplitter(int x) {
  RECT client{};
  GetClientRect(g_windows.main, &client);
  return std::max(kSplitterLimit, std::min(x, static_cast<int>(client.right) - kSplitterLimit));
}

// Inverts a 2-pixel line on the screen; drawing it again removes it.
void DrawSplitLine(int x) {
  RECT client{};
  GetClientRect(g_windows.main, &client);
  HDC dc = GetDC(g_windows.main);
  // R2_NOTXORPEN with a black pen inverts the pixels under the line.
  const int old = SetROP2(dc, R2_NOTXORPEN);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The line runs from just below the toolbar to the top of the status bar's margin.
  MoveToEx(dc, x, PaneTop() + 2, nullptr);
  LineTo(dc, x, client.bottom - kBottomMargin);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetROP2(dc, old);
  ReleaseDC(g_windows.main, dc);
}

void OnButtonDown(int x) {
  // The splitter only works while data is shown, matching the cursor rule in WM_SETCURSOR.
  if (!g_appState.dataPresent) return;
  // With the mouse captured, moves and the release still arrive here when the pointer leaves the
  // window.
  SetCapture(g_windows.main);
  g_windows.splitting = true;
  g_windows.splitLine = ClampSplitter(x);
  DrawSplitLine(g_windows.splitLine);
}

void OnMouseMove(int x) {
  if (!g_windows.splitting) return;
  // Drawing at the old x erases the line before it is drawn at the new x.
  DrawSplitLine(g_windows.splitLine);
  g_windows.splitLine = ClampSplitter(x);
  DrawSplitLine(g_windows.splitLine);
}

void OnButtonUp(int x) {
  if (!g_windows.splitting) return;
  g_windows.splitting = false;
  ReleaseCapture();
  // Erases the last line before the layout moves the panes to the new split.
  DrawSplitLine(g_windows.splitLine);
  g_windows.splitter = ClampSplitter(x);
  LayoutWindow();
}

// ---- Creation and ending -------------------------------------------------------------

HWND CreateList(int id, DWORD extraStyle) {
  // LVS_SHAREIMAGELISTS keeps the list from destroying g_windows.images, which the tree also uses
  // and OnDestroy destroys.
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                              WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS |
                                  extraStyle,
                              0, 0, 10, 10, g_windows.main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              g_executable, nullptr);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_windows.images));
  return list;
}

INT_PTR PaneProc(HWND pane, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    // TRUE lets the dialog manager set the default focus.
    case WM_INITDIALOG: return TRUE;
    case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(g_paneBrush);
    case WM_CTLCOLORSTATIC:
      // Static texts get the pane colour behind their text as well as their background brush.
      SetBkColor(reinterpret_cast<HDC>(wp), kPaneColour);
      return reinterpret_cast<INT_PTR>(g_paneBrush);
    default: (void)pane; return FALSE;
  }
}

void OnCreate(HWND hwnd) {
  g_windows.main = hwnd;
  // Centre on the screen, as an information context of the display says it.
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (screen) {
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    DeleteDC(screen);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    SetWindowPos(hwnd, nullptr, (width - w) / 2, (height - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // The document is started before any parts exist. The state then returns to the machine view
  // with no selection.
  StartDocument();
  g_appState = AppState{0, 0, 0, 0, kViewMachine, -1};
  // A zero splitter lets LayoutWindow take a third of the width. A zero listColumns makes
  // SetColumns build every column the first time.
  g_windows.splitter = 0;
  g_windows.listColumns = 0;

  // The images are 16 pixels wide, and magenta is their transparent colour.
  g_windows.images = ImageList_LoadBitmapA(g_resources, MAKEINTRESOURCEA(IDB_LIST_IMAGES), 16, 0, RGB(255, 0, 255));
  g_windows.toolbar = CreateToolbar(hwnd);
  g_windows.status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, SetupText(IDS_HELP_HINT), hwnd, IDC_STATUS);
  // A child of the status bar without WS_VISIBLE. It stays hidden until ProgressBeginView shows
  // it.
  g_windows.progress = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, 0, 0, 10, 10, g_windows.status, nullptr,
                                       g_executable, nullptr);
  g_windows.tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                   WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0,
                                   0, 10, 10, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TREE)),
                                   g_executable, nullptr);
  SendMessageA(g_windows.tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(g_windows.images));
  g_windows.list = CreateList(IDC_LIST, 0);
  // The members list has one column, filled by FillMembers for the group view.
  g_windows.members = CreateList(IDC_MEMBERS, 0);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.fmt = LVCFMT_CENTER;
  column.cx = 150;
  column.pszText = const_cast<LPSTR>(SetupText(IDS_GROUP_ITEMS));
  SendMessageA(g_windows.members, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  FillTree();
  // A modeless dialog shown as a child pane; PaneProc paints it in the pane colour.
  g_windows.pane = CreateDialogParamA(g_resources, MAKEINTRESOURCEA(IDD_CONNECTION), hwnd, PaneProc, 0);

  // Static, so the pointer passed to SetProgressView stays valid after OnCreate returns. OnDestroy
  // clears it.
  static const ProgressView view{ProgressBeginView, ProgressDrawView, ProgressEndView, nullptr};
  SetProgressView(&view);
  SetStatusTextFunction(ShowStepText);
  SetMessageBoxFunction(WindowMessageBox);

  RefreshTitle();
  SetFocus(g_windows.tree);
  RefreshConnectionPane();
  RefreshCommandStates(g_appState);
  LayoutWindow();
  // Every 250 ms, WM_TIMER checks for a raise request.
  SetTimer(hwnd, kRaiseTimer, 250, nullptr);
  // The parts exist once the layout has set them.
  StatusText(1, SetupText(IDS_READY));
  RefreshIndicators();
}

void OnDestroy() {
  // The callbacks are removed before DisconnectCommand, so nothing it reports reaches windows
  // about to be destroyed.
  EndDocument();
  SetProgressView(nullptr);
  SetStatusTextFunction(nullptr);
  SetMessageBoxFunction(nullptr);
  DisconnectCommand();
  for (HWND* child : {&g_windows.pane, &g_windows.members, &g_windows.list, &g_windows.tree, &g_windows.progress,
                      &g_windows.status, &g_windows.toolbar}) {
    if (*child) DestroyWindow(*child);
    *child = nullptr;
  }
  if (g_windows.images) ImageList_Destroy(g_windows.images);
  if (g_windows.disabledButtons) ImageList_Destroy(g_windows.disabledButtons);
  g_windows.images = g_windows.disabledButtons = nullptr;
  if (g_paneBrush) DeleteObject(g_paneBrush);
  g_paneBrush = nullptr;
  g_windows.main = nullptr;
  g_appState.dataPresent = 0;
  // Ends the message loop.
  PostQuitMessage(0);
}

LRESULT OnNotify(const NMHDR* hdr) {
  // Toolbar tooltips ask for their text here; idFrom is the button's command id.
  if (hdr->code == TTN_GETDISPINFOA) {
    auto* info = const_cast<NMTTDISPINFOA*>(reinterpret_cast<const NMTTDISPINFOA*>(hdr));
    std::snprintf(info->szText, sizeof info->szText, "%s", TooltipText(hdr->idFrom));
    info->lpszText = info->szText;
    return 0;
  }
  if (hdr->hwndFrom == g_windows.tree) {
    // treeFocus is 1 only while a tree notification is handled. Any list notification sets it to
    // 0.
    g_appState.treeFocus = 1;
    // Both codes are accepted. Only itemNew.hItem is read, and it lies at the same place in the A
    // and W structures.
    if (hdr->code == TVN_SELCHANGEDA || hdr->code == TVN_SELCHANGEDW) {
      const auto* change = reinterpret_cast<const NMTREEVIEWA*>(hdr);
      const int view = TreeItemView(change->itemNew.hItem);
      if (view >= 0) SelectView(view);
    }
    g_appState.treeFocus = 0;
    return 0;
  }
  if (hdr->hwndFrom == g_windows.list) {
    g_appState.treeFocus = 0;
    switch (hdr->code) {
      case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(hdr);
        // Only the row that gains focus counts; the old row losing focus changes nothing.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_FOCUSED) &&
            !(change->uOldState & LVIS_FOCUSED)) {
          g_appState.selectedRow = change->iItem;
          if (g_appState.view == kViewGroup) FillMembers();
          RefreshCommandStates(g_appState);
        }
        return 0;
      }
      case NM_DBLCLK:
      case NM_RETURN:
        // Double-click and Enter take the same path as the Properties menu command.
        if (g_appState.view != kViewMachine && g_appState.selectedRow >= 0) RunCommand(g_windows.main, IDM_ITEM_PROPERTY);
        return 0;
      default: return 0;
    }
  }
  return 0;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_SIZE:
      // Skipped until OnCreate has made the status bar.
      if (g_windows.status) LayoutWindow();
      return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<const NMHDR*>(lp));
    case WM_COMMAND: RunCommand(hwnd, LOWORD(wp)); return 0;
    // Menu states are refreshed just before a menu opens.
    case WM_INITMENU: RefreshCommandStates(g_appState); return 0;
    case WM_CONTEXTMENU: {
      HWND from = reinterpret_cast<HWND>(wp);
      if (from == g_windows.tree) TreeContextMenu(lp);
      else if (from == g_windows.list) ListContextMenu(lp);
      return 0;
    }
    case WM_SETCURSOR:
      // The main window's own area between the panes is the splitter.
      if (reinterpret_cast<HWND>(wp) == hwnd && LOWORD(lp) == HTCLIENT && g_appState.dataPresent) {
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN: OnButtonDown(GET_X_LPARAM(lp)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(GET_X_LPARAM(lp)); return 0;
    case WM_LBUTTONUP: OnButtonUp(GET_X_LPARAM(lp)); return 0;
    case WM_SYSCOLORCHANGE: {
      HBRUSH fresh = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      // The class background switches to a brush of the new button-face colour. The previous brush
      // is deleted only once the class no longer uses it.
      SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(fresh));
      if (g_classBrush) DeleteObject(g_classBrush);
      g_classBrush = fresh;
      return 0;
    }
    case WM_TIMER:
      // TakeRaiseRequest is polled on each tick; a request restores the window and brings it to
      // the front.
      if (wp == kRaiseTimer && TakeRaiseRequest()) {
        ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      // The timer stops before the teardown, so no tick arrives during it.
      KillTimer(hwnd, kRaiseTimer);
      OnDestroy();
      return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

void SetAppModules(HINSTANCE executable, HINSTANCE resources) {
  g_executable = executable;
  // A null resources handle means the executable holds its own resources.
  g_resources = resources ? resources : executable;
  // The pane brush is made only once, here or in CreateMainWindow, whichever runs first.
  if (!g_paneBrush) g_paneBrush = CreateSolidBrush(kPaneColour);
}

HINSTANCE AppExecutable() { return g_executable; }
HINSTANCE AppResources() { return g_resources; }

ATOM RegisterMainClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = g_executable;
  wc.hIcon = LoadIconA(g_executable, MAKEINTRESOURCEA(IDI_MAIN));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kClassName;
  const ATOM atom = RegisterClassA(&wc);
  // An already registered class counts as success. It is returned as a non-zero atom so callers
  // can test for zero.
  if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return 1;
  return atom;
}

HWND CreateMainWindow(int show) {
  if (!g_paneBrush) g_paneBrush = CreateSolidBrush(kPaneColour);
  char title[512];
  DocumentTitle(title, sizeof title);
  HWND hwnd = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 400,
                              nullptr, nullptr, g_executable, nullptr);
  if (!hwnd) return nullptr;
  ShowWindow(hwnd, show);
  // The menu is attached after creation, so RefreshCommandStates greys its items next.
  g_windows.menu = LoadMenuA(g_resources, MAKEINTRESOURCEA(IDM_MAIN));
  SetMenu(hwnd, g_windows.menu);
  RefreshCommandStates(g_appState);
  UpdateWindow(hwnd);
  return hwnd;
}

HACCEL LoadMainAccelerators() { return LoadAcceleratorsA(g_executable, MAKEINTRESOURCEA(IDA_MAIN)); }

// ---- Views, lists and panes ------------------------------------------------------------

int RowImage(int view, int index) {
  DialEntry entry{};
  DecodeForView(ListOf(view), index, &entry);
  // Rows that are neither registered nor program dials show the empty image.
  if (!entry.registered && !entry.programDial) return kImageEmpty;
  switch (view) {
    case kViewOneTouch:
      // One-touch entries that have members, or are of group type, show the group-in-one-touch
      // image. Otherwise an email kind picks the email image.
      if (entry.memberCount || entry.type == kTypeGroup) return kImageGroupInOneTouch;
      return entry.kind == kKindEmail ? kImageOneTouchEmail : kImageOneTouch;
    case kViewSpeedDial: return entry.kind == kKindEmail ? kImageSpeedDialEmail : kImageSpeedDial;
    case kViewGroup: return entry.type == kTypeGroup ? kImageGroup : kImageOneTouchInGroup;
    default: return kImageEmpty;
  }
}

int MemberImage(WORD member) {
  // The flags are tested on member + 1, not on the stored word. The speed-dial bit picks the
  // speed-dial images, and the email bit the email ones.
  const WORD word = static_cast<WORD>(member + 1);
  const bool email = (word & kMemberEmail) != 0;
  if (word & kMemberSpeedDial) return email ? kImageSpeedDialEmail : kImageSpeedDial;
  return email ? kImageOneTouchEmail : kImageOneTouch;
}

void FillList() {
  const int view = g_appState.view;
  if (view == kViewMachine) return;
  // Columns come first, so WriteRow fills cells that exist.
  SetColumns(view);
  SendMessageA(g_windows.list, LVM_DELETEALLITEMS, 0, 0);
  const int rows = ViewRecordCount(ListOf(view));
  for (int row = 0; row < rows; ++row) WriteRow(row, true);
}

void RedrawRow(int row) {
  if (g_appState.view == kViewMachine || row < 0) return;
  WriteRow(row, false);
  // For the selected group row, the members list shows its members too, so it is refilled.
  if (g_appState.view == kViewGroup && row == g_appState.selectedRow) FillMembers();
}

void SelectRow(int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // Sets both selected and focused, and scrolls the row into view.
  SendMessageA(g_windows.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageA(g_windows.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  // The field is set directly as well, so it holds the row even if the list sends no focus change.
  g_appState.selectedRow = row;
  if (g_appState.view == kViewGroup) FillMembers();
}

void FillMembers() {
  // Cleared first, so a non-group view, no selection or a non-group entry leaves the list empty.
  SendMessageA(g_windows.members, LVM_DELETEALLITEMS, 0, 0);
  const int row = g_appState.selectedRow;
  if (g_appState.view != kViewGroup || row < 0) return;
  DialEntry entry{};
  // Group rows are decoded from g_oneTouchTable by row index.
  DecodeGroup(&entry, g_oneTouchTable, row);
  if (entry.type != kTypeGroup) return;
  // At most kGroupMemberLimit members are shown, whatever memberCount says.
  for (int m = 0; m < entry.memberCount && m < kGroupMemberLimit; ++m) {
    char text[64];
    FormatMemberRow(entry.members[m], text, sizeof text);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = m;
    item.pszText = text;
    item.iImage = MemberImage(entry.members[m]);
    SendMessageA(g_windows.members, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void SelectView(int view) {
  // Values outside the view range are ignored.
  if (view < kViewMachine || view > kViewGroup) return;
  g_appState.view = view;
  if (view == kViewMachine) {
    ShowWindow(g_windows.pane, SW_SHOW);
    ShowWindow(g_windows.list, SW_HIDE);
    ShowWindow(g_windows.members, SW_HIDE);
    // The machine view has no rows, so the selection is cleared.
    g_appState.selectedRow = -1;
  } else {
    ShowWindow(g_windows.pane, SW_HIDE);
    ShowWindow(g_windows.list, SW_SHOW);
    ShowWindow(g_windows.members, view == kViewGroup ? SW_SHOW : SW_HIDE);
    FillList();
    // Each list view opens with its first row selected.
    SelectRow(0);
  }
  RefreshCommandStates(g_appState);
  LayoutWindow();
}

void LayoutWindow() {
  if (!g_windows.main) return;
  RECT client{};
  GetClientRect(g_windows.main, &client);
  const int width = client.right;
  // The splitter is first set to a third of the width, so a 600-pixel client splits at 200.
  if (g_windows.splitter == 0) g_windows.splitter = width / 3;
  SendMessageA(g_windows.toolbar, TB_AUTOSIZE, 0, 0);
  const int top = PaneTop();
  // The panes fill from the toolbar down to kBottomMargin above the bottom, never less than 0
  // high.
  const int height = std::max(0, static_cast<int>(client.bottom) - kBottomMargin - top);
  const int split = g_windows.splitter;
  // The tree stops 2 pixels short of the split. That gap is the main window's own area, where the
  // splitter cursor shows.
  MoveWindow(g_windows.tree, 0, top, std::max(0, split - 2), height, TRUE);
  if (!g_appState.dataPresent) {
    // Without data, the pane covers the full width and sits above the hidden tree.
    MoveWindow(g_windows.pane, 0, top, width, height, TRUE);
    SetWindowPos(g_windows.pane, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  } else {
    const int right = std::max(0, width - split);
    if (g_appState.view == kViewMachine) {
      MoveWindow(g_windows.pane, split, top, right, height, TRUE);
      SetWindowPos(g_windows.pane, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else if (g_appState.view == kViewGroup) {
      // The group view gives the list 4/7 of the right side. With right = 400, the list gets 228
      // pixels and the members 172.
      const int listWidth = right * 4 / 7;
      MoveWindow(g_windows.list, split, top, listWidth, height, TRUE);
      MoveWindow(g_windows.members, split + listWidth, top, right - listWidth, height, TRUE);
    } else {
      MoveWindow(g_windows.list, split, top, right, height, TRUE);
    }
  }
  // WM_SIZE makes the status bar refit itself to the parent's new width.
  SendMessageA(g_windows.status, WM_SIZE, 0, 0);
  // Right edges of the six parts. For width 600 they are 150, 260, 420, 480, 540 and 600, so the
  // step text gets 110 pixels, the progress bar 160 and each indicator 60.
  const std::array<int, 6> edges{width - 450, width - 340, width - 180, width - 120, width - 60, width};
  SendMessageA(g_windows.status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  // Part 0 is drawn without borders; setting the parts keeps the texts.
  char hint[128] = {};
  SendMessageA(g_windows.status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(hint));
  SendMessageA(g_windows.status, SB_SETTEXTA, SBT_NOBORDERS, reinterpret_cast<LPARAM>(hint));
  PlaceProgress();
  InvalidateRect(g_windows.main, nullptr, TRUE);
}

void RefreshConnectionPane() {
  if (!g_windows.pane) return;
  const bool online = g_appState.connected != 0;
  SetDlgItemTextA(g_windows.pane, IDC_PANE_STATUS, SetupText(online ? IDS_STATUS_ONLINE : IDS_STATUS_OFFLINE));
  const DocState doc = GetDocState();
  char text[128];
  // comNumber 1 to 4 maps onto IDS_COM1 onward. Any speed other than 19200 shows the 38400 text.
  std::snprintf(text, sizeof text, SetupText(IDS_IO_PORT), SetupText(IDS_COM1 + doc.comNumber - 1));
  SetDlgItemTextA(g_windows.pane, IDC_PANE_PORT, text);
  std::snprintf(text, sizeof text, SetupText(IDS_CONNECTION_SPEED),
                SetupText(doc.baud == 19200 ? IDS_BAUD_19200 : IDS_BAUD_38400));
  SetDlgItemTextA(g_windows.pane, IDC_PANE_SPEED, text);
  EnableWindow(GetDlgItem(g_windows.pane, IDC_PANE_PORT), online);
  EnableWindow(GetDlgItem(g_windows.pane, IDC_PANE_SPEED), online);
}

void RefreshIndicators() {
  struct Indicator {
    int part;
    int key;
    LPCSTR text;
  };
  // The low bit of GetKeyState is the key's toggle state; a blank text hides the indicator.
  static constexpr Indicator kIndicators[] = {{3, VK_CAPITAL, "CAPS"}, {4, VK_NUMLOCK, "NUM"}, {5, VK_SCROLL, "SCRL"}};
  for (const Indicator& indicator : kIndicators)
    StatusText(indicator.part, (GetKeyState(indicator.key) & 1) ? indicator.text : " ");
}

void RefreshTitle() {
  if (!g_windows.main) return;
  char title[512];
  DocumentTitle(title, sizeof title);
  SetWindowTextA(g_windows.main, title);
}

void RefreshRootLabel() {
  if (!g_windows.root) return;
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = g_windows.root;
  // The name is read from g_machineInfo, so this runs after OnOk has copied it.
  item.pszText = g_machineInfo.name;
  SendMessageA(g_windows.tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Works on a copy of the state. Each rule sets both the menu item and the toolbar button that
// share the id.
void RefreshCommandStates(AppState state) {
  const bool data = state.dataPresent != 0;
  const bool online = state.connected != 0;
  struct Rule {
    UINT id;
    bool on;
  };
  const bool inList = state.view != kViewMachine;
  // Cut, copy, delete and paste also need data and a list view.
  const bool edit = data && inList && EditOfferedHere(state.selectedRow);
  const bool paste = data && inList && PasteOfferedHere();
  const Rule rules[] = {
      {IDM_CONNECT, !online},         {IDM_DISCONNECT, online},          {IDM_DOWNLOAD, online},
      {IDM_UPLOAD, data && online},   {IDM_SAVE, data},                  {IDM_SAVE_AS, data},
      {IDM_UTILITY_SETTING, data},    {IDM_TOTAL_COUNTER, data},         {IDM_CONFIGURATION, data},
      {IDM_PRINT, data},              {IDM_VIEW_ONE_TOUCH, data},        {IDM_VIEW_SPEED_DIAL, data},
      {IDM_VIEW_GROUP, data},         {IDM_OPEN, true},                  {IDM_PROPERTIES, true},
      {IDM_EXIT, true},               {IDM_HELP_TOPICS, true},           {IDM_ABOUT, true},
      {IDM_CUT, edit},                {IDM_COPY, edit},                  {IDM_DELETE, edit},
      {IDM_PASTE, paste},
  };
  for (const Rule& rule : rules) {
    if (g_windows.menu) MenuEnable(g_windows.menu, rule.id, rule.on);
    if (g_windows.toolbar)
      SendMessageA(g_windows.toolbar, TB_ENABLEBUTTON, rule.id, MAKELPARAM(rule.on ? TRUE : FALSE, 0));
  }
  if (g_windows.main) {
    // Without data only the pane shows. With data, the view decides between the pane and the list,
    // and the members list shows only in the group view.
    ShowWindow(g_windows.tree, data ? SW_SHOW : SW_HIDE);
    if (!data) {
      ShowWindow(g_windows.list, SW_HIDE);
      ShowWindow(g_windows.members, SW_HIDE);
      ShowWindow(g_windows.pane, SW_SHOW);
    } else {
      ShowWindow(g_windows.pane, state.view == kViewMachine ? SW_SHOW : SW_HIDE);
      ShowWindow(g_windows.list, state.view == kViewMachine ? SW_HIDE : SW_SHOW);
      ShowWindow(g_windows.members, state.view == kViewGroup ? SW_SHOW : SW_HIDE);
    }
    RefreshConnectionPane();
  }
}
