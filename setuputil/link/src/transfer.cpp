/*
 * Runs the full download, the settings fetch and the full upload as fixed sequences of steps. Each
 * step gets a progress range of its own length and is recorded in g_transferReport. The first
 * failing step stops the sequence and leaves failedStep and failedBytes set. TransferFailed then
 * shows the error, clears the progress bar and resets the status text. UploadAll depends on
 * ReadSettingsBlocks for the machine's current blocks and on the installed merge hook to change
 * them before writing.
 */
#include "setuplink/transfer.h"

#include <cstring>
#include <span>

#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "machinelink/progress.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setuplink/upload_merge.h"
#include "transfer_steps.h"

TransferReport g_transferReport{false, 0, -1, 0};

// Each transfer starts a fresh report, so the report only ever describes the latest one.
void BeginReport(bool writing) { g_transferReport = TransferReport{writing, 0, -1, 0}; }

// One bit per step. Example: kStepSpeedDial is 1, so it sets bit 0x2.
void MarkStepDone(TransferStep step) { g_transferReport.stepsDone |= 1u << step; }

int RunReadStep(TransferStep step, int (*read)(std::span<BYTE>), std::span<BYTE> buffer, DWORD length) {
  ProgressBegin(length);
  if (!read(buffer)) {
    g_transferReport.failedStep = step;
    // ProgressRunning gives the bytes counted so far in the failed step. The range is left open
    // for TransferFailed to clear.
    g_transferReport.failedBytes = ProgressRunning();
    return 0;
  }
  ProgressEnd();
  MarkStepDone(step);
  return 1;
}

int RunWriteStep(TransferStep step, int (*write)(std::span<const BYTE>), std::span<const BYTE> buffer,
                 DWORD length) {
  ProgressBegin(length);
  if (!write(buffer)) {
    g_transferReport.failedStep = step;
    g_transferReport.failedBytes = ProgressRunning();
    return 0;
  }
  ProgressEnd();
  MarkStepDone(step);
  return 1;
}

int TransferFailed(HWND owner) {
  ShowLinkMessage(owner, kTextTransferError);
  ProgressEnd();
  SetStatusText(kTextReady);
  return 0;
}

int DownloadAll(HWND owner) {
  BeginReport(false);
  SetStatusText(kTextGetOneTouch);
  if (!RunReadStep(kStepOneTouch, ReadOneTouchArea, g_oneTouchTable, kOneTouchArea.length))
    return TransferFailed(owner);
  SetStatusText(kTextGetSpeedDial);
  if (!RunReadStep(kStepSpeedDial, ReadSpeedDialArea, g_speedDialTable, kSpeedDialArea.length))
    return TransferFailed(owner);
  SetStatusText(kTextGetSettings);
  // The three settings blocks share one status text, and the || stops at the first block that
  // fails.
  if (!RunReadStep(kStepSettingsA, ReadSettingsA, g_storedBlockA, kSettingsA.length) ||
      !RunReadStep(kStepSettingsB, ReadSettingsB, g_storedBlockB, kSettingsB.length) ||
      !RunReadStep(kStepSettingsC, ReadSettingsC, g_storedBlockC, kSettingsC.length))
    return TransferFailed(owner);
  // These two records are extras: a machine that does not answer them is
  // still downloaded.
  if (ReadOptions(g_optionStatusBlock)) MarkStepDone(kStepOptions);
  if (ReadMachineRecord(g_machineRecordBlock)) MarkStepDone(kStepMachineRecord);
  SetStatusText(kTextReady);
  return 1;
}

int ReadSettingsBlocks(HWND owner) {
  BeginReport(false);
  SetStatusText(kTextGetSettings);
  if (!RunReadStep(kStepSettingsA, ReadSettingsA, g_fetchedBlockA, kSettingsA.length) ||
      !RunReadStep(kStepSettingsB, ReadSettingsB, g_fetchedBlockB, kSettingsB.length) ||
      !RunReadStep(kStepSettingsC, ReadSettingsC, g_fetchedBlockC, kSettingsC.length))
    return TransferFailed(owner);
  SetStatusText(kTextReady);
  // The fetched hook runs only after all three blocks have arrived.
  OnSettingsBlocksFetched();
  return 1;
}

int UploadAll(HWND owner) {
  if (!ReadSettingsBlocks(owner)) return 0;
  MergeSettingsIntoFetchedBlocks();
  // The merged blocks become the stored ones before anything is written, so a later verify
  // compares against what was sent. They stay merged even if a write then fails.
  std::memcpy(g_storedBlockA, g_fetchedBlockA, sizeof g_storedBlockA);
  std::memcpy(g_storedBlockB, g_fetchedBlockB, sizeof g_storedBlockB);
  std::memcpy(g_storedBlockC, g_fetchedBlockC, sizeof g_storedBlockC);

  // The report restarts for the writing phase, so the bits from the settings reads are dropped.
  BeginReport(true);
  SetStatusText(kTextSetOneTouch);
  if (!RunWriteStep(kStepOneTouch, WriteOneTouchArea, g_oneTouchTable, kOneTouchArea.length))
    return TransferFailed(owner);
  SetStatusText(kTextSetSpeedDial);
  if (!RunWriteStep(kStepSpeedDial, WriteSpeedDialArea, g_speedDialTable, kSpeedDialArea.length))
    return TransferFailed(owner);
  SetStatusText(kTextSetSettings);
  if (!RunWriteStep(kStepSettingsA, WriteSettingsA, g_fetchedBlockA, kSettingsA.length) ||
      !RunWriteStep(kStepSettingsB, WriteSettingsB, g_fetchedBlockB, kSettingsB.length) ||
      !RunWriteStep(kStepSettingsC, WriteSettingsC, g_fetchedBlockC, kSettingsC.length))
    return TransferFailed(owner);
  // The machine's answer to the closing command does not change the outcome.
  if (FinishUpload()) MarkStepDone(kStepFinishUpload);
  ProgressEnd();
  SetStatusText(kTextReady);
  return 1;
}
