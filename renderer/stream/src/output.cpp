// The device's output buffer: every byte of a job passes through it on its way
// to the spooler, so that the many small writes of the emitters reach
// EngWritePrinter as 16384-byte pieces.
#include <cstring>

#include "renderer.h"

ULONG WriteOutput(DEVDATA* pdev, const void* bytes, ULONG n) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  DWORD written = 0;
  if (!pdev->pOutBuf) {
    // No buffer (the pool had no room for it): straight to the spooler.
    if (n == 0) return 0;
    EngWritePrinter(pdev->hPrinter, const_cast<BYTE*>(p), n, &written);
    return written;
  }
  if (n == 0) {
    FlushOutput(pdev);
    return 0;
  }
  const ULONG requested = n;
  // A write that exactly fills the buffer keeps it: the buffer goes out only
  // when a later byte finds no room, or at a flush.
  while (pdev->cbOutBuf + n > OUTPUT_BUFFER_SIZE) {
    const ULONG room = OUTPUT_BUFFER_SIZE - pdev->cbOutBuf;
    std::memcpy(pdev->pOutBuf + pdev->cbOutBuf, p, room);
    EngWritePrinter(pdev->hPrinter, pdev->pOutBuf, OUTPUT_BUFFER_SIZE, &written);
    pdev->cbOutBuf = 0;
    p += room;
    n -= room;
  }
  std::memcpy(pdev->pOutBuf + pdev->cbOutBuf, p, n);
  pdev->cbOutBuf += n;
  return requested;
}

BOOL FlushOutput(DEVDATA* pdev) {
  if (!pdev->pOutBuf || pdev->cbOutBuf == 0) return TRUE;
  DWORD written = 0;
  // A failing spooler reports the failed job itself; the buffer is emptied
  // either way so that the job can go on.
  const BOOL ok = EngWritePrinter(pdev->hPrinter, pdev->pOutBuf, pdev->cbOutBuf, &written);
  pdev->cbOutBuf = 0;
  return ok;
}

void WriteString(DEVDATA* pdev, const char* text) {
  WriteOutput(pdev, text, static_cast<ULONG>(std::strlen(text)));
}
