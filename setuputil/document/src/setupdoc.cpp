/*
 * Connects the setup document, meaning the link layer's tables, settings blocks and machine
 * identity, with data files and with the machine. File commands read or write the data file and
 * keep the backup file current. Each transfer command opens the port through ConnectForCommand,
 * asks the overwrite question where one applies, runs a transfer and can read it back through
 * Checked. The port is closed before the command returns. g_dataPresent says whether the tables
 * hold loaded data and governs both the overwrite question and the backup. Callers treat any
 * nonzero result from ConnectForCommand as a failure to pass on.
 */
#include "setupdoc/setupdoc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machinelink/block.h"
#include "machinelink/port.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/groups.h"
#include "setupdir/texts.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setupsettings/codec.h"
#include "setupsettings/model.h"

namespace {

// Set by each ConnectForCommand and cleared only by a failed connection or DisconnectCommand;
// closing the port leaves it as it was.
bool g_connected = false;
// EINVAL for a rejected path, DataFileErrno after a failed read or write, and 0 after a success;
// DocumentFileErrno reports it.
int g_fileErrno = 0;

// The record's port and speed, brought into range: a damaged file never
// names a port or speed the utility does not offer.
void ClampConnection() {
  // A port index of kComPortCount or more becomes 1, which Connect opens as COM2 because it
  // receives index + 1; any baud index above 1 becomes 1, keeping it inside the two entries of
  // kBaudRates.
  if (g_machineInfo.portIndex >= kComPortCount) g_machineInfo.portIndex = 1;
  if (g_machineInfo.baudIndex > 1) g_machineInfo.baudIndex = 1;
}

// Clamps first so kBaudRates is never indexed past its end. On success the port stays open, and
// every caller closes it with ClosePort.
int ConnectForCommand(HWND owner) {
  ClampConnection();
  if (Connect(owner, g_machineInfo.portIndex + 1, kBaudRates[g_machineInfo.baudIndex]) == INVALID_HANDLE_VALUE) {
    g_connected = false;
    return kDocNoConnection;
  }
  g_connected = true;
  return kDocOk;
}

// The overwrite question of a download or upload while data is present.
bool Confirmed(HWND owner, const TransferOptions& options, UINT question) {
  // The question is skipped when the options turn it off or the tables hold nothing to lose;
  // otherwise only a Yes answer goes ahead.
  if (!options.confirmOverwrite || !g_dataPresent) return true;
  return ShowSetupMessage(owner, question, kMessageYesNo) == kAnswerYes;
}

// The machine's bytes after the hundredth Speed Dial record are in no data
// file: they are read before the Speed Dial area is written so that they go
// back as the machine holds them.
bool FetchSpeedDialTail(HWND owner) {
  const DWORD tail = kSpeedDialTableSize - kFileSpeedDialBytes;
  // Reads from the same offset inside the machine's Speed Dial area into the table. A failure
  // shows the error and resets the status text here, because no transfer function has run to do
  // it.
  if (ReadBlock(g_speedDialTable + kFileSpeedDialBytes, kSpeedDialArea.address + kFileSpeedDialBytes,
                static_cast<LONG>(tail)))
    return true;
  ShowLinkMessage(owner, kTextTransferError);
  SetStatusText(kTextReady);
  return false;
}

// Failed or unverified results pass through unchanged. Otherwise a mismatch or a failed reread
// gives kDocVerifyFailed, and the details go to verifyResult when the caller supplied one.
int Checked(int result, VerifyScope scope, const TransferOptions& options) {
  if (result != kDocOk || !options.verify) return result;
  VerifyResult r{};
  const int same = VerifyAreas(scope, &r);
  if (options.verifyResult) *options.verifyResult = r;
  return same ? kDocOk : kDocVerifyFailed;
}

// Groups live in the One Touch area, so every view but Speed Dial is checked as One Touch.
VerifyScope ScopeOf(ListView view) { return view == kListSpeedDial ? kVerifySpeedDial : kVerifyOneTouch; }

// After the tables came from a file or the machine: the settings derived
// from them, and the name and telephone as block C holds them.
void TablesLoaded() {
  RefreshDerivedSettings();
  RefreshMachineIdentity();
}

template <size_t N>
void CopyLimited(char (&field)[N], LPCSTR text, int limit) {
  // The %.*s precision copies at most limit characters, and snprintf also stops at N-1 and
  // terminates; a null text becomes empty. Example: limit 20 and a 30-character name keep its
  // first 20 characters.
  std::snprintf(field, N, "%.*s", limit, text ? text : "");
}

}  // namespace

