// The command table: what every menu item, toolbar button, accelerator and
// context menu entry of the main window does.
#include <cstdio>
#include <cstring>
#include <string>

#include "listprint/listprint.h"
#include "mainwin_ids.h"
#include "settingsui/settingsui.h"
#include "setupapp/app.h"
#include "setupdata/machine_info.h"
#include "setupdir/edit.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "setupdoc/setupdoc.h"
#include "win/module.h"

// The utility's own hooks, with no listener for the chosen resources.
const AppHooks kProgramHooks{nullptr, PrintDirectoryLists, ShowUtilitySetting, ShowTotalCounter, ShowMachineStatus};
// A writable copy that callers may overwrite. RunCommand tests each entry before calling it, so a
// null entry makes its command do nothing.
AppHooks g_appHooks = kProgramHooks;

namespace {

// Maps views 1 to 3 onto lists 0 to 2; for example, kViewGroup (3) gives list 2. Callers exclude
// kViewMachine first.
ListView ListOf(int view) { return static_cast<ListView>(view - 1); }

// Takes the connected flag from the document after a command that
// connected; a failed Connect inside a transfer turns the state OFFLINE.
void AfterTransfer(HWND hwnd, int result) {
  // A lost connection runs the Disconnect command, which clears the flag and refreshes the pane,
  // instead of asking the document.
  if (result == kDocNoConnection) {
    RunCommand(hwnd, IDM_DISCONNECT);
    return;
  }
  g_appState.connected = DocumentConnected() ? 1 : 0;
}

void SelectTreeRoot() {
  if (g_windows.root) SendMessageA(g_windows.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(g_windows.root));
  // SelectView runs only when the view actually changes.
  if (g_appState.view != kViewMachine) SelectView(kViewMachine);
}

// What follows a full download (command 319) or an opened file: the data
// flag takes the result; on success the tree shows the machine's name.
void AfterTablesLoaded(int result) {
  // The flag follows the tables whatever the result, so a failed load can clear it.
  g_appState.dataPresent = g_dataPresent ? 1 : 0;
  SelectTreeRoot();
  RefreshCommandStates(g_appState);
  if (result == kDocOk) {
    RefreshRootLabel();
    RefreshTitle();
    RefreshConnectionPane();
  }
  LayoutWindow();
}

// `confirm` is false only for IDM_DOWNLOAD_ALL.
void FullDownload(HWND hwnd, bool confirm) {
  const TransferOptions options{confirm, false, nullptr};
  const int result = DownloadDocument(hwnd, options);
  AfterTransfer(hwnd, result);
  // After a lost connection or a cancel, the tree, title and pane stay as they were; only the
  // enable rules are refreshed.
  if (result == kDocNoConnection || result == kDocCancelled) {
    RefreshCommandStates(g_appState);
    return;
  }
  AfterTablesLoaded(result);
}

void Download(HWND hwnd, int id) {
  const int view = g_appState.view;
  // The menu's Download, or either Download from the Machine view, fetches everything. The tree's
  // Download on a list view fetches only that list's area.
  if (id == IDM_DOWNLOAD || view == kViewMachine) {
    FullDownload(hwnd, true);
    return;
  }
  // The row is kept before the transfer. With no row selected, row 0 is selected afterwards.
  const int row = g_appState.selectedRow;
  const int result = DownloadListArea(hwnd, ListOf(view), TransferOptions{true, false, nullptr});
  AfterTransfer(hwnd, result);
  // The list is also refilled after kDocTransferFailed, not only after success.
  if (result == kDocOk || result == kDocTransferFailed) {
    FillList();
    SelectRow(row < 0 ? 0 : row);
  }
  RefreshCommandStates(g_appState);
}

void Upload(HWND hwnd, int id) {
  const int view = g_appState.view;
  const TransferOptions options{true, false, nullptr};
  // The same choice as Download, but an upload leaves the tables as they are, so the list is not
  // refilled.
  const int result = (id == IDM_UPLOAD || view == kViewMachine) ? UploadDocument(hwnd, options)
                                                                  : UploadListArea(hwnd, ListOf(view), options);
  AfterTransfer(hwnd, result);
  RefreshCommandStates(g_appState);
}

void RecordTransfer(HWND hwnd, bool upload) {
  const int view = g_appState.view;
  const int row = g_appState.selectedRow;
  // A single-record transfer needs a list view and a selected row.
  if (view == kViewMachine || row < 0) return;
  const int result = upload ? UploadListRecord(hwnd, ListOf(view), row) : DownloadListRecord(hwnd, ListOf(view), row);
  AfterTransfer(hwnd, result);
  if (!upload && result == kDocOk) {
    // The Group rule may have changed other rows too.
    FillList();
    SelectRow(row);
  }
  RefreshCommandStates(g_appState);
}

// Copy, Paste, Delete and Cut on the current record.
void Edit(int id) {
  const int view = g_appState.view;
  const int row = g_appState.selectedRow;
  // Editing needs loaded data, a list view and a selected row.
  if (!g_appState.dataPresent || view == kViewMachine || row < 0) return;
  const ListView list = ListOf(view);
  switch (id) {
    case IDM_COPY:
      // Copy is silently skipped when the record cannot be edited.
      if (EditOffered(list, row)) CopyRecord(list, row);
      break;
    case IDM_PASTE:
      if (!PasteOffered(list)) return;
      PasteRecord(list, row);
      break;
    case IDM_DELETE:
      if (!EditOffered(list, row)) return;
      DeleteRecord(list, row);
      break;
    default: return;
  }
  // Copy changes no rows, so the list is not refilled for it.
  if (id != IDM_COPY) {
    // A deletion can empty Groups elsewhere in the list: all rows are
    // rewritten, then the record is selected again.
    FillList();
    SelectRow(row);
  }
  RefreshCommandStates(g_appState);
}

void ShowHelp(HWND hwnd) {
  char program[1024];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  // When the name fills the whole buffer it may be truncated, so the path is dropped and the help
  // file is looked up by its bare name.
  std::string path(program, length < sizeof program ? length : 0);
  const size_t slash = path.find_last_of('/');
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "KORDARIMO.HLP";
  WinHelpA(hwnd, path.c_str(), HELP_CONTENTS, 0);
}

// A file that could not be read or written is said so: a silent failed
// Save would leave the user believing the data safe.
void ReportFileError(HWND hwnd, UINT textId) {
  // An errno of 0 means the file was read but was not a data file.
  const int error = DocumentFileErrno();
  const char* reason = error ? std::strerror(error) : SetupText(IDS_NOT_A_DATA_FILE);
  char text[1024];
  // The Save message takes the document path before the reason; the Open message takes only the
  // reason.
  if (textId == IDS_SAVE_FAILED) std::snprintf(text, sizeof text, SetupText(textId), g_documentPath, reason);
  else std::snprintf(text, sizeof text, SetupText(textId), reason);
  ShowMessage(hwnd, text, SetupText(IDS_CAPTION), kMessageOk);
}

void AfterFileCommand(HWND hwnd, int result) {
  // A cancelled Open changes nothing.
  if (result == kDocCancelled) return;
  if (result == kDocFileError) ReportFileError(hwnd, IDS_OPEN_FAILED);
  // A failed Open still runs the load steps, so the data flag and the tree follow what the tables
  // now hold.
  AfterTablesLoaded(result);
}

void AfterSave(HWND hwnd, int result) {
  if (result == kDocFileError) ReportFileError(hwnd, IDS_SAVE_FAILED);
  RefreshTitle();
}

}  // namespace

