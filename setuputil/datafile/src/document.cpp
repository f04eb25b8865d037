/*
 * Keeps the document's path and display name, runs Open, Save and Save As through a file dialog
 * function set from outside, and places the backup file. Open adopts the chosen path only after
 * ReadDataFile succeeds, calling the loaded hook and rewriting the backup first. Save asks for a
 * name only while the path still equals the display name. LoadBackupFile restores the tables at
 * start-up but leaves the data-present flag cleared.
 */
#include "setupdata/document.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/texts.h"
#include "win/module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

char g_documentPath[kDocumentPathLimit];
char g_documentName[kDocumentPathLimit];
bool g_dataPresent = false;

namespace {

FileDialogFunction g_fileDialog = nullptr;
DocumentLoadedFunction g_documentLoaded = nullptr;
std::string g_backupOverride;

// The display name is the text after the last '/', or the whole path when there is none; for
// example, "/home/u/A.DAT" gives "A.DAT".
void SetDisplayNameFrom(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::snprintf(g_documentName, sizeof g_documentName, "%s", slash ? slash + 1 : path);
}

void DocumentLoaded() {
  if (g_documentLoaded) g_documentLoaded();
}

}  // namespace

void SetFileDialogFunction(FileDialogFunction function) { g_fileDialog = function; }

void SetDocumentLoadedFunction(DocumentLoadedFunction function) { g_documentLoaded = function; }

int ShowFileDialog(HWND owner, char* path, FileDialogMode mode) {
  if (!g_fileDialog) return 0;
  // Indexed by the mode, so the mode must be 0..2.
  const UINT titles[] = {IDS_OPEN, IDS_SAVE, IDS_SAVE_AS};
  // Description, pattern, and the closing empty entry, as the common dialog
  // takes its filter.
  std::string filter = SetupText(IDS_DATA_FILES);
  filter.append(1, '\0');
  filter.append("*.DAT");
  filter.append(2, '\0');
  // The dialog fills a copy, so a cancelled dialog leaves the caller's path untouched.
  char chosen[kDocumentPathLimit];
  std::snprintf(chosen, sizeof chosen, "%s", path);
  if (!g_fileDialog(owner, chosen, mode, SetupText(titles[mode]), filter.c_str())) return 0;
  // Forces termination in case the dialog filled all 260 bytes; an empty choice counts as a
  // cancel.
  chosen[kDocumentPathLimit - 1] = '\0';
  if (!chosen[0]) return 0;
  std::memcpy(path, chosen, sizeof chosen);
  return 1;
}

void ResetDocument() {
  std::snprintf(g_documentPath, sizeof g_documentPath, "%s", SetupText(IDS_NEW_FILE));
  std::snprintf(g_documentName, sizeof g_documentName, "%s", SetupText(IDS_NEW_FILE));
  g_dataPresent = false;
  ResetMachineInfo();
}

void DocumentTitle(char* title, int size) {
  std::snprintf(title, static_cast<size_t>(size), "%s - %s", SetupText(IDS_CAPTION), g_documentName);
}

int OpenDocument(HWND owner) {
  char path[kDocumentPathLimit];
  std::snprintf(path, sizeof path, "%s", g_documentPath);
  if (!ShowFileDialog(owner, path, kFileOpen)) return 0;
  // Set before the check, so a failed read also clears the flag, even though the tables keep what
  // they held.
  g_dataPresent = ReadDataFile(path) == 1;
  if (!g_dataPresent) return 0;
  DocumentLoaded();
  WriteBackupFile();
  std::memcpy(g_documentPath, path, sizeof path);
  SetDisplayNameFrom(path);
  return 1;
}

int SaveDocument(HWND owner) {
  // A document without a folder has never been saved: it needs a name.
  if (std::strcmp(g_documentPath, g_documentName) == 0) {
    char path[kDocumentPathLimit];
    std::snprintf(path, sizeof path, "%s", g_documentPath);
    if (!ShowFileDialog(owner, path, kFileSave)) return 0;
    // The display name is not changed here; once the path holds a folder it differs from the name,
    // and later saves skip the dialog.
    std::memcpy(g_documentPath, path, sizeof path);
  }
  return WriteDataFile(g_documentPath);
}

int SaveDocumentAs(HWND owner) {
  char path[kDocumentPathLimit];
  std::snprintf(path, sizeof path, "%s", g_documentPath);
  if (!ShowFileDialog(owner, path, kFileSaveAs)) return 0;
  std::memcpy(g_documentPath, path, sizeof path);
  SetDisplayNameFrom(path);
  return WriteDataFile(g_documentPath);
}

int SetDocumentPath(LPCSTR path) {
  // At most 259 characters, so the terminator fits in the 260-byte buffers.
  if (!path || !*path || std::strlen(path) >= static_cast<size_t>(kDocumentPathLimit)) return 0;
  std::snprintf(g_documentPath, sizeof g_documentPath, "%s", path);
  SetDisplayNameFrom(path);
  return 1;
}

void SetBackupFilePath(LPCSTR path) { g_backupOverride = path ? path : ""; }

void BackupFilePathIn(LPCSTR programFolder, bool programFolderWritable, char* path, int size) {
  std::string folder = programFolder ? programFolder : "";
  // The trailing slash lets "/opt/x" give "/opt/x/KORDARIMO.BAK"; an empty folder gives a bare
  // "KORDARIMO.BAK" in the working directory.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!programFolderWritable) {
    // The program's folder is not ours to write: the user's data folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Only an absolute XDG_DATA_HOME is used; otherwise HOME is tried, and with neither the
    // program's folder is kept.
    if (data && data[0] == '/') {
      base = data;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
      base = std::string(home) + "/.local/share";
      // Results of mkdir are ignored (an existing folder is fine); a folder that could not be made
      // shows up as a failed write.
      mkdir((std::string(home) + "/.local").c_str(), 0700);
    }
    if (!base.empty()) {
      mkdir(base.c_str(), 0700);
      folder = base + "/mfpsetup/";
      mkdir(folder.c_str(), 0700);
    }
  }
  std::snprintf(path, static_cast<size_t>(size), "%sKORDARIMO.BAK", folder.c_str());
}

void BackupFilePath(char* path, int size) {
  if (!g_backupOverride.empty()) {
    std::snprintf(path, static_cast<size_t>(size), "%s", g_backupOverride.c_str());
    return;
  }
  char program[kDocumentPathLimit * 4];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  std::string folder;
  // A length equal to the buffer size means the name was cut, so the folder stays empty and the
  // working directory is tested instead.
  if (length > 0 && length < sizeof program) {
    folder.assign(program, length);
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  }
  BackupFilePathIn(folder.c_str(), access(folder.empty() ? "." : folder.c_str(), W_OK) == 0, path, size);
}

int WriteBackupFile() {
  char path[kDocumentPathLimit * 4];
  BackupFilePath(path, sizeof path);
  return WriteDataFile(path);
}

int LoadBackupFile() {
  char path[kDocumentPathLimit * 4];
  BackupFilePath(path, sizeof path);
  const int loaded = ReadDataFile(path);
  if (loaded) DocumentLoaded();
  // Cleared even after a successful load.
  g_dataPresent = false;
  return loaded;
}
