// The setup utility's one document: what every front end (the window
// program, mfpdir, mfpset) does with the tables it edits. Opening, saving,
// the backup file, and the transfers with the machine, each with the steps
// the utility takes around it (derived settings refreshed, the machine's
// name and telephone taken from block C, the backup written, the machine's
// bytes after Speed Dial 100 fetched before an upload).
//
// The state lives in the process-wide tables (setuplink/tables.h), the
// machine information record (setupdata/machine_info.h) and the document
// path, name and data-present flag (setupdata/document.h, whose functions
// keep working; OpenDocument and the others there are the plain steps,
// these the whole commands).
#pragma once

#include "setupdata/document.h"
#include "setuplink/transfer.h"  // ListView
#include "setuplink/verify.h"
#include "win/types.h"

// What a document command ended with. One convention for the whole layer:
// 0 is success, every failure its own value.
enum DocResult : int {
  kDocOk = 0,
  kDocCancelled = 1,     // a dialog was cancelled or a Yes/No question answered No
  kDocFileError = 2,     // the file could not be read (or is not a data file) or written
  kDocNoConnection = 3,  // Connect failed: the port did not open or the machine did not answer
  kDocTransferFailed = 4,  // the link failed during the transfer (the link has said so)
  kDocVerifyFailed = 5,  // the areas read a second time differ from what was moved
};

// A snapshot of the document for a window's title, menus and panes.
struct DocState {
  bool dataPresent;          // the tables hold a machine's data the user may edit
  const char* path;          // the document's path ("NewFile.Dat" before it is named)
  const char* name;          // its display name (file name and extension)
  const char* machineName;   // the machine information record's name
  const char* telephone;     // ... and telephone
  int comNumber;             // 1..4
  DWORD baud;                // 19200 or 38400
};
DocState GetDocState();

// ---- The program's life ----------------------------------------------------

// Start-up, as the utility starts: the settings model is installed, the
// document is "NewFile.Dat" without data, the port and speed are COM2 at
// 38400 baud, then the backup (when there is one) replaces the tables and
// the record, the derived settings are rebuilt from it, and the data-present
// flag stays clear. Returns 1 when a backup was loaded, else 0.
int StartDocument();
// The end of the program (Exit, or the main window closing): writes the
// backup from the complete tables once and clears the data-present flag.
void EndDocument();

// ---- Files -----------------------------------------------------------------

// Open: asks for a file through the installed file dialog (SetFileDialogFunction),
// reads it; on success the derived settings are rebuilt, the machine's name
// and telephone are refreshed from block C, the backup is written and the
// document takes the file's path and name. The data-present flag takes the
// result. kDocCancelled when the dialog was cancelled.
int OpenDocumentCommand(HWND owner);
// The same without a dialog, for command lines.
int OpenDocumentFile(LPCSTR path);
// Save: asks for a name first when the document has none; kDocCancelled
// when that dialog is cancelled.
int SaveDocumentCommand(HWND owner);
// Save As: asks for a name; the display name becomes the new file's.
int SaveDocumentAsCommand(HWND owner);
// Saves to `path`, which becomes the document's path and name.
int SaveDocumentFile(LPCSTR path);
// Why the last file command failed: an errno value, or 0 when the file was
// read but is not a data file.
int DocumentFileErrno();

// ---- The backup file -------------------------------------------------------

// KORDARIMO.BAK beside the program when the program's folder is writable;
// otherwise (an installed program) in the user's own data folder
// ($XDG_DATA_HOME, else ~/.local/share, then "mfpsetup/"), so that two users
// never share one backup. SetBackupFilePath (setupdata/document.h)
// overrides both. The folder is created when it is missing.
void DocumentBackupPath(char* path, int size);
// Writes the backup from the complete tables; returns 1 or 0.
int WriteDocumentBackup();

// ---- Transfers with the machine ----------------------------------------------

// How a transfer command runs. Every command connects with the port and
// speed of the machine information record, runs its exchange and closes the
// port again, also after a failure.
struct TransferOptions {
  // With data present, ask the utility's overwrite question (Yes/No through
  // the installed message box function) after connecting; No ends the
  // command with kDocCancelled and the tables untouched.
  bool confirmOverwrite;
  // Read the areas a second time after the transfer and compare (the link
  // carries no checksum). A difference gives kDocVerifyFailed; a download
  // that fails the check leaves the data-present flag clear and writes no
  // backup (the tables hold what arrived).
  bool verify;
  VerifyResult* verifyResult;  // where the check failed (may be null)
};
inline constexpr TransferOptions kPlainTransfer{false, false, nullptr};

// The last Connect of a transfer command succeeded (ONLINE). A failed
// Connect clears it, as the window program's Disconnect does.
bool DocumentConnected();
// Connect alone (menu "Connect"): connects, sets the flag, closes the port.
int ConnectCommand(HWND owner);
// Disconnect: clears the flag and closes the port if it is open.
void DisconnectCommand();

// Full download: everything into the tables. On success the data-present
// flag is set, the derived settings are rebuilt, the name and telephone
// are refreshed from block C and the backup is written. On failure the
// data-present flag is cleared (the tables keep what arrived).
int DownloadDocument(HWND owner, const TransferOptions& options);
// Full upload: first the machine's 900 bytes after Speed Dial 100 are read
// into the table (no data file holds them) so they go back unchanged, then
// the settings are merged into the machine's current blocks (with the
// machine name and telephone) and everything is written.
int UploadDocument(HWND owner, const TransferOptions& options);
// One list's area (the Group view moves the One Touch area). A Speed Dial
// upload fetches the 900 bytes first; a Speed Dial download applies the
// Group rule to its 100 records.
int DownloadListArea(HWND owner, ListView view, const TransferOptions& options);
int UploadListArea(HWND owner, ListView view, const TransferOptions& options);
// One record, `row` its 0-based table index. A downloaded record that no
// longer belongs in a Group leaves it.
int DownloadListRecord(HWND owner, ListView view, int row);
int UploadListRecord(HWND owner, ListView view, int row);

// ---- The machine information -------------------------------------------------

// The Machine Information dialog's OK: the record's name and telephone are
// replaced (name at most 32, telephone at most 20 characters, ANSI) and
// written into settings block C, where the machine keeps them.
void SetMachineIdentity(LPCSTR name, LPCSTR telephone);
// Name and telephone refreshed from block C into the record.
void RefreshMachineIdentity();
