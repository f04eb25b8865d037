// What the scan link shows the user: one message box per failure, its text
// a string of the source's string table loaded by number. The box itself is
// drawn by one replaceable function, so the window system, a command line
// and the tests can each show it their own way.
#pragma once

#include "win/types.h"

// String numbers of the source's string table (resources/mfpscan).
inline constexpr UINT kStrProductName = 2;         // caption of every message box
inline constexpr UINT kStrPaperFirst = 80;         // the twelve paper names
inline constexpr UINT kStrReadDataError = 119;     // "Read Data Error"
inline constexpr UINT kStrNoMemory = 120;          // "Memory is not enough."
inline constexpr UINT kStrErrorCodeFirst = 121;    // messages of the error codes 0..5
inline constexpr UINT kStrNotReady = kStrErrorCodeFirst + 0;      // "Scanner not ready, please check !"
inline constexpr UINT kStrJam = kStrErrorCodeFirst + 1;           // "Document JAM on machine"
inline constexpr UINT kStrMachineError = kStrErrorCodeFirst + 4;  // "Machine error, please check !"
inline constexpr BYTE kErrorCodeMax = 5;

// Message box types (the platform's MB_ values).
inline constexpr UINT kBoxOk = 0x00;           // MB_OK
inline constexpr UINT kBoxStop = 0x10;         // MB_ICONSTOP
inline constexpr UINT kBoxExclamation = 0x30;  // MB_ICONEXCLAMATION

using ScanMessageFunction = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Installs the function that shows a box; null restores the default, which
// writes "caption: text" to standard error.
void SetScanMessageFunction(ScanMessageFunction function);

// The module whose string table holds the texts; null (the default) loads
// "mfpscan.res" beside the program at the first message.
void SetScanStrings(HMODULE module);

// Shows string `id` (or "Error Code = <id>" when the table lacks it) with the
// product name as caption, owned by `owner`: "Memory is not enough." with the
// exclamation icon, everything else with the stop icon.
void ShowScanMessage(HWND owner, UINT id);

// The string of error code `code` (scan refused, page ended): codes above 5
// are taken as code 0.
UINT ErrorCodeMessage(BYTE code);

// Shows the message of a failed exchange (a string number; 0 shows nothing).
// Returns 1 when `status` is 0, else 0.
int ShowScanStatus(HWND owner, UINT status);

// The text of string `id` as ShowScanMessage would show it.
void LoadScanText(UINT id, char* text, int size);
