// Area and record transfers for the list shown in the main window.
#include <span>

#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setuplink/transfer.h"
#include "transfer_steps.h"

// Speed Dial for kListSpeedDial and One Touch for every other view, including Groups. The report
// restarts, so it covers only this area.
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

// Uses the same area choice as DownloadArea. A failure leaves the report naming the step and how
// many bytes moved.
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

namespace {

// Reads (download) or writes (upload) one record of a list, with the
// transfer report and the error message both directions share.
int TransferRecord(HWND owner, ListView view, int row, bool upload) {
  // The report starts before the row check, so an out-of-range row returns 0 with an empty report
  // and no message.
  BeginReport(upload);
  const bool speedDial = view == kListSpeedDial;
  const int records = static_cast<int>(speedDial ? kSpeedDialRecordCount : kOneTouchRecordCount);
  if (row < 0 || row >= records) return 0;
  // The machine numbers records from 1, so row 0 is record 1.
  const BYTE number = static_cast<BYTE>(row + 1);
  // The record is addressed in place in its table at row times the record size. A download writes
  // into that spot directly.
  BYTE* record = speedDial ? g_speedDialTable + row * kSpeedDialRecordSize : g_oneTouchTable + row * kOneTouchRecordSize;
  int ok = 0;
  if (upload) {
    ok = speedDial ? WriteSpeedDial(number, record) : WriteOneTouch(number, record);
  } else {
    ok = speedDial ? ReadSpeedDial(number, record) : ReadOneTouch(number, record);
  }
  const TransferStep step = speedDial ? kStepSpeedDial : kStepOneTouch;
  // failedBytes stays 0 because record transfers open no progress range.
  if (!ok) {
    g_transferReport.failedStep = step;
    ShowLinkMessage(owner, kTextTransferError);
    return 0;
  }
  MarkStepDone(step);
  return 1;
}

}  // namespace

int DownloadRecord(HWND owner, ListView view, int row) { return TransferRecord(owner, view, row, false); }

int UploadRecord(HWND owner, ListView view, int row) { return TransferRecord(owner, view, row, true); }
