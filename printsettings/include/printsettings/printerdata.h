// Reading the driver's printer data values and opening its data file.
#pragma once

#include "win/types.h"

// Reads a printer data value that must have exactly this type and size. A
// value of another type or size counts as missing (FALSE); nothing is read
// past the buffer.
BOOL ReadPrinterValue(HANDLE printer, LPCWSTR name, DWORD type, void* buffer, DWORD size);

// Opens the printer's driver data file (DRIVER_INFO_2W pDataFile) as a
// resource module; NULL when it cannot be opened. Release with FreeLibrary.
HMODULE LoadDriverDataFile(HANDLE printer);
