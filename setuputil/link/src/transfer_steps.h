// Shared by the transfer files: one step of a transfer with its own
// progress range, recorded in g_transferReport.
#pragma once

#include <span>

#include "setuplink/transfer.h"
#include "win/types.h"

void BeginReport(bool writing);
void MarkStepDone(TransferStep step);

// Runs `read` (or `write`) with a progress range of `length` bytes. On
// success the range is ended; on failure it stays for TransferFailed.
int RunReadStep(TransferStep step, int (*read)(std::span<BYTE>), std::span<BYTE> buffer, DWORD length);
int RunWriteStep(TransferStep step, int (*write)(std::span<const BYTE>), std::span<const BYTE> buffer, DWORD length);

// Shows "Error reading/writing machine data!", clears the progress bar, sets
// the status text back to "Local Setup" and returns 0.
int TransferFailed(HWND owner);
