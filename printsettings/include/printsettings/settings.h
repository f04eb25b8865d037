// Creating, reading, merging and comparing print settings records.
#pragma once

#include "printsettings/pxldevmode.h"
#include "win/types.h"

// Fills `out` with the driver defaults for the printer (device name cut to 31
// characters) and rebuilds the offered paper list with names.
void SetDefaultSettings(HANDLE printer, LPCWSTR printerName, PXLDEVMODE* out);

// Copies the printer's stored default record into `out` when it is present
// and valid, refreshing the locale fields; otherwise FALSE and `out` is left
// untouched. Rebuilds the offered paper list with names either way.
BOOL GetPrinterSettings(HANDLE printer, PXLDEVMODE* out);

// Merges an application's record into the working record. An application
// record that is not valid changes nothing. `application` needs only its
// first 72 bytes readable unless it is valid. The printer's UserPapers are
// read through `printer`, or by opening `printerName` when `printer` is NULL.
void MergeSettings(HANDLE printer, LPCWSTR printerName, PXLDEVMODE* working, const DEVMODEW* application);

// The preset equality test: TRUE when every setting a preset carries is equal.
BOOL SameSettings(const PXLDEVMODE* a, const PXLDEVMODE* b);

// lOutputPaper while bOutputPaper is 1, else dmPaperSize.
LONG EffectivePaper(const PXLDEVMODE* record);
