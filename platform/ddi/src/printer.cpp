// The spooler services the engine offers a driver: reading the printer's
// settings and writing job output.
#include "ddi/engine.h"
#include "spool/jobs.h"
#include "spool/winspool.h"

extern "C" BOOL EngGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD cbNeeded) {
  return GetPrinterW(printer, level, buffer, cbBuf, cbNeeded);
}

extern "C" BOOL EngWritePrinter(HANDLE printer, LPVOID buffer, DWORD cbBuf, LPDWORD cbWritten) {
  return WritePrinter(printer, buffer, cbBuf, cbWritten);
}
