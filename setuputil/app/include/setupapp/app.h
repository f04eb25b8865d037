// The setup utility's program: its main window (toolbar, tree, lists,
// connection pane, status bar, splitter), menus and command table, the
// enable rules, and the dialogs that edit one directory record and the
// machine information.
#pragma once

#include "user/user.h"
#include "win/types.h"

// What the right side of the main window shows; also the tree items' values.
enum AppView : int { kViewMachine = 0, kViewOneTouch = 1, kViewSpeedDial = 2, kViewGroup = 3 };

// The application state the enable rules read.
struct AppState {
  BYTE dataPresent;  // the tables hold a machine's data
  BYTE connected;    // the last Connect succeeded (ONLINE)
  BYTE treeFocus;    // 1 while tree notifications are handled
  BYTE reserved;
  int view;          // AppView
  int selectedRow;   // the list's focused row, -1 for none; also the current record
};
extern AppState g_appState;

// The main window and its parts.
struct MainWindows {
  HWND main;
  HWND toolbar;
  HWND tree;
  HWND list;
  HWND members;
  HWND pane;
  HWND status;
  HWND progress;  // drawn into the status bar's third part during transfers
  HTREEITEM root;
  HTREEITEM views[3];  // One Touch, Speed Dial, Group
  HIMAGELIST images;          // the tree's and lists' 16 x 18 images
  HIMAGELIST disabledButtons;  // the toolbar's disabled faces
  HMENU menu;
  int splitter;     // x of the splitter, 0 before the first layout
  int listColumns;  // the view whose columns the list holds, 0 for none
  bool splitting;   // the splitter is being dragged
  int splitLine;    // x of the line drawn while dragging
};
extern MainWindows g_windows;

// ---- Start-up -------------------------------------------------------------------

// The modules the program loads from: `executable` for the accelerators,
// the class icon and the About box's version lines; `resources` (the
// language library, or the executable again) for menus, dialogs, bitmaps
// and texts.
void SetAppModules(HINSTANCE executable, HINSTANCE resources);
HINSTANCE AppExecutable();
HINSTANCE AppResources();
// Gives one resource module to every part of the utility that loads from
// it: the texts and the link's dialogs, the settings windows, and the main
// window's menus, dialogs and bitmaps (SetAppModules). Start-up calls it
// before any window opens, so every transfer, print and sheet finds the
// same module.
void SetProgramResources(HINSTANCE executable, HINSTANCE resources);

// The single-instance flag, shared by every instance of the program on this
// machine and user: Acquire returns false while another instance holds it.
bool AcquireInstanceFlag();
void ReleaseInstanceFlag();
// A second start asked this instance to come forward since the last call.
bool TakeRaiseRequest();

// Registers the window class "KORDARIMO". Returns 0 on failure.
ATOM RegisterMainClass();
// Creates the main window, shows it with `show` and gives it menu 200.
HWND CreateMainWindow(int show);
// Accelerator table 203 of the executable.
HACCEL LoadMainAccelerators();

// The whole program: single instance, resources, class, window and message
// loop. Returns the quit code, 0 at once when another instance runs.
int RunSetupUtility(int show);
// Without a desktop: starts as RunSetupUtility does, renders the main window
// to a PNG file and ends. Returns 0 when the picture was written.
int RenderSetupUtility(const char* pngPath);

// ---- The main window ------------------------------------------------------------------

void RefreshCommandStates(AppState state);
void LayoutWindow();
void RefreshConnectionPane();
void SelectView(int view);
// Rewrites the status bar's Caps, Num and Scroll parts from the keyboard.
void RefreshIndicators();
// Refills the list of the current view, and one of its rows.
void FillList();
void RedrawRow(int row);
// Refills the member list from the selected Group row.
void FillMembers();
// The main window's title from the document name.
void RefreshTitle();
// Relabels the tree root with the machine name.
void RefreshRootLabel();
// Selects and focuses row `row` of the list and makes it the current record.
void SelectRow(int row);

// Runs command `id` of the command table.
void RunCommand(HWND hwnd, int id);

// The commands whose windows live in other parts of the utility: printing
// the lists and the machine settings. The table starts with the utility's
// own entries (kProgramHooks); a caller may put others in their place, and
// a command without one does nothing. resourcesChosen, when set, hears the
// module SetProgramResources gave out.
struct AppHooks {
  void (*resourcesChosen)(HINSTANCE resources);
  int (*printLists)(HWND owner);
  INT_PTR (*utilitySetting)(HWND owner);
  INT_PTR (*totalCounter)(HWND owner);
  INT_PTR (*machineStatus)(HWND owner);
};
extern const AppHooks kProgramHooks;
extern AppHooks g_appHooks;

// The images of the shared image list (16 x 18, bitmap 209).
enum AppImage : int {
  kImageMachine = 0,
  kImageMachineSelected = 1,
  kImageOneTouch = 2,
  kImageOneTouchSelected = 3,
  kImageOneTouchEmail = 4,
  kImageGroupInOneTouch = 5,
  kImageSpeedDial = 6,
  kImageSpeedDialSelected = 7,
  kImageSpeedDialEmail = 8,
  kImageGroup = 9,
  kImageGroupSelected = 10,
  kImageOneTouchInGroup = 11,
  kImageEmpty = 12,
};
// The image of record `index` in the list of `view`, and of a Group member
// word (as DialEntry::members holds it).
int RowImage(int view, int index);
int MemberImage(WORD member);

// ---- Dialogs ----------------------------------------------------------------------

// Command 326 (double-click or Enter on a row): chooses and runs the
// registration dialog for the current record.
void OpenEntryDialog(HWND owner);
// Dialog 212 for the current record of the One Touch or Speed Dial view.
void RegisterEntryDialog(HWND owner);
// Dialog 242 for the current One Touch record in the Group view.
void RegisterGroupDialog(HWND owner);
// Dialog 241: the machine information record.
void MachineInfoDialog(HWND owner);
// Dialog 231.
void AboutDialog(HWND owner);
