// Print jobs: the job output of a printer, opened by StartDocPrinterW and
// closed by EndDocPrinter. The output goes where the printer's port (or the
// job's output file) says:
//   "/path/file" or "FILE:<path>"  a file, created or truncated
//   "-" or "STDOUT:"               standard output
//   "socket://host[:port]"         a raw TCP connection (port 9100 by default)
#pragma once

#include "win/types.h"

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;  // NULL: the printer's port
  LPWSTR pDatatype;
};

extern "C" {
// Starts a job on an open printer; returns a job id (> 0) or 0 with the last
// error set (ERROR_INVALID_HANDLE, ERROR_INVALID_PRINTER_STATE when a job is
// already open on the handle, ERROR_UNKNOWN_PORT, or the system's error when
// the output cannot be opened).
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Writes the whole buffer to the job output; FALSE when no job is open or the
// output refused the bytes. *pcWritten tells how many bytes went out.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// Closes the job output; FALSE when no job was open or the last bytes could
// not be delivered.
BOOL EndDocPrinter(HANDLE hPrinter);
}

namespace mfp::spool {
// How long a raw socket output may make no progress (connecting, taking
// bytes, or, at EndDocPrinter, having the printer acknowledge the last
// ones) before the job fails with ERROR_TIMEOUT and the connection is
// reset. 60 seconds until changed; applies to jobs started afterwards.
void SetJobSocketTimeout(DWORD seconds);
}  // namespace mfp::spool
