// Area and record transfers for the list shown in the main window.
#include <span>

#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setuplink/transfer.h"
#include "transfer_steps.h"

int DownloadArea(HWND owner, ListView view) {
  BeginReport(false);
  bool ok;
  if (view == kListSpeedDial) {
    SetStatusText(kTextGetSpeedDial);
    ok = RunReadStep(kStepSpeedDial, ReadSpeedDialArea, g_speedDialTable, kSpeedDialArea.length);
  } else {
    SetStatusText(kTextGetOneTouch);
    ok = RunReadStep(kStepOneTouch, ReadOneTouchArea, g_oneTouchTable, kOneTouchArea.length);
  }
  if (!ok) return TransferFailed(owner);
  SetStatusText(kTextReady);
  return 1;
}

int UploadArea(HWND owner, ListView view) {
  BeginReport(true);
  bool ok;
  if (view == kListSpeedDial) {
    SetStatusText(kTextSetSpeedDial);
    ok = RunWriteStep(kStepSpeedDial, WriteSpeedDialArea, g_speedDialTable, kSpeedDialArea.length);
  } else {
    SetStatusText(kTextSetOneTouch);
    ok = RunWriteStep(kStepOneTouch, WriteOneTouchArea, g_oneTouchTable, kOneTouchArea.length);
  }
  if (!ok) return TransferFailed(owner);
  SetStatusText(kTextReady);
  return 1;
}

int DownloadRecord(HWND owner, ListView view, int row) {
  BeginReport(false);
  const bool speedDial = view == kListSpeedDial;
  const int records = static_cast<int>(speedDial ? kSpeedDialRecordCount : kOneTouchRecordCount);
  if (row < 0 || row >= records) return 0;
  const BYTE number = static_cast<BYTE>(row + 1);
  const int ok = speedDial ? ReadSpeedDial(number, g_speedDialTable + row * kSpeedDialRecordSize)
                           : ReadOneTouch(number, g_oneTouchTable + row * kOneTouchRecordSize);
  if (!ok) {
    g_transferReport.failedStep = speedDial ? kStepSpeedDial : kStepOneTouch;
    ShowLinkMessage(owner, kTextTransferError);
    return 0;
  }
  MarkStepDone(speedDial ? kStepSpeedDial : kStepOneTouch);
  return 1;
}

int UploadRecord(HWND owner, ListView view, int row) {
  BeginReport(true);
  const bool speedDial = view == kListSpeedDial;
  const int records = static_cast<int>(speedDial ? kSpeedDialRecordCount : kOneTouchRecordCount);
  if (row < 0 || row >= records) return 0;
  const BYTE number = static_cast<BYTE>(row + 1);
  const int ok = speedDial ? WriteSpeedDial(number, g_speedDialTable + row * kSpeedDialRecordSize)
                           : WriteOneTouch(number, g_oneTouchTable + row * kOneTouchRecordSize);
  if (!ok) {
    g_transferReport.failedStep = speedDial ? kStepSpeedDial : kStepOneTouch;
    ShowLinkMessage(owner, kTextTransferError);
    return 0;
  }
  MarkStepDone(speedDial ? kStepSpeedDial : kStepOneTouch);
  return 1;
}
