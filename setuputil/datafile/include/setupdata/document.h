// The utility's document: its path and display name, Open, Save and Save As,
// the data-present flag and the backup file beside the executable.
#pragma once

#include "win/types.h"

inline constexpr int kDocumentPathLimit = 260;

// The document's path (at most 260 characters) and its display name (file
// name and extension). Both start as "NewFile.Dat".
extern char g_documentPath[kDocumentPathLimit];
extern char g_documentName[kDocumentPathLimit];
// The tables hold a machine's data that the user may edit.
extern bool g_dataPresent;

// Modes of the file dialog.
enum FileDialogMode : int { kFileOpen = 0, kFileSave = 1, kFileSaveAs = 2 };
// Asks the user for a data file, starting from the name in `path` (a buffer
// of 260 characters); returns non-zero when a file was chosen, its path
// then in `path`. `title` is "Open", "Save" or "Save As..." and `filter`
// the description "RIMO data files(*.DAT)" with the pattern "*.DAT".
using FileDialogFunction = int (*)(HWND owner, char* path, FileDialogMode mode, LPCSTR title, LPCSTR filter);
void SetFileDialogFunction(FileDialogFunction function);  // null: none (every dialog is cancelled)
int ShowFileDialog(HWND owner, char* path, FileDialogMode mode);

// Called after the tables have been loaded from a file (start-up and Open),
// for the settings that are derived from them.
using DocumentLoadedFunction = void (*)();
void SetDocumentLoadedFunction(DocumentLoadedFunction function);

// Starts the document as the utility does: "NewFile.Dat", no data, and the
// machine information record reset.
void ResetDocument();

// The main window's title: "Local Setup - RIMO - " and the display name.
void DocumentTitle(char* title, int size);

// Open: asks for a file and reads it. The data-present flag becomes the
// result; a file that is read becomes the document and the backup is
// written. Returns 1 when a file was read, 0 when cancelled or unreadable
// (the tables then keep what they held).
int OpenDocument(HWND owner);
// Save: asks for a name first when the document has none (its path has no
// folder); then writes. Returns the write's result, 0 when cancelled.
int SaveDocument(HWND owner);
// Save As: asks for a name, writes, and the display name becomes the new
// file's. Returns the write's result, 0 when cancelled.
int SaveDocumentAs(HWND owner);
// Makes `path` the document's path and its file name the display name.
// Returns 0 (nothing changed) when the path is empty or too long.
int SetDocumentPath(LPCSTR path);

// The backup file KORDARIMO.BAK: in the executable's folder when that
// folder is writable, else in the user's own data folder ($XDG_DATA_HOME,
// else ~/.local/share, then "mfpsetup/", created owner-only when missing):
// an installed program's folder is read-only, and two users must not share
// one backup.
void BackupFilePath(char* path, int size);
// The same rule for a program in `programFolder`, writable or not.
void BackupFilePathIn(LPCSTR programFolder, bool programFolderWritable, char* path, int size);
// Tests and command lines may keep the backup elsewhere (null: beside the
// executable).
void SetBackupFilePath(LPCSTR path);
// Writes the backup from the complete tables (its result is not reported).
int WriteBackupFile();
// Start-up: loads the backup when there is one and clears the data-present
// flag, so the program starts without data but with the last run's tables,
// port and speed.
int LoadBackupFile();