// Clamps before reading, so the port number (index + 1) and speed reported are the ones a
// connection would use.
DocState GetDocState() {
  ClampConnection();
  return DocState{g_dataPresent,
                  g_documentPath,
                  g_documentName,
                  g_machineInfo.name,
                  g_machineInfo.telephone,
                  g_machineInfo.portIndex + 1,
                  kBaudRates[g_machineInfo.baudIndex]};
}

// Decodes the identity only when the backup loaded. The tables are still marked not present, so
// the first transfer asks no overwrite question. Returns LoadBackupFile's result.
int StartDocument() {
  InstallSettingsModel();
  ResetDocument();
  const int loaded = LoadBackupFile();
  if (loaded) RefreshMachineIdentity();
  ClampConnection();
  g_dataPresent = false;
  return loaded;
}

// Writes the backup before the data is marked gone; the write's result is not checked.
void EndDocument() {
  WriteDocumentBackup();
  g_dataPresent = false;
}

int OpenDocumentFile(LPCSTR path) {
  // A null, empty or over-long path is refused before any read, and it also clears the present
  // flag. A path of kDocumentPathLimit characters or more counts as over-long, since it leaves no
  // room for the terminator.
  if (!path || !*path || std::strlen(path) >= static_cast<size_t>(kDocumentPathLimit)) {
    g_fileErrno = EINVAL;
    g_dataPresent = false;
    return kDocFileError;
  }
  // Only a ReadDataFile result of exactly 1 counts as loaded; any other value leaves the tables
  // marked not present.
  g_dataPresent = ReadDataFile(path) == 1;
  if (!g_dataPresent) {
    g_fileErrno = DataFileErrno();
    return kDocFileError;
  }
  g_fileErrno = 0;
  TablesLoaded();
  // A loaded file is copied to the backup at once, and only after that does it become the document
  // path.
  WriteDocumentBackup();
  SetDocumentPath(path);
  return kDocOk;
}

int OpenDocumentCommand(HWND owner) {
  // The dialog starts from the current path and edits this copy in place, so a cancel changes
  // nothing.
  char path[kDocumentPathLimit];
  std::snprintf(path, sizeof path, "%s", g_documentPath);
  if (!ShowFileDialog(owner, path, kFileOpen)) return kDocCancelled;
  return OpenDocumentFile(path);
}

int SaveDocumentFile(LPCSTR path) {
  // The write goes to g_documentPath as SetDocumentPath stored it, not to the path as given.
  if (!SetDocumentPath(path)) {
    g_fileErrno = EINVAL;
    return kDocFileError;
  }
  if (!WriteDataFile(g_documentPath)) {
    g_fileErrno = DataFileErrno();
    return kDocFileError;
  }
  g_fileErrno = 0;
  return kDocOk;
}

int SaveDocumentCommand(HWND owner) {
  // A document whose path has no folder has never been saved: it needs a name.
  if (std::strcmp(g_documentPath, g_documentName) == 0) {
    char path[kDocumentPathLimit];
    std::snprintf(path, sizeof path, "%s", g_documentPath);
    if (!ShowFileDialog(owner, path, kFileSave)) return kDocCancelled;
    // Save keeps the display name; only Save As changes it.
    std::snprintf(g_documentPath, sizeof g_documentPath, "%s", path);
  }
  if (!WriteDataFile(g_documentPath)) {
    g_fileErrno = DataFileErrno();
    return kDocFileError;
  }
  g_fileErrno = 0;
  return kDocOk;
}

int SaveDocumentAsCommand(HWND owner) {
  char path[kDocumentPathLimit];
  std::snprintf(path, sizeof path, "%s", g_documentPath);
  // Unlike Save, Save As goes through SaveDocumentFile and so through SetDocumentPath.
  if (!ShowFileDialog(owner, path, kFileSaveAs)) return kDocCancelled;
  return SaveDocumentFile(path);
}

int DocumentFileErrno() { return g_fileErrno; }

void DocumentBackupPath(char* path, int size) { BackupFilePath(path, size); }

int WriteDocumentBackup() { return WriteBackupFile(); }

bool DocumentConnected() { return g_connected; }

// Only tests the link: the port is closed again at once, while g_connected keeps the outcome.
int ConnectCommand(HWND owner) {
  const int result = ConnectForCommand(owner);
  ClosePort();
  return result;
}

void DisconnectCommand() {
  g_connected = false;
  ClosePort();
}