void RunCommand(HWND hwnd, int id) {
  switch (id) {
    case IDM_CONNECT:
      ConnectCommand(hwnd);
      // The connected flag is taken from the document whether or not Connect succeeded.
      g_appState.connected = DocumentConnected() ? 1 : 0;
      RefreshCommandStates(g_appState);
      RefreshConnectionPane();
      break;
    case IDM_DISCONNECT:
      DisconnectCommand();
      g_appState.connected = 0;
      RefreshCommandStates(g_appState);
      RefreshConnectionPane();
      break;
    case IDM_DOWNLOAD:
    case IDM_TREE_DOWNLOAD: Download(hwnd, id); break;
    case IDM_UPLOAD:
    case IDM_TREE_UPLOAD: Upload(hwnd, id); break;
    case IDM_DOWNLOAD_ALL: FullDownload(hwnd, false); break;
    case IDM_PROPERTIES: MachineInfoDialog(hwnd); break;
    case IDM_OPEN: AfterFileCommand(hwnd, OpenDocumentCommand(hwnd)); break;
    case IDM_SAVE:
      if (g_appState.dataPresent) AfterSave(hwnd, SaveDocumentCommand(hwnd));
      break;
    case IDM_SAVE_AS:
      if (g_appState.dataPresent) AfterSave(hwnd, SaveDocumentAsCommand(hwnd));
      break;
    case IDM_EXIT:
      g_appState.dataPresent = 0;
      DestroyWindow(hwnd);
      break;
    case IDM_CUT:
      // Cut runs only on an editable record. It is then a Copy followed by a Delete, each of which
      // runs Edit's own checks again.
      if (g_appState.view == kViewMachine || !EditOffered(ListOf(g_appState.view), g_appState.selectedRow)) break;
      Edit(IDM_COPY);
      Edit(IDM_DELETE);
      break;
    case IDM_COPY:
    case IDM_PASTE:
    case IDM_DELETE: Edit(id); break;
    case IDM_VIEW_ONE_TOUCH:
    case IDM_VIEW_SPEED_DIAL:
    case IDM_VIEW_GROUP: {
      if (!g_appState.dataPresent) break;
      // The three view commands are taken as consecutive: the offset indexes views[], and the
      // offset + 1 is the AppView, so View Group gives 2 and then kViewGroup (3).
      HTREEITEM item = g_windows.views[id - IDM_VIEW_ONE_TOUCH];
      SendMessageA(g_windows.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      if (g_appState.view != id - IDM_VIEW_ONE_TOUCH + 1) SelectView(id - IDM_VIEW_ONE_TOUCH + 1);
      break;
    }
    case IDM_HELP_TOPICS: ShowHelp(hwnd); break;
    case IDM_ABOUT: AboutDialog(hwnd); break;
    case IDM_PRINT:
      if (g_appState.dataPresent && g_appHooks.printLists) g_appHooks.printLists(hwnd);
      break;
    case IDM_ITEM_DOWNLOAD: RecordTransfer(hwnd, false); break;
    case IDM_ITEM_UPLOAD: RecordTransfer(hwnd, true); break;
    case IDM_UTILITY_SETTING:
      if (!g_appState.dataPresent) break;
      // The tree moves to the machine root before the settings window opens.
      SelectTreeRoot();
      if (g_appHooks.utilitySetting) g_appHooks.utilitySetting(hwnd);
      break;
    case IDM_ITEM_PROPERTY:
      if (g_appState.dataPresent && g_appState.view != kViewMachine && g_appState.selectedRow >= 0)
        OpenEntryDialog(hwnd);
      break;
    case IDM_TOTAL_COUNTER:
      if (g_appState.dataPresent && g_appHooks.totalCounter) g_appHooks.totalCounter(hwnd);
      break;
    case IDM_CONFIGURATION:
      if (g_appState.dataPresent && g_appHooks.machineStatus) g_appHooks.machineStatus(hwnd);
      break;
    case IDM_NUM_LOCK:
    case IDM_CAPS_LOCK:
    case IDM_SCROLL_LOCK: RefreshIndicators(); break;
    default: break;
  }
}
