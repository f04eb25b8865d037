// The setup utility's transfers between its tables and the machine. The
// caller has connected first (Connect) and closes the port afterwards; each
// transfer reports its own failure with "Error reading/writing machine
// data!" and leaves the progress bar cleared and the status text at
// "Local Setup".
#pragma once

#include "win/types.h"

// Full download: One Touch area, Speed Dial area (all 9900 bytes), stored
// settings blocks A, B, C, then the option status and machine records
// (whose failure does not count). Returns 1 or 0; the tables filled before
// a failure keep what arrived.
int DownloadAll(HWND owner);

// Reads settings blocks A, B, C into the fetched copies. Returns 1 or 0.
int ReadSettingsBlocks(HWND owner);

// Full upload: fetches the blocks, merges the settings into them, copies
// them over the stored blocks, then writes the One Touch area, the Speed
// Dial area and the blocks A, B, C, and finishes with FinishUpload (whose
// answer does not count). Returns 1 or 0; nothing written is undone.
int UploadAll(HWND owner);

// The list shown in the main window, which selects the area or record.
enum ListView : int { kListOneTouch, kListSpeedDial, kListGroup };

// One area: One Touch (also for Groups) or Speed Dial.
int DownloadArea(HWND owner, ListView view);
int UploadArea(HWND owner, ListView view);

// One record, `row` being its 0-based table index; no progress is shown.
int DownloadRecord(HWND owner, ListView view, int row);
int UploadRecord(HWND owner, ListView view, int row);

// What the last transfer moved, for front ends that say what was kept.
enum TransferStep : int {
  kStepOneTouch,
  kStepSpeedDial,
  kStepSettingsA,
  kStepSettingsB,
  kStepSettingsC,
  kStepOptions,
  kStepMachineRecord,
  kStepFinishUpload,
  kStepCount
};
struct TransferReport {
  bool writing;        // the steps wrote to the machine (else they read)
  DWORD stepsDone;     // bit (1 << step) for every step that completed
  int failedStep;      // the step that failed, or -1
  DWORD failedBytes;   // bytes of the failed step that moved before it failed
};
extern TransferReport g_transferReport;