int DownloadDocument(HWND owner, const TransferOptions& options) {
  // A failed connection returns before any question is asked.
  if (const int failed = ConnectForCommand(owner)) return failed;
  if (!Confirmed(owner, options, IDS_DOWNLOAD_QUESTION)) {
    ClosePort();
    return kDocCancelled;
  }
  // The port is closed and the status reset before the outcome is acted on; verification covers
  // all five areas.
  const int result = Checked(DownloadAll(owner) ? kDocOk : kDocTransferFailed, kVerifyAll, options);
  ClosePort();
  SetStatusText(kTextReady);
  // Any failure, including a failed verify, marks the tables not present even though they may hold
  // part of a download. The backup is then not written.
  g_dataPresent = result == kDocOk;
  if (result != kDocOk) return result;
  TablesLoaded();
  WriteDocumentBackup();
  return kDocOk;
}

int UploadDocument(HWND owner, const TransferOptions& options) {
  if (const int failed = ConnectForCommand(owner)) return failed;
  if (!Confirmed(owner, options, IDS_UPLOAD_QUESTION)) {
    ClosePort();
    return kDocCancelled;
  }
  // The machine's name and telephone travel in block C: the merge takes
  // them from the record.
  const int sent = FetchSpeedDialTail(owner) && UploadAll(owner);
  // Through the && above, a failed tail read means UploadAll never runs. An upload leaves
  // g_dataPresent and the backup as they were.
  const int result = Checked(sent ? kDocOk : kDocTransferFailed, kVerifyAll, options);
  ClosePort();
  SetStatusText(kTextReady);
  return result;
}

int DownloadListArea(HWND owner, ListView view, const TransferOptions& options) {
  if (const int failed = ConnectForCommand(owner)) return failed;
  if (!Confirmed(owner, options, IDS_DOWNLOAD_QUESTION)) {
    ClosePort();
    return kDocCancelled;
  }
  // Only the list's area moves; g_dataPresent and the backup are left unchanged.
  const int result = Checked(DownloadArea(owner, view) ? kDocOk : kDocTransferFailed, ScopeOf(view), options);
  ClosePort();
  SetStatusText(kTextReady);
  // What came from the machine may no longer belong in a Group.
  if (result == kDocOk && view == kListSpeedDial) ApplyGroupRuleToSpeedDialArea();
  return result;
}

int UploadListArea(HWND owner, ListView view, const TransferOptions& options) {
  if (const int failed = ConnectForCommand(owner)) return failed;
  if (!Confirmed(owner, options, IDS_UPLOAD_QUESTION)) {
    ClosePort();
    return kDocCancelled;
  }
  // Only the Speed Dial view needs the tail; for One Touch and Group views the || skips it.
  const bool sent = (view != kListSpeedDial || FetchSpeedDialTail(owner)) && UploadArea(owner, view);
  const int result = Checked(sent ? kDocOk : kDocTransferFailed, ScopeOf(view), options);
  ClosePort();
  SetStatusText(kTextReady);
  return result;
}

int DownloadListRecord(HWND owner, ListView view, int row) {
  // Rows are 0-based table indices. A row outside the view's table fails before the port is
  // opened; record transfers are not verified.
  const int records = static_cast<int>(view == kListSpeedDial ? kSpeedDialRecordCount : kOneTouchRecordCount);
  if (row < 0 || row >= records) return kDocTransferFailed;
  if (const int failed = ConnectForCommand(owner)) return failed;
  const int ok = DownloadRecord(owner, view, row);
  ClosePort();
  if (!ok) return kDocTransferFailed;
  // The group rule is applied only after a successful read.
  ApplyGroupRuleToRecord(view, row);
  return kDocOk;
}

int UploadListRecord(HWND owner, ListView view, int row) {
  const int records = static_cast<int>(view == kListSpeedDial ? kSpeedDialRecordCount : kOneTouchRecordCount);
  if (row < 0 || row >= records) return kDocTransferFailed;
  if (const int failed = ConnectForCommand(owner)) return failed;
  const int ok = UploadRecord(owner, view, row);
  ClosePort();
  return ok ? kDocOk : kDocTransferFailed;
}

void SetMachineIdentity(LPCSTR name, LPCSTR telephone) {
  CopyLimited(g_machineInfo.name, name, kMachineNameLimit);
  CopyLimited(g_machineInfo.telephone, telephone, kMachineTelephoneLimit);
  // Re-encodes block C from both fields so the next upload carries them; RefreshMachineIdentity
  // decodes them back.
  EncodeMachineName(g_storedBlockC, g_machineInfo);
}

void RefreshMachineIdentity() { DecodeMachineName(&g_machineInfo, g_storedBlockC); }
